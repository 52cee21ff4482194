// Palettes and line tables through compiled scripts: files, entry
// operations, row commands and the line-table text rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_run.h"

namespace {

std::vector<int32_t> rowsOf(const TableRun& r, int slot) {
  std::vector<int32_t> out(r.bytes[slot].size() / 4);
  for (size_t i = 0; i < out.size(); ++i) out[i] = r.s32(slot, 4 * i);
  return out;
}

TEST(PaletteCommands, LoadReadAndChangeEntries) {
  const std::string file("\x44\x33\x22\x11\x88\x77\x66\x55\x99\xAA", 10);
  TableRun r = TESTrunTables(R"(@103 = 77
PalLoad 1, "pal.dat", 100
PalGet 1, 0, 3, 101
PalAlloc 2, 3
PalLoad 2, "missing.dat", 104
PalLoad 40, "pal.dat", 105
PalAlloc 3, 6
PalSet 3, 0, 0xAB808080, 0, 0
PalSet 3, 0, 0x123456, 1, 0
PalSet 3, 1, 0xAB808080, 0, 0
PalSet 3, 1, 0x123456, 1, 255
PalSet 3, 2, 0xF0F0F0, 0, 0
PalSet 3, 2, 0x202020, 2, 255
PalSet 3, 3, 0x404040, 0, 0
PalSet 3, 3, 0xFFFFFF, 3, 255
PalSet 3, 4, 0xDEADBEEF, 7, 3
PalSet 3, 5, 0x000080, 0, 0
PalSet 3, 5, 0x0000FF, 1, 128
PalSet 3, 6, 1, 0, 0
PalSet 3, -1, 1, 0, 0
PalAlloc 4, 5
PalSetGroup 4, 1, 0, 1, 0x10203, 0, 0
PalGet 4, 3, 5, 4997
@120 = 5
@121 = 6
PalGet 4, -2, 4, 120
PalGet 4, -2147483648, 2147483647, 130
PalGet 4, 0, 2147483647, 130
PalGet 2, 0, 3, 110
PalAlloc 5, -1
PalAlloc 6, 2
PalSetGroup 6, 0, 0, 0, 0x10101, 2, 255
)",
                             {{"Graph/pal.dat", file}});
  ASSERT_TRUE(r.result.started) << r.result.logText();
  EXPECT_EQ(r.reg(100), 2);  // the last 2 bytes ignored
  EXPECT_EQ(static_cast<uint32_t>(r.reg(101)), 0x11223344u);
  EXPECT_EQ(static_cast<uint32_t>(r.reg(102)), 0x55667788u);
  EXPECT_EQ(r.reg(103), 77);  // past the palette: kept
  // The missing file leaves the slot, writes 0 and logs.
  EXPECT_EQ(r.reg(104), 0);
  EXPECT_EQ(r.bytes[2].size(), 12u);
  EXPECT_TRUE(r.result.logged("Palette Load Error:[missing.dat]\n")) << r.result.logText();
  EXPECT_EQ(r.reg(105), 0);  // no slot 40: no result either
  EXPECT_EQ(rowsOf(r, 3), (std::vector<int32_t>{0x808080, 0x123456, 0xFFFFFF, 0, int32_t(0xDEADBEEF),
                                                 (((127 * 0x80 + 128 * 0xFF) / 255))}));
  EXPECT_EQ(rowsOf(r, 4), (std::vector<int32_t>{0, 0x10203, 0, 0x10203, 0}));
  EXPECT_EQ(r.reg(4997), 0x10203);
  EXPECT_EQ(r.reg(4998), 0);
  EXPECT_EQ(r.reg(4999), 0);
  EXPECT_EQ(r.reg(110), 0);
  EXPECT_EQ(r.reg(120), 5);  // before the palette: kept
  EXPECT_EQ(r.reg(121), 6);
  EXPECT_EQ(r.reg(122), 0);
  EXPECT_EQ(r.reg(123), 0x10203);
  EXPECT_EQ(r.reg(131), 0x10203);
  EXPECT_EQ(r.reg(135), 0);
  EXPECT_TRUE(r.empty[5]);
  EXPECT_EQ(rowsOf(r, 6), (std::vector<int32_t>{0x10101, 0x10101}));
}

TEST(LineTableCommands, TextsGiveTheirRows) {
  struct Case {
    std::string text;
    std::vector<int32_t> rows;  // eight words a row
  } cases[] = {
      {"1 2 3 4 5 6 7 8\n9 *\n", {1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8}},
      {"1 2 3 4 5 6 7 8 9 10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 3, 4, 5, 6, 7, 8}},
      {"// a comment\r\n\r\n0x10, -1,, 7\r\n", {16, -1, 0, 7, 0, 0, 0, 0}},
      {"0x80000000 010 +5 -0x10\n", {int32_t(0x80000000), 8, 5, -16, 0, 0, 0, 0}},
      {"08\n", {0, 8, 0, 0, 0, 0, 0, 0}},
      {"abc 5\n", {0, 5, 0, 0, 0, 0, 0, 0}},
      {"- 3\n;x,4\n", {0, 3, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0}},
      {"0xg 4\n", {0, 0, 4, 0, 0, 0, 0, 0}},
      {"\x82\xA0 6 // \x82\xA0\n", {0, 6, 0, 0, 0, 0, 0, 0}},
      {",5\n* *,\n", {0, 5, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0}},
      {"4294967296 3000000000 -2147483648\n", {-1, int32_t(3000000000u), int32_t(0x80000000), 0, 0, 0, 0, 0}},
      {"1 2 3 4 5 6 7 8\n9\n\n", {1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8}},
      {std::string("7 8\0 9\n", 7), {7, 8, 0, 0, 0, 0, 0, 0}},
      {"12abc\x82", {12, 0, 0, 0, 0, 0, 0, 0}},
      {"// only a comment", {}},
  };
  std::string script;
  ScriptSources files;
  int n = 0;
  for (const Case& c : cases) {
    files["Dat/t" + std::to_string(n) + ".txt"] = c.text;
    script += "LTblLoad " + std::to_string(n) + ", \"t" + std::to_string(n) + ".txt\", " + std::to_string(100 + n) + "\n";
    ++n;
  }
  TableRun r = TESTrunTables(script, files);
  ASSERT_TRUE(r.result.started) << r.result.logText();
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(rowsOf(r, i), cases[i].rows) << cases[i].text;
    EXPECT_EQ(r.reg(100 + i), static_cast<int32_t>(cases[i].rows.size() / 8)) << cases[i].text;
  }
}

TEST(LineTableCommands, AllocSetAndMissingFiles) {
  TableRun r = TESTrunTables(R"(LTblAlloc 1, 4
LTblLoad 1, "missing.txt", 100
LTblAlloc 2, 3
@200 = 1
@201 = 2
@202 = 3
@203 = 4
@204 = 5
@205 = 6
@206 = 7
@207 = 8
LTblSet 2, 1, 200
LTblSet 2, 3, 200
LTblSet 2, -1, 200
@4999 = 9
LTblSet 2, 0, 4996
LTblSet2 2, 1, 5, 2, 99
LTblSet2 2, 0, 0, 0, 5
LTblSet2 2, 0, 3, 8, 5
LTblSet2 2, -1, 2, 7, 42
LTblAlloc 3, -2
)");
  ASSERT_TRUE(r.result.started) << r.result.logText();
  EXPECT_EQ(r.reg(100), 0);
  EXPECT_TRUE(r.empty[1]);
  EXPECT_EQ(rowsOf(r, 2), (std::vector<int32_t>{0, 0, 0, 9, 0, 0, 0, 42, 1, 2, 99, 4, 5, 6, 7, 8,  //
                                                 0, 0, 99, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(r.empty[3]);
}

TEST(PaletteCommands, NothingHappensDuringAReplay) {
  TableRun r = TESTrunTables(R"(PalAlloc 1, 4
PalLoad 2, "pal.dat", 100
LTblAlloc 3, 1
LTblLoad 4, "t.txt", 101
PalSet 6, 0, 5, 0, 0
PalSetGroup 6, 0, 0, 0, 5, 0, 0
LTblSet2 6, 0, 1, 0, 5
PalGet 6, 0, 1, 102
PalFree 6
RstExFree 6
)",
                             {{"Graph/pal.dat", "abcd"}, {"Dat/t.txt", "1\n"}}, true,
                             [] { TBLallocSlot(6, 32)[0] = 7; });
  ASSERT_TRUE(r.result.started) << r.result.logText();
  for (int n : {1, 2, 3, 4}) EXPECT_TRUE(r.empty[n]) << n;
  std::vector<uint8_t> kept(32, 0);
  kept[0] = 7;
  EXPECT_EQ(r.bytes[6], kept);
  EXPECT_EQ(r.reg(102), 0);
  EXPECT_EQ(r.reg(100), 0);
  EXPECT_EQ(r.reg(101), 0);
}

}  // namespace
