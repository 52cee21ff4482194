// Lunisolar dates from the sun's and the moon's longitudes. The series are
// summed in table order and int( ) truncates toward zero, so the results are
// the same bits on every build (this file builds without FMA contraction).
#include "game/simulation/lunar.h"

#include <cmath>

#include "game/simulation/calendar.h"

namespace {

// Converts between civil dates and day numbers in Japan time, and derives the lunar month and day
// from them. The sun's and moon's longitudes come from cosine series; prevTerm and CALprevNewMoon
// step back through them until the wanted angle is met. CALlunarDate combines both searches,
// laying new moons around solar terms to number the months and find a leap month. The searches
// hold an instant as whole days plus a fraction, shifted by 0.375 day (9 hours) to universal time
// while the series are evaluated.
constexpr double DegToRad = 0.017453292519943295;
constexpr double Second = 1.0 / 86400.0;
// A search that has not settled by then never will; the bound only guards
// against a hang on inputs far outside the calendar's years.
constexpr int SearchLimit = 64;

// One summand, a * cos(r * t + p), with the angle in degrees and t in centuries.
struct Term {
  double a, r, p;
};

// Ordered from the smallest amplitude to the largest; reordering can change the last bits of the
// sum. The large yearly term is missing here because its amplitude varies with t, so
// CALsunLongitude adds it.
constexpr Term SunTerms[] = {
    {0.0004, 31557, 161}, {0.0004, 29930, 48},  {0.0005, 2281, 221},   {0.0005, 155, 118},  {0.0006, 33718, 316},
    {0.0007, 9038, 64},   {0.0007, 3035, 110},  {0.0007, 65929, 45},   {0.0013, 22519, 352}, {0.0015, 45038, 254},
    {0.0018, 445267, 208}, {0.0018, 19, 159},   {0.002, 32964, 158},   {0.02, 71998.1, 265.1},
};

constexpr Term MoonTerms[] = {
    {0.0003, 2322131, 191},   {0.0003, 4067, 70},        {0.0003, 549197, 220},     {0.0003, 1808933, 58},
    {0.0003, 349472, 337},    {0.0003, 381404, 354},     {0.0003, 958465, 340},     {0.0004, 12006, 187},
    {0.0004, 39871, 223},     {0.0005, 509131, 242},     {0.0005, 1745069, 24},     {0.0005, 1908795, 90},
    {0.0006, 2258267, 156},   {0.0006, 111869, 38},      {0.0007, 27864, 127},      {0.0007, 485333, 186},
    {0.0007, 405201, 50},     {0.0007, 790672, 114},     {0.0008, 1403732, 98},     {0.0009, 858602, 129},
    {0.0011, 1920802, 186},   {0.0012, 1267871, 249},    {0.0016, 1856938, 152},    {0.0018, 401329, 274},
    {0.0021, 341337, 16},     {0.0021, 71998, 85},       {0.0021, 990397, 357},     {0.0022, 818536, 151},
    {0.0023, 922466, 163},    {0.0024, 99863, 122},      {0.0026, 1379739, 17},     {0.0027, 918399, 182},
    {0.0028, 1934, 145},      {0.0037, 541062, 259},     {0.0038, 1781068, 21},     {0.004, 133, 29},
    {0.004, 1844932, 56},     {0.004, 1331734, 283},     {0.005, 481266, 205},      {0.0052, 31932, 107},
    {0.0068, 926533, 323},    {0.0079, 449334, 188},     {0.0085, 826671, 111},     {0.01, 1431597, 315},
    {0.0107, 1303870, 246},   {0.011, 489205, 142},      {0.0125, 1443603, 52},     {0.0154, 75870, 41},
    {0.0304, 513197.9, 222.5}, {0.0347, 445267.1, 27.9}, {0.0409, 441199.8, 47.4},  {0.0458, 854535.2, 148.2},
    {0.0533, 1367733.1, 280.7}, {0.0571, 377336.3, 13.2}, {0.0588, 63863.5, 124.2}, {0.1144, 966404, 276.5},
    {0.1851, 35999.05, 87.53}, {0.2136, 954397.74, 179.93}, {0.6583, 890534.22, 145.7}, {1.274, 413335.35, 10.74},
    {6.2888, 477198.868, 44.963},
};
// Catches a term lost or doubled while editing the tables.
static_assert(sizeof SunTerms / sizeof SunTerms[0] == 14 && sizeof MoonTerms / sizeof MoonTerms[0] == 61);

double itrunc(double v) { return std::trunc(v); }
double cosDeg(double a) { return std::cos(CALnormAngle(a) * DegToRad); }

template <size_t N>
double series(const Term (&terms)[N], double t) {
  double s = 0.0;
  for (const Term& k : terms) s += k.a * cosDeg(k.r * t + k.p);
  return s;
}

// Centuries from J2000 of the instant t1 + t2, where t2 already holds the
// shift from Japan time to universal time.
double centuries(double t1, double t2) { return (t2 + 0.5) / 36525.0 + (t1 - 2451545.0) / 36525.0; }

// Moves the instant (t1 whole days, t2 the fraction) back by `days`, split
// into d1 whole days and the fraction d2.
void stepBack(double days, double* t1, double* t2, double* d1, double* d2) {
  *d1 = itrunc(days);
  *d2 = days - *d1;
  *t1 -= *d1;
  *t2 -= *d2;
  // One borrow is enough, since d2 is below 1. A negative step moves forward and may leave t2
  // above 1, which is harmless because the callers use the sum of both parts.
  if (*t2 < 0.0) {
    *t2 += 1.0;
    *t1 -= 1.0;
  }
}

// Finds when the sun last stood at a multiple of step degrees. At longitude 100 with step 30 the
// target is 90, so the first step goes back 10 * 365.2 / 360, about 10.14 days, and later passes
// correct the rest until a step is within a second.
void prevTerm(double jd, double step, SolarTerm* out) {
  double t1 = itrunc(jd);
  double t2 = jd - t1 - 0.375;
  const double l0 = step * itrunc(CALsunLongitude(centuries(t1, t2)) / step);
  // The 1.0 only makes the first pass run.
  double d1 = 0.0, d2 = 1.0;
  for (int n = 0; std::fabs(d1 + d2) > Second && n < SearchLimit; ++n) {
    double delta = CALsunLongitude(centuries(t1, t2)) - l0;
    // Takes the short way round the circle: 359.9 against a target of 0 means 0.1 degree short,
    // not 359.9 past.
    if (delta > 180.0) delta -= 360.0;
    else if (delta < -180.0) delta += 360.0;
    stepBack(delta * 365.2 / 360.0, &t1, &t2, &d1, &d2);
  }
  out->time = t2 + t1 + 0.375;
  out->longitude = l0;
}

int day(double v) { return static_cast<int>(itrunc(v)); }

}  // namespace

const char* const CalSixDayNames[6] = {"\x90\xE6\x8F\x9F", "\x97\x46\x88\xF8", "\x90\xE6\x95\x89",
                                       "\x95\xA7\x96\xC5", "\x91\xE5\x88\xC0", "\x90\xD4\x8C\xFB"};
const char* const CalWeekdayNames[7] = {"\x93\xFA", "\x8C\x8E", "\x89\xCE", "\x90\x85",
                                        "\x96\xD8", "\x8B\xE0", "\x93\x79"};

// January and February count as months 13 and 14 of the year before, which puts the leap day at
// the year's end. The result is whole at midnight: 2000-01-01 gives 2451544, half a day below the
// astronomical Julian day, and centuries() adds that half back.
double CALjulianDay(const SysTime& date) {
  int y = date.year, m = date.month;
  if (m < 3) {
    y -= 1;
    m += 12;
  }
  double jd = itrunc(365.25 * y) + itrunc(y * 0.0025) - itrunc(y * 0.01) + itrunc(30.59 * (m - 2)) + 1721088.0;
  jd = jd + date.day + date.hour / 24.0 + date.minute / 1440.0 + date.second / 86400.0 +
       date.milliseconds / 86400000.0;
  return jd;
}

// Undoes CALjulianDay by peeling off centuries, years and months of a year that starts in March.
// For 2451544, x1 is 68, x3 is 99 and x5 is 11; x6 is then 1, which carries January into the next
// year and gives 2000-01-01.
void CALfromJulian(double jd, SysTime* date) {
  const double x0 = itrunc(jd + 68570.0);
  const double x1 = itrunc(x0 / 36524.25);
  const double x2 = x0 - itrunc(36524.25 * x1 + 0.75);
  const double x3 = itrunc((x2 + 1.0) / 365.2425);
  const double x4 = x2 - itrunc(365.25 * x3) + 31.0;
  const double x5 = itrunc(x4 / 30.59);
  const double x6 = itrunc(x5 / 11.0);
  int d = static_cast<int>(x4 - itrunc(30.59 * x5));
  const int m = static_cast<int>(x5 - 12.0 * x6 + 2.0);
  const int y = static_cast<int>(100.0 * (x1 - 49.0) + x3 + x6);
  // The month arithmetic can run past the end of February, so the day is held to that month's real
  // length.
  if (m == 2 && d > 28) d = ((y % 400 == 0) || (y % 4 == 0 && y % 100 != 0)) ? 29 : 28;
  date->year = static_cast<uint16_t>(y);
  date->month = static_cast<uint16_t>(m);
  date->day = static_cast<uint16_t>(d);
  const double t = (jd - itrunc(jd)) * 86400000.0;
  const double h = itrunc(t / 3600000.0);
  const double rest = t - h * 3600000.0;
  const double mi = itrunc(rest / 60000.0);
  const double rest2 = rest - mi * 60000.0;
  const double s = itrunc(rest2 / 1000.0);
  date->hour = static_cast<uint16_t>(h);
  date->minute = static_cast<uint16_t>(mi);
  date->second = static_cast<uint16_t>(s);
  date->milliseconds = static_cast<uint16_t>(itrunc(rest2 - s * 1000.0));
}

// Negative angles are folded up, -30 to 330. An exact negative multiple of 360 comes out as 360,
// not 0.
double CALnormAngle(double a) {
  if (a >= 0.0) return a - itrunc(a / 360.0) * 360.0;
  return 360.0 - (-a - itrunc(-a / 360.0) * 360.0);
}

double CALsunLongitude(double t) {
  double s = series(SunTerms, t);
  const double g = cosDeg(35999.05 * t + 267.52);
  s = s - 0.0048 * t * g + 1.9147 * g;
  const double m = CALnormAngle(CALnormAngle(36000.7695 * t) + 280.4659);
  return CALnormAngle(s + m);
}

double CALmoonLongitude(double t) {
  const double s = series(MoonTerms, t);
  const double m = CALnormAngle(CALnormAngle(481267.8809 * t) + 218.3162);
  return CALnormAngle(s + m);
}

// Compares the longitudes at the two Japan midnights around the day. The range includes its start
// but not its end, so an angle met exactly at midnight counts for one day only.
int CALsunCrossesInDay(double jd, double angle) {
  const double d = itrunc(jd);
  const double s0 = CALsunLongitude(centuries(d, -0.375));
  const double s1 = CALsunLongitude(centuries(d + 1.0, -0.375));
  const double a = CALnormAngle(angle);
  // The longitude passed 360 during the day: from 359.6 to 0.6, angle 0 matches through a < s1.
  if (s0 > s1) return a >= s0 || a < s1 ? 1 : 0;
  return s0 <= a && a < s1 ? 1 : 0;
}

void CALprevSolsticeEquinox(double jd, SolarTerm* out) { prevTerm(jd, 90.0, out); }
void CALprevMidTerm(double jd, SolarTerm* out) { prevTerm(jd, 30.0, out); }

double CALprevNewMoon(double jd) {
  double t1 = itrunc(jd);
  double t2 = jd - t1 - 0.375;
  double d1 = 0.0, d2 = 1.0;
  for (int count = 1; std::fabs(d1 + d2) > Second; ++count) {
    const double t = centuries(t1, t2);
    const double ls = CALsunLongitude(t), lm = CALmoonLongitude(t);
    double delta = lm - ls;
    // On the first pass the moon's lead is taken as 0 to 360, so the search heads for an earlier
    // new moon; later passes may also correct forward.
    if (count == 1 && delta < 0.0) delta = CALnormAngle(delta);
    else if (ls >= 0.0 && ls <= 20.0 && lm >= 300.0) delta = 360.0 - CALnormAngle(delta);
    else if (std::fabs(delta) > 40.0) delta = CALnormAngle(delta);
    stepBack(delta * 29.530589 / 360.0, &t1, &t2, &d1, &d2);
    // Still unsettled after 15 passes, the search starts over from 26 days before jd.
    if (count == 15 && std::fabs(d1 + d2) > Second) {
      t1 = itrunc(jd - 26.0);
      t2 = 0.0;
    } else if (count > 30 && std::fabs(d1 + d2) > Second) {
      t1 = jd;
      t2 = 0.0;
      break;
    }
  }
  return t2 + t1 + 0.375;
}

// Month 1 day 1 gives 0, and the index moves on by one per day and per month. The correction keeps
// it within 0-5 when the sum is below 2.
int CALsixDayIndex(int month, int day) {
  const int r = (month + day - 2) % 6;
  return r < 0 ? r + 6 : r;
}

void CALlunarDate(double jd, LunarDate* out) {
  SolarTerm c[4];
  CALprevSolsticeEquinox(jd, &c[0]);
  // Mid terms lie about 30 days apart, so searching back from 32 days after one finds the next.
  for (int i = 1; i < 4; ++i) CALprevMidTerm(c[i - 1].time + 32.0, &c[i]);
  double n[5];
  n[0] = CALprevNewMoon(c[0].time);
  for (int i = 1; i < 5; ++i) {
    n[i] = CALprevNewMoon(n[i - 1] + 30.0);
    // A gap of 26 days or less means the search fell back to the same new moon, so it is repeated
    // from further ahead.
    if (std::abs(day(n[i - 1]) - day(n[i])) <= 26) n[i] = CALprevNewMoon(n[i - 1] + 35.0);
  }
  // Shifts the new moons by one place if needed, so that c[0] falls in the month that n[0] starts;
  // the numbering below builds on that.
  if (day(n[1]) <= day(c[0].time)) {
    for (int i = 0; i < 4; ++i) n[i] = n[i + 1];
    n[4] = CALprevNewMoon(n[3] + 35.0);
  } else if (day(n[0]) > day(c[0].time)) {
    for (int i = 4; i > 0; --i) n[i] = n[i - 1];
    n[0] = CALprevNewMoon(n[0] - 27.0);
  }
  // Four months then begin and end by the day of c[3], yet hold only the three terms c[0] to c[2],
  // so one of them has no term.
  bool leap = day(n[4]) <= day(c[3].time);
  struct Month {
    int month, leap, start;
  } m[5];
  // Longitude 270 gives month 11, 0 gives 2, 90 gives 5 and 180 gives 8.
  m[0] = {static_cast<int>(itrunc(c[0].longitude / 30.0)) + 2, 0, day(n[0])};
  if (m[0].month > 12) m[0].month -= 12;
  for (int i = 1; i < 5; ++i) {
    if (leap && i != 1) {
      const int ct = day(c[i - 1].time);
      // Month i - 1 lacks its term, so it becomes the leap month and repeats the number before it.
      // After 11, a provisional 12 turns into leap 11 and the next month becomes 12. Clearing leap
      // allows one such month.
      if (!(day(n[i - 1]) < ct && ct < day(n[i]))) {
        m[i - 1].month = m[i - 2].month;
        m[i - 1].leap = 1;
        leap = false;
      }
    }
    m[i] = {m[i - 1].month + 1, 0, day(n[i])};
    if (m[i].month > 12) m[i].month -= 12;
  }
  const int d = day(jd);
  // Stays 4 when the day lies after the start of the last month.
  int k = 4;
  for (int i = 0; i < 5; ++i) {
    if (d < m[i].start) {
      k = i > 0 ? i - 1 : 0;  // before the first month: still the first
      break;
    }
    if (d == m[i].start) {
      k = i;
      break;
    }
  }
  out->leap = m[k].leap;
  out->month = m[k].month;
  out->day = d - m[k].start + 1;
  // The last month has no following start to measure against, so its length is given as 0.
  out->length = k < 4 ? m[k + 1].start - m[k].start : 0;
  out->sixDay = CALsixDayIndex(out->month, out->day);
  SysTime civil{};
  CALfromJulian(jd, &civil);
  // Lunar months 10 to 12 can reach into the next civil year: lunar month 12 in civil February
  // still belongs to the year before.
  out->year = civil.year - (out->month > 9 && out->month > civil.month ? 1 : 0);
}
