// FontCtrl: the face slots, sizes, styles, fallback lists and picture glyphs
// the scripts configure, and the font build.
#pragma once

struct ArgFrame;
void EXEFontCtrl(ArgFrame* frame);
