// The basic kernels through every path: the pipeline's examples, exhaustive
// lane sweeps and seeded differential runs of the fast paths against the
// scalar reference, clipping, overlap on one surface, scaling and mirroring.
#include <gtest/gtest.h>

#include <random>

#include "compositor/kernels.h"
#include "compositor/pipeline.h"
#include "support/kernel_fixture.h"

namespace {

// Passed as the key when a draw is not keyed. It switches the test off rather than matching white:
// the "negative tone add" case draws source 0x00FFFFFF with this key and still expects its pixels
// to change.
constexpr uint32_t kNoKey = 0xFFFFFF;

// One draw's settings. The example table fills this positionally (flags, tone, alpha, mode,
// toneAdds, key), so reordering the members would silently change those cases. The defaults give a
// plain unkeyed copy.
struct Draw {
  uint32_t flags = 0x10003;
  int32_t tone = 255, alpha = 255, mode = 0;
  int32_t toneAdds[4] = {0, 0, 0, 0};
  uint32_t key = kNoKey;
};

// Carries only the four settings that kernels read through CurDrawParams; the remaining fields
// stay zero. toneAdds and key are not part of the block and travel as call arguments in run().
DrawParamBlock blockOf(const Draw& d) {
  DrawParamBlock b{};
  b.drawFlags = d.flags;
  b.tone = d.tone;
  b.alpha = d.alpha;
  b.alphaMode = d.mode;
  return b;
}

// Calls one entry of DrawKernelTable directly and hands back its result. Slot 0 is used here for
// unscaled draws, where callers set only the left and top of `dr` and the size comes from `sr`.
// Slots from 8 up are used for scaled draws, which need the full destination rectangle.
int run(int slot, int dst, const Rect& dr, const Rect* dclip, int src, const Rect& sr, const Rect* sclip,
        const Draw& d) {
  DrawParamBlock b = blockOf(d);
  CurDrawParams = &b;
  int r = DrawKernelTable[slot](dst, &dr, dclip, nullptr, src, &sr, sclip, nullptr, 0, 0, 0, nullptr, d.toneAdds, 0,
                                d.key);
  // The block lives on this stack frame, so the global must be cleared before returning or it
  // would dangle.
  CurDrawParams = nullptr;
  return r;
}

// Needs a slot that already holds a surface, since the record is dereferenced unchecked. Rows are
// fetched one at a time because the pitch may exceed the width.
void fillSlot(int slot, uint32_t v) {
  SurfRec* r = SURFget(slot);
  for (int y = 0; y < r->height; ++y) {
    uint32_t* row = TESTrow(slot, y);
    for (int x = 0; x < r->width; ++x) row[x] = v;
  }
}

class KernelTest : public EngineTest {
 protected:
  // The base fixture is set up first and torn down last, so the display is reset while the engine
  // state it belongs to is in place, both before and after a test.
  void SetUp() override {
    EngineTest::SetUp();
    TESTresetDisplay();
  }
  void TearDown() override {
    TESTresetDisplay();
    EngineTest::TearDown();
  }
  // The assertion returns from this helper only; a failed creation is reported, but the calling
  // test carries on.
  void make(int slot, int w, int h) { ASSERT_EQ(DXGLmakeSurf(slot, w, h, 0x80000000u), 1); }
};

// Part of the arithmetic's own examples: parameters, s, d -> expected.
TEST_F(KernelTest, PipelineExamplesOnEveryPathAndBothKernels) {
  // Lanes are weighted by multiplying and dropping the low 8 bits. Half white over black gives
  // 255*128>>8 = 127 (0x7F) per colour and 128*128>>8 = 64 (0x40) in alpha. "Subtract weighs 254"
  // has a weight of 255*255>>8 = 254, takes away 255*254>>8 = 253 and leaves 2. In the last case
  // the toned lanes are 0x7F, and the adds count as signed 16-bit values, blue first: 0xFFF0 is
  // -16, giving 0x6F, and 0x1FFFF is -1, giving 0x7E.
  struct Case {
    const char* what;
    Draw d;
    uint32_t s, dst, want;
  } cases[] = {
      {"copy bit for bit", {0x10003, 255, 255, 0, {}, kNoKey}, 0x12345678, 0xDEADBEEF, 0x12345678},
      {"source alpha 255 replaces", {0x10001, 255, 255, 0, {}, kNoKey}, 0xFF345678, 0x9ABCDEF0, 0xFF345678},
      {"source alpha 0 keeps", {0x10001, 255, 255, 0, {}, kNoKey}, 0x00345678, 0x9ABCDEF0, 0x9ABCDEF0},
      {"half white over black", {0x10001, 255, 255, 0, {}, kNoKey}, 0x80FFFFFF, 0x00000000, 0x407F7F7F},
      {"blend 128", {0x10003, 255, 128, 1, {}, kNoKey}, 0xFFFFFFFF, 0xFFFFFFFF, 0xFEFEFEFE},
      {"add saturates", {0x10003, 255, 255, 2, {}, kNoKey}, 0x80604020, 0x90A0B0C0, 0xFFFFF0E0},
      {"subtract weighs 254", {0x10001, 255, 255, 3, {}, kNoKey}, 0xFFFFFFFF, 0xFFFFFFFF, 0x02020202},
      {"tone 0 gives blue", {0x10003, 0, 255, 0, {255, 0, 0, 0}, kNoKey}, 0x80123456, 0x11111111, 0x800000FF},
      {"key differs in alpha", {0x10003, 255, 255, 0, {}, 0xFFFF00FF}, 0x00FF00FF, 0x11111111, 0x00FF00FF},
      {"key hit", {0x10003, 255, 255, 0, {}, 0xFFFF00FF}, 0xFFFF00FF, 0x11111111, 0x11111111},
      {"mode 1 alpha 255 is mode 0", {0x10001, 255, 255, 1, {}, kNoKey}, 0x80FFFFFF, 0, 0x407F7F7F},
      {"mode 9 is opaque mode 0", {0x10003, 255, 3, 9, {}, kNoKey}, 0x01020304, 0x55555555, 0x01020304},
      {"mode 0 alpha 128 still copies", {0x10003, 255, 128, 0, {}, kNoKey}, 0x12345678, 0xDEADBEEF, 0x12345678},
      {"mode 0 alpha 128 weighs by the source alpha", {0x10001, 255, 128, 0, {}, kNoKey}, 0x80FFFFFF, 0, 0x407F7F7F},
      {"alpha clamps", {0x10003, 255, 300, 2, {}, kNoKey}, 0x01010101, 0x02020202, 0x03030303},
      {"negative tone add", {0x10003, 127, 255, 0, {0xFFF0, 0x1FFFF, 0, 0}, kNoKey}, 0x00FFFFFF, 0, 0x007F7E6F},
  };
  // 19 is not a multiple of 4, 8 or 16, so a path working in such blocks also has leftover pixels
  // to get right.
  make(1, 19, 2);
  make(2, 19, 2);
  for (DrawPath path : TESTdrawPaths()) {
    ASSERT_TRUE(DRAWusePath(path));
    for (const auto& c : cases) {
      // With equal source and destination rectangles the scaled kernel in slot 8 runs at 1:1, so
      // it must give the same answer as the unscaled one in slot 0.
      for (int slot : {0, 8}) {
        fillSlot(1, c.s);
        fillSlot(2, c.dst);
        const Rect r{0, 0, 19, 2};
        EXPECT_EQ(run(slot, 2, r, &r, 1, r, &r, c.d), 1);
        for (uint32_t v : TESTpixels(2))
          ASSERT_EQ(v, c.want) << c.what << " on " << TESTpathName(path) << " slot " << slot;
      }
    }
  }
}

// Every weight, source lane and destination lane for each mode and F, fast
// paths against the reference.
TEST_F(KernelTest, ExhaustiveLaneSweepMatchesTheReference) {
  // Pixel i stands for the pairs 4i to 4i+3: the high byte picks the source value and the low byte
  // the destination value. For i = 1000, 4i is 0x0FA0, so s0 = 15 and d0 = 160.
  constexpr int W = 65536 / 4;  // four (s, d) lane pairs per pixel
  make(1, W, 1);
  make(2, W, 1);
  std::vector<uint32_t> srcRow(W), dstRow(W), ref(W);
  const auto paths = TESTdrawPaths();
  for (int mode = 0; mode < 4; ++mode) {
    for (bool f : {true, false}) {
      // With F the weight is the alpha; without it the source alpha byte
      // (scaled by alpha in modes 1-3), which the loop over `w` sweeps.
      for (int w = 0; w < 256; ++w) {
        Draw d;
        d.flags = f ? 2u : 0u;
        d.mode = mode;
        // Modes 1 to 3 without F combine two weights, so alpha must vary along with the source
        // alpha. As 7 is odd, w*7 mod 256 takes each byte value once over the sweep; w = 100 gives
        // 188.
        d.alpha = f ? w : (mode == 0 ? 255 : (w * 7) % 256);
        for (int i = 0; i < W; ++i) {
          const uint32_t pair = static_cast<uint32_t>(i) * 4;
          const uint32_t s0 = (pair >> 8) & 0xFF, d0 = pair & 0xFF;
          // With F the alpha lane is free to carry another permutation of s0; without F it has to
          // hold the weight being swept.
          const uint32_t sa = f ? (s0 ^ 0x5A) : static_cast<uint32_t>(w);
          // Each colour lane holds a different one-to-one remapping of s0, so a path that mixes up
          // lanes shows. For s0 = 15 the lanes are 15, 240 and 92.
          srcRow[i] = s0 | ((s0 ^ 0xFF) << 8) | (((s0 + 77) & 0xFF) << 16) | (sa << 24);
          // d0 is a multiple of 4 and at most 252, so d0 + 3 reaches 255 at most and no lane
          // carries into the next.
          dstRow[i] = d0 | ((d0 + 1) << 8) | ((d0 + 2) << 16) | ((d0 + 3) << 24);
        }
        Rect r{0, 0, W, 1};
        for (DrawPath path : paths) {
          DRAWusePath(path);
          // Both rows are written afresh for each path, because the previous path's draw has
          // already changed the destination.
          std::copy(srcRow.begin(), srcRow.end(), TESTrow(1, 0));
          std::copy(dstRow.begin(), dstRow.end(), TESTrow(2, 0));
          run(0, 2, r, nullptr, 1, r, nullptr, d);
          // Relies on TESTdrawPaths() listing Reference first; otherwise a fast path would be
          // compared with the result of the previous weight.
          if (path == DrawPath::Reference) {
            ref = TESTpixels(2);
          } else {
            ASSERT_EQ(TESTpixels(2), ref) << TESTpathName(path) << " mode " << mode << " F " << f << " w " << w;
          }
        }
      }
    }
  }
}

// Decodes a variant number: bit 0 asks for a random tone, bits 1 and 2 are the mode, and bit 3
// selects flags 0x10003 instead of 0x10001. Bit 4 is left to the callers, which seed a key when it
// is set. Variant 27 (binary 11011) is toned, mode 1, 0x10003 and keyed.
Draw drawFor(int variant, std::mt19937& rng) {
  Draw d;
  d.flags = (variant & 8) ? 0x10003u : 0x10001u;
  d.mode = (variant >> 1) & 3;
  // Mode 1 leaves out 0 and 255 so that it really blends; at alpha 255 it is the same as mode 0,
  // as the examples show.
  d.alpha = d.mode == 1 ? 1 + static_cast<int>(rng() % 254) : static_cast<int>(rng() % 256);
  d.tone = (variant & 1) ? static_cast<int>(rng() % 255) : 255;
  // From -300 to 299, wide enough to push a lane past either end of 0 to 255.
  for (auto& t : d.toneAdds) t = static_cast<int32_t>(rng() % 600) - 300;
  return d;
}

// Puts the key on about a third of the source pixels, in runs.
uint32_t seedKey(int slot, std::mt19937& rng) {
  // The key has a zero top byte and is stored in the pixels unchanged, so it matches even when
  // alpha takes part in the comparison.
  const uint32_t key = static_cast<uint32_t>(rng()) & 0x00FFFFFF;
  SurfRec* r = SURFget(slot);
  for (int y = 0; y < r->height; ++y) {
    uint32_t* row = TESTrow(slot, y);
    for (int x = 0; x < r->width; ++x)
      if ((x / 3 + y) % 3 == 0) row[x] = key;
  }
  return key;
}

// Draws with every path from the same start and expects the reference's result.
void expectPathsAgree(int kernel, int dst, const Rect& dr, const Rect* dclip, int src, const Rect& sr,
                      const Rect* sclip, const Draw& d, const std::string& what) {
  // The start is saved because each path draws over it. When `src` and `dst` are the same slot,
  // restoring it restores the source as well.
  const std::vector<uint32_t> start = TESTpixels(dst);
  std::vector<uint32_t> ref;
  for (DrawPath path : TESTdrawPaths()) {
    DRAWusePath(path);
    SurfRec* r = SURFget(dst);
    for (int y = 0; y < r->height; ++y)
      std::copy(start.begin() + y * r->width, start.begin() + (y + 1) * r->width, TESTrow(dst, y));
    // 1 is expected for empty draws too; callers pass widths of 0.
    EXPECT_EQ(run(kernel, dst, dr, dclip, src, sr, sclip, d), 1);
    if (path == DrawPath::Reference) ref = TESTpixels(dst);
    else ASSERT_EQ(TESTpixels(dst), ref) << what << " on " << TESTpathName(path);
  }
}

// Crosses the settings with values on and just outside their limits: modes -1 and 4, alphas -5 and
// 256. The generator's seed is fixed, so a failure repeats with the same pictures.
TEST_F(KernelTest, EveryParameterCombinationAgreesAcrossPaths) {
  make(1, 853, 5);  // odd widths: pitches that no vector width divides
  make(2, 71, 5);
  std::mt19937 rng(1234);
  const int tones[] = {0, 1, 127, 128, 254, 255};
  const int alphas[] = {-5, 0, 1, 128, 254, 255, 256};
  for (bool keyed : {false, true})
    for (uint32_t flags : {0x10001u, 0x10003u})
      for (int mode = -1; mode <= 4; ++mode)
        for (int tone : tones)
          for (int alpha : alphas) {
            TESTfillRandom(1, static_cast<uint32_t>(rng()));
            TESTfillRandom(2, static_cast<uint32_t>(rng()));
            Draw d;
            d.flags = flags;
            d.mode = mode;
            d.tone = tone;
            d.alpha = alpha;
            // Spans -0x10000 to 0xFFFF, so the adds also take values that do not fit in a signed
            // 16-bit number.
            for (auto& t : d.toneAdds) t = static_cast<int32_t>(rng() % 0x20000) - 0x10000;
            // The key goes in after the random fill, which would otherwise wipe it out.
            if (keyed) d.key = seedKey(1, rng);
            // Widths run from 0 to 67. The destination starts at column 3 at most, so a row ends
            // by column 70 and fits the 71 wide surface; the four rows start at row 1 and fit its
            // five.
            const int w = static_cast<int>(rng() % 68), sx = static_cast<int>(rng() % 8);
            const Rect sr{sx, 0, sx + w, 4}, dr{static_cast<int>(rng() % 4), 1, 0, 0};
            const Rect dclip{0, 0, 71, 5};
            expectPathsAgree(0, 2, dr, &dclip, 1, sr, nullptr, d,
                             "mode " + std::to_string(mode) + " tone " + std::to_string(tone) + " alpha " +
                                 std::to_string(alpha) + " key " + std::to_string(keyed));
          }
}

// Covers widths 0 to 67 for the short and leftover cases, and 800 for a long row.
TEST_F(KernelTest, EveryVariantAgreesAcrossWidthsAndStartOffsets) {
  make(1, 853, 3);
  make(2, 811, 3);
  std::mt19937 rng(99);
  std::vector<int> widths;
  for (int w = 0; w <= 67; ++w) widths.push_back(w);
  widths.push_back(800);
  for (int variant = 0; variant < 32; ++variant) {
    for (int w : widths) {
      for (int off = 0; off < 8; ++off) {
        TESTfillRandom(1, static_cast<uint32_t>(rng()));
        TESTfillRandom(2, static_cast<uint32_t>(rng()));
        Draw d = drawFor(variant, rng);
        if (variant & 16) d.key = seedKey(1, rng);
        // The two starts move in opposite directions: offset 0 draws to column 7 and offset 7 to
        // column 0. Their distance, 7 - 2*off, is odd, so source and destination never share the
        // same alignment. The furthest column used is 807, inside both surfaces.
        const Rect sr{off, 0, off + w, 3}, dr{7 - off, 0, 0, 0};
        expectPathsAgree(0, 2, dr, nullptr, 1, sr, nullptr, d,
                         "variant " + std::to_string(variant) + " width " + std::to_string(w) + " offset " +
                             std::to_string(off));
      }
    }
  }
}

// Pictures as stands are drawn: alpha in runs of 0 and 255 with soft pixels
// between, so that whole steps are opaque or clear, or mixed, at every start.
TEST_F(KernelTest, RunsOfOpaqueAndClearPixelsAgree) {
  make(1, 301, 4);
  make(2, 301, 4);
  std::mt19937 rng(31);
  for (int variant = 0; variant < 32; ++variant)
    for (int trial = 0; trial < 6; ++trial) {
      TESTfillRandom(1, static_cast<uint32_t>(rng()));
      TESTfillRandom(2, static_cast<uint32_t>(rng()));
      for (int y = 0; y < 4; ++y) {
        uint32_t* row = TESTrow(1, y);
        // The inner loop advances x, one run at a time, and stops at the row's end even in the
        // middle of a run.
        for (int x = 0; x < 301;) {
          const int len = 1 + static_cast<int>(rng() % 24), kind = static_cast<int>(rng() % 3);
          for (int k = 0; k < len && x < 301; ++k, ++x) {
            // Kind 0 is a clear run, kind 1 an opaque one, and kind 2 draws a new alpha for each
            // pixel. The random colour is kept, so a wrongly drawn clear pixel shows.
            const uint32_t a = kind == 0 ? 0u : (kind == 1 ? 255u : static_cast<uint32_t>(rng() & 0xFF));
            row[x] = (row[x] & 0xFFFFFFu) | a << 24;
          }
        }
      }
      Draw d = drawFor(variant, rng);
      if (variant & 16) d.key = seedKey(1, rng);
      // At most 8 + 290 = 298 columns are reached on either surface, within the 301 available.
      const int off = static_cast<int>(rng() % 9), w = 1 + static_cast<int>(rng() % 290);
      const Rect sr{off, 0, off + w, 4}, dr{static_cast<int>(rng() % 9), 0, 0, 0};
      expectPathsAgree(0, 2, dr, nullptr, 1, sr, nullptr, d,
                       "runs variant " + std::to_string(variant) + " trial " + std::to_string(trial));
    }
}

TEST_F(KernelTest, ScaledDrawsAgreeAcrossPaths) {
  make(1, 97, 61);
  make(2, 213, 157);
  std::mt19937 rng(7);
  for (int variant = 0; variant < 32; ++variant) {
    for (int trial = 0; trial < 12; ++trial) {
      TESTfillRandom(1, static_cast<uint32_t>(rng()));
      TESTfillRandom(2, static_cast<uint32_t>(rng()));
      Draw d = drawFor(variant, rng);
      if (variant & 16) d.key = seedKey(1, rng);
      // Up, down and mirrored, partly outside either surface; every fourth
      // ends at the surface's right edge, where a block of eight cannot be
      // one load.
      const int sw = 1 + static_cast<int>(rng() % 96), sh = 1 + static_cast<int>(rng() % 60);
      const int sx = trial % 4 == 0 ? 97 - sw : static_cast<int>(rng() % 97), sy = static_cast<int>(rng() % 61);
      Rect sr{sx, sy, sx + sw, sy + sh};
      // Swapped edges ask for a mirrored draw. Trials 1, 4, 7 and 10 mirror left to right, and 2,
      // 5, 8 and 11 top to bottom; trial 4 also has its source at the right edge.
      if (trial % 3 == 1) std::swap(sr.left, sr.right);
      if (trial % 3 == 2) std::swap(sr.top, sr.bottom);
      const int dw = 1 + static_cast<int>(rng() % 250), dh = 1 + static_cast<int>(rng() % 180);
      // Starting as far as 20 pixels before the surface and often running past it makes the clip
      // cut the destination on different sides.
      const int dx = static_cast<int>(rng() % 240) - 20, dy = static_cast<int>(rng() % 170) - 20;
      const Rect dr{dx, dy, dx + dw, dy + dh}, clip{3, 2, 200, 150};
      // The slot comes from the same three low bits that set the tone and the mode, so the 32
      // variants visit each of slots 8 to 15 four times.
      expectPathsAgree(8 + (variant & 7), 2, dr, &clip, 1, sr, nullptr, d,
                       "scaled variant " + std::to_string(variant) + " trial " + std::to_string(trial));
    }
  }
}

// Same-surface draws along one row: each source pixel is read just before
// its destination pixel is written, so a trailing destination smears.
TEST_F(KernelTest, SameSurfaceOverlapMatchesTheReference) {
  make(1, 120, 4);
  std::mt19937 rng(5);
  for (int variant : {0, 8, 9, 17, 24, 27, 31}) {
    for (int shift = -9; shift <= 9; ++shift) {
      TESTfillRandom(1, static_cast<uint32_t>(rng()));
      Draw d = drawFor(variant, rng);
      if (variant & 16) d.key = seedKey(1, rng);
      // 80 columns starting anywhere from 11 to 29 stay inside the 120 wide surface, so clipping
      // plays no part in the result.
      const Rect sr{20, 1, 100, 3}, dr{20 + shift, 1, 0, 0};
      expectPathsAgree(0, 1, dr, nullptr, 1, sr, nullptr, d,
                       "variant " + std::to_string(variant) + " shift " + std::to_string(shift));
    }
  }
  // The plain copy is a forward copy: shifted right by one it repeats its first pixel.
  for (DrawPath path : TESTdrawPaths()) {
    DRAWusePath(path);
    uint32_t* row = TESTrow(1, 0);
    for (int x = 0; x < 120; ++x) row[x] = static_cast<uint32_t>(x);
    // Column 11 receives the 10 from column 10; column 12 then reads column 11, which already
    // holds 10, and so on through column 50. A path that loads a block before storing it would
    // leave 11, 12 and so on instead.
    run(0, 1, Rect{11, 0, 0, 0}, nullptr, 1, Rect{10, 0, 50, 1}, nullptr, Draw{});
    for (int x = 11; x < 51; ++x) ASSERT_EQ(row[x], 10u) << TESTpathName(path) << " x " << x;
    // A scaled draw onto itself likewise reads what it has drawn.
    for (int x = 0; x < 120; ++x) row[x] = static_cast<uint32_t>(x);
    run(8, 1, Rect{11, 0, 51, 1}, nullptr, 1, Rect{10, 0, 50, 1}, nullptr, Draw{});
    for (int x = 11; x < 51; ++x) ASSERT_EQ(row[x], 10u) << TESTpathName(path) << " scaled x " << x;
  }
}

TEST_F(KernelTest, ScaledColumnsAndRows) {
  make(1, 10, 10);
  make(2, 10, 10);
  // A pixel's value names its place, row*16 + column, so a wrong pick can be read off the failure.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) TESTrow(1, y)[x] = static_cast<uint32_t>(y * 16 + x);
  // The left edge is included and the right one excluded, also when mirrored: 9 to -1 gives
  // columns 9 down to 0. Halving ten columns takes 0, 2, 4, 6 and 8 without averaging.
  struct Case {
    Rect src, dst;
    std::vector<uint32_t> row0;
  } cases[] = {
      {{0, 0, 3, 1}, {0, 0, 6, 1}, {0, 0, 1, 1, 2, 2}},
      {{9, 0, -1, 1}, {0, 0, 10, 1}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {{0, 0, 10, 1}, {0, 0, 5, 1}, {0, 2, 4, 6, 8}},
  };
  for (DrawPath path : TESTdrawPaths()) {
    DRAWusePath(path);
    for (const auto& c : cases) {
      fillSlot(2, 0xEEEEEEEE);
      EXPECT_EQ(run(8, 2, c.dst, nullptr, 1, c.src, nullptr, Draw{}), 1);
      for (size_t i = 0; i < c.row0.size(); ++i) EXPECT_EQ(TESTrow(2, 0)[i], c.row0[i]) << TESTpathName(path);
    }
    // A destination starting 5 rows above the clip shows the same source
    // rows as without the clip.
    fillSlot(2, 0);
    const Rect src{0, 0, 5, 10}, dst{0, -5, 10, 10}, clip{0, 0, 10, 10};
    run(8, 2, dst, &clip, 1, src, nullptr, Draw{});
    for (int y = 0; y < 10; ++y) {
      // The step is a 16.16 fixed-point ratio, truncated: 655360 / 15 = 43690. Row 0 is the sixth
      // destination row, and 5*43690 >> 16 = 3. Row 1 gives 262140 >> 16 = 3 as well, just under
      // 4, so rounding the step up would change the picture.
      const int64_t sy = ((y + 5) * ((10 * 65536) / 15)) >> 16;
      EXPECT_EQ(TESTrow(2, y)[0], static_cast<uint32_t>(sy * 16)) << "row " << y;
      EXPECT_EQ(TESTrow(2, y)[3], static_cast<uint32_t>(sy * 16 + 1)) << "row " << y;
    }
  }
}

// Clipped draws equal the same draw of the pre-clipped rectangles; nothing
// outside the surfaces is touched (the sanitizer pass checks the reads).
TEST_F(KernelTest, ClippingToTheSurfacesIsInvariant) {
  make(1, 40, 30);
  make(2, 50, 20);
  // Gives the draw as requested and the rectangles it should shrink to. In the second case 4
  // columns and 2 rows of the source lie off the surface, so the destination moves to 4, 2. In the
  // third the source allows 10 columns but the destination has only 50 - 45 = 5 left, and rows
  // shrink the same way.
  struct Case {
    Rect src, dstAt, wantSrc, wantDstAt;
  } cases[] = {
      {{5, 5, 15, 15}, {3, 3, 0, 0}, {5, 5, 15, 15}, {3, 3, 0, 0}},             // inside
      {{-4, -2, 10, 8}, {0, 0, 0, 0}, {0, 0, 10, 8}, {4, 2, 0, 0}},             // across the source's corner
      {{30, 20, 45, 35}, {45, 15, 0, 0}, {30, 20, 35, 25}, {45, 15, 0, 0}},     // across both far edges
      {{0, 0, 10, 10}, {-5, -7, 0, 0}, {5, 7, 10, 10}, {0, 0, 0, 0}},           // across the destination's
      {{100, 0, 120, 10}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},            // source outside
      {{0, 0, 10, 10}, {60, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},              // destination outside
      {{INT32_MIN + 1, 0, INT32_MAX, 10}, {INT32_MAX - 5, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    for (int kernel : {0, 8}) {
      TESTfillRandom(1, 11);
      TESTfillRandom(2, 12);
      const std::vector<uint32_t> before = TESTpixels(2);
      if (kernel == 8 && (c.src.left == INT32_MIN + 1)) continue;  // that width has no 1:1 scaled form
      Rect dr = c.dstAt;
      // The scaled kernel needs a destination of the source's size to stay at 1:1.
      if (kernel == 8) dr = {c.dstAt.left, c.dstAt.top, c.dstAt.left + (c.src.right - c.src.left),
                             c.dstAt.top + (c.src.bottom - c.src.top)};
      EXPECT_EQ(run(kernel, 2, dr, nullptr, 1, c.src, nullptr, Draw{}), 1);
      const std::vector<uint32_t> got = TESTpixels(2);
      // The same draw, pre-clipped.
      for (int y = 0; y < 20; ++y) std::copy(before.begin() + y * 50, before.begin() + (y + 1) * 50, TESTrow(2, y));
      Rect wdr = c.wantDstAt;
      if (kernel == 8) wdr = {wdr.left, wdr.top, wdr.left + (c.wantSrc.right - c.wantSrc.left),
                              wdr.top + (c.wantSrc.bottom - c.wantSrc.top)};
      // An empty expected rectangle is not drawn, so the comparison below then demands that the
      // first draw left the surface as it was.
      if (c.wantSrc.right > c.wantSrc.left) run(kernel, 2, wdr, nullptr, 1, c.wantSrc, nullptr, Draw{});
      EXPECT_EQ(got, TESTpixels(2)) << "kernel " << kernel << " src " << c.src.left << "," << c.src.top;
    }
  }
}

// Pins down the result codes: 0 when a surface is absent or a slot number is out of range, 1 when
// there is simply nothing to draw.
TEST_F(KernelTest, MissingSurfacesAndEmptyRectangles) {
  make(1, 8, 8);
  const Rect r{0, 0, 4, 4}, empty{2, 2, 2, 5}, inverted{5, 0, 1, 4};
  EXPECT_EQ(run(0, 2, r, nullptr, 1, r, nullptr, Draw{}), 0);  // no destination
  EXPECT_EQ(run(0, 1, r, nullptr, 3, r, nullptr, Draw{}), 0);  // no source
  EXPECT_EQ(run(0, 1, r, nullptr, 1, inverted, &r, Draw{}), 1);
  // Slot 3 holds no surface, yet the result is 1: an empty destination takes precedence over a
  // missing source.
  EXPECT_EQ(run(8, 1, empty, nullptr, 3, r, nullptr, Draw{}), 1);
  EXPECT_EQ(run(0, 9999, r, nullptr, -4, r, nullptr, Draw{}), 0);
  // A ratio beyond 32 bits draws nothing.
  const std::vector<uint32_t> before = TESTpixels(1);
  // As a 16.16 step, 40000 to 1 is 2,621,440,000, above the signed 32-bit limit of 2,147,483,647.
  // The call still reports 1.
  EXPECT_EQ(run(8, 1, Rect{0, 0, 1, 1}, nullptr, 1, Rect{0, 0, 40000, 1}, nullptr, Draw{}), 1);
  EXPECT_EQ(TESTpixels(1), before);
}

}  // namespace
