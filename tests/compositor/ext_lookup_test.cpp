// The palette-lookup kernel: the index rules, the key on the looked-up
// colour, the bounds of the palette, and the fast rows against the
// reference over widths, offsets, weights, keys and same-surface shifts.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "compositor/table_pipeline.h"
#include "support/effect_fixture.h"
#include "support/geometry_fixture.h"

namespace {

// Src and Dst are surface slots, while Pal is a table slot and reaches the kernel as P1, the first
// of the extra values.
constexpr int kLookup = 51, Src = 1, Dst = 2, Pal = 5;
// Every case that must draw nothing expects this colour back unchanged.
constexpr uint32_t kGround = 0xFF102030;

// The copy is byte for byte, so each entry takes four bytes in the machine's own order and the
// table length is four times the entry count.
std::vector<uint8_t> palette(const std::vector<uint32_t>& entries) {
  std::vector<uint8_t> out(entries.size() * 4);
  std::memcpy(out.data(), entries.data(), out.size());
  return out;
}

class LookupTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    make(Src, 8, 2);
    make(Dst, 8, 2);
    // Entry 2 is white, the colour that TESTnoKey skips, and entry 3 carries an alpha of 0xAA so
    // that a test can see the alpha byte being weighed away.
    TESTsetTable(Pal, palette({0x00112233, 0x00445566, 0x00FFFFFF, 0xAA778899}));
  }
  // Opaque cell weights: the colour's B, G, R, alpha 0.
  EffectCall opaque(std::vector<int32_t> p) {
    EffectCall call;
    // The cases list only P1 to P5; resizing fills the remaining values up to 18 with zeros.
    p.resize(18);
    call.ext = p;
    return call;
  }
};

// The expected values follow (v + 1) >> 1 on 16 bits: 255 gives 128, 65535 is read as -1 and gives
// 0, and 32767 + 1 wraps to -32768 and gives -16384.
TEST(LookupWeights, HalfWeightWrapsOnSixteenBits) {
  struct Case {
    int32_t v;
    int16_t want;
  } cases[] = {{255, 128}, {1, 1}, {2, 1}, {0, 0}, {-255, -127}, {-1, 0}, {65535, 0}, {32767, -16384}, {0x10005, 3}};
  for (const auto& c : cases) EXPECT_EQ(pix::halfWeight(c.v), c.want) << c.v;
}

TEST_F(LookupTest, IndexRulesKeyAndPaletteBounds) {
  struct Case {
    const char* what;
    uint32_t src;
    // P1 is the table slot, P2 the entry count, P3 the bit mask, P4 the shift, of which the low
    // five bits count, and P5 the offset. Source 0x010203 with mask 0xFF0000 and shift 16 gives
    // index 1. Source 3 with offset 0x7FFFFFFF wraps to a negative index and so takes entry 0.
    std::vector<int32_t> p;  // P1 ...
    uint32_t key;
    uint32_t want;  // kGround: nothing drawn
  } cases[] = {
      {"P2 = 1 takes entry 0", 0x03, {Pal, 1, 0xFF, 0, 0}, TESTnoKey, 0x00112233},
      {"negative index takes entry 0", 0x03, {Pal, 4, 0xFF, 0, -10}, TESTnoKey, 0x00112233},
      {"at or past P2 - P5 takes entry P2 - 1", 0x02, {Pal, 2, 0xFF, 0, 1}, TESTnoKey, 0x00445566},
      {"P4 = 32 shifts by 0", 0x01, {Pal, 4, 0xFF, 32, 0}, TESTnoKey, 0x00445566},
      {"P4 = 33 shifts by 1", 0x02, {Pal, 4, 0xFF, 33, 0}, TESTnoKey, 0x00445566},
      {"the blue byte", 0xFF0301, {Pal, 4, 0xFF, 0, 0}, TESTnoKey, 0x00445566},
      {"the red byte", 0x010203, {Pal, 4, 0xFF0000, 16, 0}, TESTnoKey, 0x00445566},
      {"logical shift of the top bit", 0x80000000, {Pal, 4, -1, 31, 0}, TESTnoKey, 0x00445566},
      {"the offset wraps, then clamps", 0x03, {Pal, 4, 0xFF, 0, 0x7FFFFFFF}, TESTnoKey, 0x00112233},
      {"an entry equal to the key", 0x01, {Pal, 4, 0xFF, 0, 0}, 0x00445566, kGround},
      {"0xFFFFFF keys its entry too", 0x02, {Pal, 4, 0xFF, 0, 0}, TESTnoKey, kGround},
      {"the alpha byte is weighed like a channel", 0x03, {Pal, 4, 0xFF, 0, 0}, TESTnoKey, 0x00778899},
      {"P2 = 0 draws nothing", 0x01, {Pal, 0, 0xFF, 0, 0}, TESTnoKey, kGround},
      {"P2 = 1000 on 4 entries takes entry 3 high", 0xFF, {Pal, 1000, 0xFF, 0, 0}, TESTnoKey, 0x00778899},
      {"slot -1", 0x01, {-1, 4, 0xFF, 0, 0}, TESTnoKey, kGround},
      {"slot 32", 0x01, {32, 4, 0xFF, 0, 0}, TESTnoKey, kGround},
      {"an empty slot", 0x01, {6, 4, 0xFF, 0, 0}, TESTnoKey, kGround},
  };
  for (const auto& c : cases) {
    TESTfill(Src, c.src);
    TESTfill(Dst, kGround);
    EffectCall call = opaque(c.p);
    call.key = c.key;
    // The destination rectangle is empty on purpose: the size comes from the source rectangle, so
    // all 16 pixels are still written and checked.
    const auto out = TESTeveryPathAgrees(Dst, [&] { return TESTcallKernel(kLookup, Dst, {0, 0, 0, 0}, Src, {0, 0, 8, 2}, call); }, c.what);
    for (uint32_t px : out) EXPECT_EQ(px, c.want) << c.what;
  }
}

TEST_F(LookupTest, RectanglesAndWeights) {
  // Each source pixel holds its column modulo 4, so the entry found in the destination tells which
  // source column was read.
  TESTfillWith(Src, [](int x, int) { return static_cast<uint32_t>(x & 3); });
  TESTfill(Dst, kGround);
  // The destination's right and bottom are not read; a mirrored source
  // draws nothing; a clip moves the source along.
  EffectCall call = opaque({Pal, 4, 0xFF, 0, 0});
  // The draw covers columns 2 to 5 and rows 0 to 1; the clip removes column 2 and row 1. Column 3
  // must then show source column 1, not column 0, and column 5 shows source column 3.
  const Rect clip{3, 0, 8, 1};
  call.dstClip = &clip;
  EXPECT_EQ(TESTcallKernel(kLookup, Dst, {2, 0, 3, 1}, Src, {0, 0, 4, 2}, call), 1);
  EXPECT_EQ(TESTpixel(Dst, 2, 0), kGround);
  EXPECT_EQ(TESTpixel(Dst, 3, 0), 0x00445566u);
  EXPECT_EQ(TESTpixel(Dst, 5, 0), 0x00778899u);
  EXPECT_EQ(TESTpixel(Dst, 6, 0), kGround);
  EXPECT_EQ(TESTpixel(Dst, 3, 1), kGround);
  TESTfill(Dst, kGround);
  EXPECT_EQ(TESTcallKernel(kLookup, Dst, {0, 0, 8, 2}, Src, {4, 0, 0, 2}, call), 1);
  EXPECT_EQ(TESTpixels(Dst), std::vector<uint32_t>(16, kGround));
  // Blend at 128 with an addition: t = c*64>>7 + d*64>>7, then + add.
  EffectCall blend = opaque({Pal, 4, 0xFF, 0, 1});
  // Index 0 is blue and index 3 is alpha. A weight of 128 halves to 64, and each product is
  // shifted before the sum, so green 0x55 * 64 >> 7 loses its half and gives 0x2A.
  for (int i = 0; i < 4; ++i) {
    blend.srcMultipliers[i] = 128;
    blend.dstWeights[i] = 128;
    blend.toneAdds[i] = i == 0 ? 300 : -20;
  }
  TESTfill(Src, 0);
  TESTfill(Dst, 0x80402010);
  EXPECT_EQ(TESTcallKernel(kLookup, Dst, {0, 0, 0, 0}, Src, {0, 0, 1, 1}, blend), 1);
  // entry 1 = 0x00445566: B (0x66*64>>7) + (0x10*64>>7) + 300 -> 255; G 0x2A+0x10-20; R 0x22+0x20-20; A 0+0x40-20
  EXPECT_EQ(TESTpixel(Dst, 0, 0), (0x2Cu << 24) | (0x2Eu << 16) | (0x26u << 8) | 0xFFu);
  // Missing surfaces: 0.
  EXPECT_EQ(TESTcallKernel(kLookup, Dst, {0, 0, 0, 0}, 9, {0, 0, 1, 1}, blend), 0);
}

TEST_F(LookupTest, FastRowsMatchTheReference) {
  std::mt19937 rng(51);
  make(3, 820, 3);
  make(4, 820, 3);
  // P2 is drawn from 0 to 69, so it can be zero or exceed these 64 entries.
  std::vector<uint32_t> entries(64);
  for (uint32_t& e : entries) e = static_cast<uint32_t>(rng());
  // White at entry 5 gives the runs without a key some skipped pixels too.
  entries[5] = 0x00FFFFFF;
  TESTsetTable(Pal, palette(entries));
  int runs = 0;
  for (int w = 0; w <= 68; ++w) {
    const int width = w == 68 ? 800 : w;
    for (int off = 0; off < 8; ++off) {
      TESTfillWith(3, [&](int, int) { return static_cast<uint32_t>(rng()); });
      TESTfillWith(4, [&](int, int) { return static_cast<uint32_t>(rng()); });
      // The mask and shift yield 0 to 63 and the offset adds -2 to 2, so both ends of the palette
      // get clamped.
      EffectCall call = opaque({Pal, static_cast<int32_t>(rng() % 70), 0x3F0, 4, static_cast<int32_t>(rng() % 5) - 2});
      for (int i = 0; i < 4; ++i) {
        call.srcMultipliers[i] = static_cast<int32_t>(rng() % 511) - 255;
        call.dstWeights[i] = static_cast<int32_t>(rng() % 511) - 255;
        call.toneAdds[i] = static_cast<int32_t>(rng() % 601) - 300;
      }
      // The key is one of the first eight entries, which the random indices can reach; an
      // arbitrary 32-bit key would hardly ever match.
      call.key = (off & 1) ? entries[rng() % 8] : TESTnoKey;
      // Same surface at shifts -2 ... 5 on odd offsets.
      const bool same = off >= 4;
      const int dst = same ? 3 : 4;
      // The source starts at column 8, so offsets 4 to 7 give destination columns 6 to 9, which
      // are shifts of -2 to 1 on the same surface.
      const int dx = same ? off - 6 + 8 : off;
      // An odd width draws two rows and an even width one, so stepping to the next row is covered
      // as well.
      const Rect sr{8, 1, 8 + width, 2 + (width % 2)};
      TESTeveryPathAgrees(dst, [&] { return TESTcallKernel(kLookup, dst, {dx, 1, 0, 0}, 3, sr, call); },
                          "width " + std::to_string(width) + " offset " + std::to_string(off));
      ++runs;
    }
  }
  EXPECT_EQ(runs, 69 * 8);
}

}  // namespace
