// The grid-warp kernel: an unwarped grid, the edge walks of one displaced
// corner, the limits of the region, and foreign or short grids.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "support/effect_fixture.h"
#include "support/geometry_fixture.h"

namespace {

constexpr int kWarp = 53, Src = 1, Dst = 2, Grid = 4;
constexpr uint32_t kGround = 0xFF000000;

// Packs the place as y << 12 | x, so columns must stay below 4096 to be told apart; the highest
// one checked with it is 4079.
uint32_t tag(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y << 12 | x); }

// Builds a block of w x h points: width and height as 16-bit little-endian values, then four bytes
// a point, dx before dy, row by row. Points not listed stay at 0. Point (1, 0) of a 3 x 2 grid
// sits at byte 4 + 4 * 1 = 8.
std::vector<uint8_t> grid(int w, int h, std::vector<std::tuple<int, int, int16_t, int16_t>> points = {}) {
  std::vector<uint8_t> out(4 + 4 * static_cast<size_t>(w * h), 0);
  out[0] = static_cast<uint8_t>(w & 0xFF);
  out[1] = static_cast<uint8_t>(w >> 8);
  out[2] = static_cast<uint8_t>(h & 0xFF);
  out[3] = static_cast<uint8_t>(h >> 8);
  for (auto [x, y, dx, dy] : points) {
    uint8_t* p = out.data() + 4 + 4 * (y * w + x);
    std::memcpy(p, &dx, 2);
    std::memcpy(p + 2, &dy, 2);
  }
  return out;
}

class GridWarpTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    make(Src, 64, 48);
    make(Dst, 80, 48);
    TESTfillWith(Src, tag);
    TESTfill(Dst, kGround);
  }
  // Pads the parameters to 18 with zeros, so short lists will do, and overwrites the first with
  // the grid's slot. p[1] and p[2] name the first cell, p[3] and p[4] the number of cells across
  // and down; the drawn size comes from these, not from the 1 x 1 source rectangle.
  int draw(std::vector<int32_t> p, int x = 5, int y = 5, int srcW = 40, int srcH = 48) {
    EffectCall call;
    p.resize(18);
    call.ext = p;
    call.ext[0] = Grid;
    call.params.srcW = srcW;
    call.params.srcH = srcH;
    call.dstClip = &clip_;
    return TESTcallKernel(kWarp, Dst, {x, y, 0, 0}, Src, {0, 0, 1, 1}, call);
  }
  Rect clip_{0, 0, 80, 48};
};

TEST_F(GridWarpTest, ZeroGridDrawsTheSourceUnwarped) {
  TESTsetTable(Grid, grid(4, 3));
  TESTeveryPathAgrees(Dst, [&] { return draw({0, 0, 0, 3, 2, 0, 0}); }, "zero grid");
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 80; ++x) {
      // 4 x 3 points bound 3 x 2 cells of 16 pixels, 48 x 32 in all. srcW = 40 then cuts the last
      // 8 columns.
      const bool inside = x >= 5 && x < 5 + 48 && y >= 5 && y < 5 + 32 && x - 5 < 40;
      ASSERT_EQ(TESTpixel(Dst, x, y), inside ? tag(x - 5, y - 5) : kGround) << x << "," << y;
    }
}

// The source column moves evenly over a cell's 16 pixels, and the fraction of the distance covered
// is dropped. dx = 16 puts the shared corner at 32, so cell 0 steps by 2 and cell 1 stays at 32.
// dx = -24 with an offset of 16 runs from 16 to 8, giving 16, 16, 15, 15, and then from 8 to 48 in
// steps of 2.5, giving 8, 10, 13, 15.
TEST_F(GridWarpTest, EdgeWalksOfOneCorner) {
  struct Case {
    int16_t dx;
    int32_t p6;
    std::vector<int> cell0, cell1;  // source columns of scanline 0
  } cases[] = {
      {16, 0, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30}, std::vector<int>(16, 32)},
      {-8, 0, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}, {8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 23, 24, 26, 27, 29, 30}},
      {-24, 16, {16, 16, 15, 15, 14, 14, 13, 13, 12, 12, 11, 11, 10, 10, 9, 9}, {8, 10, 13, 15, 18, 20, 23, 25, 28, 30, 33, 35, 38, 40, 43, 45}},
  };
  for (const auto& c : cases) {
    TESTsetTable(Grid, grid(3, 2, {{1, 0, c.dx, 0}}));
    TESTfill(Dst, kGround);
    EXPECT_EQ(draw({0, 0, 0, 2, 1, c.p6, 0}, 0, 0, 64), 1);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(TESTpixel(Dst, i, 0), tag(c.cell0[i], 0)) << c.dx << " pixel " << i;
      EXPECT_EQ(TESTpixel(Dst, 16 + i, 0), tag(c.cell1[i], 0)) << c.dx << " pixel " << 16 + i;
    }
  }
}

TEST_F(GridWarpTest, RegionLimits) {
  // 255 cells a row at most.
  make(Src, 4200, 16);
  make(Dst, 4200, 16);
  TESTfillWith(Src, tag);
  TESTfill(Dst, kGround);
  const Rect wide{0, 0, 4200, 16};
  // draw() passes a pointer to clip_, so without this the 80-column clip would hide the limit
  // under test.
  clip_ = wide;
  // 400 points make 399 cells and 300 are asked for, yet 255 are drawn: columns 0 to 4079.
  TESTsetTable(Grid, grid(400, 2));
  EXPECT_EQ(draw({0, 0, 0, 300, 1, 0, 0}, 0, 0, 4200, 16), 1);
  EXPECT_EQ(TESTpixel(Dst, 16 * 255 - 1, 3), tag(16 * 255 - 1, 3));
  EXPECT_EQ(TESTpixel(Dst, 16 * 255, 3), kGround);
  // Cells whose corners pass the grid are cut; negative corners draw nothing.
  TESTfill(Dst, kGround);
  TESTsetTable(Grid, grid(4, 2));
  // Starting at cell 2 of 3 leaves one cell. It lands at the destination's origin and reads the
  // source from column 0, not 32.
  EXPECT_EQ(draw({0, 2, 0, 5, 9, 0, 0}, 0, 0, 4200, 16), 1);
  EXPECT_EQ(TESTpixel(Dst, 15, 15), tag(15, 15));
  EXPECT_EQ(TESTpixel(Dst, 16, 0), kGround);
  for (auto p : {std::vector<int32_t>{0, -1, 0, 2, 1}, {0, 0, -1, 2, 1}, {0, 0, 0, 0, 1}, {0, 0, 0, 2, 0}}) {
    TESTfill(Dst, kGround);
    EXPECT_EQ(draw(p, 0, 0, 4200, 16), 1);
    EXPECT_EQ(TESTpixel(Dst, 0, 0), kGround);
  }
  // A palette's bytes read as a grid, a header past its block, slot 40: nothing.
  std::vector<uint8_t> shortGrid = grid(4, 2);
  // One byte less than the header's 4 x 2 points need rules out the whole block, even for the
  // single cell asked for.
  shortGrid.pop_back();
  for (const std::vector<uint8_t>& block : {std::vector<uint8_t>(16, 0), shortGrid, std::vector<uint8_t>{}}) {
    TESTsetTable(Grid, block);
    TESTfill(Dst, kGround);
    EXPECT_EQ(draw({0, 0, 0, 1, 1}, 0, 0, 4200, 16), 1);
    EXPECT_EQ(TESTpixel(Dst, 0, 0), kGround);
  }
  EffectCall none;
  EXPECT_EQ(TESTcallKernel(kWarp, Dst, {0, 0, 0, 0}, 9, {0, 0, 1, 1}, none), 0);
}

TEST_F(GridWarpTest, SourceOutsideItsSurfaceIsNotRead) {
  TESTsetTable(Grid, grid(6, 2));
  // Five cells cover 80 columns and srcW allows 500, so it is the 64-column source surface that
  // sets the limit.
  EXPECT_EQ(draw({0, 0, 0, 5, 1, 0, 0}, 0, 0, 500, 500), 1);
  EXPECT_EQ(TESTpixel(Dst, 63, 0), tag(63, 0));
  EXPECT_EQ(TESTpixel(Dst, 64, 0), kGround);
}

}  // namespace
