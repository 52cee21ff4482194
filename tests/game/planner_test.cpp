// The planner: its window and today, and where it finds the schedule file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "calendar_fixture.h"
#include "game/simulation/planner.h"
#include "platform/files/archive.h"
#include "support/fbx_encoder.h"
#include "support/files_fixture.h"
#include "support/fpk_writer.h"

namespace {

// Checks that opening a planner gives the right span of days, day marks and schedule file. A test
// writes files into its folder, opens the shared plan with a fixed today and reads the days and
// entries that CALopen filled in. The folder names are globals, so SetUp sets them before anything
// is opened, which puts the schedule under Dat. TearDown closes the plan even where the test
// already did, so CALclose must accept a closed plan.
class PlannerTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    CalBaseFolder[0] = 0;
    std::strcpy(CalSubFolder, "Dat");
  }
  void TearDown() override {
    CALclose(&plan);
    FPKunmountAll();
    FilesTest::TearDown();
  }
  // Opens on 2005-03-15 and gives the short text of the first entry.
  std::string firstEntry() {
    // The third field is the weekday; it stays 0 here because the planner works out its own.
    SysTime today{2005, 3, 0, 15, 0, 0, 0, 0};
    CALopen(&plan, nullptr, &today);
    return plan.entryCount > 0 ? plan.entries[0].shortText : "<none>";
  }
  static std::string entry(const char* name) { return "0x40, 2005, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, " + std::string(name) + ", \"\"\n"; }
  PlanRecord plan{};
};

TEST_F(PlannerTest, OpensOnTheSaturdayBeforeLastWeek) {
  EXPECT_EQ(firstEntry(), "<none>");  // no file: no entries
  ASSERT_EQ(plan.dayCount, 1);
  // 03-15 is a Tuesday, so the latest Saturday is 03-12, and two weeks before that is 02-26.
  const SysTime& s = plan.days[0].date;
  EXPECT_TRUE(s.year == 2005 && s.month == 2 && s.day == 26 && s.dayOfWeek == 6);
  EXPECT_TRUE(plan.today.date.day == 15 && plan.today.date.dayOfWeek == 2);
  EXPECT_EQ(plan.open, 1);
  EXPECT_EQ(plan.days[0].count, 0);
  CALclose(&plan);
  EXPECT_TRUE(plan.open == 0 && plan.days == nullptr && plan.entries == nullptr);
}

TEST_F(PlannerTest, LooksForBareThenWrappedThenCpdFiles) {
  // Files go in from the last choice to the first and the earlier ones stay, so each new answer
  // shows which name wins.
  put("Dat/AS_PlanS.CPD", entry("cpd"));
  EXPECT_EQ(firstEntry(), "cpd");
  const std::string wrapped = entry("fbx");
  put("Dat/AS_PlanS.FBX", FBXencode(std::vector<uint8_t>(wrapped.begin(), wrapped.end())));
  EXPECT_EQ(firstEntry(), "fbx");
  put("Dat/AS_PlanS", entry("bare"));
  EXPECT_EQ(firstEntry(), "bare");
  std::filesystem::remove(host("Dat/AS_PlanS"));
  // The FBX and CPD files are still in place, so a bare name in a mounted archive beats a loose
  // wrapped file.
  ASSERT_TRUE(FpkWriter("Dat\\").add("AS_PlanS", entry("archived")).write(host("data.fpk")));
  ASSERT_EQ(FPKmount("data.fpk", 0, 0), 1);
  EXPECT_EQ(firstEntry(), "archived");
  EXPECT_EQ(plan.entries[0].kind, 0x1000040u);
}

TEST_F(PlannerTest, WindowAndTodayCarryTheirHolidays) {
  put("Dat/AS_PlanS", TESTholidaySchedule());
  SysTime start{2005, 3, 0, 21, 0, 0, 0, 0}, today{2005, 3, 0, 20, 0, 0, 0, 0};
  CALopen(&plan, &start, &today);
  EXPECT_EQ(plan.entryCount, 17);
  // 03-21 is the substitute for the Sunday equinox 03-20.
  EXPECT_EQ(plan.days[0].classBits & 0xE00000u, 0xA00000u);
  EXPECT_EQ(plan.today.classBits & 0xC00000u, 0xC00000u);
  EXPECT_EQ(plan.today.sixDay, 5);
  // A failed scratch allocation leaves the build undone and says so.
  CALfailAllocations(1);
  EXPECT_EQ(CALbuildDays(&plan, 1), 0);
  CALfailAllocations(0);
  EXPECT_EQ(CALbuildDays(&plan, 1), 1);
  // It is 22 and not 23 because the failed build had not moved the first day on from 21.
  EXPECT_EQ(plan.days[0].date.day, 22);
}

}  // namespace
