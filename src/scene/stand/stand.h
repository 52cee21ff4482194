// The stand-picture animator: twenty slots, each playing a program of up to
// eight keyframe steps on a target (a cell, its task-local registers or a
// block of registers), stepped once per logical frame after the tasks.
#pragma once
#include <cstdint>

struct StandSlot {
  int32_t binding;
  int32_t keys[8];  // keyframe record of each step; the first negative one ends the program
  int32_t step;
  int32_t durations[8];
  int32_t counter;
  int32_t startValues[8];  // words 4 and 5 hold floats
  uint32_t slotFlags;      // the StandFlag bits
  int32_t currentValues[7];
};
static_assert(sizeof(StandSlot) == 35 * 4);

struct StandKey {
  uint32_t opcode;
  uint32_t keyFlags;  // the StandKeyFlag bits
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

// slotFlags bits.
inline constexpr uint32_t StandActive = 1u << 31, StandStarted = 1u << 30, StandDone = 1u << 29;
inline constexpr uint32_t StandFinishAll = 1u << 10, StandRestart = 1u << 9, StandFinishStep = 1u << 8;
inline constexpr uint32_t StandCapture = 1u << 1, StandResolve = 1u << 0;
// keyFlags bits.
inline constexpr uint32_t StandLoops = 1u << 0, StandWraps = 1u << 1, StandEndOnButton = 1u << 24,
                          StandEndOnSkip = 1u << 25, StandEndOnGlobal = 1u << 26, StandEndAtEnd = 1u << 28;

// The target a slot resolved, kept as numbers so that nothing points into a
// cell that may be deleted or a table that a load rewrites: kind -1 when the
// binding named no target (the slot idles until it resolves again); valid 0
// when the next frame must resolve.
struct StandSlotStateRec {
  int32_t kind;
  int32_t index;
  int32_t valid;
};
extern StandSlotStateRec StandSlotState[StandSlotCount];

// What the animator asks of the game systems above it, filled by the
// start-up (app/hooks.cpp). A null entry answers "none".
struct StandHooksRec {
  // Global value n of the game's global data.
  int32_t (*globalValue)(int n);
  // The 16 words of row `row` of the character-position table in table
  // slot `slot`, loading the table when the slot has no such row; false
  // when there is none even then.
  bool (*characterRow)(int32_t slot, int32_t row, int32_t* out16);
  // Where a blended picture goes: values 6 and 7 of the first registered
  // scenario file of kind 5 for that picture; false when none is.
  bool (*blendOrigin)(int32_t picture, int32_t* x, int32_t* y);
};
extern StandHooksRec StandHooks;

// Drops every slot's resolved target so the next frame resolves it again from
// the binding records; the restore calls it after copying the tables back.
void STANDresetTargets();

// Takes the lowest free slot for the program; 0 when none is free or the
// program could never run (binding outside 0-999, a first key below 0, a key
// above 9999 before the first negative one).
int STANDstart(int32_t binding, const int32_t* keys8, const int32_t* durations8);
// Zeroes the slot and its state; 0 for a slot outside 0-19.
int STANDstop(int slot);
// Zero all three tables and the slots' states.
int STANDclear();
int STANDinit();
// Resolve and capture again on the next frame, in every active slot.
int STANDsetAllDirty();
int STANDsetBinding(int i, int32_t kind, int32_t index);
int STANDgetBinding(int32_t* out2, int i);
// words16: keyFlags and the 15 args.
int STANDsetKey(int i, uint32_t opcode, const int32_t* words16);
int STANDgetKey(int32_t* out17, int i);

// The keyframe a slot plays now, or null (an inactive slot, a step outside
// 0-7, a key outside the table).
const StandKey* STANDcurrentKey(const StandSlot& s);
// Reads the slot's keys in order up to the first negative one (at most 8);
// true when one names a record `match` accepts. Keys outside the table
// match nothing.
bool STANDanyKey(const StandSlot& s, bool (*match)(const StandKey&));
// Ends the current step of every active slot whose program has no looping
// step (a text shown at once).
void STANDendUnlessLooping();
