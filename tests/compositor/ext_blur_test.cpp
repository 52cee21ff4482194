// The recursive-blur kernel: the lead table, the three variants on rows
// worked out by hand, the output stage's alpha and tone, and the fast rows
// against the reference.
#include <gtest/gtest.h>

#include <random>

#include "compositor/ext_tables.h"
#include "support/effect_fixture.h"
#include "support/geometry_fixture.h"

namespace {

constexpr int kBlur = 55, Src = 1, Dst = 2;
constexpr uint32_t kGround = 0xFF102030;

class BlurTest : public EffectTest {
 protected:
  int blur(int w, int32_t p2, int32_t p3, EffectCall call = {}) {
    call.ext[1] = p2;
    call.ext[2] = p3;
    return TESTcallKernel(kBlur, Dst, {0, 0, 0, 0}, Src, {0, 0, w, 1}, call);
  }
  uint32_t at(int x) { return TESTpixel(Dst, x, 0); }
};

TEST_F(BlurTest, LeadTableIsBuiltOnceOnTheFirstBlur) {
  make(Src, 4, 1);
  make(Dst, 4, 1);
  BlurLeadBuilt = 0;
  EXPECT_EQ(blur(4, 0, 0), 1);
  EXPECT_EQ(BlurLeadBuilt, 0);  // a plain draw builds nothing
  EXPECT_EQ(blur(4, 5, 0), 1);
  EXPECT_EQ(BlurLeadBuilt, 999999);
  struct Case {
    int i, want;
  } cases[] = {{0, 0},    {1, 0},    {1024, 0},  {1672, 0},   {1673, 1},   {1850, 1},
               {1851, 2}, {1967, 5}, {2000, 8},  {2040, 51},  {2046, 207}, {2047, 415}};
  for (const auto& c : cases) EXPECT_EQ(BlurLeadTable[c.i], c.want) << c.i;
  BlurLeadTable[2047] = 7;  // a second blur finds the flag and keeps the table
  EXPECT_EQ(blur(4, 5, 0), 1);
  EXPECT_EQ(BlurLeadTable[2047], 7);
  BlurLeadBuilt = 0;
  EXPECT_EQ(blur(4, 5, 0), 1);
  EXPECT_EQ(BlurLeadTable[2047], 415);
}

TEST_F(BlurTest, RowsWorkedOutByHand) {
  make(Src, 1000, 1);
  make(Dst, 1000, 1);
  // A constant row stays itself in every variant; W = 1 is the source pixel.
  for (auto [p2, p3] : {std::pair{2047, 0}, {0, 2047}, {2047, 2047}, {1024, 1024}, {5000, 5000}}) {
    TESTfill(Src, 0xFF5A3C1E);
    TESTfill(Dst, kGround);
    TESTeveryPathAgrees(Dst, [&] { return blur(1000, p2, p3); }, "constant");
    EXPECT_EQ(at(0), 0xFF5A3C1Eu);
    EXPECT_EQ(at(999), 0xFF5A3C1Eu);
    TESTfill(Dst, kGround);
    TESTfillWith(Src, [](int x, int) { return x == 0 ? 0xFF808080u : 0xFF000000u; });
    EXPECT_EQ(blur(1, p2, p3), 1);
    EXPECT_EQ(at(0), 0xFF808080u) << p2 << "," << p3;
  }
  // One step at 1024 halves the way: black to white from the left.
  TESTfillWith(Src, [](int x, int) { return x < 2 ? 0xFF000000u : 0xFFFFFFFFu; });
  EXPECT_EQ(blur(5, 1024, 0), 1);
  EXPECT_EQ(at(0), 0xFF000000u);
  EXPECT_EQ(at(1), 0xFF000000u);
  EXPECT_EQ(at(2), 0xFF7F7F7Fu);  // 255 * 1024 >> 11
  EXPECT_EQ(at(3), 0xFFBFBFBFu);
  EXPECT_EQ(at(4), 0xFFDFDFDFu);
  // The trail of a strong left-to-right pass stays dark well past the edge.
  TESTfillWith(Src, [](int x, int) { return x < 500 ? 0xFF000000u : 0xFFFFFFFFu; });
  EXPECT_EQ(blur(1000, 2047, 0), 1);
  EXPECT_LT(at(600) & 0xFF, 0x40u);
  EXPECT_GT(at(999) & 0xFF, at(700) & 0xFF);
  // Both ways at 2047 read 415 ahead: a bright band spreads evenly.
  TESTfillWith(Src, [](int x, int) { return x >= 400 && x < 600 ? 0xFFFFFFFFu : 0xFF000000u; });
  TESTfill(Dst, kGround);
  EXPECT_EQ(blur(1000, 2047, 2047), 1);
  EXPECT_GT(at(500) & 0xFF, 15u);
  for (int d : {50, 200, 400}) EXPECT_NEAR(int(at(499 - d) & 0xFF), int(at(500 + d) & 0xFF), 1) << d;
}

TEST_F(BlurTest, PlainDrawAlphaAndMirror) {
  make(Src, 4, 1);
  make(Dst, 4, 1);
  // No strength: unblurred and without the key.
  TESTfillWith(Src, [](int x, int) { return x == 1 ? 0x00FFFFFFu : 0x80402010u; });
  TESTfill(Dst, kGround);
  EffectCall keyed;
  keyed.key = 0x00FFFFFF;
  EXPECT_EQ(blur(4, 0, -3, keyed), 1);
  EXPECT_EQ(at(1), 0x00FFFFFFu);
  EXPECT_EQ(at(0), 0x80402010u);
  // Constant alpha in mode 0 gives alpha 255; per-pixel alpha the blurred one.
  TESTfill(Src, 0x40808080);
  EXPECT_EQ(blur(4, 100, 0), 1);
  EXPECT_EQ(at(2), 0xFF808080u);
  EffectCall perPixel;
  perPixel.params.drawFlags = 0x10001;
  TESTfill(Dst, 0xFF000000);
  EXPECT_EQ(blur(4, 100, 0, perPixel), 1);
  // a = (0x40 * 256) >> 8 = 64: W(64) s + W(191) d per lane.
  const uint32_t s = (0x80 * 32) >> 7, alpha = ((0x40 * 32) >> 7) + ((0xFF * 96) >> 7);
  EXPECT_EQ(at(2), (alpha << 24) | (s << 16) | (s << 8) | s);
  // A mirrored cell is clipped away.
  TESTfill(Dst, kGround);
  EffectCall plain;
  plain.ext[1] = 100;
  EXPECT_EQ(TESTcallKernel(kBlur, Dst, {0, 0, 0, 0}, Src, {4, 0, 0, 1}, plain), 1);
  EXPECT_EQ(at(0), kGround);
  EXPECT_EQ(TESTcallKernel(kBlur, Dst, {0, 0, 0, 0}, 9, {0, 0, 4, 1}, plain), 0);
}

TEST_F(BlurTest, FastRowsMatchTheReference) {
  std::mt19937 rng(55);
  make(3, 820, 2);
  make(4, 820, 2);
  const int32_t strengths[][2] = {{2047, 2047}, {1500, 0}, {0, 1990}, {1, 1}, {2046, 5}};
  int runs = 0;
  for (int w = 0; w <= 68; ++w) {
    const int width = w == 68 ? 800 : w;
    for (int off = 0; off < 8; ++off) {
      TESTfillWith(3, [&](int, int) { return static_cast<uint32_t>(rng()); });
      TESTfillWith(4, [&](int, int) { return static_cast<uint32_t>(rng()); });
      EffectCall call;
      call.params.alphaMode = static_cast<int32_t>(rng() % 6) - 1;
      call.params.alpha = static_cast<int32_t>(rng() % 300) - 20;
      call.params.tone = (off & 1) ? static_cast<int32_t>(rng() % 256) : 255;
      call.params.drawFlags = (rng() & 1) ? 0x10003u : 0x10001u;
      for (int i = 0; i < 3; ++i) call.toneAdds[i] = static_cast<int32_t>(rng() % 800) - 400;
      const auto& s = strengths[(w + off) % 5];
      call.ext[1] = s[0];
      call.ext[2] = s[1];
      const int dst = off >= 4 ? 3 : 4;  // the same surface, read whole first
      TESTeveryPathAgrees(dst, [&] { return TESTcallKernel(kBlur, dst, {off, 0, 0, 0}, 3, {4, 0, 4 + width, 2}, call); },
                          "width " + std::to_string(width) + " offset " + std::to_string(off));
      ++runs;
    }
  }
  EXPECT_EQ(runs, 69 * 8);
}

}  // namespace
