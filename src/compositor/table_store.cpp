#include "compositor/table_store.h"

#include <cstdlib>

TableSlot TableStore[TableSlotCount];

namespace {
int failures;
}

void TBLfailAllocations(int count) { failures = count; }

uint8_t* TBLtakeBlock(size_t bytes) {
  if (failures > 0) {
    --failures;
    return nullptr;
  }
  return static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
}

void TBLreleaseBlock(uint8_t* block) { std::free(block); }

uint8_t* TBLallocSlot(int32_t n, int64_t bytes) {
  TableSlot* s = TBLslot(n);
  if (!s || bytes < 0 || bytes > TableMaxBytes) return nullptr;
  TBLreleaseBlock(s->block);
  s->block = nullptr;
  s->size = 0;
  if (bytes == 0) return nullptr;
  s->block = TBLtakeBlock(static_cast<size_t>(bytes));
  if (s->block) s->size = static_cast<uint32_t>(bytes);
  return s->block;
}

void TBLadoptBlock(int32_t n, uint8_t* block, uint32_t bytes) {
  TableSlot* s = TBLslot(n);
  if (!s) {
    TBLreleaseBlock(block);
    return;
  }
  TBLreleaseBlock(s->block);
  s->block = bytes ? block : nullptr;
  s->size = s->block ? bytes : 0;
  if (!bytes) TBLreleaseBlock(block);
}

void TBLfreeSlot(int32_t n) {
  TableSlot* s = TBLslot(n);
  if (!s || !s->block) return;
  TBLreleaseBlock(s->block);
  *s = {};
}
