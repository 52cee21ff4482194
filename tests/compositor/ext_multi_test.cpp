// The multi-draw kernel: one draw per record at the record's position and
// zoom, skipped records, the restored cell record, and the cases that draw
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "compositor/ext_geometry.h"
#include "support/geometry_fixture.h"

namespace {

// Drives kernel 47 with a solid ink source over a plain ground and judges the draws from the
// pixels left behind. SetUp builds both surfaces and a cell record; a test then puts records in
// table slot 6, sets the slot, first index and count in ext[0] to ext[2], and calls draw(). The
// bounding box gives place and size, the pixel count gives how many draws landed, and a byte
// compare of the cell record shows whether the kernel put it back.
constexpr int kMulti = 47;
constexpr uint32_t kGround = 0xFF000000, kInk = 0xFFC08040;

class MultiTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    make(1, 32, 16);
    make(2, 240, 160);
    TESTfill(1, kInk);
    TESTfill(2, kGround);
    // A cell record with every word set, so that any change shows.
    uint8_t* raw = reinterpret_cast<uint8_t*>(&call_.params);
    // Consecutive bytes differ because the step is 7. Position and zoom keep this pattern, so a
    // correct picture can come only from the values in the records.
    for (size_t i = 0; i < sizeof call_.params; ++i) raw[i] = static_cast<uint8_t>(0x40 + i * 7);
    // These fields need real values for the draw, and must be set after the fill or it would
    // overwrite them.
    call_.params.drawFlags = 0x10003u;
    call_.params.tone = 255;
    call_.params.alpha = 255;
    call_.params.alphaMode = 0;
    call_.params.srcW = 32;
    call_.params.srcH = 16;
    call_.params.anchorX = 10;
    call_.params.anchorY = 5;
    // Tests store their records under this slot number; the count in ext[2] is left for each test
    // to set.
    call_.ext[0] = 6;
    call_.ext[1] = 0;
    call_.dstClip = &clip_;
  }
  // The destination rectangle stays at the origin, so where the ink lands is decided by the record
  // and the anchor.
  int draw() { return TESTcallKernel(kMulti, 2, Rect{0, 0, 32, 16}, 1, Rect{0, 0, 32, 16}, call_); }
  // The bounding box of the inked pixels; empty when there are none.
  Rect inked() {
    // The box starts inside out, so the first inked pixel sets all four edges; with no ink, left
    // stays greater than right.
    Rect box{240, 160, 0, 0};
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 240; ++x)
        if (TESTpixel(2, x, y) == kInk) {
          box.left = std::min(box.left, x);
          box.top = std::min(box.top, y);
          box.right = std::max(box.right, x + 1);
          box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
  }
  // Pixels are counted once even where draws overlap, so tests that multiply by 32 * 16 need
  // records that stay apart.
  int inkedCount() {
    int n = 0;
    for (uint32_t v : TESTpixels(2)) n += v == kInk;
    return n;
  }
  EffectCall call_;
  const Rect clip_{0, 0, 240, 160};
};

bool sameRect(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(MultiTest, PositionsAndZooms) {
  struct Case {
    const char* what;
    TESTmultiRecord record;
    // The box before clipping. Unscaled, 100.9 becomes 100, less anchor 10 is 90. At zoom 2 the
    // anchor doubles: 100 - 20 = 80. In the last case 12.75 - 15 = -2.25 gives -2, and 48 columns
    // end at 46; dropping the fraction first would give -3 and end at 45.
    Rect want;
  } cases[] = {
      {"unscaled: the fraction goes before the anchor", {0, 100.9f, 50.0f, 0, 0, 1, 1, 1}, {90, 45, 122, 61}},
      {"scaled", {0, 100.0f, 50.0f, 0, 0, 2, 2, 1}, {80, 40, 144, 72}},
      {"scaled: the fraction takes part", {0, 12.75f, 20.5f, 0, 0, 1.5f, 1, 1}, {-2, 15, 46, 31}},
  };
  for (const Case& c : cases) {
    TESTfill(2, kGround);
    TESTsetTable(6, TESTmultiRecords({c.record}));
    call_.ext[2] = 1;
    ASSERT_EQ(draw(), 1) << c.what;
    const Rect box = inked();
    // Only left and top need cutting, since each expected right and bottom edge lies within the
    // 240 x 160 surface.
    const Rect want{std::max(c.want.left, 0), std::max(c.want.top, 0), c.want.right, c.want.bottom};
    EXPECT_TRUE(sameRect(box, want)) << c.what << ": " << box.left << "," << box.top << "," << box.right << ","
                                     << box.bottom;
    // A count equal to the box area proves the box is filled without holes, which the box alone
    // would not show.
    EXPECT_EQ(inkedCount(), (want.right - want.left) * (want.bottom - want.top)) << c.what;
  }
}

TEST_F(MultiTest, SkippedRecordsAndTheRestoredCell) {
  TESTsetTable(6, TESTmultiRecords({{0, 20.0f, 10.0f, 3, 4, 1, 1, 1},
                                    {0xFFFFFFFFu, 120.0f, 10.0f, 0, 0, 1, 1, 1},
                                    {0, 150.0f, 100.0f, 5, 6, 1, 1, 1}}));
  call_.ext[2] = 3;
  const DrawParamBlock before = call_.params;
  ASSERT_EQ(draw(), 1);
  EXPECT_EQ(std::memcmp(&before, &call_.params, sizeof before), 0);
  // 1024 pixels mean two whole draws, so a skipped record does not end the walk over those after
  // it.
  EXPECT_EQ(inkedCount(), 2 * 32 * 16);
  EXPECT_EQ(TESTpixel(2, 10, 5), kInk);     // first record, less the anchor
  EXPECT_EQ(TESTpixel(2, 140, 95), kInk);   // third
  EXPECT_EQ(TESTpixel(2, 110, 5), kGround); // the skipped second
}

TEST_F(MultiTest, RecordsThatDrawNothing) {
  TESTsetTable(6, TESTmultiRecords({{0, 20.0f, 10.0f, 0, 0, 1, 1, 1}, {0, 80.0f, 60.0f, 0, 0, 1, 1, 1}}));
  struct Case {
    const char* what;
    int32_t slot, first, count;
    // The walk is cut to the two stored records: first -1 with count 2 covers -1 and 0, and only 0
    // exists, giving one draw.
    int draws;
  } cases[] = {
      {"no records", 6, 0, 0, 0},         {"negative count", 6, 0, -3, 0},
      {"slot below 0", -1, 0, 2, 0},      {"slot above 31", 32, 0, 2, 0},
      {"empty slot", 7, 0, 2, 0},         {"count beyond the block", 6, 0, 1000000000, 2},
      {"first before the block", 6, -1, 2, 1}, {"first beyond the block", 6, 2, 2, 0},
  };
  for (const Case& c : cases) {
    TESTfill(2, kGround);
    call_.ext[0] = c.slot;
    call_.ext[1] = c.first;
    call_.ext[2] = c.count;
    const DrawParamBlock before = call_.params;
    // A list with nothing to draw still returns 1; 0 is kept for missing parameters or surfaces.
    EXPECT_EQ(draw(), 1) << c.what;
    EXPECT_EQ(inkedCount(), c.draws * 32 * 16) << c.what;
    EXPECT_EQ(std::memcmp(&before, &call_.params, sizeof before), 0) << c.what;
  }
}

TEST_F(MultiTest, MissingParametersOrSourceGiveZero) {
  TESTsetTable(6, TESTmultiRecords({{0, 20.0f, 10.0f, 0, 0, 1, 1, 1}}));
  call_.ext[2] = 1;
  call_.withParams = false;
  EXPECT_EQ(draw(), 0);
  call_.withParams = true;
  const DrawParamBlock before = call_.params;
  // SetUp fills slots 1 and 2 only, so slot 9 has no source surface.
  EXPECT_EQ(TESTcallKernel(kMulti, 2, Rect{0, 0, 32, 16}, 9, Rect{0, 0, 32, 16}, call_), 0);
  EXPECT_EQ(std::memcmp(&before, &call_.params, sizeof before), 0);
  EXPECT_EQ(inkedCount(), 0);
}

// Positions whose 16.16 form leaves 32 bits, NaN and infinite values:
// the conversion gives 0x80000000 and the draws are clipped away.
TEST_F(MultiTest, OutOfRangeRecordValues) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // 40000 * 65536 is 2621440000, past the largest int32 of 2147483647. The later records put NaN,
  // infinities and huge values in the zooms too.
  TESTsetTable(6, TESTmultiRecords({{0, 40000.0f, 10.0f, -40000.0f, 1e30f, 1, 1, 1},
                                    {0, nan, inf, nan, -inf, 1, 1, 1},
                                    {0, 30.0f, 20.0f, 0, 0, nan, inf, -inf},
                                    {0, 30.0f, 20.0f, 0, 0, 3e9f, -3e9f, 1}}));
  call_.ext[2] = 4;
  const DrawParamBlock before = call_.params;
  // Unusable values are not a failure, and the cell record must come back intact after them as
  // well.
  EXPECT_EQ(draw(), 1);
  EXPECT_EQ(std::memcmp(&before, &call_.params, sizeof before), 0);
  EXPECT_EQ(inkedCount(), 0);
}

}  // namespace
