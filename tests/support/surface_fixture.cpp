/*
 * Gives tests a display in a known state and direct access to surface pixels. TESTresetDisplay
 * shuts the display down, empties the slots and clears the restore and mode tables. The fixture
 * runs it before setting up a display and again afterwards, so neither inherits state from the
 * other.
 */
#include "support/surface_fixture.h"

#include <cstring>
#include <random>

#include "platform/display/surf_keep.h"
#include "shared/calllog.h"
#include "platform/host/main_window.h"

void TESTresetDisplay() {
  DisplayResetting = 0;
  DeviceRecreating = 0;
  SurfacesSaved = 0;
  DXGLterm();
  for (int s = 0; s < SurfaceCount; ++s) DXGLdeleteSurf(s);
  std::memset(SurfRestoreList, 0, sizeof(int32_t) * SurfKeepEntries);
  std::memset(SurfRestoreCounts, 0, sizeof SurfRestoreCounts);
  std::memset(SurfRestoreFileIds, 0, sizeof SurfRestoreFileIds);
  std::memset(SurfRestoreLog, 0, sizeof SurfRestoreLog);
  DXGLhostModes() = {DXGLdefaultHostMode()};
  DisplayModeTable.count = 0;
  SURFfailHostLocks(0);
  CAMresetState();
  NoDrawFlag = 0;
  ScreenShake[0] = ScreenShake[1] = 0;
  DisplayLost = 0;
  BackBufferToggle = 0;
  TESTresetLayersOfDisplay();
}

uint32_t* TESTrow(int slot, int y) {
  SurfRec* r = SURFget(slot);
  uint8_t* p = DXGLlockRec(r, 1);
  // The pitch is in bytes, so the row is found on the byte pointer before the cast.
  return p ? reinterpret_cast<uint32_t*>(p + static_cast<int64_t>(y) * r->pitch) : nullptr;
}

std::vector<uint32_t> TESTpixels(int slot) {
  std::vector<uint32_t> out;
  SurfRec* r = SURFget(slot);
  if (!r || !DXGLlockRec(r, 1)) return out;
  // Copies row by row, since the pitch may be larger than the visible width.
  for (int y = 0; y < r->height; ++y) {
    const uint32_t* row = TESTrow(slot, y);
    out.insert(out.end(), row, row + r->width);
  }
  return out;
}

void TESTfillRandom(int slot, uint32_t seed) {
  std::mt19937 rng(seed);
  SurfRec* r = SURFget(slot);
  if (!r || !DXGLlockRec(r, 1)) return;
  for (int y = 0; y < r->height; ++y) {
    uint32_t* row = TESTrow(slot, y);
    for (int x = 0; x < r->width; ++x) row[x] = static_cast<uint32_t>(rng());
  }
}

void DisplayTest::SetUp() {
  EngineTest::SetUp();
  TESTresetDisplay();
  ASSERT_TRUE(TESTvideo().create("display", 800, 600));
  ASSERT_EQ(DXGLinit(&TESTvideo(), 800, 600, 32, 0x300), 1);
  // Drops the calls recorded during set-up, so a test sees only its own.
  CALLentries().clear();
}

void DisplayTest::TearDown() {
  TESTresetDisplay();
  EngineTest::TearDown();
}
