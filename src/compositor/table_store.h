// The effect-table store: 32 numbered slots shared by the effect tables and
// the free data tables, each a heap block with its size in bytes. The
// store's commands (in the scene) own the blocks; the draw kernels only read
// them.
#pragma once
#include <cstdint>

inline constexpr int TableSlotCount = 32;

struct TableSlot {
  uint8_t* block;  // null while the slot is empty
  uint32_t size;   // bytes in block
};

extern TableSlot TableStore[TableSlotCount];
