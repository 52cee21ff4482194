// The colour filter's curves, levels and restore log, and the box blur
// against a brute-force average, with masks, bad sizes and large boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/surf_keep.h"
#include "platform/host/main_window.h"
#include "scene/effects/filters.h"
#include "scene_run.h"
#include "support/scene_fixture.h"
#include "support/surface_fixture.h"

namespace {

using FilterTest = DisplayTest;

// Each group of four bends one channel, red first and blue last. The results below fit this
// reading: input at the knee, then the output for 0, for the knee and for 255. Sepia's second
// group 128, 0, 105, 255 turns green 128 into 105, the 0x69 in its expected pixel, and Invert3's
// 255, 255, 0, 0 turns 0 into 255.
constexpr int32_t Identity3[12] = {255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255};
constexpr int32_t Sepia[12] = {255, 0, 255, 255, 128, 0, 105, 255, 128, 0, 90, 255};
constexpr int32_t Invert3[12] = {255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0};

// The source is 8 x 4 and the destination 6 x 6, so they share 6 x 4 pixels. Pixel 5 of row 3 is
// the last corner of that overlap, and row 4 must keep its starting value. The alpha of 0x7F in
// the results shows that the filter leaves the destination's alpha alone.
TEST_F(FilterTest, ColourFilterCurvesAndLevels) {
  struct Case {
    const char* name;
    int32_t mode, level;
    const int32_t* curves;
    uint32_t src, expected;  // 0xAARRGGBB; the destination starts 0x7F000000
  };
  // Grey turns 90, 60, 30 into their mean, 60 (0x3C). It does so at levels 0, 100 and 255 alike,
  // so the level mixes in the curve's effect and not the grey. With Invert3 the level does matter:
  // 0 becomes 255 at full level and 255 * 128 / 255 = 128 at level 128.
  const Case cases[] = {
      {"grey at 0", 1, 0, Identity3, 0xFF5A3C1Eu, 0x7F3C3C3Cu},
      {"grey at 100", 1, 100, Identity3, 0xFF5A3C1Eu, 0x7F3C3C3Cu},
      {"grey at 255", 1, 255, Identity3, 0xFF5A3C1Eu, 0x7F3C3C3Cu},
      {"sepia on mid-grey", 1, 255, Sepia, 0xFF808080u, 0x7F80695Au},
      {"invert", 0, 255, Invert3, 0xFF1E140Au, 0x7FE1EBF5u},
      {"level 0 copies", 0, 0, Invert3, 0xFF1E140Au, 0x7F1E140Au},
      {"half way", 0, 128, Invert3, 0xFF000000u, 0x7F808080u},
      {"an unknown mode", 2, 255, Invert3, 0xFF1E140Au, 0x7F000000u},
  };
  for (const Case& c : cases) {
    TESTsolidSurface(40, 8, 4, c.src);
    TESTsolidSurface(41, 6, 6, 0x7F000000u);
    // The call returns 1 for the unknown mode too, so that case is told apart by its unchanged
    // pixel and not by the result.
    ASSERT_EQ(DRAWcolFilter(41, 40, c.level, c.mode, c.curves), 1) << c.name;
    EXPECT_EQ(TESTrow(41, 3)[5], c.expected) << c.name;
    EXPECT_EQ(TESTrow(41, 4)[5], 0x7F000000u) << c.name;  // below the smaller height
  }
  // Slot 43 has no picture, and a missing one gives 0 whether it is the source or the destination.
  EXPECT_EQ(DRAWcolFilter(41, 43, 255, 0, Invert3), 0);
  EXPECT_EQ(DRAWcolFilter(43, 40, 255, 0, Invert3), 0);
}

TEST_F(FilterTest, InPlaceFiltersAreLoggedUpToFour) {
  TESTsolidSurface(40, 4, 4, 0xFF102030u);
  // The list holds the slot number plus one: 41 stands for surface 40, whose filters are then
  // counted in entry 0.
  SurfRestoreList[0] = 41;
  // The log is one flat array with SurfRestoreDepth records per entry, so entry 1 begins at that
  // index. The nines are a marker that a record written past entry 0's share would destroy.
  SurfRestoreLog[SurfRestoreDepth] = {9, 9, 9, 9, 9, 9};  // entry 1's first record
  const int32_t curves[12] = {1, 2, 3, 4, 255, 0, 255, 255, 128, 0, 105, 255};
  ASSERT_EQ(DRAWcolFilter(40, 40, 200, 0, curves), 1);
  ASSERT_EQ(SurfRestoreCounts[0], 1u);
  const SurfRestoreRecord& r = SurfRestoreLog[0];
  EXPECT_EQ(r.word0, 0u);
  EXPECT_EQ(r.word1, 0u);
  // The mode sits above the level, as level | mode << 8. Mode 0 at level 200 gives 200, and mode 1
  // at level 7 gives 0x107 further down.
  EXPECT_EQ(r.flags, 200u);
  // Each group of four curve numbers is packed into one word with its first number in the lowest
  // byte, so 1, 2, 3, 4 reads 0x04030201.
  EXPECT_EQ(r.colourKey, 0x04030201u);
  EXPECT_EQ(r.word4, 0xFFFF00FFu);
  EXPECT_EQ(r.word5, 0xFF690080u);
  EXPECT_EQ(SurfRestoreFileIds[0], 0xFFFFFFFFu);
  // With the call above this makes five filters in place. The fourth record is the third pass of
  // this loop, and the fifth finds the entry full: the count stays at 4 and the marker survives.
  for (int i = 0; i < 4; ++i) DRAWcolFilter(40, 40, 7, 1, Identity3);
  EXPECT_EQ(SurfRestoreCounts[0], 4u);
  EXPECT_EQ(SurfRestoreLog[3].flags, 0x107u);
  EXPECT_EQ(SurfRestoreLog[SurfRestoreDepth].word0, 9u);
  EXPECT_EQ(SurfRestoreCounts[1], 0u);
  // The count is emptied first, because a full entry would refuse the record anyway and hide what
  // DisplayResetting does. The flag is global and has to be put back to 0 afterwards.
  SurfRestoreCounts[0] = 0;
  DisplayResetting = 1;
  DRAWcolFilter(40, 40, 7, 1, Identity3);
  DisplayResetting = 0;
  EXPECT_EQ(SurfRestoreCounts[0], 0u);
  DRAWcolFilter(41, 40, 7, 1, Identity3);  // not in place
  EXPECT_EQ(SurfRestoreCounts[0], 0u);
}

// The average of [l, r) x [t, b) as the blur rounds it.
uint32_t boxOf(const std::vector<uint32_t>& px, int w, int l, int r, int t, int b) {
  uint32_t out = 0;
  // The division becomes a multiplication by 2^24 / area, rounded down. The box must not be empty,
  // or this divides by zero. The product below fits 32 bits, since sum is at most 255 * area and
  // so sum * k is at most 255 * 2^24.
  const uint32_t k = (1u << 24) / static_cast<uint32_t>((r - l) * (b - t));
  for (int c = 0; c < 4; ++c) {
    uint32_t sum = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) sum += px[static_cast<size_t>(y) * w + x] >> (8 * c) & 0xFF;
    out |= ((sum * k) >> 24) << (8 * c);
  }
  return out;
}

// Picture `slot` (w x h, seeded) with its table in slot + 1; the result
// goes to slot + 2.
std::vector<uint32_t> prepare(int slot, int w, int h, uint32_t seed) {
  // The table holds running sums, with four 32-bit words per entry and one more column and row
  // than the picture, hence 4 * w + 4 by h + 1. A 10 x 6 picture needs 44 x 7.
  DXGLmakeSurf(slot, w, h, 0);
  TESTfillRandom(slot, seed);
  DXGLmakeSurf(slot + 1, 4 * w + 4, h + 1, 0);
  DXGLmakeSurf(slot + 2, w, h, 0);
  const int32_t none[BlurParamCount] = {};
  // EXPECT is needed here because gtest's ASSERT macros return without a value and do not compile
  // in a function that returns one.
  EXPECT_EQ(DRAWblurFilter(1, slot + 1, slot, none), 1);
  return TESTpixels(slot);
}

TEST_F(FilterTest, UniformBlurs) {
  const int w = 37, h = 23;
  const std::vector<uint32_t> px = prepare(40, w, h, 7);
  struct Case {
    int32_t rx, ry;
  };
  // The pairs cover no blur, negative radii, one direction alone, different radii, and boxes
  // larger than the picture in both directions.
  for (const Case& c : {Case{0, 0}, Case{-5, -1}, Case{2, 0}, Case{1, 3}, Case{100, 100}}) {
    const int32_t p[BlurParamCount] = {c.rx, c.ry};
    ASSERT_EQ(DRAWblurFilter(2, 42, 41, p), 1);
    const std::vector<uint32_t> out = TESTpixels(42);
    const int rx = std::max(0, c.rx), ry = std::max(0, c.ry);
    // A box is cut at the picture's edges and divided by the area that is left. With rx = 2 the
    // pixel at x = 0 averages columns 0 to 2, three pixels and not five.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(out[static_cast<size_t>(y) * w + x],
                  boxOf(px, w, std::clamp(x - rx, 0, w - 1), std::clamp(x + rx + 1, 1, w),
                        std::clamp(y - ry, 0, h - 1), std::clamp(y + ry + 1, 1, h)))
            << c.rx << "," << c.ry << " at " << x << "," << y;
    if (c.rx <= 0 && c.ry <= 0) {
      EXPECT_EQ(out, px);  // a one-pixel box is exact
    }
  }
  // 255 over three pixels rounds down to 254.
  TESTsolidSurface(50, 3, 1, 0xFFFFFFFFu);
  // A 3 x 1 picture needs a table of 4 * 3 + 4 = 16 by 2.
  DXGLmakeSurf(51, 16, 2, 0);
  const int32_t none[BlurParamCount] = {};
  ASSERT_EQ(DRAWblurFilter(1, 51, 50, none), 1);
  const int32_t one[BlurParamCount] = {1, 0};
  // The target may be the original picture, because mode 2 reads the sums from the table. The
  // middle pixel sees all three: 765 * 5592405 is just below 255 * 2^24, so the shift leaves 254
  // (0xFE).
  ASSERT_EQ(DRAWblurFilter(2, 50, 51, one), 1);
  EXPECT_EQ(TESTrow(50, 0)[1], 0xFEFEFEFEu);
}

TEST_F(FilterTest, BlurChecks) {
  prepare(40, 10, 6, 3);
  // Both surfaces are copied now so that the refused calls below can be shown to have written
  // nothing.
  const std::vector<uint32_t> table = TESTpixels(41), target = TESTpixels(42);
  const int32_t none[BlurParamCount] = {};
  DXGLmakeSurf(45, 40, 7, 0);  // one entry too narrow for a 10 x 6 picture
  const std::vector<uint32_t> wrong = TESTpixels(45);
  EXPECT_EQ(DRAWblurFilter(1, 45, 40, none), 0);
  EXPECT_EQ(TESTpixels(45), wrong);
  EXPECT_EQ(DRAWblurFilter(1, 41, 41, none), 0);  // table = picture
  EXPECT_EQ(DRAWblurFilter(1, 41, 46, none), 0);  // no picture
  EXPECT_EQ(DRAWblurFilter(2, 41, 41, none), 0);
  EXPECT_EQ(DRAWblurFilter(2, 45, 41, none), 0);  // a table of another size
  EXPECT_EQ(DRAWblurFilter(2, 42, 46, none), 0);
  // In mode 3 the first parameter is the mask's slot. It may be neither the target itself nor a
  // slot number below 0.
  const int32_t maskIsTarget[BlurParamCount] = {42};
  const int32_t noMask[BlurParamCount] = {-1};
  EXPECT_EQ(DRAWblurFilter(3, 42, 41, maskIsTarget), 0);
  EXPECT_EQ(DRAWblurFilter(3, 42, 41, noMask), 0);
  EXPECT_EQ(TESTpixels(41), table);
  EXPECT_EQ(TESTpixels(42), target);
  // Numbers other than 1, 2 and 3 are accepted and do nothing, so they return 1 while the target
  // keeps its pixels.
  for (int32_t mode : {0, 255, 7, -1}) EXPECT_EQ(DRAWblurFilter(mode, 42, 41, none), 1) << mode;
  EXPECT_EQ(TESTpixels(42), target);
}

TEST_F(FilterTest, MaskBlurBands) {
  const int w = 256, h = 9;
  const std::vector<uint32_t> px = prepare(40, w, h, 11);
  DXGLmakeSurf(44, w, h, 0);
  // The mask's low byte equals the column, so one row runs through all 256 mask values and x can
  // stand for the mask value in the checks.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) TESTrow(44, y)[x] = 0xFF000000u | static_cast<uint32_t>(x);
  // Focus 128, radii 0 and 4, bands 10 and ramps 20 on both sides.
  const int32_t p[BlurParamCount] = {44, 0, 0, 128, 0, 4, 10, 20, 10, 20};
  ASSERT_EQ(DRAWblurFilter(3, 42, 41, p), 1);
  // The radius is 0 from 118 to 137, within 10 of the focus, grows to 4 over the next 20 values on
  // each side and stays 4 beyond. Divisions round down: 108 gives 4 * 10 / 20 = 2, and 157 gives
  // 19 * 4 / 20 = 3.
  auto radiusOf = [](int u) {
    if (u < 98) return 4;
    if (u < 118) return 4 * (118 - u) / 20;
    if (u < 138) return 0;
    if (u >= 158) return 4;
    return (u - 138) * 4 / 20;
  };
  EXPECT_EQ(radiusOf(108), 2);
  EXPECT_EQ(radiusOf(157), 3);
  const std::vector<uint32_t> out = TESTpixels(42);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int r = radiusOf(x);
      ASSERT_EQ(out[static_cast<size_t>(y) * w + x],
                boxOf(px, w, std::max(x - r, 0), std::min(x + r + 1, w), std::max(y - r, 0), std::min(y + r + 1, h)))
          << x << "," << y;
      // In the sharp band the result must equal the source exactly, which is checked without boxOf
      // so that an error there cannot hide one here.
      if (x >= 118 && x <= 137) {
        ASSERT_EQ(out[static_cast<size_t>(y) * w + x], px[static_cast<size_t>(y) * w + x]);
      }
    }
  // A mask smaller than the picture, offset far off: its pixels are clamped
  // into it (a constant mask of 0 gives the outer radius everywhere).
  TESTsolidSurface(45, 3, 2, 0xFF000000u);
  const int32_t small[BlurParamCount] = {45, -100000, 2000000000, 128, 1, 2, 10, 20, 10, 20};
  ASSERT_EQ(DRAWblurFilter(3, 42, 41, small), 1);
  // Mask value 0 lies below 98, so each pixel takes the outer radius 2 and the result must match a
  // plain blur with radii 2, 2.
  const int32_t uniform[BlurParamCount] = {2, 2};
  DXGLmakeSurf(46, w, h, 0);
  ASSERT_EQ(DRAWblurFilter(2, 46, 41, uniform), 1);
  EXPECT_EQ(TESTpixels(42), TESTpixels(46));
  // Negative radii count as 0.
  const int32_t negative[BlurParamCount] = {45, 0, 0, 128, -3, -3, 0, 0, 0, 0};
  ASSERT_EQ(DRAWblurFilter(3, 42, 41, negative), 1);
  EXPECT_EQ(TESTpixels(42), px);
}

TEST_F(FilterTest, BoxesBeyondTheTable) {
  // The reciprocal must equal the truncated division for small and for large sides. 5000 x 5000 is
  // 25,000,000, more than 2^24, so it comes out as 0.
  EXPECT_EQ(DRAWblurReciprocal(1, 1), 1u << 24);
  EXPECT_EQ(DRAWblurReciprocal(1023, 1023), (1u << 24) / (1023u * 1023u));
  EXPECT_EQ(DRAWblurReciprocal(1100, 1), (1u << 24) / 1100u);
  EXPECT_EQ(DRAWblurReciprocal(1, 5000), (1u << 24) / 5000u);
  EXPECT_EQ(DRAWblurReciprocal(5000, 5000), 0u);
  const int w = 1100;
  const std::vector<uint32_t> px = prepare(40, w, 2, 5);
  // Radius 2000 is wider than the 1100 columns, so each pixel averages its whole row. The vertical
  // radius 0 keeps the two rows apart.
  const int32_t wide[BlurParamCount] = {2000, 0};
  ASSERT_EQ(DRAWblurFilter(2, 42, 41, wide), 1);
  const std::vector<uint32_t> out = TESTpixels(42);
  for (int y = 0; y < 2; ++y) {
    const uint32_t whole = boxOf(px, w, 0, w, y, y + 1);
    for (int x = 0; x < w; x += 97) EXPECT_EQ(out[static_cast<size_t>(y) * w + x], whole) << x;
  }
}

TEST(FilterCommandsTest, PresetsModesAndTheReplayRule) {
  std::vector<uint32_t> grey, sepia, other, curves, replayed, blurred;
  ScriptRunOptions o;
  o.frames = 2;
  o.afterStart = [] {
    TESTsolidSurface(40, 4, 4, 0xFF808080u);
    for (int s : {41, 42, 43, 44, 47}) TESTsolidSurface(s, 4, 4, 0x7F000000u);
    TESTsolidSurface(45, 3, 1, 0xFFFFFFFFu);
    DXGLmakeSurf(46, 16, 2, 0);
  };
  // The results are copied after the first frame, before the replay runs the rest of the script.
  // Surface 47 is filtered only after the Wait, so it shows what the command does while replaying.
  o.afterFrame = [&](int frame) {
    if (frame == 0) {
      grey = TESTpixels(41);
      sepia = TESTpixels(42);
      other = TESTpixels(43);
      curves = TESTpixels(44);
      blurred = TESTpixels(45);
      TESTreplayUntilDebugT();
    } else {
      replayed = TESTpixels(47);
    }
  };
  // Mode 17 gives the colours that the Sepia array gives in mode 1. The command's first four
  // numbers reach blue, whereas the arrays passed to DRAWcolFilter start with red.
  const ScriptRunResult r = TESTrunScripts({{"_system.zjs", R"(:main
ColFilter 41, 40, 255, 1
ColFilter 42, 40, 255, 17
ColFilter 43, 40, 255, 2
ColFilter 44, 40, 255, 16, 255, 255, 0, 0
BlurFilter 1, 46, 45
BlurFilter 2, 45, 46, 1
Wait 1
ColFilter 47, 40, 255, 1
BlurFilter 0, 0, 0
DebugT 0
)" + std::string(SceneIdle)}},
                                           o);
  ASSERT_TRUE(r.started) << r.logText();
  // The size is asserted before pixel 5 is read, since the vector stays empty if the frame
  // callback did not run.
  ASSERT_EQ(grey.size(), 16u);
  EXPECT_EQ(grey[5], 0x7F808080u);
  EXPECT_EQ(sepia[5], 0x7F80695Au);
  EXPECT_EQ(other[5], 0x7F000000u);            // mode 2 is no mode
  EXPECT_EQ(curves[5], 0x7F80807Fu);           // 16 AND 15 = 0: blue inverted, the rest identity
  EXPECT_EQ(blurred[1], 0xFEFEFEFEu);
  // The replayed ColFilter leaves its target at the starting value, so a replay does not draw.
  EXPECT_EQ(replayed[5], 0x7F000000u);
}

}  // namespace
