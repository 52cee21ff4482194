// The composition step: draw list, drawing order, group pull-in, overlay
// sprites and keepers, the cursor pass, what is presented, and the flags.
#include <gtest/gtest.h>

#include <vector>

#include "game/adventure/cursor.h"
#include "shared/calllog.h"
#include "app/runner.h"
#include "shared/pacing.h"
#include "platform/display/display.h"
#include "platform/input/input.h"
#include "scene/cells/composition.h"
#include "platform/input/message_keys.h"
#include "scene/text/message_window.h"
#include "support/movie_play_fixture.h"
#include "support/scene_fixture.h"
#include "support/script_image.h"
#include "support/surface_fixture.h"

namespace {

// Runs the composition step on a small hand-built cell table and checks two pictures: the back
// buffer, where cells are drawn, and the last presented image with the box that was sent. Many
// tests compose, change something and compose again, because a composition clears the changed
// marks and a later one draws only what is due by then. The base fixture resets script and scene
// state before each test. Two derived fixtures add a sprite with its keeper, and a software cursor
// with its save surface.
constexpr uint32_t Sky = 0xFF102030u, Red = 0xFFFF0000u, Green = 0xFF00FF00u, Blue = 0xFF0000FFu,
                   White = 0xFFFFFFFFu, Key = 0xFF00FF00u;

class CompositionTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    TESTresetScript();
    TESTresetScene();
    // One logical frame per composition is the starting point; the cursor tests raise it to move
    // the animation on by several units at once.
    RequestedFrames = 1;
  }
  void TearDown() override {
    TESTendScript();
    DisplayTest::TearDown();
  }
  uint32_t back(int x, int y) { return TESTrow(BackBufferSlot, y)[x]; }
  // The presented image is one flat array 800 pixels wide, so (10, 10) is element 10 * 800 + 10 =
  // 8010.
  uint32_t shown(int x, int y) { return TESTvideo().lastImage()[static_cast<size_t>(y) * 800 + x]; }
  int presents() { return TESTvideo().presentCount_; }
  Rect box() { return TESTvideo().lastBox_; }
  std::vector<int> listed() { return std::vector<int>(DrawList.cells, DrawList.cells + DrawList.count); }
  // An 800 x 600 background on surface 1 as cell 0.
  CellRecord* background(uint32_t colour = Sky) {
    TESTsolidSurface(1, 800, 600, colour);
    return TESTmakeCell(0, 1, 0, 0);
  }
  // A 1 x 1 cell of its own surface (surface = cell + 100) at (x, y).
  CellRecord* dot(int cell, uint32_t colour, int x, int y, int order) {
    // The surface is 4 x 4, so a dot at (30, 30) reaches to (34, 34), the box the movie poll test
    // expects.
    TESTsolidSurface(cell + 100, 4, 4, colour);
    return TESTmakeCell(cell, cell + 100, x, y, order);
  }
};

bool sameRect(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Orders -4 and 0 put cells 9 and 7 first; cells 3 and 5 tie on order 1, so the lower number goes
// first. Cell 5 is therefore drawn last, and its red covers the other three at the shared spot.
TEST_F(CompositionTest, DrawingOrderAscendsWithTiesByCellNumber) {
  dot(7, Blue, 10, 10, 0);
  dot(5, Red, 10, 10, 1);
  dot(3, Green, 10, 10, 1);
  dot(9, White, 10, 10, -4);
  CELLcompose();
  EXPECT_EQ(listed(), (std::vector<int>{9, 7, 3, 5}));
  EXPECT_EQ(back(10, 10), Red);
  EXPECT_EQ(shown(10, 10), Red);
  EXPECT_TRUE(sameRect(box(), Rect{0, 0, 800, 600}));
}

// A cell joins the list when its group B shares a bit with the group A of a changed cell: 1 & 1
// pulls it in, 1 & 2 does not. Group B 0 shares no bit even with 0xFFFFFFFF, so such a cell needs
// its own changed mark or RedrawAllFlag.
TEST_F(CompositionTest, GroupMasksPullCellsIntoTheRedraw) {
  struct Case {
    const char* name;
    uint32_t changedGroupA, otherGroupB;
    bool otherChanged, redrawAll, listed;
  } cases[] = {
      {"group B meets the changed group A", 1, 1, false, false, true},
      {"group B misses it", 1, 2, false, false, false},
      {"group B 0 is not pulled", 0xFFFFFFFF, 0, false, false, false},
      {"group B 0 changed itself", 0xFFFFFFFF, 0, true, false, true},
      {"group B 0 under RedrawAll", 0xFFFFFFFF, 0, false, true, true},
  };
  for (const auto& c : cases) {
    // Both cells are made anew for each row, so no mask or mark carries over. Cell 1 is listed in
    // all rows, which is why a count of 2 means that cell 2 was listed as well.
    CellRecord* a = dot(1, Red, 0, 0, 0);
    a->groupA = c.changedGroupA;
    CellRecord* b = dot(2, Blue, 10, 0, 0);
    b->groupB = c.otherGroupB;
    b->changed = c.otherChanged;
    RedrawAllFlag = c.redrawAll;
    CELLbuildDrawList();
    const bool has = DrawList.count == 2;
    EXPECT_EQ(has, c.listed) << c.name;
    RedrawAllFlag = 0;
  }
}

TEST_F(CompositionTest, OverlaySpritesComeAfterEveryPlainCell) {
  // By order alone the blue cell at 900 would cover the red one at 50. Red on top shows that the
  // sprite was drawn in a later pass.
  dot(1, Red, 20, 20, 50)->overlayMode = 2;  // a sprite with a low number and order
  dot(2, Blue, 20, 20, 900);
  CELLcompose();
  EXPECT_EQ(DrawList.overlayCount, 1);
  EXPECT_EQ(back(20, 20), Red);
  // With overlays off the sprite is a plain cell in order.
  OverlaysOff = 1;
  // The first composition cleared both marks; without raising them again the second list would
  // leave these cells out.
  for (int c : {1, 2}) CellTable[c]->changed = 1;
  CELLcompose();
  EXPECT_EQ(DrawList.overlayCount, 0);
  EXPECT_EQ(listed(), (std::vector<int>{1, 2}));
  EXPECT_EQ(back(20, 20), Blue);
}

// A keeper, overlay mode 3, normally takes up its partner's place. With overlays off it is neither
// listed nor moved, so its x stays 0 although the partner stands at 20.
TEST_F(CompositionTest, OverlaysOffIgnoresKeepers) {
  dot(1, Red, 20, 20, 0)->overlayMode = 2;
  CellRecord* k = CELLcreate(2);
  k->overlayMode = 3;
  k->partner = 1;
  OverlaysOff = 1;
  CELLcompose();
  EXPECT_EQ(listed(), std::vector<int>{1});
  EXPECT_EQ(k->x, 0);  // never grabbed
}

// An 8 x 8 sprite over a full background, with a keeper that holds the pixels the sprite covers.
// With anchor (4, 4), the sprite at (100, 100) fills 96 to 104 on both axes.
class SpriteTest : public CompositionTest {
 protected:
  void SetUp() override {
    CompositionTest::SetUp();
    background();
    TESTsolidSurface(50, 8, 8, Red);
    CellRecord* s = TESTmakeCell(50, 50, 100, 100, 1000);
    s->overlayMode = 2;
    s->anchorX = s->anchorY = 4;
    // The keeper's buffer has the sprite's size, and the keeper gets the same anchor below, so the
    // saved patch lines up with the sprite when it is put back.
    DXGLmakeSurf(6, 8, 8, 0);
    CellRecord* k = CELLcreate(51);
    k->srcSurface = 6;
    k->srcW = k->srcH = 8;
    k->anchorX = k->anchorY = 4;
    k->overlayMode = 3;
    k->partner = 50;
  }
};

// The moved sprite leaves two dirty rectangles, 96-104 by 96-104 where it was and 196-204 by
// 146-154 where it is now. The presented box is their union. Once sprite and keeper both rest, a
// composition presents nothing at all.
TEST_F(SpriteTest, OnlyTheKeepersRestoreAndTheSpriteArePresented) {
  CELLcompose();
  EXPECT_EQ(back(100, 100), Red);
  EXPECT_EQ(TESTrow(6, 0)[0], Sky);  // the keeper saved the sky under the sprite
  CellRecord* s = CellTable[50];
  s->x = 200;
  s->y = 150;
  s->changed = 1;
  const int before = presents();
  CELLcompose();
  EXPECT_EQ(presents(), before + 1);
  EXPECT_TRUE(sameRect(box(), Rect{96, 96, 204, 154}));
  EXPECT_EQ(DirtyRectList.count, 2);
  EXPECT_EQ(back(100, 100), Sky);  // no trail
  EXPECT_EQ(shown(100, 100), Sky);
  EXPECT_EQ(shown(200, 150), Red);
  // The keeper follows one composition behind, then everything rests.
  CELLcompose();
  EXPECT_TRUE(sameRect(box(), Rect{196, 146, 204, 154}));
  const int resting = presents();
  CELLcompose();
  EXPECT_EQ(presents(), resting);
  EXPECT_EQ(shown(200, 150), Red);
}

// A hidden sprite draws nothing itself, so the sky can come back only from the pixels its keeper
// saved.
TEST_F(SpriteTest, HiddenSpriteIsRestoredAway) {
  CELLcompose();
  CellRecord* s = CellTable[50];
  s->shown = 0;
  s->changed = 1;
  CELLcompose();
  CELLcompose();
  EXPECT_EQ(back(100, 100), Sky);
}

TEST_F(CompositionTest, SeventeenRectanglesPresentTheWholeScreen) {
  background();
  // Composing the background first clears its mark; otherwise its own redraw could account for the
  // full-screen box below.
  CELLcompose();
  // The sprites are 4 wide and 10 apart, so their rectangles do not touch and stay seventeen
  // separate entries.
  for (int i = 0; i < 17; ++i) dot(10 + i, Red, 10 * i, 300, 0)->overlayMode = 2;
  CELLcompose();
  EXPECT_EQ(DirtyRectList.overflow, 1);
  EXPECT_TRUE(sameRect(box(), Rect{0, 0, 800, 600}));
}

TEST_F(CompositionTest, NoDrawFlagDrawsAndPresentsNothingAndKeepsChanged) {
  background();
  // White is not a colour of this scene, so finding it afterwards proves that the back buffer was
  // left alone.
  DXGLfill(BackBufferSlot, nullptr, White);
  NoDrawFlag = 1;
  const int before = presents();
  CELLcompose();
  EXPECT_EQ(presents(), before);
  EXPECT_EQ(back(5, 5), White);
  // The mark has to survive the skipped composition, because it is what makes the next one draw
  // the background.
  EXPECT_EQ(CellTable[0]->changed, 1);
  NoDrawFlag = 0;
  CELLcompose();
  EXPECT_EQ(shown(5, 5), Sky);
  EXPECT_EQ(CellTable[0]->changed, 0);
}

// The thumbnail pass draws into the back buffer and uses up the changed mark, but leaves the
// screen as it was.
TEST_F(CompositionTest, ThumbnailComposesWithoutPresenting) {
  background();
  const int before = presents();
  CELLcomposeThumbnail();
  EXPECT_EQ(presents(), before);
  EXPECT_EQ(back(5, 5), Sky);
  EXPECT_EQ(CellTable[0]->changed, 0);
}

TEST_F(CompositionTest, MoviePollReachesOnlyTheOverlayPass) {
  dot(1, Blue, 10, 10, 0);
  dot(2, Red, 30, 30, 0)->overlayMode = 2;
  CELLcompose();
  // Both marks are already cleared here, so whatever replaces the white was drawn because of the
  // movie's request.
  DXGLfill(BackBufferSlot, nullptr, White);
  TestPlayingMovie movie;  // its poll asks for a full redraw
  ASSERT_TRUE(movie.playing());
  CELLcompose();
  EXPECT_EQ(back(10, 10), White);  // the plain cell was not redrawn
  EXPECT_EQ(back(30, 30), Red);    // the sprite was
  EXPECT_TRUE(sameRect(box(), Rect{30, 30, 34, 34}));
  EXPECT_EQ(RedrawAllFlag, 0);
}

// The cursor picture lives on surface 998 and the pixels beneath it are saved on 999. The setup
// sits in arm() so that a test can rebuild it between cases.
class CursorTest : public CompositionTest {
 protected:
  void SetUp() override {
    CompositionTest::SetUp();
    arm();
  }
  void arm() {
    TESTresetScene();
    background();
    // Three 8 x 8 frames side by side in 998, each a colour with a keyed
    // corner; kind 2, hot spot (1, 1), four logical frames each.
    DXGLmakeSurf(998, 24, 8, 0);
    DXGLmakeSurf(999, 24, 8, 0);
    const uint32_t colours[3] = {Red, Blue, White};
    for (int f = 0; f < 3; ++f) {
      Rect r{8 * f, 0, 8 * f + 8, 8};
      DXGLfill(998, &r, colours[f]);
      TESTrow(998, 0)[8 * f] = Key;
      // The next frame is the current one plus 1 plus the step: a step of 0 moves on by one, and
      // -3 on frame 2 gives 2 + 1 - 3 = 0, which closes the loop.
      PictureCursor[2][f] = {4, f == 2 ? -3 : 0, 8 * f, 0, 8, 8, 1, 1};
    }
    CursorKindTable[0] = 2;
    CursorMode[1] = 1;  // the show word
    InputState.mouseX = 100;
    InputState.mouseY = 100;
  }
};

// With hot spot (1, 1), the mouse at (100, 100) puts the picture's top left at (99, 99). The first
// composition uses 1 unit and the second adds 8; frames 0 and 1 take four each, which leaves 1
// elapsed in frame 2.
TEST_F(CursorTest, MouseCursorSavesDrawsKeyedAndRestores) {
  CELLcompose();
  EXPECT_EQ(WaitIconDrawn, 1);
  EXPECT_EQ(shown(99, 99), Sky);  // the keyed corner
  EXPECT_EQ(shown(100, 99), Red);
  EXPECT_EQ(TESTrow(999, 0)[1], Sky);  // background saved at the frame's place
  EXPECT_EQ(CursorSaveTable[2].saveSurface, 999);
  InputState.mouseX = 300;
  InputState.mouseY = 300;
  RequestedFrames = 8;  // 1 + 8 units: frames 0 -> 1 -> 2
  CELLcompose();
  EXPECT_EQ(CursorAnimState[2].frame, 2);
  EXPECT_EQ(CursorAnimState[2].elapsed, 1);
  EXPECT_EQ(back(100, 100), Sky);  // restored
  EXPECT_EQ(back(300, 300), White);
  EXPECT_TRUE(sameRect(box(), Rect{99, 99, 307, 307}));
  // 3 more units pass frame 2's four: its step leads back to frame 0.
  RequestedFrames = 3;
  CELLcompose();
  EXPECT_EQ(CursorAnimState[2].frame, 0);
  EXPECT_EQ(back(300, 300), Red);
}

TEST_F(CursorTest, WaitIconOfTheFirstWindowAndHideStates) {
  CursorMode[1] = 0;
  // Entry 0 belongs to the mouse cursor and window icon kinds start at entry 1, so icon kind 3
  // reads entry 4.
  CursorKindTable[1 + 3] = 2;
  MessageWindowTable[4].waitIconShown = 1;
  MessageWindowTable[4].waitIconKind = 3;
  MessageWindowTable[4].waitIconX = 50;
  MessageWindowTable[4].waitIconY = 60;
  MessageWindowTable[9].waitIconShown = 1;  // not the first
  CELLcompose();
  // The hot spot counts here too: the picture starts at (49, 59), so (50, 60) is a red pixel and
  // not the keyed corner.
  EXPECT_EQ(back(50, 60), Red);
  CurHideState = 0x100;  // the wait icon is hidden
  CELLcompose();
  EXPECT_EQ(back(50, 60), Sky);
  EXPECT_EQ(WaitIconDrawn, 0);
  EXPECT_EQ(RedrawAllFlag, 1);  // raised for the next composition
}

// The first composition draws the icon, the second finds it gone and raises the flag, and the
// third redraws both cells and lowers the flag again.
TEST_F(CursorTest, IconsGoneRedrawEverythingNextTime) {
  dot(5, Blue, 400, 400, 0);
  CELLcompose();
  CursorMode[1] = 0;
  CELLcompose();
  EXPECT_EQ(RedrawAllFlag, 1);
  CELLcompose();
  EXPECT_EQ(DrawList.count, 2);  // the unchanged cells too
  EXPECT_TRUE(sameRect(box(), Rect{0, 0, 800, 600}));
  EXPECT_EQ(RedrawAllFlag, 0);
}

TEST_F(CursorTest, BadCursorTablesDrawNoIcon) {
  struct Case {
    const char* name;
    void (*spoil)();
  } cases[] = {
      {"kind outside 0-7", [] { CursorKindTable[0] = 8; }},
      {"frame outside 0-15", [] { CursorAnimState[2].frame = 16; }},
      {"step past the last frame", [] { PictureCursor[2][0].step = 40; }},
      {"no cursor surfaces", [] { DXGLdeleteSurf(998); }},
  };
  for (const auto& c : cases) {
    arm();
    // Five units outlast frame 0's four, so its step is really followed; a step of 40 then leads
    // to frame 41, outside 0-15.
    RequestedFrames = 5;
    c.spoil();
    CELLcompose();
    EXPECT_EQ(WaitIconDrawn, 0) << c.name;
    EXPECT_EQ(shown(100, 100), Sky) << c.name;
  }
}

// A duration of 0 means the frame has no end, so even 1000 units leave the animation where it
// stands.
TEST_F(CursorTest, FrameWithoutDurationIsHeld) {
  PictureCursor[2][0].duration = 0;
  RequestedFrames = 1000;
  CELLcompose();
  EXPECT_EQ(CursorAnimState[2].frame, 0);
  EXPECT_EQ(back(100, 100), Red);
}

TEST_F(CursorTest, LoadedSystemCursorDrawsNoSoftwareCursor) {
  CursorMode[0] = 1;
  CALLsetRecording(true);
  // The log is emptied just before composing, so the single cursor update found in it comes from
  // this composition.
  CALLentries().clear();
  CELLcompose();
  EXPECT_EQ(TESTcallsMatching({"INPupdateCursor"}), std::vector<std::string>{"INPupdateCursor(0)"});
  EXPECT_EQ(back(100, 100), Sky);
}

}  // namespace
