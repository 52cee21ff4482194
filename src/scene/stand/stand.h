// The stand-picture animator's slots and keyframe records, which the typing
// reads to end the current steps when a text is shown at once.
#pragma once
#include <cstdint>

struct StandSlot {
  int32_t binding;
  int32_t keys[8];  // keyframe record of each step; the first negative one ends the program
  int32_t step;
  int32_t durations[8];
  int32_t counter;
  int32_t startValues[8];
  uint32_t slotFlags;  // 31 active, 29 the step is done
  int32_t currentValues[7];
};
static_assert(sizeof(StandSlot) == 35 * 4);

struct StandKey {
  uint32_t opcode;
  uint32_t keyFlags;  // bit 0: the step loops
  int32_t args[15];
};
static_assert(sizeof(StandKey) == 17 * 4);

// An animation target: kind 0 registers from index on, 0x10 the record of
// cell index, 0x11 that cell's task-local registers; any other kind none.
struct StandBinding {
  int32_t kind;
  int32_t index;
};
static_assert(sizeof(StandBinding) == 8);

inline constexpr int StandSlotCount = 20, StandKeyCount = 10000, StandBindingCount = 1000;
extern StandSlot StandSlotTable[StandSlotCount];
extern StandBinding StandBindingTable[StandBindingCount];
extern StandKey StandKeyTable[StandKeyCount];

// Drops every slot's resolved target so the next frame resolves it again from
// the binding records; the restore calls it after copying the tables back.
void STANDresetTargets();
