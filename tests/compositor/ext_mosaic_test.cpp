// The mosaic kernel: tile placement and the seeded random pick, the sample
// window and its limits, the stencil, and the sizes that draw nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "shared/fast_random.h"
#include "support/geometry_fixture.h"

namespace {

constexpr int kMosaic = 52, Stencil = 1, Dst = 2, Other = 3;

uint32_t unique(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y << 12 | x); }

class MosaicTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    make(Dst, 100, 100);
    TESTfillWith(Dst, unique);
  }
  // P0 is the sampled surface; the cell at (x, y) covers a w x h source rectangle at (10, 10).
  int draw(int32_t sampled, std::vector<int32_t> p, int x = 0, int y = 0, int w = 100, int h = 100,
           int stencil = -1, uint32_t key = TESTnoKey) {
    EffectCall call;
    p.resize(18);
    call.ext = p;
    call.params.x = x;
    call.params.y = y;
    call.params.srcX = 10;
    call.params.srcY = 10;
    call.params.srcW = w;
    call.params.srcH = h;
    call.dstClip = &clip_;
    call.key = key;
    CurDrawParams = &call.params;
    const int r = DrawKernelTablePtr[kMosaic](Dst, &clip_, &clip_, call.dstWeights, stencil, &clip_, nullptr,
                                              call.srcMultipliers, sampled, 0, 0, call.ext.data(), call.toneAdds, 0,
                                              call.key);
    CurDrawParams = nullptr;
    return r;
  }
  const Rect clip_{0, 0, 100, 100};
};

// 8 x 8 tiles sampling their own area of the destination.
const std::vector<int32_t> kOwnArea = {4, 4, 8, 8, 1, 0, -4, -4, 8, 8, 1, 1};

TEST_F(MosaicTest, SeededTilesOfTheirOwnArea) {
  const std::vector<uint32_t> before = TESTpixels(Dst);
  FastRandomState = 12345;
  EXPECT_EQ(draw(Dst, kOwnArea), 1);
  // Grid points 4, 12, ... relative to the source rectangle, tiles 0-8, 8-16,
  // ... from the cell; each takes the random pick of its 64 samples (rows
  // outer), those of the last column and row clamped to the clip.
  FastRandomState = 12345;
  for (int ty = 0; ty < 13; ++ty)
    for (int tx = 0; tx < 13; ++tx) {
      std::vector<uint32_t> samples;
      for (int sy = 8 * ty; sy < 8 * ty + 8; ++sy)
        for (int sx = 8 * tx; sx < 8 * tx + 8; ++sx) samples.push_back(before[std::min(sy, 99) * 100 + std::min(sx, 99)]);
      const uint32_t want = samples[RNDfast(64)];
      for (int y = 8 * ty; y < std::min(8 * ty + 8, 100); ++y)
        for (int x = 8 * tx; x < std::min(8 * tx + 8, 100); ++x)
          ASSERT_EQ(TESTpixel(Dst, x, y), want) << "tile " << tx << "," << ty;
    }
}

TEST_F(MosaicTest, PhaseZeroCentresTilesOnTheCellCorner) {
  const std::vector<uint32_t> before = TESTpixels(Dst);
  std::vector<int32_t> p = kOwnArea;
  p[0] = p[1] = 0;
  EXPECT_EQ(draw(Dst, p, 20, 20, 40, 40), 1);
  // Tile edges at 16, 24, ...: 15 is outside the first tile, 16-23 one colour.
  EXPECT_EQ(TESTpixel(Dst, 15, 20), before[20 * 100 + 15]);
  for (int x = 16; x < 24; ++x) EXPECT_EQ(TESTpixel(Dst, x, 16), TESTpixel(Dst, 16, 16)) << x;
  EXPECT_NE(TESTpixel(Dst, 24, 16), TESTpixel(Dst, 23, 16));
}

TEST_F(MosaicTest, SizesAndStepsBelowOneDrawNothing) {
  const std::vector<uint32_t> before = TESTpixels(Dst);
  for (int k : {2, 3, 10, 11}) {
    for (int32_t v : {0, -3}) {
      std::vector<int32_t> p = kOwnArea;
      p[k] = v;
      FastRandomState = 99;
      EXPECT_EQ(draw(Dst, p), 1) << k;
      EXPECT_EQ(FastRandomState, 99u) << "no random draw for P" << k + 1;
      EXPECT_EQ(TESTpixels(Dst), before) << k;
    }
  }
  EXPECT_EQ(draw(9, kOwnArea), 0);  // no sampled surface
}

TEST_F(MosaicTest, SampleWindowKeepsAtMost256) {
  const std::vector<uint32_t> before = TESTpixels(Dst);
  // One tile at the cell, sampling a 32 x 32 window at step 1: the first
  // 256 samples (eight rows) are kept.
  FastRandomState = 777;
  const std::vector<int32_t> p = {0, 0, 4, 4, 1, 0, 0, 0, 32, 32, 1, 1};
  EXPECT_EQ(draw(Dst, p, 40, 40, 1, 1), 1);
  FastRandomState = 777;
  const uint32_t k = RNDfast(256);
  EXPECT_EQ(TESTpixel(Dst, 40, 40), before[(40 + k / 32) * 100 + 40 + k % 32]);
  // A window whose every sample is ignored leaves the tile; a huge window
  // far outside the bounds ends.
  TESTfillWith(Dst, unique);
  std::vector<int32_t> ignored = {0, 0, 4, 4, 1, static_cast<int32_t>(unique(99, 99)), 500, 500, 2000000000, 2000000000, 1, 1};
  EXPECT_EQ(draw(Dst, ignored, 40, 40, 1, 1), 1);
  EXPECT_EQ(TESTpixels(Dst), before);
  ignored[6] = ignored[7] = -2000000000;
  ignored[8] = ignored[9] = 1000000000;
  ignored[5] = static_cast<int32_t>(unique(0, 0));
  EXPECT_EQ(draw(Dst, ignored, 40, 40, 1, 1), 1);
  EXPECT_EQ(TESTpixels(Dst), before);
}

TEST_F(MosaicTest, StencilAndOtherSurfaces) {
  make(Stencil, 50, 50);
  TESTfill(Stencil, 0xFF0000FF);
  const uint32_t key = 0xFF00FF00;
  *TESTrow(Stencil, 14) = 0;
  TESTrow(Stencil, 14)[14] = key;  // the grid point of the first tile
  make(Other, 40, 40);
  TESTfill(Other, 0xFFABCDEF);
  // Samples from another surface read in source coordinates, cut to it.
  const std::vector<int32_t> p = {4, 4, 8, 8, 0, 0, -4, -4, 8, 8, 1, 1};
  EXPECT_EQ(draw(Other, p, 0, 0, 30, 30, Stencil, key), 1);
  EXPECT_EQ(TESTpixel(Dst, 0, 0), unique(0, 0));   // keyed by the stencil
  EXPECT_EQ(TESTpixel(Dst, 8, 0), 0xFFABCDEFu);
  EXPECT_EQ(TESTpixel(Dst, 33, 33), unique(33, 33));  // grid point outside, P5 = 0
  // P5 = 1 draws the tiles outside; a stencil point past the stencil surface is not keyed.
  TESTfillWith(Dst, unique);
  std::vector<int32_t> outside = p;
  outside[4] = -1;
  EXPECT_EQ(draw(Other, outside, 0, 0, 60, 60, Stencil, key), 1);
  EXPECT_EQ(TESTpixel(Dst, 60, 60), 0xFFABCDEFu);
  outside[4] = 1;
  TESTfillWith(Dst, unique);
  EXPECT_EQ(draw(Other, outside, 0, 0, 60, 60, Stencil, key), 1);
  EXPECT_EQ(TESTpixel(Dst, 64, 64), 0xFFABCDEFu);
}

}  // namespace
