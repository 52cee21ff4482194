// The stand animator's tables and their operations: starting and stopping
// slots, the binding and keyframe records, and the scans over a slot's keys.
#include <cstring>

#include "scene/stand/stand.h"

StandSlot StandSlotTable[StandSlotCount];
StandBinding StandBindingTable[StandBindingCount];
StandKey StandKeyTable[StandKeyCount];
StandSlotStateRec StandSlotState[StandSlotCount];
StandHooksRec StandHooks;

void STANDresetTargets() {
  for (StandSlotStateRec& s : StandSlotState) s = {};
}

int STANDstart(int32_t binding, const int32_t* keys8, const int32_t* durations8) {
  // Everything is checked before a slot is touched, so a refused start changes nothing. The first
  // negative key ends the list, and an empty list is refused.
  if (binding < 0 || binding >= StandBindingCount || keys8[0] < 0) return 0;
  for (int k = 0; k < 8 && keys8[k] >= 0; ++k)
    if (keys8[k] >= StandKeyCount) return 0;
  // The lowest inactive slot is taken. compose in stand_cmds.cpp works out that slot with the same
  // search before it calls here, so both searches must keep the same order.
  for (int i = 0; i < StandSlotCount; ++i) {
    StandSlot& s = StandSlotTable[i];
    if (s.slotFlags & StandActive) continue;
    s.binding = binding;
    std::memcpy(s.keys, keys8, sizeof s.keys);
    std::memcpy(s.durations, durations8, sizeof s.durations);
    s.counter = 0;
    // Plain assignment drops flags left from the slot's last program, such as StandDone or
    // StandFinishAll.
    s.slotFlags = StandActive | StandCapture | StandResolve;
    StandSlotState[i] = {};
    return 1;
  }
  return 0;
}

int STANDstop(int slot) {
  if (slot < 0 || slot >= StandSlotCount) return 0;
  StandSlotTable[slot] = {};
  StandSlotState[slot] = {};
  return 1;
}

int STANDclear() {
  std::memset(StandBindingTable, 0, sizeof StandBindingTable);
  std::memset(StandKeyTable, 0, sizeof StandKeyTable);
  std::memset(StandSlotTable, 0, sizeof StandSlotTable);
  STANDresetTargets();
  return 1;
}

int STANDinit() { return STANDclear(); }

int STANDsetAllDirty() {
  for (StandSlot& s : StandSlotTable)
    if (s.slotFlags & StandActive) s.slotFlags |= StandResolve | StandCapture;
  return 1;
}

int STANDsetBinding(int i, int32_t kind, int32_t index) {
  if (i < 0 || i >= StandBindingCount) return 0;
  StandBindingTable[i] = {kind, index};
  return 1;
}

int STANDgetBinding(int32_t* out2, int i) {
  if (!out2 || i < 0 || i >= StandBindingCount) return 0;
  out2[0] = StandBindingTable[i].kind;
  out2[1] = StandBindingTable[i].index;
  return 1;
}

// The first of the 16 words becomes the flags and the rest the arguments; STANDgetKey returns the
// same record with the opcode in front, 17 words in all.
int STANDsetKey(int i, uint32_t opcode, const int32_t* words16) {
  if (i < 0 || i >= StandKeyCount) return 0;
  StandKey& k = StandKeyTable[i];
  k.opcode = opcode;
  k.keyFlags = static_cast<uint32_t>(words16[0]);
  std::memcpy(k.args, words16 + 1, sizeof k.args);
  return 1;
}

int STANDgetKey(int32_t* out17, int i) {
  if (!out17 || i < 0 || i >= StandKeyCount) return 0;
  std::memcpy(out17, &StandKeyTable[i], sizeof(StandKey));
  return 1;
}

// Null covers an inactive slot, a step outside 0-7 and a key outside the table, so callers need
// only one test.
const StandKey* STANDcurrentKey(const StandSlot& s) {
  if (!(s.slotFlags & StandActive) || s.step < 0 || s.step >= 8) return nullptr;
  const int32_t key = s.keys[s.step];
  return key >= 0 && key < StandKeyCount ? &StandKeyTable[key] : nullptr;
}

bool STANDanyKey(const StandSlot& s, bool (*match)(const StandKey&)) {
  for (int32_t key : s.keys) {
    if (key < 0) break;
    // A key past the table is passed over, while a negative one ends the scan.
    if (key < StandKeyCount && match(StandKeyTable[key])) return true;
  }
  return false;
}

// The whole key list is searched, not just the current step: one looping keyframe anywhere keeps
// the program from being marked done.
void STANDendUnlessLooping() {
  for (StandSlot& s : StandSlotTable)
    if ((s.slotFlags & StandActive) && !STANDanyKey(s, [](const StandKey& k) { return (k.keyFlags & StandLoops) != 0; }))
      s.slotFlags |= StandDone;
}
