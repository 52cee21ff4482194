// The event lists that travel in every save: per list its rows, count,
// category counters and values; pointer-free and copied whole.
#pragma once
#include <cstdint>

inline constexpr int EvtListCount = 5, EvtListEntries = 16, EvtCategoryCount = 64;

struct EventSchedule {
  int32_t rows[EvtListCount][EvtListEntries];
  int32_t counts[EvtListCount];
  int32_t counters[EvtListCount][EvtCategoryCount];
  int32_t values[EvtListCount][EvtListEntries];
};
static_assert(sizeof(EventSchedule) == 1940);

extern EventSchedule EvtSchedule;

// A saved schedule's check before it is taken: null when it is sound, else
// the reason (a count outside 0-16, a row outside the event table 0-1023).
const char* EVTcheckSchedule(const EventSchedule& schedule);
