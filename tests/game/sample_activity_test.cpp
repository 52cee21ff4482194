// The sample game's activity table: loaded as a free data table, its rows
// become parameter records, and one chosen activity is drawn and applied
// to the actor's inputs.
#include <gtest/gtest.h>

#include <string>

#include "shared/fast_random.h"
#include "support/script_harness.h"

namespace {

// Copies row `row` of table 0 into registers 200-217 and fills the record.
std::string fillRow(int row) {
  const std::string r = std::to_string(row);
  return "FreeDBCtrl 101, 0, 0x100, 200, 0, 18, 0, " + r + R"(
SLGPrmCtrl 0x13, @200, @201, -1, @206
SLGPrmCtrl 0x17, @200, @201, 0, 0, 0, 0, 100, 0
SLGPrmCtrl 0x19, @200, @201, @207, @208, @209, @210
SLGPrmCtrl 0x18, @200, @201, @211, @212, @213
SLGPrmCtrl 0x1e, @200, @201, @214, @215, @216
)";
}

TEST(SampleActivities, StudyIsDrawnAndChangesTheInputs) {
  const std::string table = TESTsampleFile("Dat/activity.txt");
  ASSERT_FALSE(table.empty());
  const std::string script = R"(FreeDBCtrl 100, 0, 1, "activity.txt", 0, "%d %d %16s %d %d %d %d %d %d %d %d %d %d %d", 2, 1, 0
SLGPrmCtrl 1, 500, 0, 20, 30, 11
SLGPrmCtrl 3, 2, 120, 130
SLGPrmCtrl 3, 0, 0, 130
@11 = 1
)" + fillRow(0) + fillRow(1) + R"(@130 = 1000
@131 = 1000
@132 = 1000
SLGPrmCtrl 0x31, 2, 1, 0, 0, 0, 1
@501 = @500
SLGPrmCtrl 0x50, 2, 0x80010007
)";
  ScriptRunOptions o;
  o.afterStart = [] { FastRandomState = 20261219; };
  const ScriptRunResult r = TESTrunScripts({{"_system.zjs", script}, {"Dat/activity.txt", table}}, o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(100), 2);  // two activities
  EXPECT_EQ(r.reg(501), 0);  // study passes its conditions
  EXPECT_EQ(r.reg(120), 0);  // record 0
  EXPECT_EQ(r.reg(122), 1);  // its id, reported positive
  EXPECT_EQ(r.reg(127), 1000);  // wits weighed fully
  EXPECT_EQ(r.reg(128), 2000 + 7000 * 1000 / 10000);
  const int32_t hits = r.reg(129) & 0xF;
  EXPECT_EQ(r.reg(130), 1000 - 50);                            // stamina spent
  EXPECT_EQ(r.reg(131), 1000 + 8 * (10 - hits) + 30 * hits);   // wits by the hits
  EXPECT_EQ(r.reg(132), 1000);                                 // friendship untouched
  EXPECT_EQ(r.reg(20), 1);                                     // marked done
}

}  // namespace
