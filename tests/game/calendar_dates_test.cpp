// Calendar dates against std::chrono over the whole year range, and the
// carries of CALnormalize.
#include <gtest/gtest.h>

#include <chrono>

#include "calendar_fixture.h"
#include "game/simulation/calendar.h"
#include "game/simulation/lunar.h"

namespace {

using namespace std::chrono;

// Checks the calendar arithmetic against std::chrono: each day from 1 January 1 to 31 December
// 9999 goes through the day number, the Julian day and back, and a step of one day either way. Two
// further tests hand CALnormalize and CALnormalizeShifted values out of range and compare what
// they carry or clamp to. Inputs come from TESTrawDate, which stores the fields uncarried, so the
// functions under test do that work.
TEST(CalendarDates, EveryDayAgreesWithChrono) {
  const sys_days first = year{1} / January / 1, last = year{9999} / December / 31;
  const sys_days j2000 = year{2000} / January / 1;
  for (sys_days day = first; day <= last; day += days{1}) {
    const year_month_day ymd{day};
    SysTime t = TESTrawDate(int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    const int number = static_cast<int>((day - first).count()) + 1;
    const unsigned wday = std::chrono::weekday{day}.c_encoding();
    ASSERT_EQ(CALdayNumber(t), number) << int(ymd.year()) << "-" << unsigned(ymd.month());
    // Day 1 is a Monday and 1 % 7 is 1, so the remainder is the weekday with Sunday as 0.
    ASSERT_EQ(static_cast<unsigned>(number % 7), wday);
    t.dayOfWeek = static_cast<uint16_t>(wday);
    const double jd = CALjulianDay(t);
    ASSERT_EQ(jd, 2451544.0 + static_cast<double>((day - j2000).count()));
    SysTime back = TESTrawDate(0, 0, 0);
    CALfromJulian(jd, &back);
    ASSERT_TRUE(back.year == t.year && back.month == t.month && back.day == t.day && back.hour == 0)
        << int(ymd.year()) << "-" << unsigned(ymd.month()) << "-" << unsigned(ymd.day());
    for (int n : {1, -1}) {
      // The neighbour would fall outside years 1 to 9999, where dates are clamped instead of
      // moved.
      if ((n < 0 && day == first) || (n > 0 && day == last)) continue;
      const year_month_day want{day + days{n}};
      // The copy carries the old weekday, so a step that moves the date without renewing dayOfWeek
      // fails below.
      SysTime moved = t;
      CALaddDays(&moved, n);
      ASSERT_TRUE(moved.year == int(want.year()) && moved.month == unsigned(want.month()) &&
                  moved.day == unsigned(want.day()) &&
                  moved.dayOfWeek == weekday{sys_days{want}}.c_encoding());
    }
  }
  EXPECT_EQ(CALdayNumber(TESTrawDate(1, 1, 1)), 1);
}

TEST(CalendarDates, FebruaryLengths) {
  const struct {
    int year, days;
  } cases[] = {{2000, 29}, {2004, 29}, {1900, 28}, {2005, 28}};
  for (const auto& c : cases) EXPECT_EQ(CALdaysInMonth(TESTrawDate(c.year, 2, 1)), c.days) << c.year;
  EXPECT_EQ(CALdaysInMonth(TESTrawDate(2005, 13, 1)), 0);  // never read past the table
}

TEST(CalendarDates, NormalizeCarriesEveryField) {
  // Fields are unsigned 16-bit but read as signed, so 0xFFFF borrows one. The largest positive
  // value, 0x7FFF minutes, is 22 days, 18 hours and 7 minutes, taking 15 March to 6 April 18:07.
  // Years outside 1 to 9999 clamp the whole date and time, not just the year.
  const struct {
    SysTime in;
    SysTime want;  // weekday checked against chrono
  } cases[] = {
      {TESTrawDate(2005, 13, 1), TESTrawDate(2006, 1, 1)},
      {TESTrawDate(2005, 3, 0), TESTrawDate(2005, 2, 28)},
      {TESTrawDate(2005, 1, 1, 24), TESTrawDate(2005, 1, 2)},
      {TESTrawDate(2005, 1, 1, 0, 0xFFFF), TESTrawDate(2004, 12, 31, 23, 59)},  // minute -1
      {TESTrawDate(2005, 3, 1, 0, 0, 0, 0xFFFF), TESTrawDate(2005, 2, 28, 23, 59, 59, 999)},
      {TESTrawDate(2005, 0, 1), TESTrawDate(2004, 12, 1)},
      {TESTrawDate(0, 5, 5, 5), TESTrawDate(1, 1, 1)},
      {TESTrawDate(10000, 1, 1), TESTrawDate(9999, 12, 31, 23, 59, 59, 999)},
      {TESTrawDate(2000, 1, 40000), SysTime{}},  // day 40000 reads as -25536
      {TESTrawDate(2005, 3, 15, 0, 0x7FFF), TESTrawDate(2005, 4, 6, 18, 7)},
  };
  for (const auto& c : cases) {
    SysTime t = c.in;
    ASSERT_EQ(CALnormalize(&t), 1);
    SysTime want = c.want;
    // Year 0 marks the row whose result is worked out here. Day 1 is the first of the month, so
    // day -25536 lies 25537 days before 1 January 2000: 31 January 1930.
    if (want.year == 0) {
      const sys_days d = sys_days{year{2000} / January / 1} + days{-25536 - 1};
      const year_month_day ymd{d};
      want = TESTrawDate(int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    }
    const sys_days wd = year{want.year} / want.month / want.day;
    EXPECT_TRUE(t.year == want.year && t.month == want.month && t.day == want.day && t.hour == want.hour &&
                t.minute == want.minute && t.second == want.second && t.milliseconds == want.milliseconds &&
                t.dayOfWeek == weekday{wd}.c_encoding())
        << c.in.year << "-" << c.in.month << "-" << c.in.day << " gave " << t.year << "-" << t.month << "-" << t.day
        << " " << t.hour << ":" << t.minute << " wd " << t.dayOfWeek;
  }
  EXPECT_EQ(CALnormalize(nullptr), 0);
}

TEST(CalendarDates, WideShiftsNeverWrapAField) {
  // A shift beyond 16 bits moves the date the right way, in one step.
  const sys_days from = year{2005} / March / 15;
  // Kept in a 16-bit day field, 15 + 40000 would read as -25521 and move the date backwards; the
  // right answers are 20 September 2114 and 8 September 1895.
  const year_month_day ahead{from + days{40000}}, back{from - days{40000}};
  const struct {
    int64_t days, minutes;
    int y, m, d, h, mi;
  } cases[] = {
      {40000, 0, int(ahead.year()), int(unsigned(ahead.month())), int(unsigned(ahead.day())), 0, 0},
      {-40000, 0, int(back.year()), int(unsigned(back.month())), int(unsigned(back.day())), 0, 0},
      {0, 1440, 2005, 3, 16, 0, 0},
      {0, -1, 2005, 3, 14, 23, 59},
      {int64_t{2000000000}, 0, 9999, 12, 31, 23, 59},
      {-int64_t{2000000000}, 0, 1, 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SysTime t = TESTrawDate(2005, 3, 15);
    CALnormalizeShifted(&t, c.days, c.minutes);
    EXPECT_TRUE(t.year == c.y && t.month == c.m && t.day == c.d && t.hour == c.h && t.minute == c.mi)
        << c.days << "/" << c.minutes << " gave " << t.year << "-" << t.month << "-" << t.day;
  }
}

}  // namespace
