// Date arithmetic and the day matcher.
#include "game/simulation/calendar.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "game/simulation/lunar.h"
#include "game/simulation/planner.h"

namespace {

// Converts dates to day numbers and back, carries fields that are out of range, and decides which
// plan entries fall on a day. Shifts go through daysFromCivil and civilFromDays, so month and
// leap-year lengths need no loop. CALmatchDay asks kindMatches about each entry, gathers the class
// bits and lists the hits in timeKey order. Two holiday kinds read the neighbours' class bits, so
// those days must be matched first.
constexpr int MonthDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
int FailCount = 0;

bool leapYear(int64_t y) { return (y % 400 == 0) || (y % 4 == 0 && y % 100 != 0); }

// C++ division rounds toward zero; one is taken off when a remainder is left and the signs differ.
// So floorDiv(-1, 12) is -1, which lets negative fields borrow from the next unit.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 0001-01-01 (which is 0) of a proleptic Gregorian date, for any
// year; the month is 1-12.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years run from March here, so January and February count to the year before and the leap day
  // comes last.
  y -= m <= 2;
  const int64_t era = floorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  // Days since 1 March: the factor 153 / 5 spreads the 31- and 30-day months, so 1 April gives
  // (153 + 2) / 5 = 31.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 306;  // 0000-03-01 is day -306
}

// The inverse of daysFromCivil, with the same March-based years and 400-year blocks of 146097
// days.
void civilFromDays(int64_t z, int64_t* y, int64_t* m, int64_t* d) {
  z += 306;
  const int64_t era = floorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  // The leap days are taken out before dividing by 365. The last term covers the final day of a
  // block: 146096 - 100 + 4 - 1 = 145999 gives year 399, not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yoe + era * 400 + (*m <= 2);
}

int16_t s16(uint16_t v) { return static_cast<int16_t>(v); }

// The day-number kinds compare by distance.
int64_t dayDistance(const SysTime& a, const SysTime& b) {
  const int64_t d = int64_t{CALdayNumber(a)} - CALdayNumber(b);
  return d < 0 ? -d : d;
}

bool kindMatches(uint32_t kindWord, const PlanEntry& e, const PlanDay& day, const PlanDay* prev, const PlanDay* next) {
  const SysTime& a = e.date;
  const SysTime& d = day.date;
  const int kind = static_cast<int>(kindWord & PlanKindMask);
  // Weeks are counted from the first of the month: days 8 to 14 form one week. With an equal
  // weekday this means, for example, the second Monday.
  const bool sameWeek = (a.day - 1) / 7 == (d.day - 1) / 7;
  switch (kind) {
    case 0x00: return a.year == d.year && a.month == d.month && a.day == d.day;
    case 0x10: return a.month == d.month && a.day == d.day;
    case 0x12: return a.month == d.month && a.dayOfWeek == d.dayOfWeek && sameWeek;
    case 0x20: return a.day == d.day;
    // Compares the days left in the month, so an entry on 31 January also matches the last day of
    // February.
    case 0x21: return CALdaysInMonth(a) - a.day == CALdaysInMonth(d) - d.day;
    case 0x22: return a.dayOfWeek == d.dayOfWeek && sameWeek;
    case 0x30: return a.dayOfWeek == d.dayOfWeek;
    case 0x40: return true;
    case 0x50:
      return prev && (prev->classBits & (DayHoliday | DayBit22)) == (DayHoliday | DayBit22) &&
             !(day.classBits & (DayHoliday | DayBit22 | DayBit21));
    case 0x51:
      // The date range is tested first, so the sun is computed for seven days of the month at
      // most.
      return d.month == 3 && d.day >= 18 && d.day <= 24 && CALsunCrossesInDay(CALjulianDay(d), 0.0);
    case 0x52:
      return d.month == 9 && d.day >= 20 && d.day <= 26 && CALsunCrossesInDay(CALjulianDay(d), 180.0);
    case 0x53: {
      // Bit 22 is not asked of the neighbours: a holiday on a Sunday still
      // closes a day in between.
      auto holiday = [](const PlanDay* n) { return n && (n->classBits & DayHoliday) && !(n->classBits & DayBit21); };
      return holiday(prev) && holiday(next) && !(day.classBits & (DayHoliday | DayBit22 | DayBit21));
    }
    default: break;
  }
  // Kinds 0x31 to 0x3F repeat every 2 to 16 weeks: 0x31 is 49, and 49 - 47 = 2 weeks or 14 days.
  // The distance has no sign, so days before the entry's date match too.
  if (kind >= 0x31 && kind <= 0x3F) return a.dayOfWeek == d.dayOfWeek && dayDistance(a, d) % ((kind - 47) * 7) == 0;
  // Kinds 0x41 to 0x4F repeat every 2 to 16 days, as 0x41 is 65 and 65 - 63 = 2.
  if (kind >= 0x41 && kind <= 0x4F) return dayDistance(a, d) % (kind - 63) == 0;
  return false;
}

int64_t timeKey(const PlanEntry& e) {
  const SysTime& t = e.date;
  int64_t key = ((int64_t{s16(t.hour)} * 60 + s16(t.minute)) * 60 + s16(t.second)) * 1000 + s16(t.milliseconds);
  // Taking off a full day in milliseconds puts all-day entries ahead of timed ones: 10:30 is
  // 37800000, or -48600000 when all-day.
  if (e.kind & PlanAllDay) key -= 86400000;
  return key;
}

}  // namespace

void CALfailAllocations(int count) { FailCount = count; }

void* CALalloc(size_t bytes) {
  if (FailCount > 0) {
    --FailCount;
    return nullptr;
  }
  // A size of 0 becomes 1, because malloc(0) may return null and callers take null as failure.
  return std::malloc(bytes ? bytes : 1);
}

void* CALrealloc(void* block, size_t bytes) {
  if (FailCount > 0) {
    --FailCount;
    // On failure the old block is neither freed nor moved; the caller still owns it.
    return nullptr;
  }
  return std::realloc(block, bytes ? bytes : 1);
}

int CALdaysInMonth(const SysTime& date) {
  if (date.month < 1 || date.month > 12) return 0;
  if (date.month == 2) return leapYear(date.year) ? 29 : 28;
  return MonthDays[date.month];
}

int CALdayNumber(const SysTime& date) {
  const int m = date.month >= 1 && date.month <= 12 ? date.month : 1;
  return static_cast<int>(daysFromCivil(date.year, m, date.day) + 1);
}

int CALnormalizeShifted(SysTime* date, int64_t dayShift, int64_t minuteShift) {
  if (!date) return 0;
  // Floor divisions carry exactly as the unit-by-unit steps would, and the
  // day count replaces the month-by-month walk.
  int64_t year = s16(date->year), month = s16(date->month) - 1;
  year += floorDiv(month, 12);
  month = month - floorDiv(month, 12) * 12 + 1;
  int64_t ms = s16(date->milliseconds), sec = s16(date->second);
  int64_t min = s16(date->minute) + minuteShift, hour = s16(date->hour), day = s16(date->day) + dayShift;
  // Carries run from the smallest unit up, and each is added before its own field is reduced.
  // 23:59 plus 2 minutes gives minute 61, then hour 24, then 00:01 on the next day.
  sec += floorDiv(ms, 1000), ms -= floorDiv(ms, 1000) * 1000;
  min += floorDiv(sec, 60), sec -= floorDiv(sec, 60) * 60;
  hour += floorDiv(min, 60), min -= floorDiv(min, 60) * 60;
  day += floorDiv(hour, 24), hour -= floorDiv(hour, 24) * 24;
  int64_t y = 0, m = 0, d = 0;
  // Counting from the first of the month lets any day number roll over: 32 January becomes 1
  // February.
  civilFromDays(daysFromCivil(year, month, 1) + day - 1, &y, &m, &d);
  if (y < 1) y = 1, m = 1, d = 1, hour = 0, min = 0, sec = 0, ms = 0;
  else if (y > 9999) y = 9999, m = 12, d = 31, hour = 23, min = 59, sec = 59, ms = 999;
  date->year = static_cast<uint16_t>(y);
  date->month = static_cast<uint16_t>(m);
  date->day = static_cast<uint16_t>(d);
  date->hour = static_cast<uint16_t>(hour);
  date->minute = static_cast<uint16_t>(min);
  date->second = static_cast<uint16_t>(sec);
  date->milliseconds = static_cast<uint16_t>(ms);
  // Computed after the clamp so that it fits the stored date; 0 is Sunday.
  date->dayOfWeek = static_cast<uint16_t>(CALdayNumber(*date) % 7);
  return 1;
}

int CALnormalize(SysTime* date) { return CALnormalizeShifted(date, 0, 0); }

int CALaddDays(SysTime* date, int n) {
  if (!date) return 1;
  const int64_t wd = date->dayOfWeek;
  // Steps from the stored weekday, which must already be right. Widening n before the negation
  // keeps the smallest int from overflowing; weekday 1 moved by -3 gives (1 + 7 - 3) % 7 = 5.
  date->dayOfWeek = static_cast<uint16_t>(n >= 0 ? (wd + n % 7) % 7 : (wd + 7 - (-int64_t{n} % 7)) % 7);
  int64_t y = date->year, m = date->month, d = date->day;
  if (m < 1 || m > 12) m = 1;
  civilFromDays(daysFromCivil(y, m, 1) + d - 1 + n, &y, &m, &d);
  date->year = static_cast<uint16_t>(y);
  date->month = static_cast<uint16_t>(m);
  date->day = static_cast<uint16_t>(d);
  return 1;
}

void CALclearDay(PlanDay* day) {
  if (!day) return;
  // The pointer must be null or a heap block, so a new PlanDay has to be zeroed before its first
  // use. The date and sixDay are kept.
  std::free(day->matched);
  day->matched = nullptr;
  day->classBits = 0;
  day->count = 0;
  day->notice = 0;
}

int CALmatchDay(PlanDay* day, const PlanRecord* plan, const PlanDay* prev, const PlanDay* next) {
  CALclearDay(day);
  if (!plan || plan->entryCount <= 0 || !plan->entries) return 1;
  std::vector<std::pair<int64_t, int32_t>> hits;
  for (int32_t i = 0; i < plan->entryCount; ++i) {
    const PlanEntry& e = plan->entries[i];
    if (!kindMatches(e.kind, e, *day, prev, next)) continue;
    // The index breaks ties, so entries with equal times keep the plan's order.
    hits.push_back({timeKey(e), i});
    // kindMatches sees these bits for later entries, so the plan's order matters to kinds 0x50 and
    // 0x53, which ask that the day is not yet a holiday.
    day->classBits |= e.kind & PlanClassMask;
  }
  if (hits.empty()) return 1;
  auto* list = static_cast<int32_t*>(CALalloc(hits.size() * sizeof(int32_t)));
  if (!list) return 0;
  std::sort(hits.begin(), hits.end());
  for (size_t k = 0; k < hits.size(); ++k) {
    list[k] = hits[k].second;
    const uint32_t kind = plan->entries[hits[k].second].kind;
    if ((kind & PlanNotice) && !(kind & PlanNoNotice)) day->notice = 1;
  }
  day->matched = list;
  day->count = static_cast<int32_t>(hits.size());
  return 1;
}
