// The masked kernels: the mask weight, the pixel weight, the examples of
// each kernel on every path, mask placement, and differential runs of the
// fast rows against the reference.
#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "compositor/ext_mask.h"
#include "compositor/fill_mask_pipeline.h"
#include "support/effect_fixture.h"

namespace {

using MaskTest = EffectKernelTest;
// These are surface slots; the mask's slot reaches the kernels as the first effect parameter,
// p[0].
constexpr int Src = 1, Dst = 2, Mask = 3;

// Values fill p from index 0 with no check on the count, so a list must not be longer than that
// array. Entries not listed keep the defaults of EffectParams.
EffectParams params(std::initializer_list<int32_t> p) {
  EffectParams ep;
  int i = 0;
  for (int32_t v : p) ep.p[i++] = v;
  return ep;
}

struct WeightCase {
  const char* what;
  uint32_t mask;
  // P1 weighs blue, P2 green and P3 red, and P4 is added at the end.
  int32_t p1, p2, p3, p4;
  int32_t want;
};
// Each product wraps to 16 bits, the additions saturate, and the result is clamped to 0 to 255.
// Blue 255 * 200 = 51000 wraps to -14536 and ends at 0. Three products of 25500 saturate at 32767,
// and adding -32768 leaves -1, again 0. Green 0x30 * 3 + 1 gives 145.
const WeightCase kWeights[] = {
    {"blue 255 times 200 wraps negative", 0x000000FF, 200, 0, 0, 0, 0},
    {"sum saturates, then the constant", 0x00FFFFFF, 100, 100, 100, -32768, 0},
    {"red 200 doubled less 128", 0x00C80000, 0, 0, 2, -128, 255},
    {"red 64 doubled less 128", 0x00400000, 0, 0, 2, -128, 0},
    {"only the low 16 bits count", 0x0000004D, 65537, 0, 0, 0, 77},
    {"the alpha byte is not read", 0xFF000000, 1, 1, 1, 0, 0},
    {"constant alone", 0xFF123456, 0, 0, 0, 99, 99},
    {"gray average", 0x00808080, 1, 1, 1, -64, 320 - 256 > 0 ? 255 : 0},
    {"green weight", 0x00003000, 0, 3, 0, 1, 145},
    {"negative weights clamp at 0", 0x00101010, -1, -1, -1, 40, 0},
    {"all zero", 0x00FFFFFF, 0, 0, 0, 0, 0},
};

TEST(MaskWeight, Table) {
  for (const auto& c : kWeights) {
    // The parameters are 32 bits wide but the weights 16, so 65537 becomes 1 and blue 0x4D comes
    // out as 77.
    const int16_t wt[4] = {static_cast<int16_t>(c.p1 & 0xFFFF), static_cast<int16_t>(c.p2 & 0xFFFF),
                           static_cast<int16_t>(c.p3 & 0xFFFF), static_cast<int16_t>(c.p4 & 0xFFFF)};
    EXPECT_EQ(pix::maskWeight(c.mask, wt), c.want) << c.what;
  }
}

// A full weight does not reach 255 or 256: it peaks at 254 with constant alpha, and at 253 when
// the source's own alpha takes part. That is why a mode 0 blend at full weight still keeps a trace
// of the destination.
TEST(MaskWeight, PixelWeightPeaks) {
  struct Case {
    bool constAlpha;
    int32_t alpha, w;
    uint32_t src;
    int32_t want;
  } cases[] = {
      {true, 255, 255, 0, 254},           {false, 255, 255, 0xFF000000, 253}, {true, 255, 1, 0, 0},
      {true, 255, 0, 0, 0},               {false, 255, 255, 0x00FFFFFF, 0},   {true, 128, 255, 0, 128},
      {false, 128, 200, 0x80000000, 49},  {true, 0, 255, 0, 0},
  };
  for (const auto& c : cases) {
    PipeParams p{};
    p.constAlpha = c.constAlpha;
    p.alpha = c.alpha;
    EXPECT_EQ(pix::weightFrom(c.w, c.src, p), c.want) << c.constAlpha << " " << c.alpha << " " << c.w;
  }
}

// Each weight case through the cut kernel on every path: drawn exactly in
// the window [want, want + 1).
TEST_F(MaskTest, MaskWeightsThroughTheCutKernel) {
  make(Src, 21, 2);
  make(Dst, 21, 2);
  make(Mask, 21, 2);
  for (const auto& c : kWeights) {
    TESTfillSlot(Src, 0xFFABCDEF);
    TESTfillSlot(Mask, c.mask);
    // With shift 0 the window holds just the wanted weight, so the source must appear. With shift
    // 1 the window is [want + 1, want + 1), which is empty, and the threshold 256 lies above the
    // largest weight, so nothing may be drawn. A kernel that computes a different weight fails the
    // first half.
    for (int shift : {0, 1}) {
      TESTfillSlot(Dst, 0);
      const EffectParams ep = params({Mask, c.p1, c.p2, c.p3, c.p4, c.want + shift, c.want + 1, 256});
      const Rect r{0, 0, 21, 2};
      const auto got = TESTeveryPathAgrees(
          Dst, [&] { return TESTeffect(&DRAWextMaskCut, Dst, r, &r, Src, r, &r, ep, EffectDraw{}); }, c.what);
      for (uint32_t v : got) ASSERT_EQ(v, shift ? 0u : 0xFFABCDEFu) << c.what;
    }
  }
}

TEST_F(MaskTest, AlphaExamples) {
  struct Case {
    const char* what;
    DrawKernel k;
    // The initialisers run flags, tone, alpha, mode, tone additions, key. Flags 0x10003 have the
    // constant alpha bit (2) set; 0x10001 leaves it clear, and the source's alpha then joins the
    // weight.
    EffectDraw d;
    // The two products of a blend are shifted separately. For 200 over 100 at a = 254, 200 * 254
    // >> 8 = 198 and 100 * 2 >> 8 = 0, which gives 0xC6 and not 0xC7. In mode 2, 0x80 * 254 >> 8 =
    // 0x7F is added to 0x10 and gives 0x8F; in mode 3 the same 0x7F taken from 0x90 leaves 0x11.
    uint32_t mask, src, dst, want;
  } cases[] = {
      {"w 255, flag set: 200 over 100", &DRAWextMaskAlpha, {0x10003, 255, 255, 0, {}, 0xFFFFFF}, 0xFF,
       0xC8C8C8C8, 0x64646464, 0xC6C6C6C6},
      {"w 1 keeps the destination", &DRAWextMaskAlpha, {0x10003, 255, 255, 0, {}, 0xFFFFFF}, 0x01, 0xC8C8C8C8,
       0x64646464, 0x64646464},
      {"w 0 in mode 2 keeps it", &DRAWextMaskAlphaAt, {0x10003, 255, 255, 2, {}, 0xFFFFFF}, 0x00, 0xFFFFFFFF,
       0x10203040, 0x10203040},
      {"w 0 in mode 3 keeps it", &DRAWextMaskAlpha, {0x10001, 255, 200, 3, {}, 0xFFFFFF}, 0x00, 0xFFFFFFFF,
       0x10203040, 0x10203040},
      {"flag clear, opaque source, w 255", &DRAWextMaskAlpha, {0x10001, 255, 255, 0, {}, 0xFFFFFF}, 0xFF,
       0xFFC8C8C8, 0x64646464, 0xFDC6C6C6},
      {"mode 0 never copies", &DRAWextMaskAlphaAt, {0x10003, 255, 255, 0, {}, 0xFFFFFF}, 0xFF, 0x00000000,
       0xFFFFFFFF, 0x01010101},
      {"mode 2 adds a = 254", &DRAWextMaskAlpha, {0x10003, 255, 255, 2, {}, 0xFFFFFF}, 0xFF, 0x80808080,
       0x10101010, 0x8F8F8F8F},
      {"mode 3 subtracts", &DRAWextMaskAlpha, {0x10003, 255, 255, 3, {}, 0xFFFFFF}, 0xFF, 0x80808080, 0x90909090,
       0x11111111},
      {"key on the raw source", &DRAWextMaskAlpha, {0x10003, 0, 255, 0, {50, 50, 50, 0}, 0xFF123456}, 0xFF,
       0xFF123456, 0x77777777, 0x77777777},
      // Mode 0 scales with alpha 255 whatever the block says: a = 254 and 253.
      {"mode 0 alpha 128, flag set, w 255", &DRAWextMaskAlpha, {0x10003, 255, 128, 0, {}, 0xFFFFFF}, 0xFF,
       0xC8C8C8C8, 0x64646464, 0xC6C6C6C6},
      {"mode 0 alpha 128 at (0, 0), flag clear", &DRAWextMaskAlphaAt, {0x10001, 255, 128, 0, {}, 0xFFFFFF}, 0xFF,
       0xFFC8C8C8, 0x64646464, 0xFDC6C6C6},
      {"24-bit key misses opaque pixels", &DRAWextMaskAlpha, {0x10003, 255, 255, 0, {}, 0x123456}, 0xFF,
       0xFF123456, 0, 0xFD113355},
  };
  // A width of 13 is not a multiple of 4 or 8, so a row worked in such groups has pixels left over
  // at its end.
  make(Src, 13, 2);
  make(Dst, 13, 2);
  make(Mask, 13, 2);
  const Rect r{0, 0, 13, 2};
  for (const auto& c : cases) {
    TESTfillSlot(Src, c.src);
    TESTfillSlot(Dst, c.dst);
    TESTfillSlot(Mask, c.mask);
    // With P1 = 1 and the other weights 0, the weight is the mask's blue byte. P5 = P6 = 0 puts
    // the mask at the draw's corner for the kernel that places it, so both alpha kernels share one
    // table.
    const EffectParams ep = params({Mask, 1, 0, 0, 0, 0, 0});
    const auto got =
        TESTeveryPathAgrees(Dst, [&] { return TESTeffect(c.k, Dst, r, &r, Src, r, &r, ep, c.d); }, c.what);
    for (uint32_t v : got) ASSERT_EQ(v, c.want) << c.what;
  }
}

TEST_F(MaskTest, CutWindowsAndThreshold) {
  make(Src, 256, 2);
  make(Dst, 256, 2);
  make(Mask, 256, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 256; ++x) TESTrow(Mask, y)[x] = static_cast<uint32_t>(x) | 0xFF000000u;  // w = x
  TESTfillRandom(Src, 3);
  struct Case {
    // P5 and P6 bound the window, lower end included and upper end excluded, and P7 is a separate
    // threshold. The pair 200, 100 is an empty window rather than a swapped one, and P7 = 0 draws
    // every pixel even though the window 0, 0 is empty.
    int32_t p5, p6, p7;
    int lo, hi, from;  // drawn: lo <= w < hi, or w >= from
  } cases[] = {
      {100, 200, 256, 100, 200, 256}, {200, 100, 256, 0, 0, 256}, {0, 0, 0, 0, 0, 0},
      {INT32_MIN, INT32_MAX, INT32_MAX, 0, 256, 256}, {50, 60, 250, 50, 60, 250}, {-5, 3, 1000, 0, 3, 256},
  };
  const Rect r{0, 0, 256, 2};
  for (const auto& c : cases) {
    TESTfillSlot(Dst, 0x01020304);
    const EffectParams ep = params({Mask, 1, 0, 0, 0, c.p5, c.p6, c.p7});
    const auto got = TESTeveryPathAgrees(
        Dst, [&] { return TESTeffect(&DRAWextMaskCut, Dst, r, nullptr, Src, r, nullptr, ep, EffectDraw{}); },
        "cut " + std::to_string(c.p5));
    // Index 256 + x lies in the second row, so the comparison also depends on the step from row to
    // row being right.
    for (int x = 0; x < 256; ++x) {
      const bool drawn = (x >= c.lo && x < c.hi) || x >= c.from;
      // A drawn pixel in mode 0 with the flag set is the source copied.
      ASSERT_EQ(got[256 + x], drawn ? TESTrow(Src, 1)[x] : 0x01020304u) << c.p5 << " w " << x;
    }
  }
}

// The mask is tied to the corner of the unclipped destination. If clipping moved that corner, the
// mask would slide along with the clip, so the test compares a clipped draw with a draw that
// starts where the clip ends.
TEST_F(MaskTest, AlphaAtKeepsTheMaskFixedUnderClipping) {
  make(Src, 40, 10);
  make(Dst, 40, 10);
  make(Mask, 80, 10);
  // The weight is 3x + y, at most 237 + 9 = 246, so it does not clamp, and a mask read one column
  // or one row off changes it by 3 or by 1.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 80; ++x) TESTrow(Mask, y)[x] = static_cast<uint32_t>(x * 3) | static_cast<uint32_t>(y) << 8;
  TESTfillRandom(Src, 8);
  const EffectDraw d{0x10003, 255, 255, 1, {}, 0xFFFFFF};
  const EffectDraw blend{0x10003, 255, 200, 1, {}, 0xFFFFFF};
  for (const EffectDraw& dd : {d, blend}) {
    // Source from column -10: srcClip takes the first 10 columns away, and
    // the first drawn column reads mask column P5 + 10.
    TESTfillSlot(Dst, 0);
    const Rect sclip{0, 0, 40, 10};
    // P5 = 20 and P6 = 2 place the draw's corner at mask column 20, row 2.
    const EffectParams ep = params({Mask, 1, 1, 0, 0, 20, 2});
    EXPECT_EQ(TESTeffect(&DRAWextMaskAlphaAt, Dst, Rect{0, 0, 0, 0}, nullptr, Src, Rect{-10, 0, 30, 8}, &sclip, ep, dd),
              1);
    // The expected pixels are built from the same inputs as the draw, put through DRAWnormalise
    // and then the single-pixel functions, so no result has to be written out by hand.
    DrawParamBlock b{};
    b.drawFlags = dd.flags;
    b.alpha = dd.alpha;
    b.tone = 255;
    b.alphaMode = dd.mode;
    const PipeParams p = DRAWnormalise(&b, dd.toneAdds, dd.key);
    const int16_t wt[4] = {1, 1, 0, 0};
    for (int y = 0; y < 8; ++y)
      for (int x = 10; x < 40; ++x) {
        const uint32_t m = TESTrow(Mask, 2 + y)[20 + x];  // mask (P5 + x - left, P6 + y - top)
        // Source column x - 10 lands in destination column x, and the 0 is the destination's value
        // before the draw.
        ASSERT_EQ(TESTrow(Dst, y)[x], pix::weightedPixel(TESTrow(Src, y)[x - 10], 0, pix::maskWeight(m, wt), p))
            << x << "," << y;
      }
    // The same draw unclipped, from column 0 with P5 + 10: the same pixels.
    const std::vector<uint32_t> clipped = TESTpixels(Dst);
    // The destination must be cleared again, because the blend reads it and the first result would
    // otherwise leak into the second. Left edge 10 with P5 = 30 reads mask column 30 first, just
    // as 20 + 10 did.
    TESTfillSlot(Dst, 0);
    EXPECT_EQ(TESTeffect(&DRAWextMaskAlphaAt, Dst, Rect{10, 0, 0, 0}, nullptr, Src, Rect{0, 0, 30, 8}, nullptr,
                         params({Mask, 1, 1, 0, 0, 30, 2}), dd),
              1);
    EXPECT_EQ(TESTpixels(Dst), clipped);
  }
}

// The mask is smaller than the draw, and pixels that fall outside it must stay as they were
// instead of being taken as weight 0 or 255.
TEST_F(MaskTest, MaskPositionsOutsideTheMaskAreNotDrawn) {
  make(Src, 30, 20);
  make(Dst, 30, 20);
  make(Mask, 12, 9);
  TESTfillSlot(Mask, 0xFF);
  TESTfillRandom(Src, 5);
  const Rect r{0, 0, 30, 20};
  struct Case {
    DrawKernel k;
    int32_t p5, p6;
    // Offset 5, 3 into a 12 by 9 mask leaves 7 by 6 pixels. Offset -4, -2 moves the mask's first
    // pixel to column 4, row 2, and so its end to 16, 11. The extreme offsets must give an empty
    // area and not wrap back into the mask.
    Rect drawn;  // in destination coordinates
  } cases[] = {
      {&DRAWextMaskAlpha, 0, 0, {0, 0, 12, 9}},
      {&DRAWextMaskCut, 0, 0, {0, 0, 12, 9}},
      {&DRAWextMaskAlphaAt, 5, 3, {0, 0, 7, 6}},
      {&DRAWextMaskAlphaAt, -4, -2, {4, 2, 16, 11}},
      {&DRAWextMaskAlphaAt, INT32_MAX, INT32_MIN, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    TESTfillSlot(Dst, 0x5A5A5A5A);
    // The last value, P7 = 0, lets the cut kernel draw wherever the mask exists; its window from 0
    // to 0 would draw nothing.
    const EffectParams ep = params({Mask, 1, 0, 0, 0, c.p5, c.p6, 0});
    const auto got = TESTeveryPathAgrees(
        Dst, [&] { return TESTeffect(c.k, Dst, r, nullptr, Src, r, nullptr, ep, EffectDraw{}); }, "placement");
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) {
        const bool in = x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom;
        // Drawn pixels only have to differ from the fill colour. The source's fixed seed keeps
        // that check repeatable.
        if (!in) ASSERT_EQ(got[y * 30 + x], 0x5A5A5A5Au) << x << "," << y << " p5 " << c.p5;
        else ASSERT_NE(got[y * 30 + x], 0x5A5A5A5Au) << x << "," << y << " p5 " << c.p5;
      }
  }
}

TEST_F(MaskTest, EmptySlotsClippingAndHostileParameters) {
  make(Src, 8, 8);
  make(Dst, 8, 8);
  make(Mask, 8, 8);
  const Rect r{0, 0, 8, 8}, away{20, 20, 30, 30};
  for (DrawKernel k : {&DRAWextMaskAlpha, &DRAWextMaskCut, &DRAWextMaskAlphaAt}) {
    TESTfillRandom(Dst, 2);
    const std::vector<uint32_t> before = TESTpixels(Dst);
    // None of these values names a surface that was made: slot 5 is empty, and the others try
    // negative, large and extreme numbers.
    for (int32_t p0 : {5, -1, 1008, INT32_MIN, INT32_MAX}) {
      EXPECT_EQ(TESTeffect(k, Dst, r, &r, Src, r, &r, params({p0, 1}), EffectDraw{}), 0) << p0;
      // The clip lies wholly outside the surface. The result is 1 although the mask is missing, so
      // an empty area is settled before the mask slot can make the call fail.
      EXPECT_EQ(TESTeffect(k, Dst, r, &away, Src, r, &r, params({p0, 1}), EffectDraw{}), 1) << p0;
      ASSERT_EQ(TESTpixels(Dst), before) << p0;
    }
    // Slot 7 is empty: a missing destination, and below a missing source, return 0 and leave the
    // pixels alone.
    EXPECT_EQ(TESTeffect(k, 7, r, &r, Src, r, &r, params({Mask}), EffectDraw{}), 0);
    EXPECT_EQ(TESTeffect(k, Dst, r, &r, 7, r, &r, params({Mask}), EffectDraw{}), 0);
    EXPECT_EQ(TESTpixels(Dst), before);
    // These calls mix extreme weights, windows and positions. Only the return value is checked,
    // because the point is that the arithmetic on them completes.
    for (const EffectParams& ep :
         {params({Mask, INT32_MIN, INT32_MAX, -1, 0x7FFF, INT32_MIN, INT32_MAX, INT32_MIN}),
          params({Mask, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, INT32_MAX, INT32_MIN, INT32_MAX})}) {
      // The width of this rectangle, INT32_MAX - INT32_MIN, does not fit in 32 signed bits, so
      // sizes and shifted edges need care before they are clipped.
      const Rect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
      EXPECT_EQ(TESTeffect(k, Dst, Rect{-3, -3, 0, 0}, nullptr, Src, Rect{-2, -2, 20, 20}, nullptr, ep, EffectDraw{}),
                1);
      EXPECT_EQ(TESTeffect(k, Dst, Rect{INT32_MAX, INT32_MAX, 0, 0}, &huge, Src, huge, &huge, ep, EffectDraw{}), 1);
    }
  }
  // Without effect parameters the weight is 0 and nothing changes.
  TESTfillRandom(Dst, 9);
  const std::vector<uint32_t> start = TESTpixels(Dst);
  // The kernel is called directly here, so the test has to supply the block that CurDrawParams
  // points to.
  DrawParamBlock b{};
  b.drawFlags = 2;
  b.alpha = b.tone = 255;
  CurDrawParams = &b;
  EXPECT_EQ(DRAWextMaskAlpha(Dst, &r, &r, nullptr, Src, &r, &r, nullptr, Mask, 0, 0, nullptr, nullptr, 0, 0xFFFFFF), 1);
  // The block is a local variable; the global pointer must be cleared before it goes out of scope,
  // or a later draw would read a dead object.
  CurDrawParams = nullptr;
  EXPECT_EQ(TESTpixels(Dst), start);
}

// Widths, start offsets, pitches, keys, tones, alphas, modes -1..4, the flag,
// mask placements and clips; one surface as source or mask and destination.
// Weights of each form the fast rows choose: one colour byte; sums that
// cannot wrap (up to the bound 255 (|P1| + |P2| + |P3|) + |P4| = 32767);
// sums that wrap or saturate on the way.
const int32_t kWeightSets[][4] = {{1, 0, 0, 0},     {0, 1, 0, 0},       {0, 0, 1, 0},      {1, 0, 0, 1},
                                  {128, 0, 0, 127}, {-64, 32, 32, -127}, {128, 0, 0, 128}, {200, 0, 0, 0},
                                  {100, 100, 100, -32768}, {0, 0, 2, -128}, {65537, 0, 0, 0}, {-1, 0, 0, 300}};

TEST_F(MaskTest, EveryPathAgreesWithTheReference) {
  make(Src, 853, 6);
  make(Dst, 811, 6);
  // The mask is far narrower than the other two surfaces, so random placements run off its edges.
  make(Mask, 97, 7);
  // The seed is fixed, so a failing trial number names the same inputs on the next run, as long as
  // the order of the rng calls is unchanged.
  std::mt19937 rng(77);
  const DrawKernel kernels[] = {&DRAWextMaskAlpha, &DRAWextMaskCut, &DRAWextMaskAlphaAt};
  std::vector<int> widths;
  for (int w = 0; w <= 40; ++w) widths.push_back(w);
  widths.push_back(90);
  int trial = 0;
  for (int ki = 0; ki < 3; ++ki)
    for (int mode = -1; mode <= 4; ++mode)
      for (uint32_t flags : {0x10001u, 0x10003u})
        for (bool keyed : {false, true})
          for (int w : widths) {
            ++trial;
            // All three surfaces are refilled for each trial, so one trial's output does not
            // become the next one's input.
            TESTfillRandom(Src, static_cast<uint32_t>(rng()));
            TESTfillRandom(Dst, static_cast<uint32_t>(rng()));
            TESTfillRandom(Mask, static_cast<uint32_t>(rng()));
            EffectDraw d;
            d.flags = flags;
            d.mode = mode;
            const int tones[] = {0, 1, 128, 254, 255, 255};
            // The values -1 and 256 lie just outside a byte, and 0, 127, 254 and 255 sit at or
            // next to the places where a blend changes.
            const int alphas[] = {-1, 0, 1, 127, 254, 255, 256};
            d.tone = tones[rng() % 6];
            d.alpha = alphas[rng() % 7];
            // The additions run from -65536 to 65535, beyond what 16 signed bits hold, to exercise
            // narrowing and clamping.
            for (auto& t : d.toneAdds) t = static_cast<int32_t>(rng() % 0x20000) - 0x10000;
            if (keyed) {
              d.key = static_cast<uint32_t>(rng());
              // A random 32-bit key would hardly ever match a random pixel, so the source is
              // seeded with it; otherwise the keyed trials would seldom skip anything.
              TESTseedKey(Src, d.key);
            }
            EffectParams ep;
            ep.p[0] = Mask;
            for (int i = 1; i <= 4; ++i) ep.p[i] = static_cast<int32_t>(rng() % 9) - 3;
            // The constant gets a wider range than the colour weights, -200 to 199, so that sums
            // fall on both sides of 0 and 255.
            ep.p[4] = static_cast<int32_t>(rng() % 400) - 200;
            // Every other trial one of the weight sets that pick each form.
            if (trial % 2)
              for (int i = 0; i < 4; ++i) ep.p[1 + i] = kWeightSets[(trial / 2) % std::size(kWeightSets)][i];
            // The cut bounds run from -20 to 279, a little past both ends of the weight range, and
            // the window is often empty or reversed.
            ep.p[5] = static_cast<int32_t>(rng() % 300) - 20;
            ep.p[6] = static_cast<int32_t>(rng() % 300) - 20;
            ep.p[7] = static_cast<int32_t>(rng() % 300) - 20;
            // The third kernel reads P5 and P6 as a mask position. They are drawn again to suit
            // the 97 by 7 mask, since most of the earlier values would miss it altogether.
            if (ki == 2) {
              ep.p[5] = static_cast<int32_t>(rng() % 120) - 20;
              ep.p[6] = static_cast<int32_t>(rng() % 8) - 2;
            }
            // Source starts from -2 to 5 and destination starts from -1 to 7 combine different
            // alignments with edges that hang off the surfaces.
            const int sx = static_cast<int>(rng() % 8) - 2, dx = static_cast<int>(rng() % 9) - 1;
            const Rect sr{sx, 0, sx + w, 5}, at{dx, 1, 0, 0};
            const Rect sclip{0, 0, 853, 6}, dclip{1, 0, 810, 6};
            // About half of the trials pass no clip at all, which must limit the draw to the
            // surfaces themselves.
            const bool clips = rng() % 2;
            TESTeveryPathAgrees(
                Dst,
                [&] {
                  return TESTeffect(kernels[ki], Dst, at, clips ? &dclip : nullptr, Src, sr, clips ? &sclip : nullptr,
                                    ep, d);
                },
                "kernel " + std::to_string(ki) + " mode " + std::to_string(mode) + " width " + std::to_string(w) +
                    " trial " + std::to_string(trial));
            // Stopping at the first failing trial keeps one fault from filling the log with
            // thousands of similar messages.
            if (HasFailure()) return;
          }
  // One surface as destination and source or mask, shifted along a row.
  for (int ki = 0; ki < 3; ++ki)
    for (int shift = -9; shift <= 9; ++shift)
      for (bool maskIsDst : {false, true}) {
        TESTfillRandom(Dst, static_cast<uint32_t>(rng()));
        TESTfillRandom(Src, static_cast<uint32_t>(rng()));
        EffectDraw d;
        d.flags = 0x10001;
        d.mode = 1;
        d.alpha = 200;
        // When the destination is also the mask, pixels already written could be read back as
        // weights; the fast rows must then still match the reference.
        const EffectParams ep = params({maskIsDst ? Dst : Mask, 1, 1, 1, -20, 40, 200, 250});
        const int src = maskIsDst ? Src : Dst;
        // Source and destination share rows 1 to 3, and with shifts of at most 9 on 60 columns at
        // least 51 columns overlap, so the order of reads and writes matters in both directions.
        const Rect sr{20, 1, 80, 4}, at{20 + shift, 1, 0, 0};
        TESTeveryPathAgrees(
            Dst, [&] { return TESTeffect(kernels[ki], Dst, at, nullptr, src, sr, nullptr, ep, d); },
            "same surface, kernel " + std::to_string(ki) + " shift " + std::to_string(shift));
      }
}

}  // namespace
