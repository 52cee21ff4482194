// The holiday rules of a schedule file, read through EvtCtrl while the
// planner's today moves over four years.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar_fixture.h"
#include "support/script_harness.h"

namespace {

// Runs body against the holiday schedule file, after EvtCtrl 0 and before an idle loop that keeps
// the script alive. The caller reads the results from the registers of the returned run.
ScriptRunResult runWithHolidays(const std::string& body) {
  ScriptRunOptions o;
  o.frames = 2;
  return TESTrunScripts({{"_system.zjs", ":main\nEvtCtrl 0\n" + body + "\n:idle\nWait 1000\nJump \"idle\"\n"},
                         {"Dat/AS_PlanS", TESTholidaySchedule()}},
                        o);
}

TEST(EventHolidays, FourYearsOfTheLaw) {
  // Each pass reads today into registers 310 to 313, with the holiday flags last, stores a holiday
  // as one number such as 20030503, and only then moves on a day, so the first day is included.
  // The 1461 passes are 3 * 365 + 366 days, as 2004 is a leap year. The three single dates follow
  // the loop because 0x41 moves today.
  const ScriptRunResult r = runWithHolidays(R"(@300 = 2003
@301 = 1
@302 = 1
EvtCtrl 0x41, 300, 7
@320 = 0
@321 = 0
:loop
EvtCtrl 0x42, 310, 0x207
If2 @313 & 0x800000
  @1000[@321] = @310 * 10000 + @311 * 100 + @312
  @321 = @321 + 1
EndIf
EvtCtrl 0x40, -1, 0, 0, 1, 0
@320 = @320 + 1
If @320 < 1461, "loop"
@300 = 2002
@301 = 5
@302 = 4
EvtCtrl 0x41, 300, 0x207
@340 = 2002
@341 = 5
@342 = 6
EvtCtrl 0x41, 340, 0x207
@350 = 2003
@351 = 5
@352 = 4
EvtCtrl 0x41, 350, 0x207
)");
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(320), 1461);
  const std::vector<int> want = {
      20030101, 20030113, 20030211, 20030321, 20030429, 20030503, 20030505, 20030721, 20030915, 20030923,
      20031013, 20031103, 20031123, 20031124, 20031223, 20040101, 20040112, 20040211, 20040320, 20040429,
      20040503, 20040504, 20040505, 20040719, 20040920, 20040923, 20041011, 20041103, 20041123, 20041223,
      20050101, 20050110, 20050211, 20050320, 20050321, 20050429, 20050503, 20050504, 20050505, 20050718,
      20050919, 20050923, 20051010, 20051103, 20051123, 20051223, 20060101, 20060102, 20060109, 20060211,
      20060321, 20060429, 20060503, 20060504, 20060505, 20060717, 20060918, 20060923, 20061009, 20061103,
      20061123, 20061223};
  std::vector<int> got;
  // The bound of 100 stops a wrong count from reading far beyond the stored dates; the comparison
  // then fails on the contents.
  for (int k = 0; k < r.reg(321) && k < 100; ++k) got.push_back(r.reg(1000 + k));
  EXPECT_EQ(got, want);
  // 2002-05-04, a Saturday before the Sunday holiday 05-05, lies between two
  // holidays; 05-06 is its substitute; 2003-05-04 is a Sunday.
  EXPECT_TRUE(r.reg(303) & 0x800000) << std::hex << r.reg(303);
  EXPECT_TRUE(r.reg(343) & 0x800000) << std::hex << r.reg(343);
  EXPECT_FALSE(r.reg(353) & 0x800000) << std::hex << r.reg(353);
}

}  // namespace
