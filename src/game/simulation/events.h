// The event system of the simulation game (EvtCtrl): the definition tables
// that scripts fill at start, the five schedule lists with their countdowns
// and category counters (EvtSchedule, saved), and the game's one planner.
#pragma once
#include <cstdint>

#include "game/simulation/event_schedule.h"
#include "game/simulation/planner.h"

inline constexpr int EvtNameSize = 32;
inline constexpr int EvtPairCount = 16, EvtPairSteps = 16, EvtPlaceCount = 128, EvtDefCount = 1024;
// A list is kept at most this long, one below its room.
inline constexpr int EvtListCap = 15;

struct EvtPairStep {
  int32_t frame;
  int32_t duration;
};

struct EvtPairEntry {
  int32_t id;
  char name[EvtNameSize];
  EvtPairStep rows[2][EvtPairSteps];
};

struct EvtPlaceEntry {
  int32_t id;
  char name[EvtNameSize];
  int32_t values[12];
};

struct EvtDefEntry {
  char name[EvtNameSize];
  int32_t id;
  int32_t enable;
  int32_t list;
  int32_t sort;
  int32_t place;
  int32_t category;
  int32_t limit;
  int32_t lifetime;
  int32_t pass;
  int32_t chance;
  int32_t iconRoom;
  int32_t weights[3];
};

struct EvtPairTableRec {
  EvtPairEntry entries[EvtPairCount];
  int32_t count;
};
struct EvtParamTableRec {
  EvtPlaceEntry entries[EvtPlaceCount];
  int32_t count;
};
struct EvtDefTableRec {
  EvtDefEntry entries[EvtDefCount];
  int32_t count;
};

extern EvtPairTableRec EvtPairTable;
extern EvtParamTableRec EvtParamTable;
extern EvtDefTableRec EvtDefTable;
extern PlanRecord EventPlan;

// The list operations of the sub-codes; each does nothing for a list outside
// 0-4, a full list or a position outside the list.
void EVTresetTables();
void EVTaddEntry(int list, int32_t row);
void EVTinsertEntry(int list, int position, int32_t row);
void EVTremoveAt(int list, int position);
void EVTclearList(int list);  // negative: all five
// The first row with that id, or -1.
int32_t EVTfindRow(int32_t id);
// Counts the lists down (when tick is set), then lets each enabled event join
// its list by chance, drawing from `state` (the generator is not touched).
void EVTdailyStep(bool tick, uint32_t* state, int32_t seedRegister);
void EVTsortLists();
