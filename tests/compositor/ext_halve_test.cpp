// The halving kernel: 2 x 2 averages with key pixels replaced by the
// destination, odd sizes, the smoothing-off quarter, clipping, blocks beyond
// the source surface, and the fast rows against the scalar reference.
#include <gtest/gtest.h>

#include <random>

#include "compositor/ext_geometry.h"
#include "compositor/ext_halve.h"
#include "support/geometry_fixture.h"

namespace {

constexpr int kHalve = 49;
constexpr uint32_t kGround = 0x10070064;  // blue 100, green 0, red 7, alpha 16
// The key's top byte must be 0xFF for a match, while the alpha of the source pixel is ignored.
constexpr uint32_t kGreenKey = 0xFF00FF00;

uint32_t px(uint32_t b, uint32_t g, uint32_t r, uint32_t a) { return a << 24 | r << 16 | g << 8 | b; }

class HalveTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    make(2, 8, 4);
    TESTfill(2, kGround);
  }
  // Puts `pixels` (rows of `w`) into slot 1, made w x h.
  void source(int w, int h, const std::vector<uint32_t>& pixels) {
    make(1, w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) TESTrow(1, y)[x] = pixels[y * w + x];
  }
  int halve(const Rect& dst, const Rect& src, uint32_t key, const Rect* dstClip = nullptr) {
    EffectCall call;
    call.key = key;
    call.dstClip = dstClip;
    return TESTcallKernel(kHalve, 2, dst, 1, src, call);
  }
};

TEST_F(HalveTest, BlockAverages) {
  // Blue of the first block is (10 + 20 + 30 + 41) / 4 = 25. With the top-left pixel keyed, the
  // destination's 100 takes its place: (100 + 20 + 30 + 41) / 4 = 47. Alpha counts 255 for a
  // source pixel whatever it holds and 16 for the destination: (16 + 3 * 255) / 4 = 195. The
  // second block's sums 510, 511 and 512 give 127, 127 and 128.
  const std::vector<uint32_t> blocks = {
      px(10, 20, 30, 0),  px(20, 30, 40, 5),  px(255, 255, 255, 0), px(254, 254, 254, 0),
      px(30, 40, 50, 99), px(41, 51, 61, 255), px(0, 0, 0, 0),      px(1, 2, 3, 0),
  };
  struct Case {
    const char* what;
    uint32_t topLeft, key;
    uint32_t want[2];
  } cases[] = {
      {"no key: rounded-down averages, alpha 255", px(10, 20, 30, 0), TESTnoKey,
       {px(25, 35, 45, 255), px(127, 127, 128, 255)}},
      {"one key pixel: the destination counts once", px(0, 255, 0, 0), kGreenKey,
       {px(47, 30, 39, 195), px(127, 127, 128, 255)}},
      {"a 24-bit key never matches", px(0, 255, 0, 0), 0x00FF00,
       {px(22, 94, 37, 255), px(127, 127, 128, 255)}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> src = blocks;
    src[0] = c.topLeft;
    source(4, 2, src);
    TESTfill(2, kGround);
    ASSERT_EQ(halve(Rect{3, 1, 0, 0}, Rect{0, 0, 4, 2}, c.key), 1) << c.what;
    EXPECT_EQ(TESTpixel(2, 3, 1), c.want[0]) << c.what;
    EXPECT_EQ(TESTpixel(2, 4, 1), c.want[1]) << c.what;
    EXPECT_EQ(TESTpixel(2, 5, 1), kGround) << c.what;
    EXPECT_EQ(TESTpixel(2, 3, 2), kGround) << c.what;
    // source() makes slot 1 again in the next round, so the old surface is released first.
    DXGLdeleteSurf(1);
  }
}

TEST_F(HalveTest, FourKeyPixelsLeaveTheDestination) {
  // The alpha bytes 7, 255, 0 and 7 differ, yet all four pixels match. The destination keeps its
  // own alpha of 16 and is not raised to 255.
  const uint32_t k = px(0, 255, 0, 7);
  source(2, 2, {k, k | 0xFF000000u, k & 0x00FFFFFFu, k});
  ASSERT_EQ(halve(Rect{0, 0, 0, 0}, Rect{0, 0, 2, 2}, kGreenKey), 1);
  EXPECT_EQ(TESTpixel(2, 0, 0), kGround);
}

// An odd width: two destination pixels, and the fifth column plays no part.
TEST_F(HalveTest, OddWidthLeavesTheLastColumn) {
  std::vector<uint32_t> src(10);
  for (int i = 0; i < 10; ++i) src[i] = px(10 * i, 5 * i, i, 0);
  std::vector<uint32_t> first;
  for (uint32_t fifth : {0x00000000u, 0xFFFFFFFFu}) {
    // Indices 4 and 9 are the fifth column of the two rows. The first round's result is stored and
    // the second must equal it, whatever this column holds.
    src[4] = src[9] = fifth;
    source(5, 2, src);
    TESTfill(2, kGround);
    ASSERT_EQ(halve(Rect{0, 0, 0, 0}, Rect{0, 0, 5, 2}, TESTnoKey), 1);
    const std::vector<uint32_t> row(TESTrow(2, 0), TESTrow(2, 0) + 8);
    EXPECT_NE(row[0], kGround);
    EXPECT_NE(row[1], kGround);
    EXPECT_EQ(row[2], kGround);
    if (first.empty()) first = row;
    else EXPECT_EQ(row, first);
    DXGLdeleteSurf(1);
  }
}

// Smoothing off: the top-left quarter through the whole pipeline, exactly
// as the unscaled kernel draws it.
TEST_F(HalveTest, SmoothingOffDrawsTheQuarterPlainly) {
  std::mt19937 rng(3);
  std::vector<uint32_t> src(8);
  for (uint32_t& v : src) v = static_cast<uint32_t>(rng());
  // Plants the key at source column 1. The draw starts at destination column 2, so this pixel
  // falls on column 3, which must keep the ground.
  src[1] = 0x00123456;
  source(4, 2, src);
  EffectCall call;
  call.params.tone = 100;
  call.params.alpha = 150;
  call.params.alphaMode = 1;
  call.toneAdds[0] = 30;
  call.key = 0x00123456;
  make(3, 8, 4);
  TESTfill(3, kGround);
  // Kernel 0 on the 2 x 1 quarter gives the expected picture, in a surface of the same size and
  // ground as slot 2 so that the two can be compared whole.
  ASSERT_EQ(TESTcallKernel(0, 3, Rect{2, 1, 0, 0}, 1, Rect{0, 0, 2, 1}, call), 1);
  ActiveTextSmoothOff = 1;
  ASSERT_EQ(TESTcallKernel(kHalve, 2, Rect{2, 1, 0, 0}, 1, Rect{0, 0, 4, 2}, call), 1);
  EXPECT_EQ(TESTpixels(2), TESTpixels(3));
  EXPECT_EQ(TESTpixel(2, 3, 1), kGround) << "the key pixel";
  // Without this the comparison would also pass if neither kernel drew anything.
  EXPECT_NE(TESTpixel(2, 2, 1), kGround);
}

TEST_F(HalveTest, CasesThatDrawNothing) {
  source(6, 4, std::vector<uint32_t>(24, 0xFF808080));
  const Rect farClip{6, 3, 8, 4};
  // Having nothing to draw is still success, result 1. A single column or row halves to 1 / 2 = 0
  // pixels, and the 6 x 4 source makes 3 x 2 pixels, which the clip starting at (6, 3) misses.
  struct Case {
    const char* what;
    Rect dst, src;
    const Rect* clip;
  } cases[] = {
      {"mirrored columns", {0, 0, 0, 0}, {6, 0, 0, 4}, nullptr},
      {"mirrored rows", {0, 0, 0, 0}, {0, 4, 6, 0}, nullptr},
      {"one column", {0, 0, 0, 0}, {0, 0, 1, 4}, nullptr},
      {"one row", {0, 0, 0, 0}, {0, 0, 6, 1}, nullptr},
      {"clipped away", {0, 0, 0, 0}, {0, 0, 6, 4}, &farClip},
      {"off the destination", {20, 0, 0, 0}, {0, 0, 6, 4}, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(halve(c.dst, c.src, TESTnoKey, c.clip), 1) << c.what;
    for (uint32_t v : TESTpixels(2)) ASSERT_EQ(v, kGround) << c.what;
  }
  EffectCall call;
  EXPECT_EQ(TESTcallKernel(kHalve, 2, Rect{0, 0, 0, 0}, 9, Rect{0, 0, 6, 4}, call), 0) << "empty source slot";
  EXPECT_EQ(TESTcallKernel(kHalve, 9, Rect{0, 0, 0, 0}, 1, Rect{0, 0, 6, 4}, call), 0) << "empty destination slot";
}

// Destination pixels whose block would reach outside the source surface
// stay as they are; the others are drawn.
TEST_F(HalveTest, BlocksBeyondTheSourceSurface) {
  source(8, 4, std::vector<uint32_t>(32, 0xFF808080));
  ASSERT_EQ(halve(Rect{1, 0, 0, 0}, Rect{-3, -1, 9, 5}, TESTnoKey), 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      // Destination column x reads source columns 2x - 5 and 2x - 4. Columns 1 and 2 would start
      // at -3 and -1, and column 6 would need column 8 of a surface that ends at 7. Row y reads
      // rows 2y - 1 and 2y, so of rows 0 to 2 only row 1 stays within 0 to 3.
      const bool drawn = y == 1 && x >= 3 && x <= 5;
      EXPECT_EQ(TESTpixel(2, x, y), drawn ? 0xFF808080u : kGround) << x << "," << y;
    }
}

// The fast rows against the scalar reference: every width from 0 to 67,
// odd source sizes, start offsets, both keys and several key densities.
TEST_F(HalveTest, FastRowsEqualTheReference) {
  make(4, 150, 7);
  make(5, 90, 4);
  std::mt19937 rng(11);
  for (uint32_t key : {kGreenKey, TESTnoKey})
    for (int density : {0, 3, 7, 10})
      for (int w = 0; w <= 67; ++w) {
        // The width also drives the odd sizes and both start offsets. The farthest block, at w =
        // 67, ends at column 3 + 134 + 1 = 138, within the 150 of slot 4; changing these terms
        // means checking that bound again.
        const int odd = w % 2, off = w % 8, dstOff = (w / 8) % 8;
        TESTfillWith(4, [&](int, int) {
          const uint32_t v = static_cast<uint32_t>(rng());
          // The key matches whatever the alpha byte.
          return static_cast<int>(rng() % 10) < density ? (kGreenKey & 0x00FFFFFFu) | (v & 0xFF000000u) : v;
        });
        TESTfillRandom(5, static_cast<uint32_t>(rng()));
        const std::vector<uint32_t> start = TESTpixels(5);
        const Rect src{off, odd, off + 2 * w + odd, odd + 5 + odd}, dst{dstOff, 0, 0, 0};
        std::vector<uint32_t> ref;
        for (DrawPath path : TESTdrawPaths()) {
          DRAWusePath(path);
          // Key pixels take in the destination, so the paths must start from the same picture;
          // otherwise a later path would average an earlier one's output.
          for (int y = 0; y < 4; ++y) std::copy(start.begin() + y * 90, start.begin() + (y + 1) * 90, TESTrow(5, y));
          EffectCall call;
          call.key = key;
          ASSERT_EQ(TESTcallKernel(kHalve, 5, dst, 4, src, call), 1);
          // The reference has to come first in the list of paths, as the others are compared with
          // what it leaves in ref.
          if (path == DrawPath::Reference) ref = TESTpixels(5);
          else ASSERT_EQ(TESTpixels(5), ref) << TESTpathName(path) << " width " << w << " key " << key << " density "
                                             << density;
        }
      }
  // With the reference path alone, the loops above would compare nothing.
  EXPECT_GE(TESTdrawPaths().size(), 2u) << "no fast path on this machine";
}

}  // namespace
