// Redraw, screen and hit-test commands: overlays, full redraws, no drawing,
// waiting for a drawn frame, drawing at once, blanking, shaking, and the
// pixel-exact hit test.
#include <gtest/gtest.h>

#include "app/runner.h"
#include "platform/display/display.h"
#include "platform/input/input.h"
#include "scene/cells/composition.h"
#include "scene/cells/hit_test.h"
#include "scene_run.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"
#include "support/scene_fixture.h"
#include "support/script_image.h"
#include "support/surface_fixture.h"

namespace {

// Reads the last presented picture, stored row by row at the 800-pixel screen width, so pixel (x,
// y) is at y * 800 + x. Coordinates are not range-checked.
uint32_t shownAt(int x, int y) { return TESTvideo().lastImage()[static_cast<size_t>(y) * 800 + x]; }

// A red 10 x 10 cell 1 at (100, 100) on surface 5, drawn in frame 0.
const std::string RedCell = ":main\nSMake 5, 10, 10\nSFillR 5, 0, 0, -1, -1, 0xFFFF0000\nCMake 1, 5, 0, 0, 10, 10, 100, 100\n"
                          "CShow 1, 1\nWait 1\n";

// RedCell's closing Wait ends frame 0, so each block of commands up to the next Wait is one later
// frame, and index n of every vector holds what frame n left behind.
TEST(RedrawCommandsTest, FlagsAndScreenControl) {
  std::vector<int32_t> overlays, redrawAll, noDraw, shake;
  std::vector<uint32_t> pixel;
  SceneRun r = TESTrunScene(RedCell + R"(OvlCtrl 0
RedrawAll
Wait 1
OvlCtrl 1
ForceNoDraw 1
CPos 1, 300, 300
Wait 1
ForceNoDraw 0
ScreenPos 4, -4
FullScrMode 1
ScreenClip 1, 2, 3, 4
Wait 1
ScreenPos 0, 0
DispOff
Wait 1
)",
                            5, [&](int) {
                              // The callback runs after the frame's composition, which is why a
                              // flag that composing clears already reads 0 here.
                              overlays.push_back(OverlaysOff);
                              redrawAll.push_back(RedrawAllFlag);
                              noDraw.push_back(NoDrawFlag);
                              shake.push_back(ScreenShake[0]);
                              // The probe lies inside the moved cell with or without the shake:
                              // unshifted the cell covers 300 to 309 on both axes, shifted by (4,
                              // -4) it covers x 304 to 313 and y 296 to 305.
                              pixel.push_back(shownAt(305, 305));
                            });
  ASSERT_TRUE(r.result.started) << r.result.logText();
  // The variable is the inverse of the command's argument: OvlCtrl 0 sets it in frame 1, OvlCtrl 1
  // clears it in frame 2.
  EXPECT_EQ(overlays, (std::vector<int32_t>{0, 1, 0, 0, 0}));
  EXPECT_EQ(redrawAll, (std::vector<int32_t>{0, 0, 0, 0, 0}));  // consumed by each composition
  EXPECT_EQ(noDraw, (std::vector<int32_t>{0, 0, 1, 0, 0}));
  EXPECT_EQ(shake, (std::vector<int32_t>{0, 0, 0, 4, 0}));
  // Moved while nothing was drawn: shown from the frame drawing is back on
  // (shifted by the shake), then blanked by DispOff.
  EXPECT_EQ(pixel, (std::vector<uint32_t>{0, 0, 0, 0xFFFF0000u, 0}));
  EXPECT_EQ(r.last.cell(1).shown, 0);
}

TEST(RedrawCommandsTest, DispOffPresentsBlackAndHidesEveryCell) {
  // Both start at the opposite of the expected outcome, so a callback that never reaches its frame
  // fails the test.
  uint32_t before = 0, after = 1;
  SceneRun r = TESTrunScene(RedCell + "CMake 2\nCShow 2, 1\nWait 1\nDispOff\nWait 1\n", 3, [&](int f) {
    if (f == 1) before = shownAt(105, 105);
    if (f == 2) after = shownAt(105, 105);
  });
  EXPECT_EQ(before, 0xFFFF0000u);
  EXPECT_EQ(after, 0u);
  EXPECT_EQ(r.last.cell(1).shown, 0);
  EXPECT_EQ(r.last.cell(2).shown, 0);
}

// Frame 1 holds all three Write commands. Cell 99 was never made, and neither it nor number 1500
// may disturb what the first Write drew.
TEST(RedrawCommandsTest, WriteDrawsAtOnce) {
  std::vector<uint32_t> target;
  SceneRun r = TESTrunScene(RedCell + "SMake 6, 200, 200\nWrite 6, 1\nWrite 6, 99\nWrite 6, 1500\n", 2,
                            [&](int f) {
                              if (f == 1) target = TESTpixels(6);
                            });
  ASSERT_EQ(target.size(), 40000u);
  // Surface 6 is 200 wide, so its rows are 200 apart, not 800. The cell keeps its screen position
  // (100, 100) on the target.
  EXPECT_EQ(target[105 * 200 + 105], 0xFFFF0000u);
  EXPECT_EQ(target[0], 0u);
}

TEST(RedrawCommandsTest, RedrawWaitGoesOnOnlyInTheFirstFrameOfATurn) {
  SceneRun r = TESTrunScene(R"(:main
:l
@100 = @100 + 1
RedrawWait
@101 = @101 + 1
Wait 1
Jump "l"
)",
                            1, [](int f) {
                              // Run as a single turn, so just one of these three frames can
                              // release the wait.
                              if (f == 0) SYSrunFrames(3);  // one turn of three frames
                            });
  // Frame 0 comes before any composition: it waits. The turn's first frame
  // goes on; the second starts a round and waits, as does the third.
  EXPECT_EQ(r.result.reg(100), 2);
  // @100 counts rounds begun and @101 rounds that got past the wait; the difference of one shows
  // the script held in its second round.
  EXPECT_EQ(r.result.reg(101), 1);
}

TEST(RedrawCommandsTest, MChkChrWritesTheHitResult) {
  SceneRun r = TESTrunScene(R"(:main
SMake 5, 800, 600
SFillR 5, 0, 0, -1, -1, 0xFF336699
CMake 1, 5, 0, 0, 800, 600
MChkChr 100, 1
MChkChr 101, 2
MChkChr 5000, 1
@102 = 7
MChkChr -1, 1
)",
                            1);
  // The result is the pixel itself, alpha included, not a yes or no. Registers are signed, hence
  // the cast. The cell fills the screen, so the pointer's place on it does not matter, and it is
  // hit without ever being shown.
  EXPECT_EQ(static_cast<uint32_t>(r.result.reg(100)), 0xFF336699u);
  EXPECT_EQ(r.result.reg(101), 0);
}

// Surface 5 is opaque black but for three special pixels at the start of its top row. With a cell
// at (100, 100), unscaled, mouse (100 + n, 100) reads pixel n of that row.
class HitTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    TESTresetScript();
    TESTresetScene();
    DXGLmakeSurf(5, 20, 20, 0);
    DXGLfill(5, nullptr, 0xFF000000u);
    TESTrow(5, 0)[0] = 0x00FFFFFFu;  // transparent
    TESTrow(5, 0)[1] = 0xFF00FF00u;  // the key colour
    // Zero is also the result for a miss, so this pixel cannot be told from one even when alpha is
    // ignored.
    TESTrow(5, 0)[2] = 0u;
  }
  void TearDown() override {
    TESTendScript();
    DisplayTest::TearDown();
  }
};

// A case that leaves drawFlags alone uses constant alpha, where the pixel's own alpha does not
// decide the hit. With a colour key the result is pixel minus key in unsigned arithmetic:
// 0xFF000000 - 0xFF00FF00 wraps to 0xFFFF0100.
TEST_F(HitTest, PixelsUnderTheMouse) {
  struct Case {
    const char* name;
    void (*set)(CellRecord*);
    int mx, my;
    uint32_t result;
  } cases[] = {
      {"per-pixel alpha 0", [](CellRecord* c) { c->drawFlags = 0; }, 100, 100, 0},
      {"per-pixel opaque black", [](CellRecord* c) { c->drawFlags = 0; }, 103, 101, 0xFF000000u},
      {"constant alpha, no key", [](CellRecord*) {}, 100, 100, 0x00FFFFFFu},
      {"constant alpha, value 0", [](CellRecord*) {}, 102, 100, 0},
      {"key colour", [](CellRecord* c) { c->colourKey = 0xFF00FF00u; }, 101, 100, 0},
      {"other colour minus the key", [](CellRecord* c) { c->colourKey = 0xFF00FF00u; }, 103, 103,
       0xFF000000u - 0xFF00FF00u},
      {"left of the cell", [](CellRecord*) {}, 99, 100, 0},
      {"right edge excluded", [](CellRecord*) {}, 120, 100, 0},
      {"scaled by 2 with anchor (10, 10)",
       [](CellRecord* c) {
         // The anchor scales too: the left edge is 100 - 10 * 2 = 80, so mouse 81 maps to (81 -
         // 80) / 2 = 0, the first source pixel.
         c->zoomX = c->zoomY = 2.0f;
         c->anchorX = c->anchorY = 10;
       },
       81, 81, 0x00FFFFFFu},
      {"mirrored is never hit", [](CellRecord* c) { c->zoomX = -1.0f; }, 95, 100, 0},
      {"source rectangle past the surface",
       [](CellRecord* c) {
         // Mouse 110 is 10 into the cell, inside its width of 20, but source column 15 + 10 = 25
         // is beyond the 20-pixel surface.
         c->srcX = 15;
         c->srcW = 20;
       },
       110, 100, 0},
      {"mouse off the screen", [](CellRecord* c) { c->x = -10; }, -5, 100, 0},
      {"hidden and transparent cells are still tested",
       [](CellRecord* c) {
         c->shown = 0;
         c->alpha = 0;
       },
       103, 101, 0xFF000000u},
  };
  for (const auto& c : cases) {
    // Made anew for each case, since the setters change just a few fields and rely on defaults for
    // the rest.
    CellRecord* cell = TESTmakeCell(1, 5, 100, 100);
    c.set(cell);
    InputState.mouseX = c.mx;
    InputState.mouseY = c.my;
    EXPECT_EQ(CELLhitTest(1), c.result) << c.name;
  }
  // Cell 2 does not exist, which counts as a miss.
  EXPECT_EQ(CELLhitTest(2), 0u);
  TESTmakeCell(3, 40, 0, 0);
  EXPECT_EQ(CELLhitTest(3), 0u);  // empty source slot
}

}  // namespace
