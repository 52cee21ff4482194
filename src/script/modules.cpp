#include "script/modules.h"

ScriptSlot FixedSlots[FixedSlotCount];
ScriptSlot CachedSlots[CachedSlotCount];
int32_t ScriptSlotLru[CachedSlotCount];

ScriptSlot* SCRslotRecord(int slot) {
  if (slot >= 1 && slot < FixedSlotCount) return &FixedSlots[slot];
  if (slot <= -1 && slot > -CachedSlotCount) return &CachedSlots[-slot];
  return nullptr;
}
