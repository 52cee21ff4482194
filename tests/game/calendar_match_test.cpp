// The day matcher: each recurrence kind on days that match and days that do
// not, the order of a day's entries, the notice flag and a failed allocation.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "calendar_fixture.h"
#include "game/simulation/calendar.h"
#include "game/simulation/planner.h"

namespace {

// Runs CALmatchDay on small plans built in memory and checks which entries it lists for a date, in
// what order, and which class bits and notice flag the day gets. entryOf makes an entry, match
// wraps the entries in a plan and returns the filled day, and matches reduces that to yes or no
// for one entry. The listed values are indices into the plan, so they stay meaningful after the
// plan is gone. Results are passed to CALclearDay before they are dropped, except after the failed
// allocation, which leaves no list.
PlanEntry entryOf(uint32_t kind, SysTime date) {
  PlanEntry e{};
  e.kind = kind;
  e.date = date;
  return e;
}

// Matches `day` against a plan of the given entries.
struct Matched {
  int result;
  PlanDay day;
  // Copies the indices, so the vector outlives CALclearDay; a count of 0 gives an empty one.
  std::vector<int32_t> list() const { return std::vector<int32_t>(day.matched, day.matched + day.count); }
};

// The plan borrows the vector's storage, which lasts only for this call. A null prev or next means
// that neighbour is not known, and the rules that depend on it then do not match.
Matched match(std::vector<PlanEntry> entries, SysTime date, const PlanDay* prev = nullptr,
              const PlanDay* next = nullptr) {
  PlanRecord plan{};
  plan.entries = entries.data();
  plan.entryCount = static_cast<int32_t>(entries.size());
  Matched m{0, PlanDay{}};
  m.day.date = date;
  m.result = CALmatchDay(&m.day, &plan, prev, next);
  return m;
}

bool matches(const PlanEntry& e, SysTime date) {
  Matched m = match({e}, date);
  // Read before the day is cleared; with one entry in the plan the count can only be 0 or 1.
  const bool hit = m.day.count == 1;
  CALclearDay(&m.day);
  return hit;
}

TEST(CalendarMatch, EveryKind) {
  const SysTime ref = TESTdate(2005, 3, 15);  // a Tuesday in the third week
  SysTime weekday7 = ref;
  // Weekdays run 0 to 6, so 7 fits no date. That even the entry's own date fails shows the matcher
  // uses the stored weekday rather than working it out from the date.
  weekday7.dayOfWeek = 7;
  // For weeks (0x3_) and days (0x4_) the low digit plus one is the interval: 0x3F is 16 weeks, 112
  // days, from 15 March to 5 July. Kind 0x21 keeps the distance to the month's end: 30 January is
  // one day before it, so in February 2005 it falls on the 27th.
  const struct {
    const char* what;
    PlanEntry entry;
    // Recurrences also reach back before the entry's own date, as 1 March for every 2 weeks from
    // 15 March. An empty list means that there is nothing to check on that side.
    std::vector<SysTime> yes, no;
  } cases[] = {
      {"date", entryOf(0x00, ref), {ref}, {TESTdate(2006, 3, 15), TESTdate(2005, 3, 16)}},
      {"yearly", entryOf(0x10, ref), {TESTdate(1999, 3, 15)}, {TESTdate(2005, 4, 15)}},
      {"second Monday of January", entryOf(0x12, TESTdate(2005, 1, 10)),
       {TESTdate(2005, 1, 10), TESTdate(2006, 1, 9), TESTdate(2007, 1, 8), TESTdate(2001, 1, 8)},
       {TESTdate(2005, 1, 3), TESTdate(2005, 1, 17), TESTdate(2005, 1, 11), TESTdate(2005, 2, 14)}},
      {"monthly", entryOf(0x20, ref), {TESTdate(2005, 4, 15)}, {TESTdate(2005, 4, 14)}},
      {"from the month's end, the 31st", entryOf(0x21, TESTdate(2005, 1, 31)),
       {TESTdate(2005, 2, 28), TESTdate(2004, 2, 29), TESTdate(2005, 4, 30)}, {TESTdate(2005, 4, 29), TESTdate(2004, 2, 28)}},
      {"from the month's end, 30 January", entryOf(0x21, TESTdate(2005, 1, 30)), {TESTdate(2005, 2, 27)},
       {TESTdate(2005, 2, 28)}},
      {"monthly weekday of a week", entryOf(0x22, ref), {TESTdate(2005, 4, 19)}, {TESTdate(2005, 4, 12)}},
      {"weekly", entryOf(0x30, ref), {TESTdate(2005, 3, 22), TESTdate(1990, 1, 2)}, {TESTdate(2005, 3, 23)}},
      {"weekday 7 never", entryOf(0x30, weekday7), {}, {ref, TESTdate(2005, 3, 16)}},
      {"every 2 weeks", entryOf(0x31, ref), {TESTdate(2005, 3, 29), TESTdate(2005, 3, 1)},
       {TESTdate(2005, 3, 22), TESTdate(2005, 3, 8)}},
      {"every 16 weeks", entryOf(0x3F, ref), {TESTdate(2005, 7, 5), TESTdate(2004, 11, 23)},
       {TESTdate(2005, 5, 10), TESTdate(2005, 3, 22)}},
      {"daily", entryOf(0x40, ref), {TESTdate(1, 1, 1), TESTdate(9999, 12, 31)}, {}},
      {"every 2 days", entryOf(0x41, ref), {TESTdate(2005, 3, 17), TESTdate(2005, 3, 13)}, {TESTdate(2005, 3, 16)}},
      {"every 16 days", entryOf(0x4F, ref), {TESTdate(2005, 3, 31), TESTdate(2005, 2, 27)},
       {TESTdate(2005, 3, 23), TESTdate(2005, 3, 30)}},
      {"vernal equinox", entryOf(0x51, ref), {TESTdate(2005, 3, 20), TESTdate(2012, 3, 20)},
       {TESTdate(2005, 3, 21), TESTdate(2005, 9, 23)}},
      {"autumnal equinox", entryOf(0x52, ref), {TESTdate(2005, 9, 23), TESTdate(2012, 9, 22)},
       {TESTdate(2005, 9, 22), TESTdate(2005, 3, 20)}},
      {"unknown kinds", entryOf(0x11, ref), {}, {ref}},
      {"kind 0x60", entryOf(0x60, ref), {}, {ref}},
      {"kind 0xFF", entryOf(0xFF, ref), {}, {ref}},
  };
  for (const auto& c : cases) {
    for (const SysTime& d : c.yes) EXPECT_TRUE(matches(c.entry, d)) << c.what << " " << d.year << "-" << d.month << "-" << d.day;
    for (const SysTime& d : c.no) EXPECT_FALSE(matches(c.entry, d)) << c.what << " " << d.year << "-" << d.month << "-" << d.day;
  }
}

TEST(CalendarMatch, HolidayRulesSeeOnlyTheBitsBeforeThem) {
  PlanDay sundayHoliday{};
  // The substitute rule needs both bits on the day before; with DayHoliday alone, as in `holiday`,
  // it does not match.
  sundayHoliday.classBits = DayHoliday | DayBit22;
  PlanDay holiday{};
  holiday.classBits = DayHoliday;
  const SysTime day = TESTdate(2005, 3, 21);
  const PlanEntry substitute = entryOf(0xA00050, day), own = entryOf(0x800010, day);
  // The substitute rule placed after the day's own holiday sees its bit.
  Matched after = match({own, substitute}, day, &sundayHoliday);
  EXPECT_EQ(after.list(), std::vector<int32_t>{0});
  Matched before = match({substitute, own}, day, &sundayHoliday);
  // The substitute is tried before the day has its own holiday bit, so it matches, and the later
  // entry is still added.
  EXPECT_EQ(before.list(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(before.day.classBits, 0xA00000u | DayHoliday);
  Matched none = match({substitute}, day, &holiday);
  EXPECT_EQ(none.day.count, 0);
  // Between two holidays: bit 21 on a neighbour spoils it, bit 22 does not.
  const PlanEntry between = entryOf(0xA00053, day);
  // The rule wants a holiday on both sides: with no next day given, `alone` finds nothing.
  Matched sunday = match({between}, day, &holiday, &sundayHoliday);
  EXPECT_EQ(sunday.day.count, 1);
  PlanDay marked = holiday;
  marked.classBits |= DayBit21;
  Matched spoilt = match({between}, day, &holiday, &marked);
  EXPECT_EQ(spoilt.day.count, 0);
  Matched alone = match({between}, day, &holiday, nullptr);
  EXPECT_EQ(alone.day.count, 0);
  for (Matched* m : {&after, &before, &none, &sunday, &spoilt, &alone}) CALclearDay(&m->day);
}

TEST(CalendarMatch, OrderNoticeAndFailedAllocation) {
  const SysTime day = TESTdate(2005, 3, 15);
  // Entries with bit 0x400 go first, then each group runs by time of day, and equal times keep
  // plan order. So 4 (0:00) and 2 (12:00) lead, then 1 (0:00), and 0 before 3 at 9:30.
  std::vector<PlanEntry> timed = {entryOf(0x40, TESTdate(2005, 1, 1, 9, 30)), entryOf(0x40, TESTdate(2005, 1, 1, 0, 0)),
                                  entryOf(0x440, TESTdate(2005, 1, 1, 12, 0)), entryOf(0x40, TESTdate(2005, 1, 1, 9, 30)),
                                  entryOf(0x440, TESTdate(2005, 1, 1, 0, 0))};
  Matched m = match(timed, day);
  EXPECT_EQ(m.list(), (std::vector<int32_t>{4, 2, 1, 0, 3}));
  EXPECT_EQ(m.day.notice, 0);
  CALclearDay(&m.day);
  std::vector<PlanEntry> allDay(6, entryOf(0x440, TESTdate(2005, 1, 1)));
  m = match(allDay, day);
  EXPECT_EQ(m.list(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  CALclearDay(&m.day);
  // Bit 0x100 asks for the notice and 0x40000000 holds it back.
  for (const auto& [kind, notice] : {std::pair{0x140u, 1}, {0x40000140u, 0}}) {
    m = match({entryOf(kind, day)}, day);
    EXPECT_EQ(m.day.notice, notice) << std::hex << kind;
    CALclearDay(&m.day);
  }
  // The holding bit acts on its own entry only, so the second entry still raises the day's notice.
  m = match({entryOf(0x40000140, day), entryOf(0x140, day)}, day);
  EXPECT_EQ(m.day.notice, 1);
  CALclearDay(&m.day);
  CALfailAllocations(1);
  m = match({entryOf(0x900140, day)}, day);
  // Switched off before the checks, since the setting would otherwise carry over into later
  // allocations.
  CALfailAllocations(0);
  EXPECT_EQ(m.result, 0);
  EXPECT_EQ(m.day.count, 0);
  EXPECT_EQ(m.day.matched, nullptr);
  // The class bits are kept although the list is lost, so a caller must look at the result, not
  // the bits, to know whether the match succeeded.
  EXPECT_EQ(m.day.classBits, 0x900000u);
}

}  // namespace
