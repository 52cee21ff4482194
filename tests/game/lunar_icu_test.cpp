// The lunisolar month, leap flag and day of every day 1962-2032 against ICU's
// dangi calendar (the same rules at the same meridian, UTC+9), read at noon
// Japan time.
#include <gtest/gtest.h>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <chrono>
#include <memory>
#include <string>

#include "game/simulation/lunar.h"

namespace {

using namespace std::chrono;

TEST(LunarCalendarIcu, EveryDayMatchesDangi) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(
      icu::TimeZone::createTimeZone("Asia/Seoul"), icu::Locale("ko_KR@calendar=dangi"), status));
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  const sys_days first = year{1962} / January / 1, last = year{2032} / December / 31;
  // A day where the two differ is listed; the series are never tuned to pass.
  // Near midnight both may be a day off the true new moon: at 2017-02-26
  // 23:58 JST ICU starts the month a day late, and so do the short series.
  int mismatches = 0;
  std::string listed;
  for (sys_days day = first; day <= last; day += days{1}) {
    const year_month_day ymd{day};
    SysTime t{};
    t.year = static_cast<uint16_t>(int(ymd.year()));
    t.month = static_cast<uint16_t>(unsigned(ymd.month()));
    t.day = static_cast<uint16_t>(unsigned(ymd.day()));
    t.hour = 12;
    LunarDate got{};
    CALlunarDate(CALjulianDay(t), &got);
    // 12:00 at UTC+9 is 03:00 UTC.
    const double ms = (static_cast<double>(day.time_since_epoch().count()) * 86400.0 + 3 * 3600.0) * 1000.0;
    cal->setTime(ms, status);
    const int month = cal->get(UCAL_MONTH, status) + 1;
    const int leap = cal->get(UCAL_IS_LEAP_MONTH, status);
    const int dom = cal->get(UCAL_DATE, status);
    ASSERT_TRUE(U_SUCCESS(status));
    if (got.month == month && got.leap == leap && got.day == dom) continue;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    ++mismatches;
    listed += std::string(text) + " ours " + std::to_string(got.leap) + "/" + std::to_string(got.month) + "/" +
              std::to_string(got.day) + " icu " + std::to_string(leap) + "/" + std::to_string(month) + "/" +
              std::to_string(dom) + "\n";
  }
  EXPECT_EQ(mismatches, 0) << listed;
}

}  // namespace
