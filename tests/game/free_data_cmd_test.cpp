// FreeDBCtrl through compiled scripts: results and register contents of
// every sub-code, with table files in the game folder's Dat.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/simulation/commands.h"
#include "scene/table_run.h"
#include "script/command_table.h"
#include "script/vm/vm.h"

namespace {

TEST(FreeDBCtrlCommand, CreatesLoadsCopiesAndFrees) {
  TableRun r = TESTrunTables(R"(FreeDBCtrl 100, 2, 0, 9, 16, 2, 3, 4
@200 = 11
@201 = 22
@202 = 33
FreeDBCtrl 101, 2, 0x101, 200, 0, 3, 1, 2
FreeDBCtrl 102, 2, 0x100, 300, 0, 10, 1, 2
FreeDBCtrl 103, 2, 0x100, 4998, 0, 4, 1, 2
FreeDBCtrl 104, 2, 0x100, 310, -1, 3, 1, 2
FreeDBCtrl 105, 2, 0x100, 320, 0, 4, 1, 4
FreeDBCtrl 106, 5, 0x100, 320, 0, 4, 0, 0
FreeDBCtrl 107, 3, 1, "t.txt", 5, "%d %d", 2, 2, 99
FreeDBCtrl 108, 3, 0x100, 330, 0, 2, 1, 1
FreeDBCtrl 109, 3, 1, "nofile.txt", 5, "%d", 1, 0
FreeDBCtrl 110, 3, 0xffff
FreeDBCtrl 111, 3, 0x100, 340, 0, 2, 0, 0
FreeDBCtrl 112, 2, 7
FreeDBCtrl 113, 2, 0x8000, 16, 0, 4, -1, 100, 1
FreeDBCtrl 4999, 4, 0, 0, 4, 1, 2
PalFree 4
FreeDBCtrl 114, 4, 0x100, 350, 0, 1, 0
FreeDBCtrl 115, 40, 0, 0, 4, 1, 2
FreeDBCtrl 116, 6, 1, "t.txt", 5, "%d %d", 0
)",
                             {{"Dat/t.txt", "1 2\n3 4\n5 6\n"}});
  ASSERT_TRUE(r.result.started) << r.result.logText();
  EXPECT_EQ(r.reg(100), 12);  // 3 x 4 elements of 16 bytes
  EXPECT_EQ(r.reg(101), 3);
  EXPECT_EQ(r.reg(102), 4);  // the element has four words
  EXPECT_EQ(r.reg(300), 11);
  EXPECT_EQ(r.reg(301), 22);
  EXPECT_EQ(r.reg(302), 33);
  EXPECT_EQ(r.reg(303), 0);
  EXPECT_EQ(r.reg(103), 2);  // stops at register 5000
  EXPECT_EQ(r.reg(4998), 11);
  EXPECT_EQ(r.reg(4999), 2);  // the later create's result
  EXPECT_EQ(r.reg(104), 2);  // word -1 skipped
  EXPECT_EQ(r.reg(310), 0);
  EXPECT_EQ(r.reg(311), 11);
  EXPECT_EQ(r.reg(312), 22);
  EXPECT_EQ(r.reg(105), 0);  // index out of range
  EXPECT_EQ(r.reg(106), 0);  // empty slot
  EXPECT_EQ(r.reg(107), 4);  // three rows padded to 2 x 2
  EXPECT_EQ(r.reg(108), 2);
  EXPECT_EQ(r.reg(330), 5);  // the copy of the last row
  EXPECT_EQ(r.reg(331), 6);
  EXPECT_EQ(r.reg(109), 0);
  EXPECT_TRUE(r.result.logged("GLine Load Error:[nofile.txt]\n")) << r.result.logText();
  EXPECT_EQ(r.reg(110), -1);
  EXPECT_EQ(r.reg(111), 0);  // freed
  EXPECT_TRUE(r.empty[3]);
  EXPECT_EQ(r.reg(112), -1);
  EXPECT_EQ(r.reg(113), -1);
  EXPECT_EQ(r.reg(114), 0);  // PalFree released it the same way
  EXPECT_TRUE(r.empty[4]);
  EXPECT_EQ(r.reg(115), 0);  // no slot 40
  EXPECT_EQ(r.reg(116), 0);  // n = 0 refused
  // The element (1, 2) of slot 2 holds the copied words.
  const size_t e = 12 + 4 * 2 + 16 * (1 + 3 * 2);
  EXPECT_EQ(r.s32(2, e), 11);
  EXPECT_EQ(r.s32(2, e + 8), 33);
  EXPECT_FLOAT_EQ([&] {
    float f;
    std::memcpy(&f, r.bytes[2].data() + 12 + 4 * 2, 4);
    return f;
  }(), 1.0f / (1.0f + 1.4142135f));
}

TEST(FreeDBCtrlCommand, BothRowsHoldTheirHandlers) {
  EXPECT_EQ(SCRinstallHandlers(SimulationCommandRows, SimulationCommandRowCount), 0);
  for (const char* name : {"FreeDBCtrl", "SLGPrmCtrl"}) {
    int found = 0;
    for (int i = 0; i < CommandCount; ++i)
      if (CommandTable[i].name && std::string(CommandTable[i].name) == name) {
        EXPECT_NE(CommandTable[i].exec, &SCRpendingCommand) << name;
        ++found;
      }
    EXPECT_EQ(found, 1) << name;
  }
}

}  // namespace
