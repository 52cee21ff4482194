/*
 * Keeps numbered heap blocks whose recorded size matches the block, or is 0 when there is none.
 * Refilling a slot frees its old block before taking the new one, so a failed allocation loses the
 * old contents too.
 */
#include "compositor/table_store.h"

#include <cstdlib>

TableSlot TableStore[TableSlotCount];

namespace {

int failures;

// Every block comes from here and goes back through releaseBlock.
uint8_t* takeBlock(size_t bytes) {
  if (failures > 0) {
    --failures;
    return nullptr;
  }
  // An empty request still takes one byte, since calloc may return null for zero.
  return static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
}

void releaseBlock(uint8_t* block) { std::free(block); }

}  // namespace

void TBLfailAllocations(int count) { failures = count; }

uint8_t* TBLallocSlot(int32_t n, int64_t bytes) {
  TableSlot* s = TBLslot(n);
  if (!s || bytes < 0 || bytes > TableMaxBytes) return nullptr;
  releaseBlock(s->block);
  s->block = nullptr;
  s->size = 0;
  if (bytes == 0) return nullptr;
  s->block = takeBlock(static_cast<size_t>(bytes));
  if (s->block) s->size = static_cast<uint32_t>(bytes);
  return s->block;
}

void TBLfreeSlot(int32_t n) {
  TableSlot* s = TBLslot(n);
  if (!s || !s->block) return;
  releaseBlock(s->block);
  *s = {};
}
