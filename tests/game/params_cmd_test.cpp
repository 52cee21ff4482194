// SLGPrmCtrl through compiled scripts: the register tables, filling and
// reading records, and the sub-codes' results in the result register.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/simulation/params.h"
#include "params_fixture.h"
#include "support/script_harness.h"

namespace {

TEST(SLGPrmCtrlCommand, FillsReadsAndReports) {
  const std::string longName(70, 'n');
  const ScriptRunResult r = TESTrunScript(R"(SLGPrmCtrl 1, 500
SLGPrmCtrl 0x17, 3, 0, 1, 2, 30, 2, 0, 0
@501 = @500
SLGPrmCtrl 0x27, 510, 3, 0
SLGPrmCtrl 0x10, 3, 0, ")" + longName + R"("
SLGPrmCtrl 0x20, 520, 3, 0
SLGPrmCtrl 0x13, 0, 0, 1, 2, 3, 4, 5, 6, 7
SLGPrmCtrl 0x23, 600, 3, 0
@502 = @500
SLGPrmCtrl 0x15, 3, 0, 4, 5
SLGPrmCtrl 0x25, 620, 0, 5
SLGPrmCtrl 0x25, 630, 3, 0
SLGPrmCtrl 0x25, -1, 3, 0
SLGPrmCtrl 0x14, 3, -1, 9
SLGPrmCtrl 0x29, 640, 0, 0
SLGPrmCtrl 0x19, 3, 0, 10, 20
SLGPrmCtrl 0x29, 650, 3, 0
SLGPrmCtrl 3, 8, 1
@503 = @500
SLGPrmCtrl 3, 0, 700, 701
@504 = @500
SLGPrmCtrl 0x31, 0, 99, 0, 0, 0, 0
@505 = @500
SLGPrmCtrl 0x33, 3, 0
@506 = @500
SLGPrmCtrl 0x29, 4998, 3, 0
SLGPrmCtrl 0x99
@507 = @500
SLGPrmCtrl 1, 500, 0, 20
@20 = 1
SLGPrmCtrl 0x32, 0
@541 = @500
SLGPrmCtrl 0x33, 3, 0
@542 = @500
SLGPrmCtrl 0x32, 1
@543 = @500
SLGPrmCtrl 0x32, -1
@544 = @500
SLGPrmCtrl 0
@508 = @500
SLGPrmCtrl 0x29, 660, 3, 0
)");
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(501), 1);
  // 1-2-30 is day 450, which reads back as 1-3-0.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(r.reg(510 + k), (std::vector<int32_t>{1, 3, 0, 2, 0, 0}[k])) << k;
  EXPECT_EQ(r.regString(520), std::string(63, 'n'));
  // id 0 addressed record number 0, the one keyed (3, 0).
  for (int k = 0; k < 9; ++k) EXPECT_EQ(r.reg(600 + k), (std::vector<int32_t>{3, 0, 1, 2, 3, 4, 5, 6, 7}[k])) << k;
  EXPECT_EQ(r.reg(502), -1);  // reads report nothing
  EXPECT_EQ(r.reg(620), 0);  // no record number 5
  EXPECT_EQ(r.reg(630), 4);
  EXPECT_EQ(r.reg(631), 5);
  EXPECT_EQ(r.reg(632), 0);  // values not given stay
  EXPECT_EQ(r.reg(640), 0);   // F not yet set
  EXPECT_EQ(r.reg(650), 10);
  EXPECT_EQ(r.reg(651), 20);
  EXPECT_EQ(r.reg(503), 0);  // slot 8
  EXPECT_EQ(r.reg(504), 1);
  EXPECT_EQ(r.reg(505), int32_t(0x82000000));
  EXPECT_EQ(r.reg(506), 0);
  EXPECT_EQ(r.reg(4998), 10);
  EXPECT_EQ(r.reg(4999), 20);
  EXPECT_EQ(r.reg(507), -1);
  EXPECT_EQ(r.reg(508), 1);
  EXPECT_EQ(r.reg(541), 1);  // record 0's done bit
  EXPECT_EQ(r.reg(542), 1);  // the same record by key
  EXPECT_EQ(r.reg(543), 0);  // no record 1
  EXPECT_EQ(r.reg(544), 0);
  EXPECT_EQ(r.reg(660), 0);  // the table was emptied
}

using slgtest::ParamsTest;

TEST_F(ParamsTest, StringsAreCutBetweenCharactersAndAFullTableTakesNoNewKey) {
  std::string text(62, 'a');
  text += "\x82\xA0tail";
  SLGfillText(0x10, 5, 0, text.c_str());
  EXPECT_EQ(std::string(SlgRecordTable[0].name), std::string(62, 'a'));
  SLGfillText(0x92, 5, 0, std::string(2000, 'b').c_str());
  EXPECT_EQ(std::strlen(SlgRecordTable[0].text2), 1023u);
  for (int i = 1; i < SlgRecordMax; ++i) SLGaddress(i + 5, 0);
  EXPECT_EQ(SlgRecordCount, SlgRecordMax);
  const int32_t v[1] = {9};
  SLGfillValues(0x14, 99999, 0, v, 1);
  EXPECT_EQ(SlgRecordCount, SlgRecordMax);
  EXPECT_EQ(SLGfind(99999, 0), -1);
  SLGfillValues(0x14, 6, 0, v, 1);  // an existing key still fills
  EXPECT_EQ(SlgRecordTable[1].B[0], 9);
  // Strings read near the end of the register file are cut to fit.
  SLGreadField(0x20, 4999, 5, 0);
  EXPECT_EQ(RegisterFile[4999], 0x00616161);
}

}  // namespace
