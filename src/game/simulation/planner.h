// The schedule planner: the entries of the schedule file "AS_PlanS" and a
// window of days (with today) matched against them, and the reader of the
// schedule text.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/simulation/calendar.h"
#include "game/simulation/lunar.h"

struct PlanRecord {
  int32_t open;
  int32_t entryCount;
  PlanEntry* entries;  // heap, owned
  PlanDay today;
  int32_t dayCount;
  PlanDay* days;  // heap, owned; days[0] is the window's first day
};

inline constexpr size_t CalFolderSize = 260;
// Where CALloadPlan looks: [base "\"] [sub "\"] name.
extern char CalBaseFolder[CalFolderSize];
extern char CalSubFolder[CalFolderSize];
// The running lunar date while a window's six-day names are stepped.
extern LunarDate CalSixDayState;

// Opens the planner on a window of one day; null dates take the clock's
// local date (today) and the Saturday 15 days before today's week (start).
int CALopen(PlanRecord* plan, const SysTime* start, const SysTime* today);
int CALclose(PlanRecord* plan);
// Moves the window by `offset` days and matches every day and today again;
// 0 when its scratch days cannot be allocated.
int CALbuildDays(PlanRecord* plan, int offset);
// Finds a schedule file and appends its entries, each kind word ORed with
// flags bits 0-30; bit 31 keeps the lookup under the base folder. 1 when a
// file was read.
int CALloadPlan(PlanRecord* plan, const char* name, uint32_t flags);
// Appends the schedule text's entries (size bytes; a zero byte ends it);
// the number of entries added.
int CALparsePlan(PlanRecord* plan, const uint8_t* text, size_t size, uint32_t flags);
int CALaddEntry(int32_t* outIndex, PlanRecord* plan, const PlanEntry* entry);
int CALfreeEntries(PlanRecord* plan);
