// The raster-offset kernel: rows shifted, re-sourced and left out by their
// table entries, the clamping of source rows, rows without an entry, and the
// basic pipeline's rows on every path.
#include <gtest/gtest.h>

#include <random>

#include "support/effect_fixture.h"
#include "support/geometry_fixture.h"

namespace {

constexpr int kRaster = 54, Src = 1, Dst = 2, Tbl = 3;
constexpr uint32_t kGround = 0xFF000000;
const Rect kSurface{0, 0, 12, 30};

struct Row {
  int16_t dx, dy, key;
};
std::vector<uint8_t> rows(const std::vector<Row>& r) {
  std::vector<uint8_t> out;
  for (const Row& e : r)
    for (int16_t v : {e.dx, e.dy, e.key}) {
      out.push_back(static_cast<uint8_t>(v & 0xFF));
      out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
  return out;
}

// Source pixel (x, y) tells where it came from.
uint32_t tag(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y << 8 | x); }

class RasterTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    make(Src, 12, 30);
    make(Dst, 12, 30);
    TESTfillWith(Src, tag);
    TESTfill(Dst, kGround);
  }
  // Draws source rows 10 ... 10 + h - 1, columns 2 ... 9, at (2, 5).
  int draw(std::vector<int32_t> p, int h = 4, const Rect* srcClip = &kSurface) {
    EffectCall call;
    p.resize(18);
    call.ext = p;
    call.ext[0] = Tbl;
    call.dstClip = &kSurface;
    call.srcClip = srcClip;
    return TESTcallKernel(kRaster, Dst, {2, 5, 0, 0}, Src, {2, 10, 10, 10 + h}, call);
  }
  uint32_t at(int x, int y) { return TESTpixel(Dst, x, y); }
};

TEST_F(RasterTest, RowsByTheirEntries) {
  struct Case {
    const char* what;
    std::vector<Row> table;
    std::vector<int32_t> p;  // P1 (replaced) ...
    // destination row 5 + j: the source row it shows and its shift, or -1 when left out
    std::vector<std::pair<int, int>> want;
  } cases[] = {
      {"an empty displaced range draws in place", {{3, 1, 0}, {3, 1, 0}, {3, 1, 0}, {3, 1, 0}}, {0, 0, 0, 0, 1, 0},
       {{10, 0}, {11, 0}, {12, 0}, {13, 0}}},
      {"shifted and re-sourced", {{1, 0, 0}, {2, 1, 0}, {-1, -2, 0}, {0, 3, 0}}, {0, 0, 0, 0, 0, 0},
       {{10, 1}, {10, 2}, {14, -1}, {10, 0}}},
      {"a key outside the drawn range is left out", {{0, 0, 5}, {0, 0, 0}, {0, 0, 4}, {0, 0, -1}}, {0, 0, 0, 4, 0, 0},
       {{-1, 0}, {11, 0}, {12, 0}, {-1, 0}}},
      {"source rows clamp to the clip: the surface's top", {{0, 12, 0}, {0, 40, 0}, {0, -40, 0}, {0, 0, 0}},
       {0, 0, 0, 0, 0, 0}, {{0, 0}, {0, 0}, {29, 0}, {13, 0}}},
      {"rows before the table are drawn in place, unkeyed", {{5, 5, 9}, {5, 5, 9}}, {0, -2, 0, 0, 0, 9},
       {{10, 0}, {11, 0}, {-1, 0}, {-1, 0}}},
      {"rows past the table too", {{1, 0, 0}}, {0, 0, 0, 0, 0, 0}, {{10, 1}, {11, 0}, {12, 0}, {13, 0}}},
      {"P2 picks the first table row", {{7, 7, 7}, {7, 7, 7}, {1, 0, 0}, {2, 0, 0}}, {0, 2, 0, 0, 0, 0},
       {{10, 1}, {11, 2}, {12, 0}, {13, 0}}},
  };
  for (const auto& c : cases) {
    TESTsetTable(Tbl, rows(c.table));
    TESTfill(Dst, kGround);
    TESTeveryPathAgrees(Dst, [&] { return draw(c.p); }, c.what);
    for (size_t j = 0; j < c.want.size(); ++j) {
      const auto [sy, dx] = c.want[j];
      for (int x = 0; x < 12; ++x) {
        const int sx = x - 2 - dx + 2;  // destination x shows source column x - dx
        const bool inside = sy >= 0 && x - dx >= 2 && x - dx < 10;
        EXPECT_EQ(at(x, 5 + static_cast<int>(j)), inside ? tag(sx, sy) : kGround) << c.what << " row " << j << " x " << x;
      }
    }
  }
}

TEST_F(RasterTest, ClipsTheTableAndTheSurfaces) {
  // Without a source clip the source rectangle's own rows are the limit.
  TESTsetTable(Tbl, rows({{0, 5, 0}, {0, -9, 0}}));
  EXPECT_EQ(draw({0, 0, 0, 0, 0, 0}, 2, nullptr), 1);
  EXPECT_EQ(at(2, 5), tag(2, 10));
  EXPECT_EQ(at(2, 6), tag(2, 11));
  // A shift left of the clip drops the first source pixels.
  TESTsetTable(Tbl, rows({{-5, 0, 0}}));
  TESTfill(Dst, kGround);
  EXPECT_EQ(draw({0, 0, 0, 0, 0, 0}, 1), 1);
  EXPECT_EQ(at(0, 5), tag(5, 10));
  EXPECT_EQ(at(4, 5), tag(9, 10));
  EXPECT_EQ(at(5, 5), kGround);
  // Source columns past the surface are not read; a mirrored cell draws
  // nothing; an empty slot draws in place.
  TESTsetTable(Tbl, {});
  TESTfill(Dst, kGround);
  EffectCall call;
  call.ext[0] = Tbl;
  call.dstClip = &kSurface;
  EXPECT_EQ(TESTcallKernel(kRaster, Dst, {0, 0, 0, 0}, Src, {8, 0, 16, 1}, call), 1);
  EXPECT_EQ(at(3, 0), tag(11, 0));
  EXPECT_EQ(at(4, 0), kGround);
  EXPECT_EQ(TESTcallKernel(kRaster, Dst, {0, 1, 0, 0}, Src, {8, 0, 2, 1}, call), 1);
  EXPECT_EQ(at(0, 1), kGround);
  // A 30-row table of another kind's block, a foreign slot: in place.
  TESTsetTable(Tbl, std::vector<uint8_t>(5, 0xFF));
  TESTfill(Dst, kGround);
  EXPECT_EQ(draw({0, 0, 0, 0, 0, 0}, 1), 1);
  EXPECT_EQ(at(2, 5), tag(2, 10));
  EXPECT_EQ(TESTcallKernel(kRaster, Dst, {0, 0, 0, 0}, 9, {0, 0, 2, 1}, call), 0);
}

TEST_F(RasterTest, FastRowsMatchTheReference) {
  std::mt19937 rng(54);
  make(4, 820, 6);
  make(5, 820, 6);
  std::vector<Row> table(8);
  int runs = 0;
  for (int w = 0; w <= 68; ++w) {
    const int width = w == 68 ? 800 : w;
    for (int off = 0; off < 8; ++off) {
      TESTfillWith(4, [&](int, int) { return static_cast<uint32_t>(rng()); });
      TESTfillWith(5, [&](int, int) { return static_cast<uint32_t>(rng()); });
      for (Row& r : table) r = {static_cast<int16_t>(rng() % 9 - 4), static_cast<int16_t>(rng() % 3 - 1),
                                static_cast<int16_t>(rng() % 3)};
      TESTsetTable(Tbl, rows(table));
      EffectCall call;
      call.ext[0] = Tbl;
      call.ext[1] = static_cast<int32_t>(rng() % 4) - 1;
      call.ext[2] = 0;
      call.ext[3] = 1;
      call.ext[4] = 1;
      call.ext[5] = 2;
      call.params.alphaMode = static_cast<int32_t>(rng() % 6) - 1;
      call.params.alpha = static_cast<int32_t>(rng() % 256);
      call.params.tone = (off & 1) ? static_cast<int32_t>(rng() % 256) : 255;
      call.params.drawFlags = (rng() & 1) ? 0x10003u : 0x10001u;
      for (int i = 0; i < 3; ++i) call.toneAdds[i] = static_cast<int32_t>(rng() % 100) - 50;
      const Rect clip{0, 0, 820, 6};
      call.dstClip = &clip;
      call.srcClip = &clip;
      const bool same = off >= 4;
      if (off & 2) {
        call.key = TESTpixel(4, 5, 2);
        TESTseedKey(4, call.key);
      }
      const int dst = same ? 4 : 5;
      TESTeveryPathAgrees(dst, [&] { return TESTcallKernel(kRaster, dst, {8 + off - 4, 1, 0, 0}, 4, {8, 1, 8 + width, 5}, call); },
                          "width " + std::to_string(width) + " offset " + std::to_string(off));
      ++runs;
    }
  }
  EXPECT_EQ(runs, 69 * 8);
}

}  // namespace
