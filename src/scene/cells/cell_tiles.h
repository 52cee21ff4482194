// Tiles of a surface's tile table applied to cells.
#pragma once

// Sets the cell's source rectangle and anchor from tile `index` of surface
// `slot` (negative: the cell's source surface); a cell that is shown is
// marked changed when they differ. 0 for a missing cell, surface or tile.
int DXGLapplyCellRect(int cell, int index, int slot);
