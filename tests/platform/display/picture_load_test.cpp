// Picture loading: synchronous loads with the cache and the restore log,
// failed reads, the asynchronous queue driven step by step, the scenario-file
// match, and the blend and pair loads.
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/scenario_files.h"
#include "platform/display/surf_keep.h"
#include "shared/debuglog.h"
#include "platform/host/main_window.h"
#include "platform/host/msgbox.h"
#include "platform/display/display.h"
#include "platform/files/files.h"
#include "platform/host/host.h"
#include "support/fbx_encoder.h"
#include "support/picture_fixture.h"
#include "support/picture_writer.h"
#include "support/surface_fixture.h"

namespace {

class PictureLoadTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    SYSsetDebugLogSink([this](int, uint32_t mask, const std::string& text) {
      if (mask == 0x100) log.push_back(text);
    });
  }
  std::vector<std::string> log;
  SurfRestoreRecord record(int e, int i) const { return SurfRestoreLog[e * SurfRestoreDepth + i]; }
  uint32_t fileId(int e, int i) const { return SurfRestoreFileIds[e * SurfRestoreDepth + i]; }
};

void expectRecord(const SurfRestoreRecord& r, uint32_t w0, uint32_t w1, uint32_t flags, uint32_t w4 = 0,
                  uint32_t w5 = 0) {
  EXPECT_EQ(r.word0, w0);
  EXPECT_EQ(r.word1, w1);
  EXPECT_EQ(r.flags, flags);
  EXPECT_EQ(r.colourKey, 0xFFFFFFu);
  EXPECT_EQ(r.word4, w4);
  EXPECT_EQ(r.word5, w5);
}

TEST_F(PictureLoadTest, SynchronousLoadSetsNameCacheAndRestoreRecord) {
  const auto px = TESTpicturePixels(6, 4, 1);
  mountPictures({{"bg01.PNG", PNGTfromPixels(6, 4, px)}, {"bg02.BMP", BMPTencode(3, 2, 32, {1, 2, 3, 4, 5, 6})}});
  DXGLsetCacheBudget(0, 0, 10000000, 0, -1);
  keepSlot(3, 5);
  setScenario(7, 0x4711, "graph\\BG01");
  for (bool registered : {true, false}) {
    if (!registered) ScenarioFileIds[7] = 0;
    SurfRestoreCounts[3] = 3;  // whatever was logged before goes
    DXGLclearCache();
    ASSERT_EQ(DXGLloadSurf(5, "bg01", 0, 0), 1);
    EXPECT_EQ(TESTpixels(5), px);
    EXPECT_STREQ(SURFget(5)->name, "Graph\\bg01.PNG");
    EXPECT_TRUE(SURFisDib(SURFget(5)));
    const int hit = DXGLfindCache("Graph\\bg01.PNG");
    ASSERT_GE(hit, 0);
    EXPECT_EQ(PictureCache[hit].copy->byteSize, 6 * 4 * 4);
    if (registered) {
      EXPECT_EQ(SurfRestoreCounts[3], 1u);
      expectRecord(record(3, 0), 6, 4, 0x20000000u);
      EXPECT_EQ(fileId(3, 0), 0x4711u);
    } else {
      EXPECT_EQ(SurfRestoreCounts[3], 0u);
      expectRecord(record(3, 0), 0, 0, 0);
      EXPECT_EQ(fileId(3, 0), 0u);
    }
  }
  // A second load of the same picture comes from the cache, into another kind.
  ASSERT_EQ(DXGLloadSurf(6, "bg01", 0x80000000u, 0), 1);
  EXPECT_TRUE(SURFisHeap(SURFget(6)));
  EXPECT_EQ(TESTpixels(6), px);
  EXPECT_STREQ(SURFget(6)->name, "Graph\\bg01.PNG");
  // A 32-bit BMP, bottom-up in the file, top row first in the surface.
  ASSERT_EQ(DXGLloadSurf(8, "bg02", 0, -1), 1);
  EXPECT_EQ(TESTpixels(8), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_LT(DXGLfindCache("Graph\\bg02.BMP"), 0);  // increment -1: not cached
  EXPECT_EQ(DXGLloadSurf(8, "missing", 0, 0), 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(PictureLoadTest, WrappedPicturesFromFoldersAndArchives) {
  const auto px = TESTpicturePixels(5, 3, 11);
  putPicture("disk.FBX", FBXencode(PNGTfromPixels(5, 3, px)));
  mountPictures({{"cur.fbx", FBXencode(BMPTencode(5, 3, 32, px))}});
  ASSERT_EQ(DXGLloadSurf(998, "cur.fbx", 0, -1), 1);
  EXPECT_EQ(TESTpixels(998), px);
  ASSERT_EQ(DXGLloadSurf(12, "disk", 0, -1), 1);
  EXPECT_EQ(TESTpixels(12), px);
}

TEST_F(PictureLoadTest, FourFailedReadsShowFourBoxesAndLogOnce) {
  // Resolution finds the name, but no file can be read.
  FILEsetResolveProbe([](const char*, int, int) { return 1; });
  EXPECT_EQ(DXGLloadSurf(4, "ghost", 0, 0), 0);
  EXPECT_EQ(HOSTheadlessBoxesShown().size(), 4u);
  for (const HeadlessBox& b : HOSTheadlessBoxesShown()) {
    EXPECT_EQ(b.type, MB_RETRYCANCEL);
    EXPECT_NE(b.text.find("Cannot open file '"), std::string::npos);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"DXGLloadSurf:Surface Load Error:[ghost]\n"}));
  EXPECT_EQ(SURFget(4), nullptr);
}

TEST_F(PictureLoadTest, RefusedAndDamagedPictures) {
  auto png = PNGTfromPixels(4, 4, TESTpicturePixels(4, 4, 2));
  auto damaged = png;
  damaged[damaged.size() - 20] ^= 0x10;
  auto bmpCut = BMPTencode(4, 4, 24, std::vector<uint32_t>(16, 1));
  bmpCut.resize(bmpCut.size() - 4);
  mountPictures({{"bad.PNG", damaged},
                 {"cut.BMP", bmpCut},
                 {"four.BMP", BMPTencode(5, 3, 4, std::vector<uint32_t>(15, 3), std::vector<uint32_t>(256, ~0u))},
                 {"spare.BMP", BMPTencode(2, 2, 8, {0, 1, 2, 3}, std::vector<uint32_t>(256, 0x00ABCDEFu))}});
  ASSERT_EQ(DXGLmakeSurf(9, 2, 2, 0), 1);
  EXPECT_EQ(DXGLloadSurf(9, "cut", 0, 0), 0);
  EXPECT_EQ(SURFget(9)->width, 2);  // refused before the slot was touched
  // A damaged PNG leaves its new surface in the slot.
  EXPECT_EQ(DXGLloadSurf(9, "bad", 0, 0), 0);
  ASSERT_NE(SURFget(9), nullptr);
  EXPECT_EQ(SURFget(9)->width, 4);
  EXPECT_STREQ(SURFget(9)->name, "");
  // A 4-bit picture: a surface of its size, untouched, and the load is done.
  EXPECT_EQ(DXGLloadSurf(10, "four", 0, 0), 1);
  EXPECT_EQ(SURFget(10)->width, 5);
  EXPECT_EQ(TESTpixels(10), std::vector<uint32_t>(15, 0));
  // Spare bytes 0: alpha 0 everywhere.
  EXPECT_EQ(DXGLloadSurf(11, "spare", 0, 0), 1);
  EXPECT_EQ(TESTpixels(11), std::vector<uint32_t>(4, 0x00ABCDEFu));
  EXPECT_EQ(DXGLloadSurf(1008, "spare", 0, 0), 0);
  EXPECT_EQ(DXGLloadSurf(-1, "spare", 0x10000, 0), 0);
}

TEST_F(PictureLoadTest, ScenarioFileMatch) {
  struct Case {
    const char* entry;
    bool match;
  } cases[] = {
      {"Graph\\bg01", true},   {"Graph\\bg01.png", true}, {"Graph\\bg01x", false}, {"GRAPH\\BG01", true},
      {"Graph\\bg0", false},   {"Graph\\bg01\\", false},  {"", false},
  };
  for (const Case& c : cases) {
    std::memset(ScenarioFileIds, 0, sizeof ScenarioFileIds);
    setScenario(3, 99, c.entry);
    EXPECT_EQ(PICfindScenarioFile("Graph\\bg01.PNG"), c.match ? 3 : -1) << c.entry;
  }
  // The first match in table order wins; free entries are passed over.
  setScenario(5, 0, "Graph\\bg01");
  setScenario(9, 7, "Graph\\bg01");
  setScenario(12, 8, "Graph\\bg01");
  EXPECT_EQ(PICfindScenarioFile("Graph\\bg01.PNG"), 9);
  EXPECT_EQ(PICfindScenarioFile("Graph\\bg01"), 9);  // no extension: the whole path
  // A name that fills all 32 bytes is read within them.
  char full[33];
  std::memset(full, 'a', 32);
  full[32] = 0;
  std::memset(ScenarioFileIds, 0, sizeof ScenarioFileIds);
  setScenario(0, 1, full);
  EXPECT_EQ(PICfindScenarioFile("aaaa.PNG"), -1);
  // Trail bytes of double-byte characters are not folded: 0x83 0x41 and 0x83 0x61 differ.
  setScenario(1, 2, "\x83\x41");
  EXPECT_EQ(PICfindScenarioFile("\x83\x61.PNG"), -1);
  EXPECT_EQ(PICfindScenarioFile("\x83\x41.png"), 1);
}

TEST_F(PictureLoadTest, ListedSlotFromAnUnregisteredPictureHasAnEmptyLog) {
  mountPictures({{"free.PNG", PNGTfromPixels(2, 2, TESTpicturePixels(2, 2, 3))}});
  keepSlot(0, 40);
  ASSERT_EQ(DXGLmakeSurf(40, 8, 8, 0), 1);
  ASSERT_EQ(SurfRestoreCounts[0], 1u);
  ASSERT_EQ(DXGLloadSurf(40, "free", 0, 0), 1);
  EXPECT_EQ(SurfRestoreCounts[0], 0u);
  expectRecord(record(0, 0), 0, 0, 0);
  // While the display resets nothing is logged.
  SurfRestoreCounts[0] = 2;
  DisplayResetting = 1;
  ASSERT_EQ(DXGLloadSurf(40, "free", 0, 0), 1);
  DisplayResetting = 0;
  EXPECT_EQ(SurfRestoreCounts[0], 2u);
}

TEST_F(PictureLoadTest, TwoRequestsForOneSlotGiveOneLoadOfTheSecond) {
  mountPictures({{"a.PNG", PNGTfromPixels(2, 2, TESTpicturePixels(2, 2, 4))},
                 {"b.PNG", PNGTfromPixels(3, 1, TESTpicturePixels(3, 1, 5))}});
  ASSERT_EQ(DXGLmakeSurf(7, 1, 1, 0), 1);
  EXPECT_EQ(DXGLloadSurf(7, "a", 0x10000, 0), 1);
  EXPECT_EQ(DXGLloadSurf(7, "b", 0x10000, 0), 1);
  EXPECT_EQ(SURFget(7)->width, 1);  // untouched until the loader takes it
  LoadRequest q;
  ASSERT_TRUE(DXGLqueuedRequest(7, &q));
  EXPECT_STREQ(q.name, "b");
  EXPECT_EQ(LoaderState.pending.load(), 2);
  LoaderState.released = 5;
  EXPECT_EQ(DXGLloaderStep(), 1);
  EXPECT_EQ(DXGLloaderStep(), 0);
  EXPECT_EQ(LoaderState.pending.load(), 0);
  EXPECT_EQ(SURFget(7)->width, 3);
  EXPECT_STREQ(SURFget(7)->name, "Graph\\b.PNG");
  EXPECT_EQ(SURFget(7)->flags & 0x70000u, 0x30000u);
  EXPECT_EQ(TESTpixels(7), TESTpicturePixels(3, 1, 5));
}

TEST_F(PictureLoadTest, ReleasedTwoOfFiveLoadsTheTwoLowestSlots) {
  mountPictures({{"a.PNG", PNGTfromPixels(2, 2, TESTpicturePixels(2, 2, 4))}});
  for (int s : {9, 3, 12, 5, 20}) EXPECT_EQ(DXGLloadSurf(s, "a", 0x10000, 0), 1);
  LoaderState.released = 2;
  while (DXGLloaderStep()) {
  }
  for (int s : {3, 5}) EXPECT_EQ(DXGLisValid(s), 1) << s;
  for (int s : {9, 12, 20}) EXPECT_EQ(SURFget(s), nullptr) << s;
  EXPECT_EQ(LoaderState.pending.load(), 3);
  EXPECT_EQ(LoaderState.released.load(), 0);
}

TEST_F(PictureLoadTest, AsynchronousRequestsServedAtOnceOrFailedStillFinish) {
  const auto px = TESTpicturePixels(2, 3, 6);
  putPicture("disk.PNG", PNGTfromPixels(2, 3, px));
  putPicture("junk.BMP", std::vector<uint8_t>(20, 7));
  mountPictures({{"c.PNG", PNGTfromPixels(2, 3, px)}});
  DXGLsetCacheBudget(0, 0, 10000000, 0, -1);
  keepSlot(2, 31);
  setScenario(0, 5, "Graph\\c");
  ASSERT_EQ(DXGLloadSurf(30, "c", 0, 0), 1);
  // Cached: copied at once, finished at once, logged.
  EXPECT_EQ(DXGLloadSurf(31, "c", 0x10000, 0), 1);
  EXPECT_EQ(LoaderState.pending.load(), 0);
  EXPECT_EQ(SURFget(31)->flags & 0x70000u, 0x30000u);
  EXPECT_EQ(TESTpixels(31), px);
  EXPECT_EQ(SurfRestoreCounts[2], 1u);
  expectRecord(record(2, 0), 2, 3, 0x10000u);

  // Unreadable (the file went after the request) and refused pictures.
  EXPECT_EQ(DXGLloadSurf(32, "disk", 0x10000, 0), 1);
  EXPECT_EQ(DXGLloadSurf(33, "junk", 0x10000, 0), 1);
  std::filesystem::remove(host("Graph/disk.PNG"));
  LoaderState.released = 2;
  while (DXGLloaderStep()) {
  }
  for (int s : {32, 33}) {
    ASSERT_NE(SURFget(s), nullptr) << s;
    EXPECT_EQ(SURFget(s)->flags & 0x70000u, 0x50000u) << s;
    EXPECT_EQ(DXGLisValid(s), 0) << s;
  }
  EXPECT_TRUE(HOSTheadlessBoxesShown().empty());  // each attempt resolves again, and finds nothing
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(LoaderState.pending.load(), 0);
}

void appendPng(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void flushPng(png_structp) {}

// A 1-bit gray PNG of w x h zero pixels, written row by row so that even
// 16384 x 16384 stays a small file and little memory. Holds no object with a
// destructor across the jump buffer.
bool writeZeroPng(uint32_t w, uint32_t h, const uint8_t* zeroRow, std::vector<uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, appendPng, flushPng);
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_IHDR(png, info, w, h, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (uint32_t y = 0; y < h; ++y) png_write_row(png, zeroRow);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::vector<uint8_t> zeroPng(uint32_t w, uint32_t h) {
  std::vector<uint8_t> row((w + 7) / 8, 0), out;
  EXPECT_TRUE(writeZeroPng(w, h, row.data(), &out));
  return out;
}

// A 54-byte BMP header of `bpp` bits and the given size, without palette or rows.
std::vector<uint8_t> bmpHeader(int bpp, uint32_t w, uint32_t h) {
  auto b = BMPTencode(1, 1, bpp, {0}, std::vector<uint32_t>(256, 0));
  b.resize(54);
  for (int i = 0; i < 4; ++i) {
    b[18 + i] = static_cast<uint8_t>(w >> (8 * i));
    b[22 + i] = static_cast<uint8_t>(h >> (8 * i));
  }
  return b;
}

// Small files whose headers ask for more than 16 M pixels are refused like
// any bad picture, at once and on the loader, before a surface is made; a
// picture at the side limit within the total still loads.
TEST_F(PictureLoadTest, PicturesBeyondThePixelBudgetAreRefused) {
  const auto huge = zeroPng(16384, 16384);
  EXPECT_LT(huge.size(), 1u << 20);
  mountPictures({{"huge.PNG", huge},
                 {"over.PNG", zeroPng(4097, 4097)},
                 {"one.BMP", bmpHeader(1, 16384, 16384)},
                 {"four.BMP", bmpHeader(4, 4097, 4097)},
                 {"wide.PNG", zeroPng(16384, 4)},
                 {"edge.BMP", bmpHeader(4, 4096, 4096)}});
  DXGLsetCacheBudget(0, 0, 10000000, 0, -1);
  ASSERT_EQ(DXGLmakeSurf(9, 2, 2, 0), 1);
  for (const char* name : {"huge", "over", "one", "four"}) {
    EXPECT_EQ(DXGLloadSurf(9, name, 0, 0), 0) << name;
    ASSERT_NE(SURFget(9), nullptr) << name;
    EXPECT_EQ(SURFget(9)->width, 2) << name;  // refused before the slot was touched
  }
  EXPECT_EQ(PictureCacheLimits.bytesInUse, 0u);
  // On the loader: finished as failed, with no picture.
  ASSERT_EQ(DXGLloadSurf(12, "huge", 0x10000, 0), 1);
  ASSERT_EQ(DXGLloadSurf(13, "one", 0x10000, 0), 1);
  LoaderState.released = 2;
  while (DXGLloaderStep()) {
  }
  for (int s : {12, 13}) {
    ASSERT_NE(SURFget(s), nullptr) << s;
    EXPECT_EQ(SURFget(s)->flags & 0x70000u, 0x50000u) << s;
    EXPECT_EQ(DXGLisValid(s), 0) << s;
  }
  // 16384 wide within the total loads (gray 0 comes out opaque black); so
  // does a header of exactly 16 M pixels.
  ASSERT_EQ(DXGLloadSurf(10, "wide", 0, 0), 1);
  EXPECT_EQ(SURFget(10)->width, 16384);
  EXPECT_EQ(SURFget(10)->height, 4);
  EXPECT_EQ(TESTpixels(10), std::vector<uint32_t>(16384 * 4, 0xFF000000u));
  ASSERT_EQ(DXGLloadSurf(11, "edge", 0, -1), 1);
  EXPECT_EQ(SURFget(11)->width * SURFget(11)->height, 16 << 20);
}

// ---- blends ----

class PictureBlendTest : public PictureLoadTest {
 protected:
  // Target slot 10: w x h, every pixel `fill`; listed at entry 1 with one record.
  void target(int w, int h, uint32_t fill, bool listed = true) {
    if (listed) keepSlot(1, 10);
    ASSERT_EQ(DXGLmakeSurf(10, w, h, 0), 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) TESTrow(10, y)[x] = fill;
  }
};

TEST_F(PictureBlendTest, FormulaOverATable) {
  struct Case {
    uint32_t s, d, want;
  } cases[] = {
      {0x00FFFFFFu, 0xFF102030u, 0xFF102030u},  // transparent over opaque: unchanged
      {0xFF405060u, 0xFF102030u, 0xFF405060u},  // opaque replaces
      {0xFF405060u, 0x00102030u, 0xFF405060u},
      {0x80C8C8C8u, 0x80646464u, 0xC0A6A6A6u},  // half over half: oa 192, wd 84, ws 170
      {0x00000000u, 0x00000000u, 0x00000000u},  // nothing over nothing
      {0x40FF0000u, 0x00000000u, 0x40FF0000u},  // over a transparent target: the source
  };
  std::vector<uint32_t> src, dst, want;
  for (const Case& c : cases) {
    src.push_back(c.s);
    dst.push_back(c.d);
    want.push_back(c.want);
  }
  const int n = static_cast<int>(src.size());
  mountPictures({{"p.PNG", PNGTfromPixels(n, 1, src)}});
  target(n, 1, 0);
  for (int i = 0; i < n; ++i) TESTrow(10, 0)[i] = dst[i];
  SurfRestoreCounts[1] = 1;
  ASSERT_EQ(DXGLloadSurfBlend(10, 0, 0, "p", 0, 0, 0, 0), 1);
  EXPECT_EQ(TESTpixels(10), want);
  EXPECT_STREQ(SURFget(10)->name, "");
}

TEST_F(PictureBlendTest, OffsetsCompositeOnlyTheOverlap) {
  mountPictures({{"p.PNG", PNGTfromPixels(4, 4, std::vector<uint32_t>(16, 0xFF0000FFu))}});
  struct Case {
    int x, y;
    std::vector<int> changed;  // indices of the 3 x 3 target
  } cases[] = {
      {-2, -1, {0, 1, 3, 4, 6, 7}}, {2, 2, {8}}, {3, 0, {}}, {0, -4, {}}, {-4, 0, {}}, {-100000, 70000, {}},
  };
  for (const Case& c : cases) {
    target(3, 3, 0xFF00FF00u);
    SurfRestoreCounts[1] = 1;
    ASSERT_EQ(DXGLloadSurfBlend(10, c.x, c.y, "p", 0, 0, 0, 0), 1);
    std::vector<uint32_t> want(9, 0xFF00FF00u);
    for (int i : c.changed) want[i] = 0xFF0000FFu;
    EXPECT_EQ(TESTpixels(10), want) << c.x << "," << c.y;
  }
}

TEST_F(PictureBlendTest, OntoAnEmptyOrUnloggedSlotIsAPlainLoad) {
  const auto px = TESTpicturePixels(3, 2, 8);
  mountPictures({{"p.PNG", PNGTfromPixels(3, 2, px)}});
  ASSERT_EQ(DXGLloadSurfBlend(10, 5, 5, "p", 0, 0, 0, 0), 1);
  EXPECT_EQ(TESTpixels(10), px);
  EXPECT_STREQ(SURFget(10)->name, "Graph\\p.PNG");
  target(8, 8, 0xFFFFFFFFu);
  SurfRestoreCounts[1] = 0;
  ASSERT_EQ(DXGLloadSurfBlend(10, 5, 5, "p", 0, 0, 0, 0), 1);
  EXPECT_EQ(SURFget(10)->width, 3);
  EXPECT_EQ(DXGLloadSurfBlend(10, 0, 0, "nothing", 0, 0, 0, 0), 0);
}

TEST_F(PictureBlendTest, LogsPositionAndSizeAndLeavesSlotZeroAlone) {
  mountPictures({{"p.PNG", PNGTfromPixels(5, 4, std::vector<uint32_t>(20, 0x80808080u))}});
  setScenario(0, 0x77, "Graph\\p");
  // Slot 0 holds a listed surface with its own log.
  keepSlot(0, 0);
  ASSERT_EQ(DXGLmakeSurf(0, 2, 2, 0), 1);
  SurfRec* zero = SURFget(0);
  const uint32_t zeroCount = SurfRestoreCounts[0];
  const SurfRestoreRecord zeroRecord = record(0, 0);
  target(16, 16, 0xFF000000u);
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(DXGLloadSurfBlend(10, -3, 7, "p", 0x123, 0, 0, 0), 1);
  }
  // One creation record and three blends; a fifth record is not written.
  EXPECT_EQ(SurfRestoreCounts[1], 4u);
  for (int i = 1; i < 4; ++i) {
    expectRecord(record(1, i), 0xFFFDu | 5u << 16, 7u | 4u << 16, 0x123);
    EXPECT_EQ(fileId(1, i), 0x77u);
  }
  EXPECT_EQ(SURFget(0), zero);
  EXPECT_EQ(SurfRestoreCounts[0], zeroCount);
  expectRecord(record(0, 0), zeroRecord.word0, zeroRecord.word1, zeroRecord.flags);
  // Blending into slot 0 itself works on its own record.
  SurfRestoreCounts[0] = 1;
  ASSERT_EQ(DXGLloadSurfBlend(0, 0, 0, "p", 0, 0, 0, 0), 1);
  EXPECT_EQ(SURFget(0), zero);
  EXPECT_EQ(TESTrow(0, 0)[0] >> 24, 0x80u);
  // An unregistered picture clears the next record and keeps the count.
  ScenarioFileIds[0] = 0;
  SurfRestoreCounts[1] = 2;
  SurfRestoreLog[1 * 4 + 2].word0 = 99;
  ASSERT_EQ(DXGLloadSurfBlend(10, 0, 0, "p", 0, 0, 0, 0), 1);
  EXPECT_EQ(SurfRestoreCounts[1], 2u);
  expectRecord(record(1, 2), 0, 0, 0);
}

TEST_F(PictureBlendTest, PairUpdatesColourAndAlphaAndLogsBoth) {
  // Colour picture 3 x 1 and gray alpha picture 0, 255, 128.
  mountPictures({{"c.PNG", PNGTfromPixels(3, 1, {0xFF102030u, 0xFF405060u, 0xFFC8C8C8u})},
                 {"a.PNG", PNGTfromPixels(3, 1, {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u})}});
  setScenario(0, 0x10, "Graph\\c");
  setScenario(1, 0x20, "Graph\\a");
  keepSlot(4, 20);
  keepSlot(6, 21);
  ASSERT_EQ(DXGLmakeSurf(20, 4, 1, 0), 1);
  ASSERT_EQ(DXGLmakeSurf(21, 4, 1, 0), 1);
  for (int i = 0; i < 4; ++i) {
    TESTrow(20, 0)[i] = 0xFF646464u;
    TESTrow(21, 0)[i] = 0xFF808080u;
  }
  SurfRec* primary = SURFget(1000);
  SurfRec* back = SURFget(1001);
  ASSERT_EQ(DXGLloadSurfPair(20, 21, 1, 0, "c", "a", 0x55, 0), 1);
  // Position 1: sa 0 leaves both; 2: sa 255 takes C and alpha 255;
  // 3: sa 128 over da 128 gives oa 192 and the half-over-half colour.
  EXPECT_EQ(TESTpixels(20), (std::vector<uint32_t>{0xFF646464u, 0xFF646464u, 0xFF405060u, 0xFFA6A6A6u}));
  EXPECT_EQ(TESTpixels(21), (std::vector<uint32_t>{0xFF808080u, 0xFF808080u, 0xFFFFFFFFu, 0xFFC0C0C0u}));
  EXPECT_STREQ(SURFget(20)->name, "");
  EXPECT_EQ(SURFget(1000), primary);
  EXPECT_EQ(SURFget(1001), back);
  EXPECT_EQ(SurfRestoreCounts[4], 2u);
  expectRecord(record(4, 1), 1u | 3u << 16, 0u | 1u << 16, 0x55, 6, 0x20);
  EXPECT_EQ(fileId(4, 1), 0x10u);
  EXPECT_EQ(SurfRestoreCounts[6], 1u);  // the alpha slot logs nothing of its own
  // Failures put the borrowed slots back.
  EXPECT_EQ(DXGLloadSurfPair(20, 21, 0, 0, "c", "nothing", 0, 0), 0);
  EXPECT_EQ(DXGLloadSurfPair(20, 22, 0, 0, "c", "a", 0, 0), 0);
  EXPECT_EQ(SURFget(1000), primary);
  EXPECT_EQ(SURFget(1001), back);
  // An asynchronous flag does not queue the borrowed slots.
  ASSERT_EQ(DXGLloadSurfPair(20, 21, 0, 0, "c", "a", 0x10000, 0), 1);
  EXPECT_EQ(LoaderState.pending.load(), 0);
}

}  // namespace
