// The number kernel: the glyph list by sign, padding and affixes, the glyph
// origins by alignment, mirrored cells, and the cell record put back.
#include <gtest/gtest.h>

#include "support/effect_fixture.h"
#include "support/geometry_fixture.h"

namespace {

constexpr int kNumber = 61, Src = 1, Dst = 2;
constexpr uint32_t kGround = 0xFF000000;

// Glyph g, column c of the strip.
uint32_t glyph(int x, int) { return 0xFF000000u | static_cast<uint32_t>(((x / 10) << 8) | ((x % 10) + 1)); }

class NumberTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    make(Src, 130, 4);
    make(Dst, 420, 4);
    TESTfillWith(Src, glyph);
    TESTfill(Dst, kGround);
    call_.params.srcW = 10;
    call_.params.srcH = 4;
    call_.params.x = 300;
  }
  int draw(std::vector<int32_t> p) {
    p.resize(18);
    call_.ext = p;
    return TESTcallKernel(kNumber, Dst, {0, 0, 0, 4}, Src, {0, 0, 10, 4}, call_);
  }
  // The glyphs drawn, left to right, with the column each starts at.
  std::vector<std::pair<int, int>> drawn() {
    std::vector<std::pair<int, int>> out;
    for (int x = 0; x < 420; ++x) {
      const uint32_t v = TESTpixel(Dst, x, 0);
      if (v != kGround && (v & 0xFF) == 1) out.push_back({static_cast<int>((v >> 8) & 0xFF), x});
    }
    return out;
  }
  std::vector<int> glyphs() {
    std::vector<int> out;
    for (auto [g, x] : drawn()) out.push_back(g);
    return out;
  }
  EffectCall call_;
};

TEST_F(NumberTest, GlyphLists) {
  struct Case {
    std::vector<int32_t> p;  // P1 ... P11
    std::vector<int> want;
  } cases[] = {
      {{5, 2, 0, 0, -1, 10, 0, -1, -1, -1, -1}, {11, 0}},
      {{5, 1, 0, 0, -1, 10, 0, -1, -1, -1, -1}, {0}},
      {{5, -1, 0, 0, -1, 10, -5, -1, -1, -1, -1}, {5}},
      {{3, 0, 0, 0, -1, 10, 12345, -1, -1, -1, -1}, {3, 4, 5}},
      {{5, 0, 1, 0, 0, 10, -42, -1, -1, -1, -1}, {10, 0, 0, 4, 2}},
      {{5, 0, 0, 0, 0, 10, -42, -1, -1, -1, -1}, {0, 0, 10, 4, 2}},
      {{5, 0, 2, 0, 0, 10, -7, -1, -1, -1, -1}, {0, 0, 0, 0, 7}},
      {{0, 0, 0, 0, -1, 10, 7, -1, -1, -1, -1}, {}},
      {{-4, 0, 0, 0, -1, 10, 7, -1, -1, -1, -1}, {}},
      {{20, 0, 0, 0, -1, 10, 5, 1, 2, 3, 4}, {1, 2, 5, 3, 4}},
      {{25, 0, 0, 0, 0, 10, 1, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      // A full list drops the later appends: the sign and the outer prefix.
      {{25, 1, 1, 0, 0, 10, 1, 9, -1, -1, -1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {{3, 1, 1, 0, 0, 10, 1, 9, -1, -1, -1}, {11, 0, 1}},
      {{20, 0, 0, 0, -1, 10, INT32_MIN, -1, -1, -1, -1}, {10, 2, 1, 4, 7, 4, 8, 3, 6, 4, 8}},
  };
  for (const auto& c : cases) {
    TESTfill(Dst, kGround);
    EXPECT_EQ(draw(c.p), 1);
    EXPECT_EQ(glyphs(), c.want) << c.p[0] << " " << c.p[6];
  }
}

TEST_F(NumberTest, OriginsByAlignmentAndTheRecordPutBack) {
  struct Case {
    int32_t align, spacing, value;
    std::vector<int> origins;  // from the anchor point (x = 300)
  } cases[] = {
      {0, 16, 123, {-32, -16, 0}}, {-1, 16, 123, {0, 16, 32}}, {1, 16, 123, {-16, 0, 16}}, {1, 15, 12, {-7, 7}},
  };
  for (const auto& c : cases) {
    TESTfill(Dst, kGround);
    call_.params.srcX = 0;
    call_.params.anchorX = 0;
    EXPECT_EQ(draw({9, 0, 0, c.align, -1, c.spacing, c.value, -1, -1, -1, -1}), 1);
    std::vector<int> origins;
    for (auto [g, x] : drawn()) origins.push_back(x - 300);
    EXPECT_EQ(origins, c.origins) << c.align << " " << c.spacing;
    EXPECT_EQ(call_.params.srcX, 0);
    EXPECT_EQ(call_.params.anchorX, 0);
  }
  // Without draw parameters the kernel draws nothing and says so.
  call_.withParams = false;
  EXPECT_EQ(draw({9, 0, 0, 0, -1, 10, 5, -1, -1, -1, -1}), 0);
}

TEST_F(NumberTest, MirroredCellFlipsTheWholeNumber) {
  call_.params.zoomX = -1.0f;
  call_.params.x = 100;
  call_.params.anchorX = 0;
  EXPECT_EQ(draw({9, 0, 0, -1, -1, 10, 12, -1, -1, -1, -1}), 1);
  // Glyph 1 on 89-98 and glyph 2 on 79-88, each flipped.
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(TESTpixel(Dst, 98 - c, 0), glyph(10 + c, 0)) << c;
    EXPECT_EQ(TESTpixel(Dst, 88 - c, 0), glyph(20 + c, 0)) << c;
  }
  EXPECT_EQ(TESTpixel(Dst, 99, 0), kGround);
  EXPECT_EQ(TESTpixel(Dst, 78, 0), kGround);
  EXPECT_EQ(call_.params.anchorX, 0);
  // Doubled: glyphs 20 columns wide from the scaled anchor.
  TESTfill(Dst, kGround);
  call_.params.zoomX = 2.0f;
  call_.params.anchorX = 3;
  EXPECT_EQ(draw({9, 0, 0, -1, -1, 10, 12, -1, -1, -1, -1}), 1);
  EXPECT_EQ(TESTpixel(Dst, 94, 0), glyph(10, 0));
  EXPECT_EQ(TESTpixel(Dst, 93, 0), kGround);
  EXPECT_EQ(TESTpixel(Dst, 114, 0), glyph(20, 0));  // offset 10 scaled: 100 - (3 - 10) * 2
  EXPECT_EQ(call_.params.anchorX, 3);
}

}  // namespace
