// The effect-table store: 32 numbered slots of heap data (palettes, line
// tables, division grids, raster tables, parameter maps, free data tables),
// each a block with its size in bytes; an empty slot has a null block.
#pragma once
#include <cstdint>

struct TableSlot { void* block; uint32_t size; };
inline constexpr int TableSlotCount = 32;
extern TableSlot TableStore[TableSlotCount];
