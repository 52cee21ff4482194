// The small astronomical library behind the planner: local day counts (Japan
// time, integer values at local midnight), the sun's and the moon's ecliptic
// longitudes from short periodic series, the searches for the last solstice
// or equinox, middle term and new moon, and from these the lunisolar date
// with its leap months and the six-day cycle. Plain IEEE doubles throughout;
// the sources build without contraction so every build gives the same bits.
#pragma once
#include <cstdint>

#include "shared/types.h"

struct LunarDate {
  int32_t year;
  int32_t leap;
  int32_t month;
  int32_t day;
  int32_t length;  // 0 for the last of the computed months
  int32_t sixDay;
};

struct SolarTerm {
  double time;
  double longitude;
};

// 2000-01-01 00:00 is 2451544.0.
double CALjulianDay(const SysTime& date);
// Every field but the weekday, which is left as it was.
void CALfromJulian(double jd, SysTime* date);
double CALnormAngle(double a);
double CALsunLongitude(double t);
double CALmoonLongitude(double t);
// 1 when the sun's longitude reaches `angle` during the local day int(jd).
int CALsunCrossesInDay(double jd, double angle);
void CALprevSolsticeEquinox(double jd, SolarTerm* out);
void CALprevMidTerm(double jd, SolarTerm* out);
double CALprevNewMoon(double jd);
void CALlunarDate(double jd, LunarDate* out);
int CALsixDayIndex(int month, int day);

// CP932 names by six-day index ("先勝" ...), and by weekday ("日" ...).
extern const char* const CalSixDayNames[6];
extern const char* const CalWeekdayNames[7];
