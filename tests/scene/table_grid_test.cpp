// Division grids and raster tables through compiled scripts: points, rows,
// the generators at points worked out by hand, and hostile arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "shared/fast_random.h"
#include "shared/maths.h"
#include "table_run.h"

namespace {

using Point = std::pair<int, int>;

Point point(const TableRun& r, int slot, int w, int x, int y) {
  const size_t at = 4 + 4 * static_cast<size_t>(y * w + x);
  return {r.s16(slot, at), r.s16(slot, at + 2)};
}

std::vector<int> column(const TableRun& r, int slot, int col) {
  std::vector<int> out;
  for (size_t at = 2 * static_cast<size_t>(col); at + 2 <= r.bytes[slot].size(); at += 6) out.push_back(r.s16(slot, at));
  return out;
}

TEST(DivGridCommands, PointsSetAndRead) {
  TableRun r = TESTrunTables(R"(PDiv16Alloc 1, 4, 2
PDiv16Set 1, 0, 0, 0, -5, 7, 0, 0
PDiv16Get 1, 0, 0, 100, 101
PDiv16Set 1, 1, 0, 16, 0, 0, 8192, 100
PDiv16Set 1, 2, 0, 32, 0, 0, 8192, 100
PDiv16Set 1, 3, 0, 32, 3, 4, 100, 10
PDiv16Set 1, 0, 1, 16, 0, 0, 9772, 15
PDiv16Set 1, 1, 1, 0, 70000, -70000, 0, 0
@102 = 55
@103 = 56
PDiv16Get 1, 4, 0, 102, 103
PDiv16Get 1, 0, 2, 102, 103
PDiv16Get 1, -1, 0, 102, 103
PDiv16Set 1, 4, 0, 0, 1, 1, 0, 0
PDiv16Get 1, 0, 0, -1, 5000
PDiv16Alloc 2, 70000, 2
PDiv16Alloc 3, -1, 5
PDiv16Alloc 4, 0, 9
PalAlloc 5, 4
@104 = 57
PDiv16Get 5, 0, 0, 104, 104
PDiv16Alloc 6, 2, 2
PalAlloc 6, 1
PDiv16Set 6, 0, 0, 0, 1, 1, 0, 0
)");
  ASSERT_TRUE(r.result.started) << r.result.logText();
  EXPECT_EQ(point(r, 1, 4, 0, 0), Point(-5, 7));
  EXPECT_EQ(r.reg(100), -5);  // sign-extended
  EXPECT_EQ(r.reg(101), 7);
  // Mode 32 with a = b = 0 is mode 16; with (3, 4) it adds that vector's
  // angle (9672) and length (5).
  EXPECT_EQ(point(r, 1, 4, 2, 0), point(r, 1, 4, 1, 0));
  EXPECT_EQ(point(r, 1, 4, 1, 0), Point(70, 70));
  EXPECT_EQ(point(r, 1, 4, 3, 0), point(r, 1, 4, 0, 1));
  EXPECT_EQ(point(r, 1, 4, 1, 1), Point(int16_t(70000 & 0xFFFF), int16_t(-70000 & 0xFFFF)));
  EXPECT_EQ(r.reg(102), 55);
  EXPECT_EQ(r.reg(103), 56);
  EXPECT_EQ(r.bytes[1].size(), 4u + 32u);
  EXPECT_TRUE(r.empty[2]);
  EXPECT_TRUE(r.empty[3]);
  EXPECT_EQ(r.bytes[4].size(), 4u);
  EXPECT_EQ(r.reg(104), 57);  // a palette's zeros are a 0 x 0 grid
  EXPECT_EQ(r.bytes[6], std::vector<uint8_t>(4, 0));
}

// One generator on a fresh grid of w x h whose points were all (1, 1).
struct Gen {
  int w, h;
  std::string args;  // code, p1 ...
  std::vector<std::pair<Point, Point>> want;  // (x, y) -> (dx, dy)
};

TEST(DivGridCommands, GeneratorsAtPointsWorkedOutByHand) {
  const Gen gens[] = {
      // Rotating field: radius 100 on row 0 (phase 0), 0 on row 1 (phase
      // half a turn); the angle a quarter turn further per point.
      {3, 2, "0, 0, 0, 0, 100, 16384, 0, 0, 32768", {{{0, 0}, {100, 0}}, {{1, 0}, {0, 100}}, {{2, 0}, {-100, 0}}, {{1, 1}, {0, 0}}}},
      // Ring wave of length 64 around (-16, 0): distances 16, 32, 48.
      {3, 1, "16, -16, 0, 0, 100, 64, 0, 0, -1", {{{0, 0}, {0, 0}}, {{1, 0}, {-100, 0}}, {{2, 0}, {0, 0}}}},
      {3, 1, "16, -16, 0, 0, 100, 64, 0, 0, 16384", {{{1, 0}, {0, -100}}}},
      {3, 1, "16, -16, 0, 0, 100, 64, 10, 40, -1", {{{2, 0}, {0, 0}}}},  // faded out beyond 40
      {3, 1, "16, -16, 0, 0, 100, 0, 0, 0, -1", {{{0, 0}, {0, 0}}, {{1, 0}, {0, 0}}}},  // wave length 0
      // Twirl by a quarter turn; radius 0 turns everything fully, the centre stays.
      {2, 1, "17, -16, 0, 0, 0, 16384", {{{0, 0}, {-16, 16}}, {{1, 0}, {-32, 32}}}},
      {2, 1, "18, 0, 0, 0, 0, 16384", {{{0, 0}, {0, 0}}, {{1, 0}, {-16, 16}}}},
      // Lens and whirl, each regime.
      {2, 1, "19, -16, 0, 5, 0, 9", {{{0, 0}, {0, 0}}, {{1, 0}, {0, 0}}}},
      {2, 1, "19, -16, 0, 81920, 20, 100", {{{0, 0}, {-16, -16}}, {{1, 0}, {0, 0}}}},
      {2, 1, "19, -16, 0, -81920, 20, 15", {{{0, 0}, {-16, -24}}, {{1, 0}, {0, 0}}}},
      {2, 2, "19, 0, 0, 7, 30, 10", {{{0, 0}, {-4096, -4096}}, {{1, 1}, {-4096, -4096}}}},
      // Radial bulge; a radius of 0 displaces nothing.
      {2, 1, "20, -32, 0, 16384, 64, 64", {{{0, 0}, {-64, 0}}}},
      {2, 1, "20, -32, 0, 16384, 0, 64", {{{0, 0}, {0, 0}}, {{1, 0}, {0, 0}}}},
      // Perspective plane: straight on it maps each point to itself, with
      // p7 = F to twice its position (clamped at 16384); focal distance 0
      // sends everything to 16384.
      {2, 2, "128, 0, 0, 0, 100, 0, 0, 0, 65536, 65536, 0, 0, 0", {{{1, 1}, {0, 0}}, {{0, 1}, {0, 0}}}},
      {2, 2, "128, 0, 0, 0, 100, 0, 0, 100, 65536, 65536, 0, 0, 0", {{{1, 1}, {16, 16}}, {{1, 0}, {16, 0}}}},
      {2, 1, "128, -20000, 0, 0, 100, 0, 0, 100, 65536, 65536, 0, 0, 0", {{{0, 0}, {16384, 0}}}},
      {2, 1, "128, 0, 0, 0, 0, 0, 0, 0, 65536, 65536, 0, 0, 0", {{{1, 0}, {16368, 16384}}}},
      // Unknown codes change nothing.
      {2, 1, "2, 0, 0, 0, 100", {{{0, 0}, {1, 1}}}},
      {2, 1, "129, 0, 0, 0, 100", {{{1, 0}, {1, 1}}}},
  };
  std::string script;
  int slot = 0;
  for (const Gen& g : gens) {
    script += "PDiv16Alloc " + std::to_string(slot) + ", " + std::to_string(g.w) + ", " + std::to_string(g.h) + "\n";
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x)
        script += "PDiv16Set " + std::to_string(slot) + ", " + std::to_string(x) + ", " + std::to_string(y) +
                  ", 0, 1, 1, 0, 0\n";
    script += "PDiv16Auto " + std::to_string(slot) + ", " + g.args + "\n";
    ++slot;
  }
  TableRun r = TESTrunTables(script);
  ASSERT_TRUE(r.result.started) << r.result.logText();
  for (int i = 0; i < slot; ++i)
    for (const auto& [at, want] : gens[i].want)
      EXPECT_EQ(point(r, i, gens[i].w, at.first, at.second), want)
          << gens[i].args << " at " << at.first << "," << at.second;
}

TEST(DivGridCommands, RandomFieldStaysWithinItsRadius) {
  TableRun r = TESTrunTables("PDiv16Alloc 1, 8, 8\nPDiv16Auto 1, 1, 0, 0, 0, 1000\nPDiv16Alloc 2, 0, 3\nPDiv16Auto 2, 1\n", {},
                             false, [] { FastRandomState = 4321; });
  ASSERT_TRUE(r.result.started) << r.result.logText();
  std::vector<Point> seen;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const Point p = point(r, 1, 8, x, y);
      EXPECT_LE(std::hypot(p.first, p.second), 1001.0);
      seen.push_back(p);
    }
  std::sort(seen.begin(), seen.end());
  EXPECT_GT(std::unique(seen.begin(), seen.end()) - seen.begin(), 50);
  // Seeded: the first point takes the angle and the turn of the first two draws.
  FastRandomState = 4321;
  const int32_t a = static_cast<int32_t>(RNDfast(65536)), b = static_cast<int32_t>(RNDfast(16384));
  const int32_t radius = (MTHcos(b) * 1000) >> 16;
  EXPECT_EQ(point(r, 1, 8, 0, 0),
            Point(static_cast<int32_t>((int64_t{MTHcos(a)} * radius) >> 16), static_cast<int32_t>((int64_t{MTHsin(a)} * radius) >> 16)));
  EXPECT_EQ(r.bytes[2].size(), 4u);
}

TEST(RasterCommands, RowsAndTheirOperations) {
  TableRun r = TESTrunTables(R"(RstExAlloc 1, 10
RstExAuto 1, 0x10, 0, 10, 0, 10
RstExAlloc 2, 4
RstExAuto 2, 0x202020, 0, 4, 5, 0, 32768
RstExAuto 2, 0xFF, 0, 4
RstExAlloc 3, 3
@100 = 70000
@101 = -2
@102 = 9
RstExSet 3, 1, 100, 101, 102
RstExSet 3, 2, 4999, 5000, -1
RstExSet 3, 3, 100, 101, 102
RstExGet 3, 1, 103, -1, 105
RstExGet 3, 9, 106, 106, 106
RstExAlloc 3, 3, 0
RstExAlloc 4, 2
RstExAuto 4, 0xFF, 0, 2
RstExSet 4, 0, 100, 100, 100
RstExAlloc 4, 2, 1
RstExAlloc 5, 2
RstExSet 5, 0, 100, 100, 100
RstExAlloc 5, 3, 0
RstExAlloc 6, -1
RstExAlloc 7, 6
RstExAuto 7, 0x202221, 0, 6, 100, 0, 16384
RstExAlloc 8, 5
RstExAuto 8, 0x10, -5, 10, 0, 15
RstExAuto 8, 0x3232, 3, 3, 7
RstExAuto 8, 0x10000, 2, 4, 65536, 65536
RstExAuto 8, 0x320000, 0, 5, 32768
)");
  ASSERT_TRUE(r.result.started) << r.result.logText();
  EXPECT_EQ(column(r, 1, 0), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(column(r, 1, 1), std::vector<int>(10, 0));
  // The square wave alternates by row; the clear takes dx alone.
  EXPECT_EQ(column(r, 2, 0), std::vector<int>(4, 0));
  EXPECT_EQ(column(r, 2, 1), (std::vector<int>{5, -5, 5, -5}));
  EXPECT_EQ(column(r, 2, 2), (std::vector<int>{5, -5, 5, -5}));
  EXPECT_EQ(column(r, 3, 0), (std::vector<int>{0, int16_t(70000 & 0xFFFF), 0}));
  EXPECT_EQ(column(r, 3, 1), (std::vector<int>{0, -2, 0}));
  EXPECT_EQ(column(r, 3, 2), (std::vector<int>{0, 9, 0}));
  EXPECT_EQ(r.reg(103), int16_t(70000 & 0xFFFF));
  EXPECT_EQ(r.reg(105), 9);
  EXPECT_EQ(r.reg(106), 0);
  EXPECT_EQ(column(r, 4, 0), (std::vector<int>{0, 0}));  // renewed
  EXPECT_EQ(column(r, 5, 0), (std::vector<int>{0, 0, 0}));  // another size: new
  EXPECT_TRUE(r.empty[6]);
  // Triangle (dx), sine (dy) and square (key) waves, a quarter turn a row.
  EXPECT_EQ(column(r, 7, 0), (std::vector<int>{0, 100, 0, -100, 0, 100}));
  EXPECT_EQ(column(r, 7, 1), (std::vector<int>{0, 100, 0, -100, 0, 100}));
  EXPECT_EQ(column(r, 7, 2), (std::vector<int>{100, 100, -100, -100, 100, 100}));
  // A ramp over rows -5 ... 9 of a 5-row table keeps its formula, scaled
  // halves afterwards; empty ranges and a scale by 1.0 change nothing.
  EXPECT_EQ(column(r, 8, 0), (std::vector<int>{5, 6, 7, 8, 9}));
  EXPECT_EQ(column(r, 8, 2), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST(RasterCommands, ShuffleAndWigglesStayInsideTheTable) {
  TableRun r = TESTrunTables(R"(RstExAlloc 1, 10
RstExAuto 1, 0x10, 0, 10, 0, 10
RstExAuto 1, 0x30, 0, 100
RstExAlloc 2, 10
RstExAuto 2, 0x31, -20, 40, 50, 60, 8, 30, 40
RstExAlloc 3, 4
RstExAuto 3, 0x31, 0, 4, 10, 5, 0, 0, 3
RstExAuto 3, 0x2300, 0, 4, 1000
RstExAuto 4, 0x30, 0, 10
)");
  ASSERT_TRUE(r.result.started) << r.result.logText();
  std::vector<int> shuffled = column(r, 1, 0);
  ASSERT_EQ(shuffled.size(), 10u);
  std::vector<int> sorted = shuffled;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(r.bytes[2].size(), 60u);
  // Wiggles of width 0 divide by nothing and add 0; the noise stays in its range.
  for (int v : column(r, 3, 0)) EXPECT_EQ(v, 0);
  for (int v : column(r, 3, 1)) EXPECT_LE(std::abs(v), 1000);
}

// A huge wiggle count from a script ends after the cap and gives what the
// capped count gives.
TEST(RasterCommands, AHugeWiggleCountIsCapped) {
  const TableRun capped = TESTrunTables("RstExAlloc 1, 64\nRstExAuto 1, 0x31, 0, 64, 1, 9, 2, 16, 65536\n");
  const TableRun huge = TESTrunTables("RstExAlloc 1, 64\nRstExAuto 1, 0x31, 0, 64, 1, 9, 2, 16, 2147483647\n");
  ASSERT_TRUE(capped.result.started) << capped.result.logText();
  ASSERT_TRUE(huge.result.started) << huge.result.logText();
  EXPECT_EQ(column(huge, 1, 0), column(capped, 1, 0));
  EXPECT_NE(column(capped, 1, 0), std::vector<int>(64, 0));
}

TEST(DivGridCommands, NothingHappensDuringAReplay) {
  TableRun r = TESTrunTables(R"(PDiv16Alloc 1, 2, 2
RstExAlloc 2, 3
@100 = 5
PDiv16Get 1, 0, 0, 100, 100
RstExGet 2, 0, 100, 100, 100
)",
                             {}, true);
  ASSERT_TRUE(r.result.started) << r.result.logText();
  EXPECT_TRUE(r.empty[1]);
  EXPECT_TRUE(r.empty[2]);
}

}  // namespace
