// text/: fonts, glyphs, message windows and their settings.
// Fonts of the face slots and the picture-glyph sheet (made and freed by the
// start-up and shutdown around the script engine).
#pragma once

void FNTcreateAll();
void FNTdeleteAll();
void FNTreleaseGlyphSheet();
