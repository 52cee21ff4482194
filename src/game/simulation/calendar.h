// Calendar dates on the SysTime layout and the matcher that decides which
// schedule entries fall on a planner day, which class (holiday) bits the day
// gets and in which order its entries are listed. Gregorian rules for every
// year 1-9999; fields are read as signed 16-bit where they carry.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shared/types.h"

// Bits of an entry's kind word.
inline constexpr uint32_t PlanKindMask = 0xFF;
inline constexpr uint32_t PlanNotice = 0x100;
inline constexpr uint32_t PlanAllDay = 0x400;
inline constexpr uint32_t PlanClassMask = 0xF00000;
inline constexpr uint32_t PlanFromFile = 0x1000000;
inline constexpr uint32_t PlanNoNotice = 0x40000000;
// Day-class bits that the holiday rules test.
inline constexpr uint32_t DayBit21 = 0x200000, DayBit22 = 0x400000, DayHoliday = 0x800000;

inline constexpr int PlanShortText = 32;

struct PlanEntry {
  uint32_t kind;
  SysTime date;
  int32_t values[3];
  char shortText[PlanShortText];
  char* longText;  // heap, owned; null for none
};

struct PlanDay {
  SysTime date;
  int32_t sixDay;
  uint32_t classBits;
  int32_t count;
  int32_t* matched;  // heap array of entry indices, owned; null when empty
  int32_t notice;
};

struct PlanRecord;

// Days of the date's month; 0 for a month outside 1-12.
int CALdaysInMonth(const SysTime& date);
// 0001-01-01 is 1 (a Monday); the month must be 1-12.
int CALdayNumber(const SysTime& date);
// Carries every field into range (years clamped to 1-9999) and recomputes the
// weekday; 0 for a null date.
int CALnormalize(SysTime* date);
// CALnormalize after adding the shifts to the day and minute in wide
// arithmetic, so that no shift wraps a 16-bit field; any shift takes
// constant time.
int CALnormalizeShifted(SysTime* date, int64_t dayShift, int64_t minuteShift);
// Moves the date by n days and keeps the weekday in step; no clamp.
int CALaddDays(SysTime* date, int n);

// Matches one day against the plan's entries; prev and next are the
// neighbouring days already matched, or null. 0 when the matched list cannot
// be allocated (the class bits stay set).
int CALmatchDay(PlanDay* day, const PlanRecord* plan, const PlanDay* prev, const PlanDay* next);
void CALclearDay(PlanDay* day);

// Tests only: the next `count` allocations of the calendar fail.
void CALfailAllocations(int count);
// The calendar's allocator (honours CALfailAllocations); free with std::free.
void* CALalloc(size_t bytes);
void* CALrealloc(void* block, size_t bytes);
