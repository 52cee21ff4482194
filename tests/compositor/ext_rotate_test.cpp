// The rotation kernel: the quarter-turn example, the unturned draw against
// the scaled kernel in every pixel loop, its own row walk, clipping, the
// walks' overshoot, large cells and the cases that draw nothing.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "compositor/ext_geometry.h"
#include "compositor/pipeline.h"
#include "support/effect_fixture.h"
#include "support/geometry_fixture.h"

namespace {

constexpr int kRotate = 35;
constexpr uint32_t kSentinel = 0x12345678;

// A source pixel that names its own position.
uint32_t at(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y) << 12 | static_cast<uint32_t>(x); }

class RotateTest : public EffectTest {};

TEST_F(RotateTest, QuarterTurnExample) {
  make(1, 100, 50);
  make(2, 300, 300);
  TESTfillWith(1, at);
  TESTfill(2, kSentinel);
  EffectCall call;
  const Rect clip{0, 0, 300, 300};
  call.dstClip = &clip;
  call.ext[0] = 16384;
  call.ext[1] = 50;
  call.ext[2] = 25;
  ASSERT_EQ(TESTcallKernel(kRotate, 2, Rect{100, 100, 200, 150}, 1, Rect{0, 0, 100, 50}, call), 1);
  // Columns 125-174 of rows 75-174; right on the screen is up the source,
  // down is right; the top-left pixel shows the source's bottom-left.
  EXPECT_EQ(TESTpixel(2, 125, 75), at(0, 49));
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) {
      const bool drawn = x >= 125 && x < 175 && y >= 75 && y < 175;
      ASSERT_EQ(TESTpixel(2, x, y), drawn ? at(y - 75, 49 - (x - 125)) : kSentinel) << x << "," << y;
    }
}

// Key on a third of the source pixels, in runs.
uint32_t seedKey(int slot, std::mt19937& rng) {
  const uint32_t key = static_cast<uint32_t>(rng()) & 0x00FFFFFF;
  SurfRec* r = SURFget(slot);
  for (int y = 0; y < r->height; ++y)
    for (int x = 0; x < r->width; ++x)
      if ((x / 3 + y) % 3 == 0) TESTrow(slot, y)[x] = key;
  return key;
}

// Unturned, with as many destination rows as source rows (or a ratio that
// divides exactly), the draw is the scaled kernel's, whatever the pivot.
TEST_F(RotateTest, UnturnedEqualsTheScaledKernelInEveryPixelLoop) {
  make(1, 64, 40);
  make(2, 160, 120);
  make(3, 160, 120);
  struct Size {
    Rect src, dst;
  } sizes[] = {
      {{3, 2, 40, 22}, {10, 7, 63, 27}},   // dh = sh, columns stretched
      {{0, 0, 37, 20}, {5, 5, 30, 25}},    // dh = sh, columns squeezed
      {{5, 9, 18, 10}, {1, 3, 30, 7}},     // one row onto four
      {{0, 0, 64, 40}, {-9, -6, 150, 34}}, // partly outside the clip
  };
  const Rect clip{0, 0, 150, 110};
  std::mt19937 rng(5);
  std::set<int> variants;
  for (bool keyed : {false, true})
    for (uint32_t flags : {0x10001u, 0x10003u})
      for (int mode = 0; mode <= 3; ++mode)
        for (int tone : {255, 100})
          for (const Size& sz : sizes) {
            TESTfillRandom(1, static_cast<uint32_t>(rng()));
            TESTfillRandom(2, static_cast<uint32_t>(rng()));
            EffectCall call;
            call.params.drawFlags = flags;
            call.params.alphaMode = mode;
            call.params.alpha = mode ? 140 : 255;
            call.params.tone = tone;
            for (auto& t : call.toneAdds) t = static_cast<int32_t>(rng() % 200) - 40;
            if (keyed) call.key = seedKey(1, rng);
            call.dstClip = &clip;
            call.ext = {0, static_cast<int32_t>(rng() % 50) - 10, static_cast<int32_t>(rng() % 30)};
            call.ext.resize(18);
            variants.insert(DRAWnormalise(&call.params, call.toneAdds, call.key).variant);
            const std::vector<uint32_t> start = TESTpixels(2);
            ASSERT_EQ(TESTcallKernel(kRotate, 2, sz.dst, 1, sz.src, call), 1);
            SurfRec* r3 = SURFget(3);
            for (int y = 0; y < r3->height; ++y)
              std::copy(start.begin() + y * r3->width, start.begin() + (y + 1) * r3->width, TESTrow(3, y));
            ASSERT_EQ(TESTcallKernel(8, 3, sz.dst, 1, sz.src, call), 1);
            ASSERT_EQ(TESTpixels(2), TESTpixels(3))
                << "mode " << mode << " flags " << flags << " tone " << tone << " key " << keyed;
          }
  EXPECT_EQ(variants.size(), 32u);
}

// Turned draws of every variant at random angles, pivots, sizes and clips:
// the rows that gather their inside run agree with the pixel loops, also
// when the source is the destination.
TEST_F(RotateTest, TurnedDrawsAgreeOnEveryPath) {
  make(1, 90, 70);
  make(2, 120, 100);
  std::mt19937 rng(21);
  for (int variant = 0; variant < 32; ++variant)
    for (int trial = 0; trial < 12; ++trial) {
      TESTfillRandom(1, static_cast<uint32_t>(rng()));
      TESTfillRandom(2, static_cast<uint32_t>(rng()));
      EffectCall call;
      call.params.drawFlags = (variant & 8) ? 0x10003u : 0x10001u;
      call.params.alphaMode = (variant >> 1) & 3;
      call.params.alpha = call.params.alphaMode ? static_cast<int32_t>(rng() % 255) : 255;
      call.params.tone = (variant & 1) ? static_cast<int32_t>(rng() % 255) : 255;
      for (auto& t : call.toneAdds) t = static_cast<int32_t>(rng() % 200) - 40;
      const int src = trial == 11 ? 2 : 1;
      if (variant & 16) call.key = seedKey(src, rng);
      const int sx = static_cast<int>(rng() % 30), sy = static_cast<int>(rng() % 20);
      const Rect sr{sx, sy, sx + 1 + static_cast<int>(rng() % 60), sy + 1 + static_cast<int>(rng() % 50)};
      const int dx = static_cast<int>(rng() % 100) - 20, dy = static_cast<int>(rng() % 80) - 20;
      const Rect dr{dx, dy, dx + 1 + static_cast<int>(rng() % 90), dy + 1 + static_cast<int>(rng() % 70)};
      const Rect clip{static_cast<int>(rng() % 20), static_cast<int>(rng() % 20), 120 - static_cast<int>(rng() % 20),
                      100 - static_cast<int>(rng() % 20)};
      call.dstClip = &clip;
      call.ext = {static_cast<int32_t>(rng() % 65536), static_cast<int32_t>(rng() % 60),
                  static_cast<int32_t>(rng() % 50)};
      call.ext.resize(18);
      TESTeveryPathAgrees(
          2, [&] { return TESTcallKernel(kRotate, 2, dr, src, sr, call); },
          "variant " + std::to_string(variant) + " trial " + std::to_string(trial));
    }
}

// Two source rows onto six: the row walk rounds its fraction up, so rows
// 0, 0, 0, 1, 1, 1 (the scaled kernel shows 0, 0, 0, 0, 1, 1); columns agree.
TEST_F(RotateTest, UnturnedRowsFollowTheirOwnWalk) {
  make(1, 8, 2);
  make(2, 40, 10);
  TESTfillWith(1, at);
  TESTfill(2, kSentinel);
  EffectCall call;
  const Rect clip{0, 0, 40, 10};
  call.dstClip = &clip;
  ASSERT_EQ(TESTcallKernel(kRotate, 2, Rect{2, 1, 34, 7}, 1, Rect{0, 0, 8, 2}, call), 1);
  const int rows[] = {0, 0, 0, 1, 1, 1};
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 32; ++i) ASSERT_EQ(TESTpixel(2, 2 + i, 1 + j), at(i / 4, rows[j])) << i << "," << j;
  EXPECT_EQ(TESTpixel(2, 2, 7), kSentinel);
  EXPECT_EQ(TESTpixel(2, 34, 1), kSentinel);
}

TEST_F(RotateTest, ClippedRowsAndColumnsShowTheSameVisiblePart) {
  make(1, 60, 40);
  make(2, 200, 200);
  TESTfillRandom(1, 3);
  const Rect dst{30, 40, 150, 120}, src{0, 0, 60, 40};
  for (int32_t angle : {5461, 16384, 30000, 47000, 60000}) {
    EffectCall call;
    call.ext[0] = angle;
    call.ext[1] = 20;
    call.ext[2] = 13;
    const Rect whole{0, 0, 200, 200};
    call.dstClip = &whole;
    TESTfill(2, kSentinel);
    TESTcallKernel(kRotate, 2, dst, 1, src, call);
    const std::vector<uint32_t> full = TESTpixels(2);
    for (const Rect& clip : {Rect{0, 70, 200, 200}, Rect{95, 0, 200, 200}, Rect{61, 83, 140, 131}}) {
      TESTfill(2, kSentinel);
      call.dstClip = &clip;
      TESTcallKernel(kRotate, 2, dst, 1, src, call);
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
          const bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
          ASSERT_EQ(TESTpixel(2, x, y), in ? full[y * 200 + x] : kSentinel) << angle << " at " << x << "," << y;
        }
    }
  }
}

// The walks overshoot the source rectangle at the quadrilateral's borders;
// those pixels keep their value, and nothing outside the rectangle is read.
TEST_F(RotateTest, PositionsOutsideTheSourceRectangleLeaveTheDestination) {
  make(1, 80, 60);
  make(2, 200, 200);
  const Rect src{10, 10, 70, 50};
  constexpr uint32_t border = 0xFFABCDEF;
  TESTfillWith(1, [&](int x, int y) {
    return x >= src.left && x < src.right && y >= src.top && y < src.bottom ? at(x, y) : border;
  });
  const Rect clip{0, 0, 200, 200};
  for (int32_t angle = 0; angle < 65536; angle += 2731) {
    TESTfill(2, kSentinel);
    EffectCall call;
    call.dstClip = &clip;
    call.ext[0] = angle;
    call.ext[1] = 30;
    call.ext[2] = 20;
    TESTcallKernel(kRotate, 2, Rect{40, 50, 130, 110}, 1, src, call);
    for (uint32_t v : TESTpixels(2)) {
      ASSERT_NE(v, border) << "angle " << angle;
      if (v != kSentinel) {
        ASSERT_EQ(v >> 24, 0xFFu);
      }
    }
  }
}

// Corner products beyond 32 bits: a cell 200000 pixels wide, turned by 45
// degrees about its centre, covers the whole destination.
TEST_F(RotateTest, LargeCellsDrawAsTheFormulasSay) {
  make(1, 40, 40);
  make(2, 120, 90);
  TESTfillWith(1, at);
  TESTfill(2, kSentinel);
  EffectCall call;
  const Rect clip{0, 0, 120, 90};
  call.dstClip = &clip;
  call.ext[0] = 8192;
  call.ext[1] = 20;
  call.ext[2] = 20;
  ASSERT_EQ(TESTcallKernel(kRotate, 2, Rect{60 - 100000, 45 - 100000, 60 + 100000, 45 + 100000}, 1, Rect{0, 0, 40, 40}, call), 1);
  // The pivot lands on (60, 45) and shows the source's centre.
  const uint32_t centre = TESTpixel(2, 60, 45);
  EXPECT_NEAR(static_cast<int>(centre & 0xFFF), 20, 1);
  EXPECT_NEAR(static_cast<int>((centre >> 12) & 0xFFF), 20, 1);
  for (uint32_t v : TESTpixels(2)) ASSERT_NE(v, kSentinel);
}

TEST_F(RotateTest, CasesThatDrawNothing) {
  make(1, 20, 20);
  make(2, 40, 40);
  TESTfillRandom(1, 1);
  const Rect clip{0, 0, 40, 40};
  struct Case {
    const char* what;
    int src;
    Rect dstRect, srcRect;
    int32_t angle;
    int result;
  } cases[] = {
      {"mirrored source", 1, {5, 5, 25, 25}, {19, 0, -1, 20}, 3000, 1},
      {"mirrored rows", 1, {5, 5, 25, 25}, {0, 19, 20, -1}, 0, 1},
      {"zero source width", 1, {5, 5, 25, 25}, {4, 0, 4, 20}, 0, 1},
      {"zero source height", 1, {5, 5, 25, 25}, {0, 3, 20, 3}, 0, 1},
      {"empty destination rectangle", 1, {5, 5, 5, 25}, {0, 0, 20, 20}, 0, 1},
      {"empty source slot", 7, {5, 5, 25, 25}, {0, 0, 20, 20}, 0, 0},
      {"all corners on one row", 1, {10, 10, 11, 11}, {0, 0, 1, 1}, 24576, 1},
  };
  for (const Case& c : cases) {
    TESTfill(2, kSentinel);
    EffectCall call;
    call.dstClip = &clip;
    call.ext[0] = c.angle;
    EXPECT_EQ(TESTcallKernel(kRotate, 2, c.dstRect, c.src, c.srcRect, call), c.result) << c.what;
    for (uint32_t v : TESTpixels(2)) ASSERT_EQ(v, kSentinel) << c.what;
  }
  EffectCall call;
  call.dstClip = &clip;
  EXPECT_EQ(TESTcallKernel(kRotate, 9, Rect{0, 0, 10, 10}, 1, Rect{0, 0, 10, 10}, call), 0) << "empty destination";
}

// A source rectangle reaching past its surface reads only the surface.
TEST_F(RotateTest, SourceRectangleBeyondTheSurfaceIsCut) {
  make(1, 16, 16);
  make(2, 64, 64);
  TESTfillWith(1, at);
  TESTfill(2, kSentinel);
  EffectCall call;
  call.ext[0] = 12000;
  call.ext[1] = call.ext[2] = 24;  // the middle of the source rectangle
  ASSERT_EQ(TESTcallKernel(kRotate, 2, Rect{-20, -20, 80, 80}, 1, Rect{-8, -8, 40, 40}, call), 1);
  int drawn = 0;
  for (uint32_t v : TESTpixels(2)) drawn += v != kSentinel;
  EXPECT_GT(drawn, 0);
}

}  // namespace
