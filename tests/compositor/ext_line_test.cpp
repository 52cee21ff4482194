// The line and polyline kernels: the horizontal example, coverage across a
// diagonal, the weights of the modes, tone additions on uncovered pixels,
// long lines, the reach of the step records, and chains of points from a
// table slot.
#include <gtest/gtest.h>

#include <cmath>

#include "compositor/ext_geometry.h"
#include "support/geometry_fixture.h"

namespace {

constexpr int kLine = 38, kPolyline = 39;
constexpr uint32_t kGround = 0xFF102030;

struct Seg {
  int32_t x0, y0, x1, y1, width, ext0 = 0, ext1 = 0;
};

EffectCall lineCall(uint32_t colour, const Seg& s, const Rect* clip) {
  EffectCall call;
  call.ext = {static_cast<int32_t>(colour), s.x0, s.y0, s.x1, s.y1, s.width, s.ext0, s.ext1};
  call.ext.resize(18);
  call.dstClip = clip;
  return call;
}

int drawLine(int dst, EffectCall& call) { return TESTcallKernel(kLine, dst, Rect{0, 0, 0, 0}, 0, Rect{0, 0, 0, 0}, call); }

class LineTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    make(2, 300, 200);
    TESTfill(2, kGround);
  }
  const Rect clip_{0, 0, 300, 200};
};

TEST_F(LineTest, HorizontalExample) {
  EffectCall call = lineCall(0xFFAABBCC, {100, 100, 200, 100, 4}, &clip_);
  ASSERT_EQ(drawLine(2, call), 1);
  // Rows 99-102 covered at columns 100-199; the margin rows 97-98, column 99
  // and the cut columns 200-201 keep the ground.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const bool covered = y >= 99 && y <= 102 && x >= 100 && x <= 199;
      ASSERT_EQ(TESTpixel(2, x, y), covered ? 0xFFAABBCCu : kGround) << x << "," << y;
    }
}

TEST_F(LineTest, SegmentsThatDrawNothing) {
  const Seg cases[] = {
      {100, 100, 200, 100, 0},          // width 0
      {50, 60, 50, 60, 3},              // equal end points
      {100, 100, 200, 100, 4, -60, -60}, // extensions shorten it away
      {-40000, 10, 100, 10, 2},         // end points out of reach
      {10, 10, 100, 32768, 2},
      {10, 10, 100, 10, 40000},         // width out of reach
      {10, 10, 100, 10, 2, -32768, 0},
  };
  for (const Seg& s : cases) {
    EffectCall call = lineCall(0xFFFFFFFF, s, &clip_);
    EXPECT_EQ(drawLine(2, call), 1) << s.x0 << "," << s.y0 << " w " << s.width;
    for (uint32_t v : TESTpixels(2)) ASSERT_EQ(v, kGround);
  }
  EffectCall call = lineCall(0xFFFFFFFF, {1, 1, 9, 9, 2}, &clip_);
  EXPECT_EQ(drawLine(7, call), 0) << "empty destination slot";
}

// White over black in mode 0: each channel is the coverage. Across the line
// the coverage ramps up on one side and down on the other; the ends are cut
// straight across.
TEST_F(LineTest, DiagonalCoverage) {
  TESTfill(2, 0xFF000000);
  const Seg s{60, 40, 180, 130, 3};
  EffectCall call = lineCall(0xFFFFFFFF, s, &clip_);
  ASSERT_EQ(drawLine(2, call), 1);
  const double len = std::hypot(120.0, 90.0), ux = 120.0 / len, uy = 90.0 / len;
  int partial[2] = {0, 0}, full = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const uint32_t v = TESTpixel(2, x, y);
      const int q = static_cast<int>(v & 0xFF);
      ASSERT_EQ(v & 0xFFFFFF, static_cast<uint32_t>(q * 0x10101)) << x << "," << y;
      const double along = (x - s.x0) * ux + (y - s.y0) * uy;
      const double across = (x - s.x0) * uy - (y - s.y0) * ux;
      if (along < -1.0 || along > len + 1.0 || std::fabs(across) > 3.5) {
        ASSERT_EQ(q, 0) << "outside at " << x << "," << y;
        continue;
      }
      if (along < 1.0 || along > len - 1.0) continue;  // the cut ends
      if (q == 255) ++full;
      else if (q > 0) ++partial[across > 0];
    }
  EXPECT_GT(partial[0], 30);
  EXPECT_GT(partial[1], 30);
  EXPECT_GT(full, 150);
  // Straight ends: past either end along the line nothing is drawn.
  for (double t : {-3.0, -2.0, len + 2.0, len + 3.0})
    for (double a = -1.0; a <= 1.0; a += 0.5) {
      const int x = static_cast<int>(std::lround(s.x0 + t * ux + a * uy));
      const int y = static_cast<int>(std::lround(s.y0 + t * uy - a * ux));
      EXPECT_EQ(TESTpixel(2, x, y), 0xFF000000u) << t << " " << a;
    }
}

// A fully covered pixel in each mode: {mode, alpha, tone, k, colour, ground} -> result.
TEST_F(LineTest, ModeWeights) {
  struct Case {
    const char* what;
    int32_t mode, alpha, tone, k;
    uint32_t colour, ground, want;
  } cases[] = {
      {"subtract, alpha 1", 3, 1, 255, 255, 0xFFFFFFFF, 0xFFFFFFFF, 0x01010101},
      {"subtract, alpha 128", 3, 128, 255, 255, 0xFFFFFFFF, 0xFFFFFFFF, 0x01010101},
      {"subtract, alpha 255", 3, 255, 255, 255, 0xFFFFFFFF, 0xFFFFFFFF, 0x01010101},
      {"add at half weight", 2, 128, 255, 255, 0x80C8C8C8, 0x000A0A0A, 0x406E6E6E},
      {"normal, toned", 0, 255, 128, 0, 0xFFFFFFFF, 0x00000000, 0x7F7F7F7F},
      {"blend at alpha 128", 1, 128, 255, 127, 0xFFFFFFFF, 0x00000000, 0x7F7F7F7F},
      {"tone and alpha as stored", 2, 512, 255, 255, 0x00101010, 0x00000000, 0x00202020},
  };
  for (const Case& c : cases) {
    TESTfill(2, c.ground);
    EffectCall call = lineCall(c.colour, {100, 100, 200, 100, 4}, &clip_);
    call.params.alphaMode = c.mode;
    call.params.alpha = c.alpha;
    call.params.tone = c.tone;
    for (auto& w : call.dstWeights) w = c.k;
    ASSERT_EQ(drawLine(2, call), 1);
    EXPECT_EQ(TESTpixel(2, 150, 100), c.want) << c.what;
    EXPECT_EQ(TESTpixel(2, 150, 95), c.ground) << c.what;
  }
}

// The tone additions go to every written pixel of a span, coverage 0
// included: the line's whole quadrilateral is tinted.
TEST_F(LineTest, ToneAdditionsReachUncoveredPixelsOfTheSpan) {
  EffectCall call = lineCall(0xFF000000, {100, 100, 200, 100, 4}, &clip_);
  call.toneAdds[0] = 5;
  call.toneAdds[1] = -6;
  call.toneAdds[2] = 0x10007;  // only the low 16 bits count
  ASSERT_EQ(drawLine(2, call), 1);
  auto lanes = [](uint32_t v, int b, int g, int r) {
    return (v & 0xFF000000u) | static_cast<uint32_t>(((v >> 16) & 0xFF) + r) << 16 |
           static_cast<uint32_t>(((v >> 8) & 0xFF) + g) << 8 | static_cast<uint32_t>((v & 0xFF) + b);
  };
  for (int x = 99; x <= 201; ++x) {
    EXPECT_EQ(TESTpixel(2, x, 97), lanes(kGround, 5, -6, 7)) << "margin row at " << x;
    EXPECT_EQ(TESTpixel(2, x, 98), lanes(kGround, 5, -6, 7)) << "margin row at " << x;
  }
  EXPECT_EQ(TESTpixel(2, 150, 100), lanes(0xFF000000, 5, 0, 7)) << "covered: the colour plus the additions";
  EXPECT_EQ(TESTpixel(2, 150, 96), kGround);
  EXPECT_EQ(TESTpixel(2, 202, 100), kGround);
  EXPECT_EQ(TESTpixel(2, 98, 100), kGround);
}

// Longer than 2048 pixels: the direction terms need more than 32 bits.
TEST_F(LineTest, LongLineCrossesTheWholeClip) {
  make(3, 800, 600);
  TESTfill(3, kGround);
  const Rect clip{0, 0, 800, 600};
  EffectCall call = lineCall(0xFF00FF00, {-3000, 300, 3800, 300, 4}, &clip);
  ASSERT_EQ(drawLine(3, call), 1);
  for (int y = 290; y < 310; ++y)
    for (int x = 0; x < 800; ++x)
      ASSERT_EQ(TESTpixel(3, x, y), y >= 299 && y <= 302 ? 0xFF00FF00u : kGround) << x << "," << y;
}

// A clip above or left of the line, and no clip at all (the surface's
// bounds), show the same pixels as a full draw.
TEST_F(LineTest, ClipsShowTheSameVisiblePart) {
  const Seg segs[] = {{20, 30, 250, 170, 5, 3, -2}, {280, 10, 30, 150, 2}, {150, 5, 152, 190, 7, 1, 1}};
  for (const Seg& s : segs) {
    TESTfill(2, kGround);
    EffectCall call = lineCall(0xC0FF8040, s, &clip_);
    drawLine(2, call);
    const std::vector<uint32_t> full = TESTpixels(2);
    for (const Rect& clip : {Rect{0, 77, 300, 200}, Rect{131, 0, 300, 200}, Rect{40, 60, 200, 140}}) {
      TESTfill(2, kGround);
      call.dstClip = &clip;
      drawLine(2, call);
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
          const bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
          ASSERT_EQ(TESTpixel(2, x, y), in ? full[y * 300 + x] : kGround) << x << "," << y;
        }
    }
    TESTfill(2, kGround);
    call.dstClip = nullptr;
    drawLine(2, call);
    EXPECT_EQ(TESTpixels(2), full);
  }
}

// ---- polylines ----

class PolylineTest : public LineTest {
 protected:
  // The expected picture: the given segments drawn one by one.
  std::vector<uint32_t> segments(const std::vector<Seg>& segs, uint32_t colour) {
    TESTfill(2, kGround);
    for (const Seg& s : segs) {
      EffectCall call = lineCall(colour, s, &clip_);
      drawLine(2, call);
    }
    std::vector<uint32_t> out = TESTpixels(2);
    TESTfill(2, kGround);
    return out;
  }
  EffectCall polyCall(int32_t slot, int32_t first, int32_t count, int32_t angle, uint32_t colour, int32_t width) {
    EffectCall call;
    call.ext = {slot, first, count, angle, static_cast<int32_t>(colour), width, 0, 0};
    call.ext.resize(18);
    call.dstClip = &clip_;
    call.params.x = 50;
    call.params.y = 60;
    return call;
  }
  int drawPoly(EffectCall& call) { return TESTcallKernel(kPolyline, 2, Rect{0, 0, 0, 0}, 0, Rect{0, 0, 0, 0}, call); }
};

TEST_F(PolylineTest, ChainsOfPoints) {
  const uint32_t colour = 0xFFEE7711;
  struct Case {
    const char* what;
    std::vector<TESTpoint> points;
    int32_t first, count, angle;
    float zoomX, zoomY;
    std::vector<Seg> want;
  } cases[] = {
      {"a skipped middle point", {{0, 0, 0}, {-1, 90, 90}, {0, 100, 20}}, 0, 3, 0, 1, 1, {{50, 60, 150, 80, 3}}},
      {"bit 0 ends the chain after its segment",
       {{1, 0, 0}, {1, 40, 0}, {0, 40, 40}},
       0,
       3,
       0,
       1,
       1,
       {{50, 60, 90, 60, 3}}},
      {"a quarter turn", {{0, 0, 0}, {0, 10, 0}}, 0, 2, 16384, 1, 1, {{50, 60, 50, 70, 3}}},
      {"zoomed", {{0, 0, 0}, {0, 10.7f, 5}, {0, 20, 30}}, 0, 3, 0, 2, 0.5f, {{50, 60, 71, 62, 3}, {71, 62, 90, 75, 3}}},
      {"a first index inside the table", {{0, 0, 0}, {0, 30, 0}, {0, 30, 30}}, 1, 2, 0, 1, 1, {{80, 60, 80, 90, 3}}},
      {"points beyond the block", {{0, 0, 0}, {0, 30, 0}}, -1, 8, 0, 1, 1, {{50, 60, 80, 60, 3}}},
      {"no points", {{0, 0, 0}, {0, 30, 0}}, 0, 0, 0, 1, 1, {}},
      {"negative count", {{0, 0, 0}, {0, 30, 0}}, 0, -2, 0, 1, 1, {}},
  };
  for (const Case& c : cases) {
    const std::vector<uint32_t> want = segments(c.want, colour);
    TESTsetTable(5, TESTpointRecords(c.points));
    EffectCall call = polyCall(5, c.first, c.count, c.angle, colour, 3);
    call.params.zoomX = c.zoomX;
    call.params.zoomY = c.zoomY;
    EXPECT_EQ(drawPoly(call), 1) << c.what;
    EXPECT_EQ(TESTpixels(2), want) << c.what;
  }
}

TEST_F(PolylineTest, SlotsThatHoldNoPoints) {
  TESTsetTable(3, TESTpointRecords({{0, 0, 0}, {0, 30, 30}}));
  for (int32_t slot : {-1, 32, 4, 1 << 30}) {
    EffectCall call = polyCall(slot, 0, 2, 0, 0xFFFFFFFF, 2);
    EXPECT_EQ(drawPoly(call), 1) << slot;
    for (uint32_t v : TESTpixels(2)) ASSERT_EQ(v, kGround) << slot;
  }
  // A huge count over a short block visits only the block.
  const std::vector<uint32_t> want = segments({{50, 60, 80, 90, 2}}, 0xFFFFFFFF);
  EffectCall call = polyCall(3, 0, INT32_MAX, 0, 0xFFFFFFFF, 2);
  EXPECT_EQ(drawPoly(call), 1);
  EXPECT_EQ(TESTpixels(2), want);
}

}  // namespace
