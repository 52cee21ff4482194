// The loader thread: background loads while the main thread pauses it,
// loads at once and resets the display; retry boxes shown for it on the main
// thread; shutdown joins it. Run under ThreadSanitizer by the test script.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/host/main_window.h"
#include "platform/host/msgbox.h"
#include "platform/display/display.h"
#include "platform/files/files.h"
#include "platform/host/host.h"
#include "support/picture_fixture.h"
#include "support/picture_writer.h"
#include "support/surface_fixture.h"

namespace {

class LoaderThreadTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    DXGLsetLoaderThreadEnabled(true);
  }
  // Waits (without a time limit of its own beyond a generous bound) until
  // `done` holds, showing the loader's boxes as a frame would.
  template <typename F>
  bool waitFor(F done) {
    for (int i = 0; i < 200000; ++i) {
      if (done()) return true;
      DXGLserviceLoader();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return done();
  }
};

TEST_F(LoaderThreadTest, BackgroundLoadsWhileTheMainThreadPausesLoadsAndResets) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
  for (int i = 0; i < 8; ++i)
    entries.push_back({"p" + std::to_string(i) + ".PNG", PNGTfromPixels(8 + i, 5, TESTpicturePixels(8 + i, 5, i))});
  mountPictures(entries);
  DXGLsetCacheBudget(0, 0, 4000, 0, -1);  // small: insertions evict
  keepSlot(0, 100);
  setScenario(0, 3, "Graph\\p0");
  constexpr int Requests = 48;
  for (int i = 0; i < Requests; ++i)
    ASSERT_EQ(DXGLloadSurf(100 + i, ("p" + std::to_string(i % 8)).c_str(), 0x10000, 1), 1);
  EXPECT_TRUE(DXGLloaderThreadRunning());
  LoaderState.released.store(Requests);
  for (int round = 0; round < 30; ++round) {
    DXGLpauseLoader(1);
    DXGLpauseLoader(1);  // pauses nest
    DXGLpauseLoader(0);
    const int32_t pending = LoaderState.pending.load();
    EXPECT_GE(pending, 0);
    DXGLpauseLoader(0);
    ASSERT_EQ(DXGLloadSurf(500 + round % 4, ("p" + std::to_string(round % 8)).c_str(), 0, 1), 1);
    if (round % 10 == 9) {
      DisplayResetting = 1;  // as the window switches do
      DXGLreset(&TESTvideo(), 800, 600, 32, 0x300);
      DisplayResetting = 0;
    }
  }
  ASSERT_TRUE(waitFor([] { return LoaderState.pending.load() == 0; }));
  for (int i = 0; i < Requests; ++i) {
    const SurfRec* r = SURFget(100 + i);
    ASSERT_NE(r, nullptr) << i;
    EXPECT_EQ(r->flags & 0x70000u, 0x30000u) << i;
    EXPECT_EQ(r->width, 8 + i % 8);
    EXPECT_EQ(TESTpixels(100 + i), TESTpicturePixels(8 + i % 8, 5, i % 8)) << i;
  }
  EXPECT_EQ(SurfRestoreCounts[0], 1u);
  EXPECT_EQ(SurfRestoreFileIds[0], 3u);
  DXGLterm();
  DXGLstopLoader();
  EXPECT_FALSE(DXGLloaderThreadRunning());
}

// The scripts' cache command changes the budget and empties the cache while
// the loader inserts and evicts: both sides must never touch an entry at the
// same time (ThreadSanitizer sees any overlap; a copy freed twice crashes).
TEST_F(LoaderThreadTest, CacheBudgetAndClearingDuringBackgroundLoads) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
  for (int i = 0; i < 8; ++i)
    entries.push_back({"q" + std::to_string(i) + ".PNG", PNGTfromPixels(6 + i, 4, TESTpicturePixels(6 + i, 4, i))});
  mountPictures(entries);
  constexpr int Requests = 120;
  const int32_t budgets[] = {1500, 0, 100000, 700};
  for (int round = 0; round < 3; ++round) {
    DXGLsetCacheBudget(0, 0, 1500, 0, -1);  // small: insertions evict
    for (int i = 0; i < Requests; ++i)
      ASSERT_EQ(DXGLloadSurf(100 + i, ("q" + std::to_string((i + round) % 8)).c_str(), 0x10000, 1 + i % 3), 1);
    LoaderState.released.store(Requests);
    // As a script calling the cache command every frame, only faster.
    for (int turn = 0; LoaderState.pending.load() > 0 && turn < 200000; ++turn) {
      DXGLsetCacheBudget(0, 0, budgets[turn % 4], 0, -1);
      const uint32_t inUse = DXGLcacheBytesInUse();
      EXPECT_LE(inUse, PictureCacheLimits.budget);
      if (turn % 3 == 0) {
        EXPECT_EQ(DXGLclearCache(), 1);
      }
      DXGLserviceLoader();
      std::this_thread::yield();
    }
    ASSERT_TRUE(waitFor([] { return LoaderState.pending.load() == 0; }));
    DXGLpauseLoader(1);
    // The count of bytes in use matches the copies left.
    uint64_t sum = 0;
    for (const PictureCacheEntry& e : PictureCache)
      if (e.copy) sum += static_cast<uint64_t>(e.copy->byteSize);
    EXPECT_EQ(sum, PictureCacheLimits.bytesInUse) << round;
    DXGLpauseLoader(0);
    for (int i = 0; i < Requests; ++i) {
      const int k = (i + round) % 8;
      const SurfRec* r = SURFget(100 + i);
      ASSERT_NE(r, nullptr) << i;
      EXPECT_EQ(r->flags & 0x70000u, 0x30000u) << i;
      EXPECT_EQ(TESTpixels(100 + i), TESTpicturePixels(6 + k, 4, k)) << i;
    }
  }
  EXPECT_EQ(DXGLclearCache(), 1);
  EXPECT_EQ(DXGLcacheBytesInUse(), 0u);
  DXGLstopLoader();
}

TEST_F(LoaderThreadTest, RetryBoxesAreShownOnTheMainThread) {
  // Every name resolves; only files that exist can be read.
  FILEsetResolveProbe([](const char*, int, int) { return 1; });
  char path[260];
  uint32_t f = 0;
  ASSERT_EQ(FILEresolve(path, sizeof path, &f, "ghost", "Graph", 0x01010100), 1);
  ASSERT_STREQ(path, "ghost");

  // Retry after the file appeared: the load goes on.
  HOSTheadlessBoxAnswers().push_back(IDRETRY);
  ASSERT_EQ(DXGLloadSurf(50, "ghost", 0x10000, 0), 1);
  LoaderState.released.store(1);
  while (!DXGLloaderBoxAsked()) std::this_thread::yield();
  put("ghost", PNGTfromPixels(2, 2, TESTpicturePixels(2, 2, 9)));
  ASSERT_TRUE(waitFor([] { return LoaderState.pending.load() == 0; }));
  EXPECT_EQ(SURFget(50)->flags & 0x70000u, 0x30000u);
  EXPECT_EQ(HOSTheadlessBoxesShown().size(), 1u);

  // Cancel, four times, answered inside the pause wait.
  ASSERT_EQ(DXGLloadSurf(51, "gone", 0x10000, 0), 1);
  LoaderState.released.store(1);
  while (!DXGLloaderBoxAsked()) std::this_thread::yield();
  DXGLpauseLoader(1);
  EXPECT_EQ(LoaderState.pending.load(), 0);
  DXGLpauseLoader(0);
  EXPECT_EQ(SURFget(51)->flags & 0x70000u, 0x50000u);
  EXPECT_EQ(HOSTheadlessBoxesShown().size(), 5u);

  // A stop while the loader waits for a box ends the wait and joins.
  ASSERT_EQ(DXGLloadSurf(52, "gone", 0x10000, 0), 1);
  LoaderState.released.store(1);
  while (!DXGLloaderBoxAsked()) std::this_thread::yield();
  DXGLstopLoader();
  EXPECT_FALSE(DXGLloaderThreadRunning());
  EXPECT_EQ(HOSTheadlessBoxesShown().size(), 5u);
}

}  // namespace
