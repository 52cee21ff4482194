// The fill and wave kernels: their examples on every path, differential
// runs against the reference, clipping and hostile parameters.
#include <gtest/gtest.h>

#include <random>

#include "compositor/ext_fill_wave.h"
#include "compositor/pipeline.h"
#include "shared/maths.h"
#include "support/effect_fixture.h"

namespace {

using FillWaveTest = EffectKernelTest;

// Fills p from index 0 in list order and leaves the rest as EffectParams sets them. The fill tests
// put the colour in p[1]; the wave tests put amplitude, start phase and phase step per row in p[1]
// to p[3] for x and in p[4] to p[6] for y. Nothing checks the length, so a list must not outrun p.
EffectParams params(std::initializer_list<int32_t> p) {
  EffectParams ep;
  int i = 0;
  for (int32_t v : p) ep.p[i++] = v;
  return ep;
}

// Source pixel (x, y) names its own place.
void markPlaces(int slot) {
  // The slot must have been made first, as the record is used unchecked. Places stay distinct for
  // widths up to 256, since x fills the low byte: (3, 2) gives 0xFF000203.
  SurfRec* r = SURFget(slot);
  for (int y = 0; y < r->height; ++y)
    for (int x = 0; x < r->width; ++x) TESTrow(slot, y)[x] = 0xFF000000u | static_cast<uint32_t>(y << 8 | x);
}

TEST_F(FillWaveTest, FillExamplesOnEveryPath) {
  struct Case {
    const char* what;
    // The initialisers run flags, tone, alpha, mode, tone additions, key. Two cases traced: in
    // mode 2 the colour 0x80402010 has alpha 0x80 and so counts half, and 0x40201008 + 0x10101010
    // = 0x50302018. In mode 3 the same half is taken away, and only the lowest channel stays above
    // 0: 0x10 - 0x08 = 0x08.
    EffectDraw d;
    uint32_t colour, dst, want;
  } cases[] = {
      {"opaque blue, mode 0", {0x10001, 255, 255, 0, {}, 0}, 0xFF0000FF, 0x12345678, 0xFF0000FF},
      {"alpha byte 0 leaves the destination", {0x10003, 255, 255, 0, {}, 0}, 0x000000FF, 0x12345678, 0x12345678},
      {"mode 1 alpha 128 weighs 128", {0x10001, 255, 128, 1, {}, 0}, 0xFF0000FF, 0x00000000, 0x7F00007F},
      {"mode 2 adds the weighted colour", {0x10003, 255, 255, 2, {}, 0}, 0x80402010, 0x10101010, 0x50302018},
      {"mode 3 subtracts, stopping at 0", {0x10003, 255, 255, 3, {}, 0}, 0x80402010, 0x10101010, 0x00000008},
      {"tone 0 takes the tone colour", {0x10003, 0, 255, 0, {255, 0, 0, 0}, 0}, 0xFF123456, 0x55555555, 0xFF0000FF},
      {"toned colour stays unpacked", {0x10003, 254, 255, 0, {0, 0, 0, 300}, 0}, 0x00000000, 0, 0x33000000},
      {"mode 7 is opaque mode 0", {0x10003, 255, 3, 7, {}, 0}, 0xFF0000FF, 0x12345678, 0xFF0000FF},
      // Mode 0 weighs by the colour's own alpha: a = (A * 256) >> 8.
      {"mode 0 alpha 128 is opaque", {0x10001, 255, 128, 0, {}, 0}, 0xFF0000FF, 0x12345678, 0xFF0000FF},
      {"mode 0 alpha 128, colour alpha 128", {0x10003, 255, 128, 0, {}, 0}, 0x80FFFFFF, 0x00000000, 0x407F7F7F},
      {"the key is not read", {0x10003, 255, 255, 0, {}, 0xFF0000FF}, 0xFF0000FF, 0, 0xFF0000FF},
  };
  // 37 is no multiple of 4, 8 or 16, so a row handled in such groups leaves a tail. The 37 x 3
  // fill covers the whole surface, which lets the check below expect one value everywhere.
  make(2, 37, 3);
  const Rect src{100, 100, 137, 103};  // only its size counts
  for (const auto& c : cases) {
    TESTfillSlot(2, c.dst);
    // Slot 55 is not made in this test: a fill has to work without a source surface.
    const auto got = TESTeveryPathAgrees(
        2, [&] { return TESTeffect(&DRAWextFill, 2, Rect{0, 0, 0, 0}, nullptr, 55, src, nullptr, params({0, (int32_t)c.colour}), c.d); },
        c.what);
    for (uint32_t v : got) ASSERT_EQ(v, c.want) << c.what;
  }
}

TEST_F(FillWaveTest, FillClipsAndNeedsOnlyADestination) {
  make(2, 20, 10);
  const EffectDraw d;
  const EffectParams ep = params({0, static_cast<int32_t>(0xFF00FF00u)});
  TESTfillSlot(2, 0);
  // Partly outside the surface, no clip: the inside part only.
  EXPECT_EQ(TESTeffect(&DRAWextFill, 2, Rect{15, -3, 0, 0}, nullptr, -1, Rect{0, 0, 10, 5}, nullptr, ep, d), 1);
  const Rect clip{2, 1, 7, 9};
  EXPECT_EQ(TESTeffect(&DRAWextFill, 2, Rect{0, 0, 0, 0}, &clip, -1, Rect{0, 0, 5, 5}, nullptr, ep, d), 1);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      // The first fill spans columns 15 to 24 and rows -3 to 1, of which columns 15 to 19 and rows
      // 0 to 1 lie on the surface. The second spans 0 to 4 both ways, and its clip leaves columns
      // 2 to 4 and rows 1 to 4.
      const bool in = (x >= 15 && y < 2) || (x >= 2 && x < 5 && y >= 1 && y < 5);
      ASSERT_EQ(TESTrow(2, y)[x], in ? 0xFF00FF00u : 0u) << x << "," << y;
    }
  // An empty destination slot gives 0, even with a real surface in the source slot.
  EXPECT_EQ(TESTeffect(&DRAWextFill, 9, Rect{0, 0, 0, 0}, nullptr, 2, Rect{0, 0, 5, 5}, nullptr, ep, d), 0);
  const Rect away{50, 50, 60, 60};
  // The clip leaves nothing of the fill, and the result is 1 although slot 9 is empty: an empty
  // area is settled before a missing surface counts as failure.
  EXPECT_EQ(TESTeffect(&DRAWextFill, 9, Rect{0, 0, 0, 0}, &away, 2, Rect{0, 0, 5, 5}, nullptr, ep, d), 1);
  // The source size is 2^32 - 1 both ways, more than an int32_t holds, so a plain 32-bit
  // subtraction would overflow.
  EXPECT_EQ(TESTeffect(&DRAWextFill, 2, Rect{INT32_MAX - 2, INT32_MIN, 0, 0}, nullptr, -1,
                       Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, nullptr, ep, d), 1);
  // No effect parameters: colour 0, which has alpha 0.
  const std::vector<uint32_t> before = TESTpixels(2);
  DrawParamBlock b{};
  b.alpha = b.tone = 255;
  // This call does not go through TESTeffect, so the test sets the global parameter block itself.
  // b lives on the stack, so the pointer must be cleared before the test ends.
  CurDrawParams = &b;
  const Rect whole{0, 0, 20, 10};
  EXPECT_EQ(DRAWextFill(2, &whole, nullptr, nullptr, -1, &whole, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 0, 0), 1);
  CurDrawParams = nullptr;
  EXPECT_EQ(TESTpixels(2), before);
}

TEST_F(FillWaveTest, FillAgreesAcrossPathsWidthsModesTonesAlphas) {
  make(2, 83, 3);
  // The constant seed gives the same sequence on each run, so a failing combination can be
  // reproduced.
  std::mt19937 rng(321);
  // Modes -1 and 4 lie beyond the 0 to 3 of the examples, and alphas -3 and 300 do not fit a byte;
  // the paths must agree on these too.
  for (int mode = -1; mode <= 4; ++mode)
    for (int tone : {0, 1, 127, 254, 255})
      for (int alpha : {-3, 0, 1, 128, 254, 255, 300}) {
        TESTfillRandom(2, static_cast<uint32_t>(rng()));
        EffectDraw d;
        d.mode = mode;
        d.tone = tone;
        d.alpha = alpha;
        // Additions run from -65536 to 65535, past the range of a signed 16-bit value, so paths
        // that narrow them differently would show up here.
        for (auto& t : d.toneAdds) t = static_cast<int32_t>(rng() % 0x20000) - 0x10000;
        // Widths start at 0, and x + w can reach 7 + 79 = 86 on a surface 83 wide, so some fills
        // are empty and some are cut at the right edge.
        const int w = static_cast<int>(rng() % 80), x = static_cast<int>(rng() % 8);
        const EffectParams ep = params({0, static_cast<int32_t>(rng())});
        TESTeveryPathAgrees(
            2, [&] { return TESTeffect(&DRAWextFill, 2, Rect{x, 1, 0, 0}, nullptr, 0, Rect{0, 0, w, 2}, nullptr, ep, d); },
            "fill mode " + std::to_string(mode) + " tone " + std::to_string(tone) + " alpha " + std::to_string(alpha));
      }
}

TEST_F(FillWaveTest, WaveExamples) {
  make(1, 40, 20);
  make(2, 60, 20);
  markPlaces(1);
  const Rect src{0, 0, 40, 20}, clip{0, 0, 60, 20};
  for (DrawPath path : TESTdrawPaths()) {
    DRAWusePath(path);
    // Every row 10 pixels to the right.
    TESTfillSlot(2, 0);
    // Phase 16384 is a quarter of a circle of 65536 steps, where the sine is 65536: dx = 65536 *
    // 10 >> 16 = 10. Step 0 keeps that phase for all rows.
    EXPECT_EQ(TESTeffect(&DRAWextWave, 2, Rect{0, 0, 0, 0}, &clip, 1, src, &src, params({0, 10, 16384, 0}),
                         EffectDraw{}), 1);
    for (int y = 0; y < 20; ++y) {
      EXPECT_EQ(TESTrow(2, y)[9], 0u);
      for (int x = 0; x < 40; ++x) ASSERT_EQ(TESTrow(2, y)[x + 10], TESTrow(1, y)[x]) << TESTpathName(path);
    }
    // dy = -4: the row 4 below, the last 4 repeating the clip's bottom row.
    TESTfillSlot(2, 0);
    const Rect sc{0, 0, 40, 15};
    // Phase 49152 is three quarters of the circle, so the sine is -65536 and dy = -65536 * 4 >> 16
    // = -4. A row reads source row y - dy, here y + 4.
    EXPECT_EQ(TESTeffect(&DRAWextWave, 2, Rect{0, 0, 0, 0}, &clip, 1, Rect{0, 0, 40, 15}, &sc,
                         params({0, 0, 0, 0, 4, 49152, 0}), EffectDraw{}), 1);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 40; ++x)
        ASSERT_EQ(TESTrow(2, y)[x], TESTrow(1, y + 4 < 15 ? y + 4 : 14)[x]) << TESTpathName(path) << " row " << y;
    // A source from row 10 shows rows 10 onward.
    TESTfillSlot(2, 0);
    EXPECT_EQ(TESTeffect(&DRAWextWave, 2, Rect{5, 2, 0, 0}, &clip, 1, Rect{3, 10, 30, 20}, nullptr, params({}),
                         EffectDraw{}), 1);
    for (int y = 0; y < 10; ++y) ASSERT_EQ(TESTrow(2, y + 2)[5], TESTrow(1, y + 10)[3]);
  }
}

TEST_F(FillWaveTest, WaveWithoutAmplitudeIsTheBlitOnEveryVariant) {
  make(1, 97, 30);
  make(2, 90, 30);
  std::mt19937 rng(17);
  // The bits of variant choose the draw: bit 0 the tone, bits 1 and 2 the mode, bit 3 the flags,
  // bit 4 the key. The wave must follow the blit's pixel rules in all 32 combinations.
  for (int variant = 0; variant < 32; ++variant) {
    TESTfillRandom(1, static_cast<uint32_t>(rng()));
    TESTfillRandom(2, static_cast<uint32_t>(rng()));
    EffectDraw d;
    d.flags = (variant & 8) ? 0x10003u : 0x10001u;
    d.mode = (variant >> 1) & 3;
    d.alpha = 1 + static_cast<int>(rng() % 254);
    d.tone = (variant & 1) ? static_cast<int>(rng() % 255) : 255;
    for (auto& t : d.toneAdds) t = static_cast<int32_t>(rng() % 600) - 300;
    if (variant & 16) {
      d.key = static_cast<uint32_t>(rng()) & 0xFFFFFF;
      // Random pixels would hardly ever equal a random key by themselves, which would leave the
      // key test without a match.
      TESTseedKey(1, d.key);
    }
    const Rect src{3, 2, 80, 27}, sclip{0, 0, 97, 30}, dclip{1, 1, 88, 29};
    const std::vector<uint32_t> start = TESTpixels(2);
    const EffectParams ep = params({0, 0, 1234, 999, 0, 777, -31});  // phases move, amplitudes 0
    const auto wave = TESTeveryPathAgrees(
        2, [&] { return TESTeffect(&DRAWextWave, 2, Rect{5, 3, 0, 0}, &dclip, 1, src, &sclip, ep, d); },
        "wave variant " + std::to_string(variant));
    // A blended result depends on what the destination held, so the blit must start from the same
    // pixels as the wave did. 90 is the surface's width.
    for (int y = 0; y < 30; ++y) std::copy(start.begin() + y * 90, start.begin() + (y + 1) * 90, TESTrow(2, y));
    TESTeffect(&DRAWblit, 2, Rect{5, 3, 0, 0}, &dclip, 1, src, &sclip, ep, d);
    ASSERT_EQ(wave, TESTpixels(2)) << "variant " << variant;
  }
}

TEST_F(FillWaveTest, ClippedWaveShowsTheSameRows) {
  make(1, 64, 48);
  make(2, 80, 60);
  markPlaces(1);
  // Rows hidden by the clip must still advance the phase. The picture starts at row 6 and part at
  // row 13, so the first visible row has taken 7 steps: 1000 + 7 * 2345 = 17415 for x and 5000 - 7
  // * 1777 = -7439 for y. Using the start phases at the clip's edge would shift the wave.
  const EffectParams ep = params({0, 7, 1000, 2345, 3, 5000, -1777});
  const Rect src{0, 0, 64, 48}, full{0, 0, 80, 60}, part{4, 13, 70, 40};
  for (DrawPath path : TESTdrawPaths()) {
    DRAWusePath(path);
    TESTfillSlot(2, 0);
    TESTeffect(&DRAWextWave, 2, Rect{8, 6, 0, 0}, &full, 1, src, nullptr, ep, EffectDraw{});
    const std::vector<uint32_t> whole = TESTpixels(2);
    TESTfillSlot(2, 0);
    TESTeffect(&DRAWextWave, 2, Rect{8, 6, 0, 0}, &part, 1, src, nullptr, ep, EffectDraw{});
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x) {
        const bool in = x >= part.left && x < part.right && y >= part.top && y < part.bottom;
        ASSERT_EQ(TESTrow(2, y)[x], in ? whole[y * 80 + x] : 0u) << TESTpathName(path) << " " << x << "," << y;
      }
  }
}

// The same draw written out from the wave's definition.
TEST_F(FillWaveTest, WaveMatchesItsDefinitionAndAgreesAcrossPaths) {
  make(1, 71, 40);
  make(2, 75, 45);
  std::mt19937 rng(4);
  for (int trial = 0; trial < 60; ++trial) {
    TESTfillRandom(1, static_cast<uint32_t>(rng()));
    TESTfillRandom(2, static_cast<uint32_t>(rng()));
    EffectParams ep;
    // This settles the amplitudes p[1] and p[4], from -20 to 19. The phases and steps drawn here
    // are replaced just below, the phases by any 32-bit value.
    for (int i = 1; i <= 6; ++i) ep.p[i] = static_cast<int32_t>(rng() % 40) - 20;
    ep.p[2] = static_cast<int32_t>(rng());
    ep.p[3] = static_cast<int32_t>(rng() % 8000);
    ep.p[5] = static_cast<int32_t>(rng());
    ep.p[6] = static_cast<int32_t>(rng() % 8000);
    EffectDraw d;
    d.flags = trial % 2 ? 0x10003u : 0x10001u;
    d.mode = trial % 5 - 1;
    d.alpha = static_cast<int>(rng() % 256);
    d.tone = trial % 3 ? 255 : static_cast<int>(rng() % 255);
    const int sx = static_cast<int>(rng() % 20) - 5, sy = static_cast<int>(rng() % 20) - 5;
    const Rect src{sx, sy, sx + 10 + static_cast<int>(rng() % 60), sy + 5 + static_cast<int>(rng() % 35)};
    // The draw begins at row -3 and the destination clip at row 2, so five rows pass unseen before
    // the first one is drawn.
    const Rect sclip{2, 1, 60, 35}, dclip{0, 2, 75, 40}, at{static_cast<int>(rng() % 20) - 10, -3, 0, 0};
    const std::vector<uint32_t> start = TESTpixels(2);
    const auto got = TESTeveryPathAgrees(
        2, [&] { return TESTeffect(&DRAWextWave, 2, at, &dclip, 1, src, &sclip, ep, d); },
        "trial " + std::to_string(trial));
    // Reference by definition, pixel by pixel.
    std::vector<uint32_t> want = start;
    // The expected picture borrows DRAWnormalise and pix::pixel, so it is independent of the
    // kernel in its geometry and key test, but not in its blending.
    const PipeParams p = [&] {
      DrawParamBlock b{};
      b.drawFlags = d.flags;
      b.tone = d.tone;
      b.alpha = d.alpha;
      b.alphaMode = d.mode;
      return DRAWnormalise(&b, d.toneAdds, d.key);
    }();
    int32_t px = ep.p[2], py = ep.p[5];
    const std::vector<uint32_t> srcPix = TESTpixels(1);
    for (int y = at.top; y < at.top + (src.bottom - src.top); ++y) {
      if (y >= dclip.bottom) break;
      if (y >= dclip.top) {
        // The product is formed in 64 bits, and the shift rounds down: -32768 >> 16 is -1, not 0.
        // A kernel that divided by 65536 instead would differ on negative offsets.
        const int32_t dx = static_cast<int32_t>(static_cast<int64_t>(MTHsin(px)) * ep.p[1]) >> 16;
        const int32_t dy = static_cast<int32_t>(static_cast<int64_t>(MTHsin(py)) * ep.p[4]) >> 16;
        // A positive dy moves the picture down, so the row is read from higher up. The row is then
        // held to sclip's rows 1 to 34, which repeats the edge row instead of leaving a gap.
        int r = src.top + (y - at.top) - dy;
        r = std::max(r, sclip.top);
        r = std::min(r, sclip.bottom - 1);
        for (int i = 0; i < src.right - src.left; ++i) {
          const int x = at.left + dx + i, sxi = src.left + i;
          if (x >= dclip.right) break;
          // Columns are dropped, not repeated, and the surface's own 0 to 70 bounds them; the left
          // and right of sclip play no part here.
          if (x < dclip.left || sxi < 0 || sxi >= 71) continue;
          const uint32_t s = srcPix[r * 71 + sxi];
          if (p.keyed && s == p.key) continue;
          want[y * 75 + x] = pix::pixel(s, want[y * 75 + x], p);
        }
      }
      // This runs for rows above the clip as well. Adding as unsigned lets a phase that passes
      // 2^31 - 1 wrap round; signed overflow would be undefined.
      px = static_cast<int32_t>(static_cast<uint32_t>(px) + static_cast<uint32_t>(ep.p[3]));
      py = static_cast<int32_t>(static_cast<uint32_t>(py) + static_cast<uint32_t>(ep.p[6]));
    }
    ASSERT_EQ(got, want) << "trial " << trial;
  }
}

TEST_F(FillWaveTest, WaveHostileArgumentsStayInside) {
  make(1, 16, 16);
  make(2, 16, 16);
  TESTfillRandom(1, 1);
  const Rect r{0, 0, 16, 16};
  const Rect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  // Extreme amplitudes and steps, then a set of zeros. For the first three draws of a round only
  // the return value is compared, not the pixels.
  for (const EffectParams& ep : {params({0, INT32_MAX, 16384, 0, INT32_MIN, 49152, 0}),
                                 params({0, INT32_MIN, 3, INT32_MAX, INT32_MAX, 7, INT32_MIN}), params({})}) {
    EXPECT_EQ(TESTeffect(&DRAWextWave, 2, r, &huge, 1, huge, &huge, ep, EffectDraw{}), 1);
    EXPECT_EQ(TESTeffect(&DRAWextWave, 2, Rect{-5, -5, 0, 0}, nullptr, 1, Rect{-3, -3, 30, 30}, nullptr, ep,
                         EffectDraw{}), 1);
    EXPECT_EQ(TESTeffect(&DRAWextWave, 2, Rect{INT32_MAX, INT32_MIN, 0, 0}, &huge, 1, r, nullptr, ep, EffectDraw{}), 1);
    // A source clip outside the source draws nothing.
    const Rect far{100, 100, 200, 200};
    // Rows are held to the source clip, so this clip would name rows 100 to 199 of a surface with
    // 16. Such a draw must leave the destination alone.
    const std::vector<uint32_t> before = TESTpixels(2);
    EXPECT_EQ(TESTeffect(&DRAWextWave, 2, r, &r, 1, r, &far, ep, EffectDraw{}), 1);
    EXPECT_EQ(TESTpixels(2), before);
  }
  // Unlike the fill, the wave needs both surfaces: an empty slot on either side gives 0.
  EXPECT_EQ(TESTeffect(&DRAWextWave, 2, r, &r, 5, r, nullptr, params({}), EffectDraw{}), 0);
  EXPECT_EQ(TESTeffect(&DRAWextWave, 5, r, &r, 1, r, nullptr, params({}), EffectDraw{}), 0);
}

}  // namespace
