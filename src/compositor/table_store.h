// The effect-table store: 32 numbered slots shared by the effect tables and
// the free data tables, each a zero-filled heap block with its size in bytes.
// The table commands (in the scene) fill and free the slots through the
// functions below, which are the only allocator of the blocks; the draw
// kernels only read them, each checking the layout it expects against the
// size first.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int TableSlotCount = 32;

struct TableSlot {
  uint8_t* block;     // null while the slot is empty
  uint32_t size;      // bytes in block
  uint32_t spare[9] = {};  // kept for the tables' users; cleared by a free
};

extern TableSlot TableStore[TableSlotCount];

// The largest block a slot takes.
inline constexpr int64_t TableMaxBytes = 0x7FFFFFFF;

// The slot of a number 0-31, else null.
inline TableSlot* TBLslot(int32_t n) { return n >= 0 && n < TableSlotCount ? &TableStore[n] : nullptr; }

// Replaces the slot's block by a new zero-filled one of `bytes` bytes and
// returns it. 0 bytes leave the slot empty with size 0 (null returned). A
// slot number outside 0-31, a negative size or one above TableMaxBytes
// change nothing (null); a failed allocation leaves the slot empty.
uint8_t* TBLallocSlot(int32_t n, int64_t bytes);
// Releases the slot's block and clears the whole record; an empty slot or a
// bad number changes nothing.
void TBLfreeSlot(int32_t n);

// Tests: the next `count` allocations fail.
void TBLfailAllocations(int count);
