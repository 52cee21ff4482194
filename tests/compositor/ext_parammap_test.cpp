// The parameter-map kernel: guide index, entries, scatter in scan order,
// the destination clip, and maps that cannot cover their index.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

#include "compositor/ext_parammap.h"
#include "compositor/fill_mask_pipeline.h"
#include "compositor/table_store.h"
#include "support/effect_fixture.h"

namespace {

// Checks a kernel that moves and weights each source pixel by a map entry chosen from the colour
// of the guide pixel at the same place. Tests make the surfaces, then makeMap() installs a zeroed
// map in the table store, entry() fills in weights and displacements, and draw() runs the kernel
// with guide, map slot, bit counts and channel offsets. Results are compared with hand-worked
// pixels or with scatter(), a plain per-pixel model. The map bytes belong to the fixture while the
// store only points at them, so makeMap() must come before entry() and draw().
constexpr int Src = 1, Dst = 2, Guide = 3, MapSlot = 7;

class ParamMapTest : public EffectKernelTest {
 protected:
  // The store holds a raw pointer into map_, which dies with the fixture, so every slot is emptied
  // before a later test could read it.
  void TearDown() override {
    for (auto& s : TableStore) s = {};
    EffectKernelTest::TearDown();
  }
  // A zeroed map of 2^bits entries in MapSlot.
  void makeMap(int bits) {
    // Entries are 8 bytes, so 2 bits give 32 bytes. Zeroed entries have weight 0 and draw nothing
    // until entry() sets them.
    map_.assign(size_t{8} << bits, 0);
    // Resizing may move the bytes, so the slot is pointed at the vector again after each assign.
    TableStore[MapSlot] = {map_.data(), static_cast<uint32_t>(map_.size())};
  }
  // Writes the weight to byte 3 and both displacements as little-endian 16-bit values, so dy = -4
  // is stored as FC FF. The index is not checked and must lie below the entry count of the last
  // makeMap().
  void entry(size_t i, uint8_t weight, int16_t dx, int16_t dy) {
    uint8_t* e = map_.data() + 8 * i;
    e[3] = weight;
    e[4] = static_cast<uint8_t>(dx & 0xFF);
    e[5] = static_cast<uint8_t>((dx >> 8) & 0xFF);
    e[6] = static_cast<uint8_t>(dy & 0xFF);
    e[7] = static_cast<uint8_t>((dy >> 8) & 0xFF);
  }
  // Callers pass p2 onward, since guide and map slot are fixed here. The drawn size comes from sr:
  // tests pass at with zero right and bottom and still get the whole source. A null clip leaves
  // the destination surface as the limit.
  int draw(const Rect& sr, const Rect& at, const Rect* clip, std::initializer_list<int32_t> p, const EffectDraw& d) {
    EffectParams ep;
    ep.p[0] = Guide;
    ep.p[1] = MapSlot;
    int i = 2;
    for (int32_t v : p) ep.p[i++] = v;
    return TESTeffect(&DRAWextParamMap, Dst, at, clip, Src, sr, nullptr, ep, d);
  }
  // The destination after a draw of the whole source, pixel by pixel in
  // scan order, from its pixels as they are now.
  std::vector<uint32_t> scatter(const Rect& at, const Rect& clip, std::array<int, 3> bits, std::array<int16_t, 3> off,
                                const EffectDraw& d) {
    DrawParamBlock b{};
    b.drawFlags = d.flags;
    b.tone = d.tone;
    b.alpha = d.alpha;
    b.alphaMode = d.mode;
    // Normalising and blending use the compositor's own functions, so this model independently
    // checks the index, displacement, clip and order, but not the blend arithmetic.
    const PipeParams p = DRAWnormalise(&b, d.toneAdds, d.key);
    std::vector<uint32_t> out = TESTpixels(Dst);
    const int dw = SURFget(Dst)->width;
    for (int y = 0; y < SURFget(Src)->height; ++y)
      for (int x = 0; x < SURFget(Src)->width; ++x) {
        // Guide and source are read at the same coordinates, so the guide must be at least as
        // large as the source here.
        const uint32_t gp = TESTrow(Guide, y)[x];
        auto channel = [&](int c) {
          // The sum wraps to 16 bits before clamping: 255 + 32767 = 33022 becomes -32514 and then
          // 0, while 0 + 300 becomes 255. The shift then keeps the top bits, and zero bits leave
          // 0.
          const int v = std::clamp<int>(static_cast<int16_t>(((gp >> (8 * c)) & 0xFF) + off[c]), 0, 255);
          return static_cast<uint32_t>(v) >> (8 - bits[c]);
        };
        // Blue takes the lowest bits, then green, then red. With 1, 1 and 2 bits, guide 0xC00000
        // has red 3, and 3 << 2 selects entry 12.
        const uint32_t index = channel(0) + (channel(1) << bits[0]) + (channel(2) << (bits[0] + bits[1]));
        const uint8_t* e = map_.data() + 8 * index;
        const int tx = at.left + x + static_cast<int16_t>(e[4] | (e[5] << 8));
        const int ty = at.top + y + static_cast<int16_t>(e[6] | (e[7] << 8));
        const uint32_t sp = TESTrow(Src, y)[x];
        // The target is tested before it is used as an index, so the model stays within out as
        // long as clip lies inside the destination.
        if (!e[3] || tx < clip.left || tx >= clip.right || ty < clip.top || ty >= clip.bottom) continue;
        if (p.keyed && sp == p.key) continue;
        uint32_t& t = out[static_cast<size_t>(ty) * dw + tx];
        // Blending into out lets a later source pixel see what an earlier one left on the same
        // target.
        t = pix::weightedPixel(sp, t, e[3], p);
      }
    return out;
  }
  // Backs the pointer held in the table store, so it must not be resized without updating the
  // slot.
  std::vector<uint8_t> map_;
};

// Each guide colour selects an entry whose dx names it; one pixel is drawn.
TEST_F(ParamMapTest, GuideIndexSelectsTheEntry) {
  struct Case {
    const char* what;
    uint32_t guide;
    // Bit counts for blue, green and red, then their offsets. With 65536 the sum wraps back to
    // 0x7F, whose top bit is 0; without the wrap it would clamp to 255 and select entry 1.
    int32_t p2, p3, p4, p5, p6, p7;
    size_t want;
  } cases[] = {
      {"two blue bits, 0x40", 0x40, 2, 0, 0, 0, 0, 0, 1},
      {"two blue bits, 0xC0", 0xC0, 2, 0, 0, 0, 0, 0, 3},
      {"blue and green bit", 0x8080, 1, 1, 0, 0, 0, 0, 3},
      {"no bits: entry 0", 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0},
      {"red highest", 0xC00000, 1, 1, 2, 0, 0, 0, 12},
      {"offset -255 makes blue 0", 0xFF, 1, 0, 0, -255, 0, 0, 0},
      {"offset 65536 acts as 0", 0x7F, 1, 0, 0, 65536, 0, 0, 0},
      {"offset 300 makes blue 255", 0x00, 1, 0, 0, 300, 0, 0, 1},
      {"offset wraps in 16 bits", 0xFF, 1, 0, 0, 32767, 0, 0, 0},
      {"green offset", 0x0000, 0, 2, 0, 0, 0x80, 0, 2},
      {"eight bits each", 0x030201, 8, 8, 8, 0, 0, 0, 0x030201},
  };
  make(Src, 1, 1);
  make(Guide, 1, 1);
  make(Dst, 64, 1);
  TESTfillSlot(Src, 0xFFFFFFFF);
  for (const auto& c : cases) {
    makeMap(c.p2 + c.p3 + c.p4);
    // Only the wanted entry has a weight, so a wrong index draws nothing. The modulo keeps dx
    // within 1 to 60 on the 64-pixel row: entry 0x030201 is 197121, which leaves 21 and so lands
    // at x = 22.
    entry(c.want, 255, 1 + static_cast<int16_t>(c.want % 60), 0);
    TESTfillSlot(Guide, c.guide);
    TESTfillSlot(Dst, 0);
    const Rect sr{0, 0, 1, 1};
    EXPECT_EQ(draw(sr, Rect{0, 0, 0, 0}, nullptr, {c.p2, c.p3, c.p4, c.p5, c.p6, c.p7}, EffectDraw{}), 1);
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(TESTrow(Dst, 0)[x] != 0, x == 1 + static_cast<int>(c.want % 60)) << c.what << " x " << x;
  }
}

TEST_F(ParamMapTest, EntriesWeightsAndTheClip) {
  make(Src, 10, 10);
  make(Guide, 10, 10);
  make(Dst, 20, 20);
  TESTfillRandom(Src, 4);
  // A black guide and zero index bits send every pixel to entry 0, so one entry governs the whole
  // draw.
  TESTfillSlot(Guide, 0);
  makeMap(0);
  const Rect sr{0, 0, 10, 10}, clip{2, 2, 15, 14};
  const EffectDraw flagSet{0x10003, 255, 255, 0, {}, 0xFFFFFF};
  // dx = dy = 0, weight 255, flag set, mode 0: as the mask kernel with w 255.
  entry(0, 255, 0, 0);
  TESTfillSlot(Dst, 0x40404040);
  EXPECT_EQ(draw(sr, Rect{3, 3, 0, 0}, nullptr, {0, 0, 0, 0, 0, 0}, flagSet), 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool in = x >= 3 && x < 13 && y >= 3 && y < 13;
      // Entry weight 255 reaches the blend as 254, one less than stored.
      const uint32_t want = in ? pix::combineWeighted(TESTrow(Src, y - 3)[x - 3], 0x40404040, 254, 0) : 0x40404040;
      ASSERT_EQ(TESTrow(Dst, y)[x], want) << x << "," << y;
    }
  // One colour moves the whole source by one (dx, dy); targets outside the
  // clip are dropped, nothing wraps.
  entry(0, 255, 7, -4);
  TESTfillSlot(Dst, 0);
  const EffectDraw copyLike{0x10001, 255, 255, 0, {}, 0xFFFFFF};
  TESTfillSlot(Src, 0xFF112233);
  EXPECT_EQ(draw(sr, Rect{0, 0, 0, 0}, &clip, {0, 0, 0, 0, 0, 0}, copyLike), 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      // Source columns 0-9 move to 7-16 and are cut at 15; rows 0-9 move to -4 to 5 and lose those
      // above 2. That leaves columns 7-14 and rows 2-5.
      const bool in = x >= 7 && x < 15 && y >= 2 && y < 6;
      ASSERT_EQ(TESTrow(Dst, y)[x] != 0, in) << x << "," << y;
    }
  // Weight 0 draws nothing; the key is not drawn whatever the weight.
  entry(0, 0, 0, 0);
  TESTfillSlot(Dst, 0x12121212);
  EXPECT_EQ(draw(sr, Rect{0, 0, 0, 0}, nullptr, {0, 0, 0, 0, 0, 0}, flagSet), 1);
  // The source still holds 0xFF112233 from the fill above, which is the key of the next draw, so a
  // good weight must not bring it through. One check below covers both draws.
  entry(0, 200, 0, 0);
  EXPECT_EQ(draw(sr, Rect{0, 0, 0, 0}, nullptr, {0, 0, 0, 0, 0, 0}, EffectDraw{0x10003, 255, 255, 1, {}, 0xFF112233}),
            1);
  for (uint32_t v : TESTpixels(Dst)) ASSERT_EQ(v, 0x12121212u);
}

// Mode 0 takes alpha 255 whatever the block says, so the entry's weight w
// gives a = w - 1: 255 -> 254 (200 over 100 is 198), 200 -> 199 (177).
TEST_F(ParamMapTest, ModeZeroIgnoresTheBlockAlpha) {
  struct Case {
    uint8_t weight;
    uint32_t flags;
    uint32_t src, want;
  } cases[] = {
      {255, 0x10003, 0xC8C8C8C8, 0xC6C6C6C6},
      {200, 0x10003, 0xC8C8C8C8, 0xB1B1B1B1},
      {255, 0x10001, 0xFFC8C8C8, 0xFDC6C6C6},  // t = 254, a = 253
  };
  // Eleven columns are not a multiple of four or eight, so code that works in such groups has a
  // remainder to handle.
  make(Src, 11, 3);
  make(Guide, 11, 3);
  make(Dst, 11, 3);
  TESTfillSlot(Guide, 0);
  makeMap(0);
  const Rect sr{0, 0, 11, 3};
  for (const auto& c : cases) {
    entry(0, c.weight, 0, 0);
    TESTfillSlot(Src, c.src);
    TESTfillSlot(Dst, 0x64646464);
    // Block alpha 128 would visibly weaken the blend if mode 0 read it.
    const EffectDraw d{c.flags, 255, 128, 0, {}, 0xFFFFFF};
    const auto got = TESTeveryPathAgrees(
        Dst, [&] { return draw(sr, Rect{0, 0, 0, 0}, &sr, {0, 0, 0, 0, 0, 0}, d); },
        "weight " + std::to_string(c.weight) + " flags " + std::to_string(c.flags));
    // Comparing with a worked value as well catches an error that all the paths share.
    for (uint32_t v : got) ASSERT_EQ(v, c.want) << "weight " << int{c.weight} << " flags " << c.flags;
  }
}

// Every variant on every path, over guides whose entries come in runs of
// every length (one entry; a few coarse bits; noise), with displacements
// that push runs across the clip and onto each other's targets.
TEST_F(ParamMapTest, EveryPathAgreesOnRunsOfEntries) {
  make(Src, 61, 9);
  make(Guide, 61, 9);
  make(Dst, 70, 16);
  std::mt19937 rng(11);
  const Rect sr{0, 0, 61, 9}, clip{3, 2, 64, 14};
  struct Guides {
    const char* what;
    int32_t p2, p3, p4;
    int run;  // guide colour changes every `run` pixels; 0: noise
  } guides[] = {{"one entry", 0, 0, 0, 61}, {"coarse runs", 2, 1, 0, 13}, {"short runs", 1, 1, 1, 3},
                {"noise", 2, 2, 2, 0}};
  for (const auto& g : guides) {
    for (int y = 0; y < 9; ++y) {
      uint32_t c = static_cast<uint32_t>(rng());
      for (int x = 0; x < 61; ++x) {
        // The colour changes at column 0 of each row and then every run pixels, so runs never
        // continue into the next row.
        if (g.run == 0 || x % g.run == 0) c = static_cast<uint32_t>(rng());
        TESTrow(Guide, y)[x] = c;
      }
    }
    makeMap(g.p2 + g.p3 + g.p4);
    // Every fifth entry has weight 0, which puts gaps between runs; the others are forced odd and
    // so cannot be 0. Displacements stay within 4 columns and 2 rows, enough to cross the clip and
    // to overlap.
    for (size_t i = 0; i < map_.size() / 8; ++i)
      entry(i, i % 5 == 4 ? 0 : static_cast<uint8_t>(rng() | 1), static_cast<int16_t>(rng() % 9) - 4,
            static_cast<int16_t>(rng() % 5) - 2);
    // The five bits of variant are independent switches: bit 0 picks the tone, bits 1 and 2 the
    // mode from 0 to 3, bit 3 the flags and bit 4 a colour key.
    for (int variant = 0; variant < 32; ++variant) {
      TESTfillRandom(Src, static_cast<uint32_t>(variant));
      TESTfillRandom(Dst, static_cast<uint32_t>(variant) + 100);
      EffectDraw d{(variant & 8) ? 0x10003u : 0x10001u, (variant & 1) ? 90 : 255, 170, (variant >> 1) & 3,
                   {7, -20, 300, 5}, 0xFFFFFF};
      if (variant & 16) {
        // Taking the key from the random source gives a colour that occurs there.
        d.key = TESTrow(Src, 0)[0];
        TESTseedKey(Src, d.key);
      }
      // The model starts from the destination as it stands, so it has to run before the kernel
      // changes those pixels.
      const std::vector<uint32_t> want = scatter(Rect{2, 3, 0, 0}, clip, {g.p2, g.p3, g.p4}, {17, -9, 0}, d);
      const auto got = TESTeveryPathAgrees(
          Dst, [&] { return draw(sr, Rect{2, 3, 0, 0}, &clip, {g.p2, g.p3, g.p4, 17, -9, 0}, d); },
          std::string(g.what) + " variant " + std::to_string(variant));
      ASSERT_EQ(got, want) << g.what << " variant " << variant;
    }
  }
}

// Several sources on one target blend there one after another, in scan order.
TEST_F(ParamMapTest, ScatterBlendsInScanOrder) {
  make(Src, 4, 1);
  make(Guide, 4, 1);
  make(Dst, 4, 1);
  const uint32_t src[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
  for (int x = 0; x < 4; ++x) TESTrow(Src, 0)[x] = src[x];
  // Two blue bits keep value >> 6, so 0, 0x40, 0x80 and 0xC0 give entries 0, 1, 2 and 3.
  for (int x = 0; x < 4; ++x) TESTrow(Guide, 0)[x] = static_cast<uint32_t>(x) << 6;  // entries 0-3
  makeMap(2);
  for (int x = 0; x < 4; ++x) entry(static_cast<size_t>(x), 180, static_cast<int16_t>(3 - x), 0);  // all to x = 3
  TESTfillSlot(Dst, 0x80808080);
  const EffectDraw d{0x10003, 255, 255, 1, {}, 0xFFFFFF};
  const Rect sr{0, 0, 4, 1};
  EXPECT_EQ(draw(sr, Rect{0, 0, 0, 0}, nullptr, {2, 0, 0, 0, 0, 0}, d), 1);
  uint32_t want = 0x80808080;
  // Stored weight 180 blends as 179. Each step blends over the previous result, so any other order
  // would give a different colour.
  for (uint32_t s : src) want = pix::combineWeighted(s, want, 179, 1);
  EXPECT_EQ(TESTrow(Dst, 0)[3], want);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(TESTrow(Dst, 0)[x], 0x80808080u);
}

TEST_F(ParamMapTest, MapsThatCannotCoverTheIndexDrawNothing) {
  make(Src, 8, 8);
  make(Guide, 8, 8);
  make(Dst, 8, 8);
  TESTfillRandom(Src, 1);
  TESTfillRandom(Guide, 2);
  TESTfillRandom(Dst, 3);
  const std::vector<uint32_t> before = TESTpixels(Dst);
  const Rect sr{0, 0, 8, 8};
  makeMap(3);
  // All eight entries would draw if reached, so an unchanged destination means the map was
  // refused.
  for (size_t i = 0; i < 8; ++i) entry(i, 255, 1, 1);
  // Three index bits fit this map. The cases ask for four or more, a channel of 9 bits, a negative
  // count, a sum that overflows int32, or a slot that is outside the table or empty.
  struct Case {
    int32_t slot, p2, p3, p4;
  } cases[] = {{-1, 1, 1, 1}, {32, 1, 1, 1}, {INT32_MIN, 1, 1, 1}, {MapSlot, 2, 1, 1}, {MapSlot, 9, 0, 0},
               {MapSlot, -1, 0, 0}, {MapSlot, 1, 1, INT32_MAX}, {MapSlot, 8, 8, 8}, {0, 1, 1, 1}};
  for (const auto& c : cases) {
    EffectParams ep;
    ep.p[0] = Guide;
    ep.p[1] = c.slot;
    ep.p[2] = c.p2;
    ep.p[3] = c.p3;
    ep.p[4] = c.p4;
    // An unusable map draws nothing but returns 1, unlike a missing guide, source or destination,
    // which returns 0.
    EXPECT_EQ(TESTeffect(&DRAWextParamMap, Dst, sr, nullptr, Src, sr, nullptr, ep, EffectDraw{}), 1) << c.slot;
    ASSERT_EQ(TESTpixels(Dst), before) << c.slot << " " << c.p2;
  }
  // Empty surface slots, and a guide number outside the table.
  for (int32_t g : {9, -1, 1008, INT32_MAX}) {
    EffectParams ep;
    ep.p[0] = g;
    ep.p[1] = MapSlot;
    EXPECT_EQ(TESTeffect(&DRAWextParamMap, Dst, sr, nullptr, Src, sr, nullptr, ep, EffectDraw{}), 0) << g;
  }
  // The counterpart to the refusals: the same map and surfaces do draw once slot and bit counts
  // are right.
  EXPECT_EQ(draw(sr, sr, nullptr, {1, 1, 1}, EffectDraw{}), 1);  // the map fits: drawn
  EXPECT_NE(TESTpixels(Dst), before);
  EXPECT_EQ(TESTeffect(&DRAWextParamMap, 9, sr, nullptr, Src, sr, nullptr, EffectParams{}, EffectDraw{}), 0);
  EXPECT_EQ(TESTeffect(&DRAWextParamMap, Dst, sr, nullptr, 9, sr, nullptr, EffectParams{}, EffectDraw{}), 0);
}

// Rectangles and displacements anywhere: only pixels inside the source, the
// guide and the clipped destination are touched (the sanitizer pass checks).
TEST_F(ParamMapTest, HostileRectanglesAndDisplacements) {
  make(Src, 9, 7);
  // Narrower but taller than the source, so neither surface alone bounds the readable area, which
  // is 5 x 7.
  make(Guide, 5, 11);
  make(Dst, 12, 6);
  TESTfillRandom(Src, 1);
  TESTfillRandom(Guide, 2);
  makeMap(6);
  std::mt19937 rng(3);
  for (size_t i = 0; i < 64; ++i)
    entry(i, static_cast<uint8_t>(rng()), static_cast<int16_t>(rng() % 30) - 15, static_cast<int16_t>(rng()));
  // The most extreme displacement pair, so adding it to a position near the int32 limits would
  // overflow.
  entry(5, 255, INT16_MIN, INT16_MAX);
  // The width of this rectangle does not fit in an int32, so sizes cannot be computed before
  // clipping.
  const Rect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  // Each pair is a source rectangle and a position: partly outside, near the int32 limits,
  // unbounded, and inside out.
  const Rect cases[][2] = {
      {{-3, -3, 20, 20}, {-2, -1, 0, 0}},
      {{0, 0, 9, 7}, {INT32_MAX - 3, INT32_MIN, 0, 0}},
      {huge, {0, 0, 0, 0}},
      {{4, 2, 1, 1}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    for (const Rect* clip : {static_cast<const Rect*>(nullptr), &huge}) {
      TESTfillSlot(Dst, 0);
      // Only the return value is asserted, because which pixels land is not the point here.
      EXPECT_EQ(draw(c[0], c[1], clip, {2, 2, 2, 0, 0, 0}, EffectDraw{0x10001, 100, 200, 2, {}, 0xFFFFFF}), 1);
    }
  }
  // Pixels outside the guide are not drawn: a source wider than the guide
  // leaves columns 5 onward alone.
  makeMap(0);
  entry(0, 255, 0, 0);
  TESTfillSlot(Dst, 0);
  TESTfillSlot(Src, 0xFFFFFFFF);
  EXPECT_EQ(draw(Rect{0, 0, 9, 7}, Rect{0, 0, 0, 0}, nullptr, {0, 0, 0, 0, 0, 0}, EffectDraw{}), 1);
  // The destination has 6 rows, so the source's seventh row falls off the bottom, and the guide's
  // 5 columns set the right edge.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(TESTrow(Dst, y)[x] != 0, x < 5) << x << "," << y;
}

}  // namespace
