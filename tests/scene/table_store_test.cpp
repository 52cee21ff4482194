// The effect-table store: allocation, release and the free command's rules.
#include <gtest/gtest.h>

#include <string>

#include "compositor/table_layouts.h"
#include "compositor/table_store.h"
#include "scene/tables/table_cmds.h"
#include "support/engine_fixture.h"
#include "table_run.h"

namespace {

class TableStoreTest : public EngineTest {};

TEST_F(TableStoreTest, AllocationReplacesFreesAndRefusesBadRequests) {
  ASSERT_NE(TBLallocSlot(3, 20), nullptr);
  TableStore[3].spare[4] = 7;
  TableStore[3].block[0] = 0x55;
  // Another kind over it: the old block goes (LeakSanitizer watches), the
  // new one is zero-filled and the spare words stay.
  uint8_t* b = TBLallocSlot(3, 16);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(TableStore[3].size, 16u);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(b[i], 0);
  EXPECT_EQ(TableStore[3].spare[4], 7u);

  struct Case {
    int32_t slot;
    int64_t bytes;
    bool changes;
    uint32_t size;  // afterwards, when it changes
  } cases[] = {
      {3, -4, false, 0},         {3, int64_t{1} << 31, false, 0}, {-1, 8, false, 0},
      {32, 8, false, 0},         {3, 0, true, 0},                  {3, 0x7FFFFFFF / 1024, true, 0x7FFFFFFF / 1024},
  };
  for (const Case& c : cases) {
    TBLallocSlot(3, 12);
    const uint8_t* before = TableStore[3].block;
    TBLallocSlot(c.slot, c.bytes);
    if (c.changes) {
      EXPECT_EQ(TableStore[3].size, c.size) << c.bytes;
      EXPECT_EQ(TableStore[3].block == nullptr, c.size == 0) << c.bytes;
    } else {
      EXPECT_EQ(TableStore[3].block, before) << c.slot << " " << c.bytes;
      EXPECT_EQ(TableStore[3].size, 12u) << c.slot << " " << c.bytes;
    }
  }
  // A failed allocation leaves the slot empty.
  TBLfailAllocations(1);
  EXPECT_EQ(TBLallocSlot(3, 8), nullptr);
  EXPECT_EQ(TableStore[3].block, nullptr);
  EXPECT_EQ(TableStore[3].size, 0u);
  EXPECT_NE(TBLallocSlot(3, 8), nullptr);

  TBLfreeSlot(3);
  EXPECT_EQ(TableStore[3].block, nullptr);
  EXPECT_EQ(TableStore[3].size, 0u);
  EXPECT_EQ(TableStore[3].spare[4], 0u);
  // An empty slot stays as it is, spare words included.
  TableStore[3].spare[0] = 9;
  TBLfreeSlot(3);
  TBLfreeSlot(-1);
  TBLfreeSlot(32);
  EXPECT_EQ(TableStore[3].spare[0], 9u);
  TableStore[3].spare[0] = 0;
}

TEST_F(TableStoreTest, ReadersTakeOnlyTheirOwnLayout) {
  // A 4-entry palette read as a grid: its zero bytes give a 0 x 0 grid.
  TBLallocSlot(1, 16);
  uint32_t w = 9, h = 9;
  EXPECT_TRUE(tbl::gridOf(&TableStore[1], &w, &h));
  EXPECT_EQ(w, 0u);
  EXPECT_EQ(h, 0u);
  // A header that claims more than the block holds is no grid.
  tbl::put16(TableStore[1].block, 2);
  tbl::put16(TableStore[1].block + 2, 2);
  EXPECT_FALSE(tbl::gridOf(&TableStore[1], &w, &h));
  tbl::AxisMap map;
  EXPECT_FALSE(tbl::axisMapOf(&TableStore[1], &map));
  EXPECT_FALSE(tbl::gridOf(&TableStore[2], &w, &h));
  EXPECT_EQ(tbl::paletteEntries(&TableStore[2]), 0u);
  EXPECT_EQ(tbl::rasterRows(nullptr), 0u);
}

TEST(TableFreeCommand, TheRowsOfEveryTableCommandHoldTheirHandlers) {
  EXPECT_EQ(SCRinstallHandlers(TableCommandRows, TableCommandRowCount), 0);
  int frees = 0;
  for (int i = 0; i < CommandCount; ++i) {
    const std::string name = CommandTable[i].name ? CommandTable[i].name : "";
    if (name == "PalFree" || name == "LTblFree" || name == "PDiv16Free" || name == "RstExFree") {
      EXPECT_EQ(CommandTable[i].exec, &EXEPalFree) << name;
      ++frees;
    }
    if (name == "PDiv16Auto") {
      EXPECT_EQ(CommandTable[i].exec, &EXEPDiv16Auto);
    }
  }
  EXPECT_EQ(frees, 4);
}

TEST(TableFreeCommand, EveryFreeClearsAnyKindAndAnEmptySlotStays) {
  TableRun r = TESTrunTables(R"(PalAlloc 1, 4
PDiv16Alloc 2, 3, 3
RstExAlloc 3, 5
LTblAlloc 4, 2
AxisMapCtrl 0, 5, 2, 2, 1, 1
PalFree 2
LTblFree 3
PDiv16Free 4
RstExFree 5
PalFree 6
PalFree -1
PalFree 32
RstExFree 1
)");
  ASSERT_TRUE(r.result.started) << r.result.logText();
  for (int n = 0; n < TableSlotCount; ++n) EXPECT_TRUE(r.empty[n]) << n;
}

TEST(TableFreeCommand, RepeatedEmptyLoadsLeakNothing) {
  // Loads that find nothing, over and over, into filled slots.
  std::string s;
  for (int i = 0; i < 50; ++i) s += "PalAlloc 1, 4\nPalLoad 1, \"none.pal\", 100\nLTblLoad 1, \"none.txt\", 101\n";
  TableRun r = TESTrunTables(s, {{"Dat/empty.txt", ""}});
  ASSERT_TRUE(r.result.started) << r.result.logText();
  EXPECT_TRUE(r.empty[1]);
  EXPECT_EQ(r.reg(100), 0);
  EXPECT_EQ(r.reg(101), 0);
}

}  // namespace
