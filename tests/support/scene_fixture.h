// Test support for the scene: its tables and flags back to their start, and
// small helpers that build cells and surfaces for composition tests.
#pragma once
#include <cstdint>

#include "script/vm/cells.h"

// Clears the composition's flags and lists, the cursor tables, the clip
// table, the picture names, the tile builder and the message windows.
void TESTresetScene();

// A shown, changed plain cell drawing the whole of a surface at (x, y).
CellRecord* TESTmakeCell(int cell, int surface, int x, int y, int order = 0);
// A surface filled with one colour.
void TESTsolidSurface(int slot, int w, int h, uint32_t colour);

// The fixture font: IPAGothic alone in a private font configuration, face
// slot 0 choosing it, size 0 16 x 8 and style 0 on both, built. False (and
// nothing built) when the font is not installed. TESTdropFixtureFont frees
// the fonts and goes back to the system's configuration.
bool TESTuseFixtureFont();
void TESTdropFixtureFont();
