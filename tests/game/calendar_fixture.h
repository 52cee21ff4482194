// Dates and schedule files for the calendar tests: the national holidays of
// 2003-2006 with their rules, in CP932 with the Japanese names quoted.
#pragma once
#include <string>

#include "game/simulation/calendar.h"
#include "shared/cp932.h"

// A date as given, fields not carried and the weekday 0.
inline SysTime TESTrawDate(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  SysTime t{};
  t.year = static_cast<uint16_t>(y);
  t.month = static_cast<uint16_t>(m);
  t.day = static_cast<uint16_t>(d);
  t.hour = static_cast<uint16_t>(h);
  t.minute = static_cast<uint16_t>(mi);
  t.second = static_cast<uint16_t>(s);
  t.milliseconds = static_cast<uint16_t>(ms);
  return t;
}

// The same carried into range, with its weekday.
inline SysTime TESTdate(int y, int m, int d, int h = 0, int mi = 0) {
  SysTime t = TESTrawDate(y, m, d, h, mi);
  CALnormalize(&t);
  return t;
}

inline std::string TESTholidaySchedule() {
  std::string t = "// every Sunday\n0x400030, 2005, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, Sunday, \"日曜日\"\n";
  const struct {
    int m, d;
    const char* name;
  } fixed[] = {{1, 1, "元日"},     {2, 11, "建国記念の日"}, {4, 29, "みどりの日"}, {5, 3, "憲法記念日"},
               {5, 5, "こどもの日"}, {11, 3, "文化の日"},     {11, 23, "勤労感謝の日"}, {12, 23, "天皇誕生日"}};
  for (const auto& f : fixed)
    t += "0x800010, 2005, " + std::to_string(f.m) + ", " + std::to_string(f.d) + ", 0, 0, 0, 0, 0, 0, 0, 0, \"" +
         f.name + "\", \"\"\n";
  const struct {
    int m, d;
    const char* name;
  } mondays[] = {{1, 10, "成人の日"}, {7, 18, "海の日"}, {9, 19, "敬老の日"}, {10, 10, "体育の日"}};
  for (const auto& f : mondays)
    t += "0x800012 2005 " + std::to_string(f.m) + " " + std::to_string(f.d) + " 1 0 0 0 0 0 0 0 \"" + f.name +
         "\" \"\"\n";
  t += "0x800051, 2005, 3, 20, 0, 0, 0, 0, 0, 0, 0, 0, \"春分の日\", \"\"\n";
  t += "0x800052, 2005, 9, 23, 0, 0, 0, 0, 0, 0, 0, 0, \"秋分の日\", \"\"\n";
  t += "0xA00050, 2005, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, \"振替休日\", \"\"  // after a Sunday holiday\n";
  t += "0xA00053, 2005, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, \"国民の休日\", \"\"  // between two holidays\n";
  return HOSTtoCp932(t);
}
