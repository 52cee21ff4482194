// The display device: modes, the system slots across resets and shutdown,
// and the order guard of the reset steps.
#include <gtest/gtest.h>

#include "shared/calllog.h"
#include "platform/host/main_window.h"
#include "platform/host/msgbox.h"
#include "support/surface_fixture.h"

namespace {

using DeviceTest = DisplayTest;

TEST_F(DeviceTest, InitMakesThePrimaryTheBackBuffersAndTheBridge) {
  for (int s : {1000, 1001, 1002, 1003}) {
    ASSERT_EQ(DXGLisValid(s), 1) << s;
    EXPECT_EQ(SURFget(s)->width, 800);
    EXPECT_EQ(SURFget(s)->height, 600);
  }
  EXPECT_TRUE(SURFisDib(SURFget(1001)));
  EXPECT_TRUE(SURFisHost(SURFget(1000)));
  EXPECT_EQ(DisplayDevice.width, 800);
  EXPECT_EQ(DisplayDevice.bpp, 32);
  EXPECT_EQ(DisplayModeTable.count, 1);
  // The value -1 means that no entry of the mode table was picked.
  EXPECT_EQ(DisplayModeTable.chosen, -1);
  EXPECT_EQ(UseBridgeSurface, 1);
  EXPECT_EQ(ModePixelFormat.rgbBitCount, 32u);
  EXPECT_GE(TESTvideo().presenterResets_, 1);
}

TEST_F(DeviceTest, ModeTable) {
  // A failed enumeration (-1) and an empty table (0) give the same answer, -2, which cannot be
  // mistaken for an index.
  DisplayModeTable.count = -1;
  EXPECT_EQ(DXGLfindMode(800, 600, 32), -2);
  DisplayModeTable.count = 0;
  EXPECT_EQ(DXGLfindMode(800, 600, 32), -2);
  // The enumeration stops after 4096 modes.
  std::vector<DisplayModeRec> many(5000, DXGLdefaultHostMode());
  // Each width equals its index, so a found mode's index can be checked directly: 4095 is the last
  // one kept and 4096 is cut off.
  for (size_t i = 0; i < many.size(); ++i) many[i].width = static_cast<int32_t>(i);
  DXGLhostModes() = many;
  DXGLenumModes();
  EXPECT_EQ(DisplayModeTable.count, 4096);
  EXPECT_EQ(DXGLfindMode(4095, 600, 32), 4095);
  EXPECT_EQ(DXGLfindMode(4096, 600, 32), -2);
  DXGLhostModes().clear();
  DXGLenumModes();
  EXPECT_EQ(DisplayModeTable.count, -1);
  // A display that lists the screen size only at 16 bits: full screen takes
  // it, and the device still reads the depth asked for.
  DisplayModeRec m16 = DXGLdefaultHostMode();
  m16.bitsPerPixel = 16;
  DXGLhostModes() = {m16};
  // Flag 4 asks for full screen, so the search settles on entry 0 although its depth is 16.
  ASSERT_EQ(DXGLinit(&TESTvideo(), 800, 600, 32, 0x304), 1);
  EXPECT_EQ(DisplayDevice.bpp, 32);
  EXPECT_EQ(DisplayModeTable.chosen, 0);
  // No mode of the screen size at all: the device cannot start.
  DXGLhostModes() = {};
  EXPECT_EQ(DXGLinit(&TESTvideo(), 800, 600, 32, 0x300), 0);
}

TEST_F(DeviceTest, TheSavedGuardOrdersTheResetSteps) {
  // Both later steps are refused until a save has set SurfacesSaved. A second save is refused
  // while the flag is set, and the restore clears it, so each cycle runs save, recreate, restore.
  EXPECT_EQ(DXGLrecreateDevice(&TESTvideo(), 800, 600, 32, 0x300), 0);
  EXPECT_EQ(DXGLrestoreSurfaces(), 0);
  EXPECT_EQ(DXGLsaveSurfaces(), 1);
  EXPECT_EQ(SurfacesSaved, 1);
  EXPECT_EQ(DXGLsaveSurfaces(), 0);
  EXPECT_EQ(DXGLrecreateDevice(&TESTvideo(), 800, 600, 32, 0x300), 1);
  EXPECT_EQ(DXGLrestoreSurfaces(), 1);
  EXPECT_EQ(SurfacesSaved, 0);
  EXPECT_EQ(DXGLrestoreSurfaces(), 0);
}

TEST_F(DeviceTest, TheBackBufferSurvivesAResetAndTheSecondIsFresh) {
  // Different seeds give the slots different contents, so a mix-up between them would show.
  TESTfillRandom(1001, 1);
  TESTfillRandom(1002, 2);
  ASSERT_EQ(DXGLmakeSurf(1004 + 2, 5, 5, 0x40000000u), 1);  // 1006
  TESTfillRandom(1006, 6);
  const auto back = TESTpixels(1001), sys = TESTpixels(1006);
  // The caller raises this flag around the reset and lowers it again itself.
  DisplayResetting = 1;
  ASSERT_EQ(DXGLreset(&TESTvideo(), 800, 600, 32, 0x304), 1);
  DisplayResetting = 0;
  EXPECT_EQ(TESTpixels(1001), back);
  EXPECT_EQ(TESTpixels(1006), sys);
  for (uint32_t v : TESTpixels(1002)) ASSERT_EQ(v, 0u);
  EXPECT_EQ(DXGLisValid(1003), 1);
  EXPECT_EQ(DisplayDevice.flags & 4u, 4u);
  // The exact list also shows that the steps inside the reset log no DXGL calls of their own. The
  // surface flags are logged in decimal: 1073741824 is 0x40000000.
  EXPECT_EQ(TESTcallsMatching({"DXGL"}), (std::vector<std::string>{"DXGLmakeSurf(1006,5,5,1073741824)",
                                                                     "DXGLreset(800,600,32,0x304)"}));
}

TEST_F(DeviceTest, SystemSlots1004To1007OutliveShutdown) {
  ASSERT_EQ(DXGLmakeSurf(1004, 3, 3, 0), 1);
  ASSERT_EQ(DXGLmakeSurf(1007, 3, 3, 0x80000000u), 1);
  // Slot 20 has the same flags as 1007, so it is the slot number and not the kind of surface that
  // decides what outlives the shutdown.
  ASSERT_EQ(DXGLmakeSurf(20, 3, 3, 0x80000000u), 1);
  DXGLterm();
  EXPECT_NE(SURFget(1004), nullptr);
  EXPECT_NE(SURFget(1007), nullptr);
  for (int s : {20, 1000, 1001, 1002, 1003}) EXPECT_EQ(SURFget(s), nullptr) << s;
  EXPECT_FALSE(DXGLdeviceReady());
  // Without a device no DirectDraw-kind surface can be made.
  EXPECT_EQ(DXGLmakeSurf(21, 3, 3, 0x40000000u), 0);
}

TEST_F(DeviceTest, APresenterThatCannotBeMadeFailsTheDevice) {
  TESTvideo().failPresenter_ = true;
  EXPECT_EQ(DXGLinit(&TESTvideo(), 800, 600, 32, 0x300), 0);
  TESTvideo().failPresenter_ = false;
  // The failed start must leave nothing behind that blocks the next one on the same video object.
  EXPECT_EQ(DXGLinit(&TESTvideo(), 800, 600, 32, 0x300), 1);
}

}  // namespace
