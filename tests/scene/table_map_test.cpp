// Axis and parameter maps through compiled scripts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "table_run.h"

namespace {

using Pair = std::pair<int, int>;

struct Map {
  const TableRun& r;
  int slot, w, h, n;
  Pair cell(int x, int y) const {
    const size_t at = 20 + 4 * static_cast<size_t>(y * w + x);
    return {r.s16(slot, at), r.s16(slot, at + 2)};
  }
  std::vector<int> table(int which, int half, int count) const {
    std::vector<int> out;
    const size_t base = 20 + 4 * static_cast<size_t>(w * h) + (which == 2 ? 4 * static_cast<size_t>(n) : 0);
    for (int i = 0; i < count; ++i) out.push_back(r.s16(slot, base + 4 * i + 2 * half));
    return out;
  }
};

TEST(AxisMapCommands, BuildsAndTableCodes) {
  TableRun r = TESTrunTables(R"(AxisMapCtrl 0, 1, 5, 5, 2, 8
AxisMapCtrl 1, 2, 4, 4, 10, 10
AxisMapCtrl 16, 3, 3, 1, 100, 10
AxisMapCtrl 16, 4, 3, 1, 5, 10
AxisMapCtrl 0, 5, 1, 1, 6, 4
AxisMapCtrl 272, 5, 2, 10, 4, 30
AxisMapCtrl 257, 5, -3
AxisMapCtrl 258, 5, 7
AxisMapCtrl 291, 5, 100, 1, 0
AxisMapCtrl 0, 6, 1, 1, 4, 4
AxisMapCtrl 305, 6, 100, 1, 16384, 2
AxisMapCtrl 259, 6, 9
AxisMapCtrl 307, 6, 100, 1, 16384, 0
AxisMapCtrl 274, 6, 2, 10, 2, 30
AxisMapCtrl 0, 7, 32768, 1, 1, 1
AxisMapCtrl 0, 8, 1, 1, -1, 1
PalAlloc 9, 8
AxisMapCtrl 256, 9, 5
PrmMapCtrl 0, 10, 1, 1, 1, 1
AxisMapCtrl 256, 10, 5
AxisMapCtrl 300, 5, 9
AxisMapCtrl 0, 40, 2, 2, 2, 2
)");
  ASSERT_TRUE(r.result.started) << r.result.logText();
  const Map polar{r, 1, 5, 5, 2};
  EXPECT_EQ(polar.cell(2, 2), Pair(0, 0));
  EXPECT_EQ(polar.cell(0, 0).first, 1);  // distance 2 is past n - 1
  EXPECT_EQ(polar.cell(3, 2), Pair(1, 0));
  EXPECT_EQ(polar.cell(2, 1), Pair(1, 6));  // (49152 * 8) >> 16
  // The header holds offsets inside the block.
  EXPECT_EQ(r.s32(1, 8), 20);
  EXPECT_EQ(r.s32(1, 12), 120);
  EXPECT_EQ(r.s32(1, 16), 128);
  EXPECT_EQ(r.bytes[1].size(), 160u);
  EXPECT_EQ((Map{r, 2, 4, 4, 10}.cell(3, 1)), Pair(5, 8));
  EXPECT_EQ((Map{r, 3, 3, 1, 100}.cell(1, 0)), Pair(0, 10));
  EXPECT_EQ((Map{r, 3, 3, 1, 100}.cell(2, 0)), Pair(0, 9));
  EXPECT_EQ((Map{r, 3, 3, 1, 100}.cell(0, 0)), Pair(50, 9));
  EXPECT_EQ((Map{r, 4, 3, 1, 5}.cell(1, 0)), Pair(0, 4));
  const Map five{r, 5, 1, 1, 6};
  EXPECT_EQ(five.table(1, 0, 6), (std::vector<int>{10, 10, 10, 20, 30, 30}));
  EXPECT_EQ(five.table(1, 1, 6), std::vector<int>(6, -3));
  EXPECT_EQ(five.table(2, 0, 4), std::vector<int>(4, 7));
  EXPECT_EQ(five.table(2, 1, 4), (std::vector<int>{0, 100, 0, -100}));
  const Map six{r, 6, 1, 1, 4};
  EXPECT_EQ(six.table(1, 1, 4), (std::vector<int>{100, 0, 0, 0}));
  EXPECT_EQ(six.table(2, 0, 4), (std::vector<int>{10, 10, 10, 30}));  // c = a: entry a takes b
  EXPECT_EQ(six.table(2, 1, 4), std::vector<int>(4, 0));  // a fading sine of length 0
  EXPECT_TRUE(r.empty[7]);
  EXPECT_TRUE(r.empty[8]);
  EXPECT_EQ(r.bytes[9], std::vector<uint8_t>(32, 0));
  EXPECT_EQ(r.bytes[10].size(), 64u);
  for (size_t i = 0; i < 8; ++i) EXPECT_NE(r.s16(10, 8 * i + 4), 5);
}

TEST(ParamMapCommands, WeightsOffsetsAndDivisionsByZero) {
  TableRun r = TESTrunTables(R"(PrmMapCtrl 0, 1, 1, 1, 1, 1
PrmMapCtrl 0, 2, 2, 1, 0, 1
PrmMapCtrl 0, 3, 1, 0, 2, 1
PrmMapCtrl 0, 4, 1, 2, 1, 0
PrmMapCtrl 0, 5, -1, 1, 1, 1
PrmMapCtrl 0, 6, 20, 10, 10, 1
PrmMapCtrl 0, 7, 2, 2, 2, 2
PrmMapCtrl 255, 7
PrmMapCtrl 7, 1
)");
  ASSERT_TRUE(r.result.started) << r.result.logText();
  ASSERT_EQ(r.bytes[1].size(), 64u);
  for (int e = 0; e < 8; ++e) {
    const int k = e & 1, j = (e >> 1) & 1, i = e >> 2;
    EXPECT_EQ(r.bytes[1][8 * e + 3], k == 0 ? 255 : 0) << e;
    const int dx = r.s16(1, 8 * e + 4), dy = r.s16(1, 8 * e + 6);
    if (k == 0 || i == 0) EXPECT_EQ(Pair(dx, dy), Pair(0, 0)) << e;
    else EXPECT_EQ(Pair(dx, dy), Pair(j == 0 ? 1 : 0, 0)) << e;  // j = 1 is a whole turn, sin just below 0
  }
  EXPECT_EQ(r.bytes[1][0], 0);
  // c = 0: weight 0; b = 0: offsets 0; d = 0: offsets 0.
  ASSERT_EQ(r.bytes[2].size(), 64u);
  for (int e = 0; e < 8; ++e) EXPECT_EQ(r.bytes[2][8 * e + 3], 0) << e;
  ASSERT_EQ(r.bytes[3].size(), 64u);
  for (int e = 0; e < 8; ++e) EXPECT_EQ(Pair(r.s16(3, 8 * e + 4), r.s16(3, 8 * e + 6)), Pair(0, 0)) << e;
  ASSERT_EQ(r.bytes[4].size(), 128u);
  for (int e = 0; e < 16; ++e) EXPECT_EQ(Pair(r.s16(4, 8 * e + 4), r.s16(4, 8 * e + 6)), Pair(0, 0)) << e;
  EXPECT_TRUE(r.empty[5]);
  EXPECT_TRUE(r.empty[6]);
  EXPECT_TRUE(r.empty[7]);
  EXPECT_EQ(r.bytes[1].size(), 64u);
}

TEST(AxisMapCommands, NothingHappensDuringAReplay) {
  TableRun r = TESTrunTables("AxisMapCtrl 0, 1, 2, 2, 2, 2\nPrmMapCtrl 0, 2, 1, 1, 1, 1\n", {}, true);
  ASSERT_TRUE(r.result.started) << r.result.logText();
  EXPECT_TRUE(r.empty[1]);
  EXPECT_TRUE(r.empty[2]);
}

}  // namespace
