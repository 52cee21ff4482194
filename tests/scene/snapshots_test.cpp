// Screen snapshots: the averaging, drawing back 1:1 and scaled with
// clipping, the overlays and the ScrSnap codes.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "game/adventure/snapshot_block.h"
#include "platform/display/picture_load.h"
#include "scene/effects/snapshots.h"
#include "scene_run.h"
#include "support/picture_writer.h"
#include "support/scene_fixture.h"
#include "support/surface_fixture.h"

namespace {

using Bgr = std::array<int, 3>;

Bgr pixelOf(const uint8_t* buffer, int w, int i, int j) {
  // Three bytes a pixel in blue, green, red order, rows packed without padding: pixel (1, 2) of a
  // 120 wide buffer starts at byte (2 * 120 + 1) * 3 = 723.
  const uint8_t* p = buffer + (static_cast<size_t>(j) * w + i) * 3;
  return {p[0], p[1], p[2]};
}

Bgr surfacePixel(int slot, int x, int y) {
  // Byte 3 is dropped, so a surface pixel compares directly with a buffer pixel; the tests that
  // care about it read the row themselves.
  const uint32_t v = TESTrow(slot, y)[x];
  return {static_cast<int>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v >> 16 & 0xFF)};
}

// Blue = x, green = y, red = x + y (low bytes), alpha 0x80.
void gradient(int slot, int w, int h) {
  DXGLmakeSurf(slot, w, h, 0);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = TESTrow(slot, y);
    for (int x = 0; x < w; ++x)
      row[x] = 0x80000000u | static_cast<uint32_t>((x + y) & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 |
               static_cast<uint32_t>(x & 0xFF);
  }
}

// A buffer whose pixel (i, j) is (i, j, 7).
std::vector<uint8_t> patternBuffer() {
  // The 120 x 90 coordinates fit in a byte, so each pixel names its own place in the buffer; the
  // constant red 7 tells it from the 0x11223344 background, whose red is 0x22.
  std::vector<uint8_t> b(SnapBufferSize);
  for (int j = 0; j < SnapHeight; ++j)
    for (int i = 0; i < SnapWidth; ++i) {
      uint8_t* p = &b[(static_cast<size_t>(j) * SnapWidth + i) * 3];
      p[0] = static_cast<uint8_t>(i);
      p[1] = static_cast<uint8_t>(j);
      p[2] = 7;
    }
  return b;
}

using SnapshotTest = DisplayTest;

const uint32_t NoOps[SnapOverlayCount] = {};
const char NoNames[SnapOverlayCount][SnapNameSize] = {};

TEST_F(SnapshotTest, AveragesTheScreenArea) {
  uint8_t buffer[SnapBufferSize];
  TESTsolidSurface(40, 800, 600, 0xFF1E140Au);
  ASSERT_EQ(SNAPcopyScreen(buffer, 40, SnapWidth, SnapHeight, 2, 2, NoOps, NoNames), 1);
  for (int j = 0; j < SnapHeight; ++j)
    for (int i = 0; i < SnapWidth; ++i) ASSERT_EQ(pixelOf(buffer, SnapWidth, i, j), (Bgr{10, 20, 30})) << i << "," << j;
  // Samples at x 0, 3, 7, 10, 13, 17, ... and y likewise: pixel (1, 2)
  // averages x 7 and 10 over y 13 and 17.
  gradient(41, 800, 600);
  // Blue is (7 + 10) / 2 = 8.5, cut to 8; green is (13 + 17) / 2 = 15; red averages 20, 23, 24 and
  // 27 to 23.5, cut to 23. The fractions are dropped, not rounded.
  ASSERT_EQ(SNAPcopyScreen(buffer, 41, SnapWidth, SnapHeight, 2, 2, NoOps, NoNames), 1);
  EXPECT_EQ(pixelOf(buffer, SnapWidth, 1, 2), (Bgr{8, 15, 23}));
  EXPECT_EQ(pixelOf(buffer, SnapWidth, 0, 0), (Bgr{1, 1, 3}));
  // A 400 x 300 source: samples outside it read 0.
  gradient(42, 400, 300);
  // The sampling steps do not adapt to the source's size, so pixel (1, 2) is the same as before.
  // Column 119 samples near x 793 and row 89 near y 593, both past this surface, and one
  // coordinate outside is enough to give black.
  ASSERT_EQ(SNAPcopyScreen(buffer, 42, SnapWidth, SnapHeight, 2, 2, NoOps, NoNames), 1);
  EXPECT_EQ(pixelOf(buffer, SnapWidth, 1, 2), (Bgr{8, 15, 23}));
  EXPECT_EQ(pixelOf(buffer, SnapWidth, 119, 89), (Bgr{0, 0, 0}));
  EXPECT_EQ(pixelOf(buffer, SnapWidth, 119, 0), (Bgr{0, 0, 0}));
  EXPECT_EQ(pixelOf(buffer, SnapWidth, 0, 89), (Bgr{0, 0, 0}));
}

TEST_F(SnapshotTest, RefusesBadSizesAndLeavesTheBuffer) {
  TESTsolidSurface(40, 800, 600, 0xFF1E140Au);
  std::vector<uint8_t> buffer(SnapBufferSize, 0x55);
  struct Case {
    int surface, w, h, sx, sy;
  };
  // One bad argument a row: width 0, width 800, height 0, a zero horizontal and a zero then
  // negative vertical sample count, slot -1, and slot 43, which this test never makes.
  const Case cases[] = {{40, 0, 90, 2, 2}, {40, 800, 90, 2, 2}, {40, 120, 0, 2, 2}, {40, 120, 90, 0, 2},
                        {40, 120, 90, 2, 0}, {40, 120, 90, 2, -3}, {-1, 120, 90, 2, 2}, {43, 120, 90, 2, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(SNAPcopyScreen(buffer.data(), c.surface, c.w, c.h, c.sx, c.sy, NoOps, NoNames), 0) << c.w << c.sy;
    // The 0x55 fill would show even a partial write made before the refusal.
    EXPECT_EQ(buffer, std::vector<uint8_t>(SnapBufferSize, 0x55));
  }
  EXPECT_EQ(SNAPcopyScreen(nullptr, 40, 120, 90, 2, 2, NoOps, NoNames), 0);
  EXPECT_EQ(SNAPdraw(40, 0, 0, nullptr, 120, 90), 0);
  EXPECT_EQ(SNAPdrawScaled(40, 0, 0, nullptr, 120, 90, 10, 10), 0);
}

TEST_F(SnapshotTest, DrawsBackClipped) {
  const std::vector<uint8_t> b = patternBuffer();
  TESTsolidSurface(41, 200, 100, 0x11223344u);
  // Ten columns and rows fall off the top left, so surface (0, 0) shows buffer pixel (10, 10) and
  // the last one, (119, 89), lands on (109, 79).
  ASSERT_EQ(SNAPdraw(41, -10, -10, b.data(), SnapWidth, SnapHeight), 1);
  EXPECT_EQ(surfacePixel(41, 0, 0), (Bgr{10, 10, 7}));
  EXPECT_EQ(surfacePixel(41, 109, 79), (Bgr{119, 89, 7}));
  EXPECT_EQ(TESTrow(41, 80)[0], 0x11223344u);   // below the buffer
  EXPECT_EQ(TESTrow(41, 0)[110], 0x11223344u);  // right of it
  EXPECT_EQ(TESTrow(41, 0)[0] >> 24, 0x11u);   // byte 3 stays
  // At the surface's far corner only the visible part is written.
  ASSERT_EQ(SNAPdraw(41, 150, 60, b.data(), SnapWidth, SnapHeight), 1);
  EXPECT_EQ(surfacePixel(41, 199, 99), (Bgr{49, 39, 7}));
  // 240 x 180 doubles every pixel.
  TESTsolidSurface(42, 300, 200, 0x11223344u);
  ASSERT_EQ(SNAPdrawScaled(42, 0, 0, b.data(), SnapWidth, SnapHeight, 240, 180), 1);
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 240; ++x) ASSERT_EQ(surfacePixel(42, x, y), (Bgr{x / 2, y / 2, 7})) << x << "," << y;
  EXPECT_EQ(TESTrow(42, 0)[240], 0x11223344u);
  EXPECT_EQ(TESTrow(42, 5)[5] >> 24, 0x11u);
  // A huge target far off the surface: its steps in 64 bits, only the
  // visible columns visited.
  ASSERT_EQ(SNAPdrawScaled(42, -1000000000, 0, b.data(), SnapWidth, SnapHeight, 1000000100, 180), 1);
  EXPECT_EQ(surfacePixel(42, 99, 0), (Bgr{119, 0, 7}));
  EXPECT_EQ(surfacePixel(42, 100, 0), (Bgr{50, 0, 7}));  // untouched from the doubling
  // An empty target counts as success, unlike a null buffer, which returns 0.
  EXPECT_EQ(SNAPdrawScaled(42, 0, 0, b.data(), SnapWidth, SnapHeight, 0, 180), 1);
}

// Built from the iterator range, so the zero bytes inside a PNG do not cut the string short.
std::string bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// white covers a whole snapshot, small ends inside one so its edges can be checked, and other is
// kept for the loader check in `runSnap`.
ScriptSources pictures() {
  return {{"Graph/white.png", bytes(PNGTfromPixels(120, 90, std::vector<uint32_t>(120 * 90, 0xFFFFFFFFu)))},
          {"Graph/small.png", bytes(PNGTfromPixels(4, 2, std::vector<uint32_t>(8, 0xFF102030u)))},
          {"Graph/other.png", bytes(PNGTfromPixels(3, 3, std::vector<uint32_t>(9, 0xFF405060u)))}};
}

// `thumb` and `block` are the same thumbnail read from two places, `ThumbnailBuffer` and the
// snapshot block. `drawn` is surface 41, 400 pixels to a row.
struct SnapRun {
  std::vector<uint8_t> thumb, second, block;
  std::vector<uint32_t> drawn;
  int32_t source = 0;
  std::array<uint32_t, SnapOverlayCount> ops{};
  std::vector<std::string> names;
  bool loaderFree = false;
};

// Runs a ScrSnap body with surface 40 uniform (10, 20, 30) and surface 41
// black, and keeps what the snapshot state was after the first frame.
SnapRun runSnap(const std::string& body, bool replay = false) {
  SnapRun out;
  ScriptSources s = pictures();
  s["_system.zjs"] = ":main\n" + body + "\nDebugT 0\n" + SceneIdle;
  ScriptRunOptions o;
  // The surfaces and the replay state must be in place before the body's first command, which may
  // already read surface 40 or has to be seen as replayed.
  o.afterStart = [replay] {
    TESTsolidSurface(40, 800, 600, 0xFF1E140Au);
    TESTsolidSurface(41, 400, 300, 0xFF000000u);
    if (replay) TESTreplayUntilDebugT();
  };
  o.afterFrame = [&](int) {
    out.thumb.assign(ThumbnailBuffer, ThumbnailBuffer + SnapBufferSize);
    out.second.assign(SnapBuffer2, SnapBuffer2 + SnapBufferSize);
    out.block.assign(SnapshotBlock + SnapshotThumbnailOffset, SnapshotBlock + SnapshotThumbnailOffset + SnapBufferSize);
    out.drawn = TESTpixels(41);
    out.source = SnapSource;
    for (int k = 0; k < SnapOverlayCount; ++k) {
      out.ops[static_cast<size_t>(k)] = SnapOverlayOps[k];
      // Appended, not assigned: should more frames run, index k still gives overlay k as the first
      // frame left it.
      out.names.emplace_back(SnapOverlayNames[k]);
    }
    // A pause left held would keep a background load from ever running.
    LoaderState.released.store(1);
    // Loads a picture no body uses and services the loader until it reports done, giving up after
    // 3000 tries at least 1 ms apart. `loaderFree` stays false if the load cannot start or finish,
    // so it tells whether the snapshot commands left the loader usable.
    if (DXGLloadSurf(44, "other", LoadAsync, 1) == 1)
      for (int i = 0; i < 3000 && !out.loaderFree; ++i) {
        DXGLserviceLoader();
        const SurfRec* rec = SURFget(44);
        out.loaderFree = rec && (rec->flags & LoadDone);
        if (!out.loaderFree) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
  };
  const ScriptRunResult r = TESTrunScripts(s, o);
  EXPECT_TRUE(r.started) << r.logText();
  return out;
}

// Steps by whole pixels, so the size must be a multiple of 3; an empty buffer would pass.
bool uniform(const std::vector<uint8_t>& b, Bgr c) {
  for (size_t k = 0; k < b.size(); k += 3)
    if (b[k] != c[0] || b[k + 1] != c[1] || b[k + 2] != c[2]) return false;
  return true;
}

TEST(ScrSnapTest, SettingsAndSnapshots) {
  // 2 + 149 * 2 = 300 bytes, longer than a name may be. After "ab" each two-byte character starts
  // at an even index, so a cut at 259 bytes would keep the lead byte at index 258 without its
  // trail byte.
  const std::string name300 = "ab" + [] {
    std::string s;
    for (int i = 0; i < 149; ++i) s += "\x82\xA0";
    return s;
  }();
  // The order matters: code 16 fills the thumbnail before entry 0 is set, and code 17 fills the
  // second buffer after it, so only the second turns white. Entry 4 also asks for white before
  // code 16, yet the thumbnail must stay plain.
  const SnapRun r = runSnap("ScrSnap 0, 40\nScrSnap 1, 4, 2, \"white\"\nScrSnap 1, 3, 1, \"" + name300 +
                            "\"\nScrSnap 16, 40\nScrSnap 1, 0, 2, \"white\"\nScrSnap 17, 40\n"
                            "ScrSnap 33, 41, 5, 6\nScrSnap 34, 41, 200, 100, 240, 180");
  EXPECT_EQ(r.source, 40);
  EXPECT_EQ(r.ops[3], 1u);
  EXPECT_EQ(r.names[3].size(), 258u);  // 259 bytes would end on a lead byte
  EXPECT_EQ(r.names[3].substr(0, 4), "ab\x82\xA0");
  EXPECT_EQ(r.ops[0], 2u);
  EXPECT_TRUE(uniform(r.thumb, {10, 20, 30}));  // the missing overlay of entry 3 is skipped
  EXPECT_EQ(r.block, r.thumb);
  // Operation 2 adds and saturates: 10 + 255 stays at 255 in place of wrapping.
  EXPECT_TRUE(uniform(r.second, {255, 255, 255}));  // the added white
  // Code 33 draws the second buffer with its corner at (5, 6), so the pixel one to the left is
  // still black.
  EXPECT_EQ(r.drawn[6 * 400 + 5] & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(r.drawn[6 * 400 + 4], 0xFF000000u);
  EXPECT_EQ(r.drawn[100 * 400 + 200] & 0xFFFFFFu, 0xFFFFFFu);
  // The scaled picture spans rows 100 to 279 and would reach column 439, but the surface ends at
  // 399.
  EXPECT_EQ(r.drawn[279 * 400 + 399] & 0xFFFFFFu, 0xFFFFFFu);  // clipped at the right
  EXPECT_EQ(r.drawn[280 * 400 + 399], 0xFF000000u);
  EXPECT_TRUE(r.loaderFree);
}

TEST(ScrSnapTest, AnOverlayCombinesOnlyWhereItHasPixels) {
  const SnapRun r = runSnap("ScrSnap 1, 1, 1, \"small\"\nScrSnap 17, 40\nScrSnap 32, 41, -10, -10");
  // The 4 x 2 picture's last pixel is (3, 1); its opaque colour 0x102030 replaces the screen's
  // there, while the neighbours at (4, 1) and (3, 2) keep the average.
  EXPECT_EQ(pixelOf(r.second.data(), SnapWidth, 3, 1), (Bgr{0x30, 0x20, 0x10}));
  EXPECT_EQ(pixelOf(r.second.data(), SnapWidth, 4, 1), (Bgr{10, 20, 30}));
  EXPECT_EQ(pixelOf(r.second.data(), SnapWidth, 3, 2), (Bgr{10, 20, 30}));
  // Only code 17 ran, so the thumbnail keeps its zeros.
  EXPECT_TRUE(uniform(r.thumb, {0, 0, 0}));
  EXPECT_TRUE(r.loaderFree);
}

TEST(ScrSnapTest, NothingHappensDuringAReplay) {
  const SnapRun r = runSnap("ScrSnap 0, 40\nScrSnap 1, 0, 2, \"white\"\nScrSnap 16, 40\nScrSnap 33, 41, 0, 0", true);
  // The same commands outside a replay would set the source to 40, so -1 shows that even the
  // settings are skipped, not just the copying and drawing.
  EXPECT_EQ(r.source, -1);
  EXPECT_EQ(r.ops[0], 0u);
  EXPECT_TRUE(uniform(r.thumb, {0, 0, 0}));
  EXPECT_EQ(r.drawn[0], 0xFF000000u);
}

}  // namespace
