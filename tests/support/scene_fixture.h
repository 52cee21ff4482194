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
