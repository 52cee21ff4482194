// The effect tables that scripts build in the table store's slots:
// palettes and line tables, division grids and raster tables, axis and
// parameter maps. Slot numbers outside 0-31, and indexes, rows and points
// outside a table, touch nothing; a slot holding another kind of table (by
// its header or size) counts as holding none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// ---- palettes ----
void TBLallocPalette(int32_t slot, int32_t count);
// Reads a palette file's bytes: count = size / 4 entries. Null (slot
// untouched) for an empty file or a failed allocation.
uint8_t* TBLreadPalette(int32_t slot, const uint8_t* bytes, size_t size, int32_t* count);
// Loads the palette file `name` (kind "Graph"); null and 0 on failure.
uint8_t* TBLloadPalette(int32_t slot, const char* name, int32_t* count);
// Operations: 1 blend, 2 add, 3 subtract at level 0-255; any other stores
// the colour as it is.
void TBLsetPaletteEntry(int32_t slot, int32_t index, uint32_t colour, int32_t operation, int32_t level);
void TBLsetPaletteGroup(int32_t slot, uint32_t mask, uint32_t orBits, uint32_t match, uint32_t colour,
                        int32_t operation, int32_t level);

// ---- line tables ----
void TBLallocLineTable(int32_t slot, int32_t rows);
// Parses line-table text (Shift-JIS, ending at its first zero byte or at
// size) into rows of eight words; returns the row count.
size_t TBLparseLineTable(const uint8_t* bytes, size_t size, std::vector<int32_t>* words);
// Reads a line-table file's bytes into the slot; returns the block (null for
// 0 rows) and the rows read.
uint8_t* TBLreadLineTable(int32_t slot, const uint8_t* bytes, size_t size, int32_t* rows);
// Loads the line-table file `name` (kind "Dat"); an unreadable file is an
// empty text.
uint8_t* TBLloadLineTable(int32_t slot, const char* name, int32_t* rows);

// ---- division grids ----
void TBLallocDivGrid(int32_t slot, int32_t w, int32_t h);
// Mode 16: angle c, length d; 32: the same plus the angle and length of
// (a, b); any other: (a, b) itself.
void TBLsetDivPoint(int32_t slot, int32_t x, int32_t y, int32_t mode, int32_t a, int32_t b, int32_t c, int32_t d);
// Fills every point by generator `code` with p[0] = p1 ... p[11] = p12.
void TBLfillDivGrid(int32_t slot, int32_t code, const int32_t* p);

// ---- raster tables ----
void TBLallocRaster(int32_t slot, int32_t rows, int32_t renew);
// Changes rows from ... to - 1 of each column by its code byte, with
// p[0] = p1 ... p[5] = p6.
void TBLfillRaster(int32_t slot, uint32_t codes, int32_t from, int32_t to, const int32_t* p);

// ---- axis and parameter maps ----
void TBLbuildPolarMap(int32_t slot, int32_t w, int32_t h, int32_t n, int32_t m);
void TBLbuildInversePolarMap(int32_t slot, int32_t w, int32_t h, int32_t n, int32_t m);
void TBLbuildTunnelMap(int32_t slot, int32_t w, int32_t h, int32_t n, int32_t m);
// Table codes 256-307 on the axis map in the slot.
void TBLshapeAxisTable(int32_t slot, int32_t code, int32_t a, int32_t b, int32_t c, int32_t d);
void TBLbuildPrmMap(int32_t slot, int32_t a, int32_t b, int32_t c, int32_t d);
