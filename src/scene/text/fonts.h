// Fonts of the face slots and the picture-glyph sheet (interface used by the
// script engine's start and end).
#pragma once

void FNTcreateAll();
void FNTdeleteAll();
void FNTreleaseGlyphSheet();
