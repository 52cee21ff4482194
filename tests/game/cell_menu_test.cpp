// The cell menus through scripts, with the pointer, the mouse buttons and the
// keys set between frames and the menu sounds heard on the manual pump:
// choosing, cancelling, the cursor keys' pointer jumps, the message windows'
// hiding, the hover pictures, and the in-game menu against its system twin.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "compositor/ext_halve.h"
#include "game/adventure/cell_menu.h"
#include "game/adventure/cursor.h"
#include "platform/host/input_msgs.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "platform/input/message_keys.h"
#include "platform/sound/sound.h"
#include "scene/sound/pcm_channels.h"
#include "scene/text/message_cmds.h"
#include "sound_script_fixture.h"
#include "support/script_harness.h"
#include "support/sound_fixture.h"
#include "support/surface_fixture.h"

namespace {

// Result, Decided and Ran are register numbers, and the scripts below spell them out as 200, @201
// and @202. The surfaces 50 and 51 also appear as plain digits in the menu lines. Changing a value
// here means changing that text as well.
constexpr int ItemPicture = 40, HoverMask = 50, HoverAtlas = 51, Result = 200, Decided = 201, Ran = 202;
constexpr int Down = 81, Up = 82, Return = 40;  // host scancodes
constexpr int ActiveCell = 20;

// 4410 mono samples at 44100 Hz last a tenth of a second. The tests only ask whether a channel is
// still playing once a frame has ended, so the sound has to outlast the frame that starts it.
std::string wavFile() {
  const std::vector<uint8_t> v = TESTwavFile(1, 16, 44100, TESTpcmBytes(std::vector<int16_t>(4410, 100)));
  return std::string(v.begin(), v.end());
}

// Items 0-2 are cells 10-12: 40 x 20 at (100, 100 + 30 i). Their hover mask
// is opaque but for its columns 30-39; the atlas holds the same mask at
// (60, 10 + 20 i), which the cells' work registers name.
void makeScene() {
  // One picture serves all three items: three strips of 40 x 20 stacked, each cell taking its own
  // through srcY.
  SURFmake(ItemPicture, 40, 60, 0);
  SURFmake(HoverMask, 40, 60, 0);
  SURFmake(HoverAtlas, 100, 80, 0);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 40; ++x) {
      TESTrow(HoverMask, y)[x] = x < 30 ? 0xFF102030u : 0;
      // The atlas copy ends at column 99 and row 69, just inside its 100 x 80. A larger offset or
      // mask needs a larger atlas.
      TESTrow(HoverAtlas, 10 + y)[60 + x] = x < 30 ? 0xFF102030u : 0;
    }
  for (int i = 0; i < 3; ++i) {
    CellRecord* c = CELLcreate(10 + i);
    c->srcSurface = ItemPicture;
    c->x = 100;
    c->y = 100 + 30 * i;
    c->srcY = 20 * i;
    c->srcW = 40;
    c->srcH = 20;
    c->drawFlags = 0;
    // The items start hidden, so one seen as shown later was shown by the menu.
    c->shown = c->changed = 0;
    // Item 1 gets (60, 30), where the atlas holds rows 20-39 of the mask, the same strip that srcY
    // gives it in the picture.
    c->work[0] = 60;
    c->work[1] = 10 + 20 * i;
  }
  // Starts shown so that the message window test can watch it disappear and come back.
  CELLcreate(ActiveCell)->shown = 1;
}

// From `frame` on the pointer is at (x, y) and the mouse buttons are `mouse`
// (bit 0 left, 1 right); a key is tapped in that frame.
struct Step {
  // Position and buttons persist until a later step changes them, so a click takes two steps: one
  // with the button down, one with it up. A key lasts a single frame.
  int frame, x, y;
  uint8_t mouse = 0;
  int key = 0;
};
// (10, 10) is also outside the menu rectangle, which begins at (90, 90).
constexpr int Off = 10;  // a pointer position far from every item

// What one frame left.
struct Seen {
  int32_t result, decided, ran;
  bool shown[3];
  bool sound[3];  // channels 29 cancel, 30 ok, 31 move
  int32_t mouseX, mouseY;
  uint32_t status[3];
  // CursorMode[2], which reads 1 while the system menu holds the cursor.
  int32_t forced;
};

struct MenuRunOut {
  ScriptRunResult r;
  std::vector<Seen> frames;
  const Seen& last() const { return frames.back(); }
  // The first frame that ended with @201 counted, meaning the script got past the menu line; -1 if
  // it never did. Result alone cannot tell this, since 0 is both the untouched register and the
  // index of item 0.
  int decidedAt() const {
    for (size_t f = 0; f < frames.size(); ++f)
      if (frames[f].decided) return static_cast<int>(f);
    return -1;
  }
  // Takes only channels 29 to 31, the three that a frame records.
  bool heard(int channel) const {
    for (const Seen& s : frames)
      if (s.sound[channel - 29]) return true;
    return false;
  }
};

class CellMenuTest : public SoundScriptTest {
 protected:
  // Items 0-2 with values 1-3, the active cell, the rectangle (90, 90)-(150,
  // 190); `setup` runs before the menu line, which repeats until it decides.
  MenuRunOut run(const std::string& setup, const std::string& menuLine, std::vector<Step> steps, int frames,
                 const std::function<void(int)>& between = nullptr, bool sys = false) {
    // With `sys` the names become SMenuInit, SetSMenu and SMenuCSet, but SetMenuRect stays as it
    // is, so the system menu is given no rectangle. The line after the menu counts @201 once it
    // lets the script through, and the idle loop then keeps the script alive for the remaining
    // frames.
    const std::string S = sys ? "S" : "", main = ":main\n" + S + "MenuInit\nSet" + S + "Menu 0, 10, 1\nSet" + S +
                                                  "Menu 1, 11, 2\nSet" + S + "Menu 2, 12, 3\n" + S +
                                                  "MenuCSet 20\nSetMenuRect 90, 90, 60, 100\n" +
        setup + "\n:ask\n" + menuLine + "\n@201 = @201 + 1\n:idle\nWait 1000\nJump \"idle\"\n";
    ScriptSources files = {{"_system.zjs", main},
                           {"Sound/SEcmove.WAV", wavFile()},
                           {"Sound/SEok.WAV", wavFile()},
                           {"Sound/SEcancel.WAV", wavFile()}};
    MenuRunOut out;
    int key = 0;
    // Prepares frame f before it runs. The key of the previous frame is released first, so a tap
    // is down for exactly one frame and the same key in the next step counts as a new press.
    auto apply = [&](int f) {
      if (key) {
        INPtakeMessage(HOSTkeyMsg(key, HOSTscancodeVirtualKey(key), false, false, false));
        key = 0;
      }
      for (const Step& s : steps)
        if (s.frame == f) {
          INPsetCursorPos(s.x, s.y);
          InputLive.mouseDown = s.mouse;
          if (s.key) {
            key = s.key;
            INPtakeMessage(HOSTkeyMsg(key, HOSTscancodeVirtualKey(key), true, false, false));
          }
        }
      InputLive.focused = true;
    };
    ScriptRunOptions o;
    o.frames = frames;
    o.afterStart = [&] {
      // The sound device must be open before the three sounds load, and their channel numbers are
      // the ones the frame hook polls.
      openSound();
      SNDloadPcm("SEcmove", 31);
      SNDloadPcm("SEok", 30);
      SNDloadPcm("SEcancel", 29);
      // Cleared before apply(0), which sets the buttons and focus of frame 0; the other order
      // would wipe them.
      InputLive = InputLiveRec{};
      INPsetCursorPos(Off, Off);
      makeScene();
      apply(0);
    };
    o.afterFrame = [&](int f) {
      Seen s{};
      s.result = RegisterFile[Result];
      s.decided = RegisterFile[Decided];
      s.ran = RegisterFile[Ran];
      for (int i = 0; i < 3; ++i) {
        const CellRecord* c = CELLget(10 + i);
        s.shown[i] = c && c->shown != 0;
        // Only one of the two menus is driven in a run, so merging their words lets a test read
        // the status without knowing which.
        s.status[i] = MenuState.itemStatus[i] | SMenuState.itemStatus[i];
        uint32_t st = 0;
        s.sound[i] = DSLgetStatus(29 + i, &st) && (st & SoundStatePlaying);
        // Stopped after reading, so a flag in the next frame means a new start and not the tail of
        // this one.
        DSLstop(29 + i);
      }
      s.mouseX = InputState.mouseX;
      s.mouseY = InputState.mouseY;
      s.forced = CursorMode[2];
      out.frames.push_back(s);
      // Runs after the snapshot and before the next input, so whatever a test changes here first
      // shows in the record of frame f + 1.
      if (between) between(f);
      apply(f + 1);
    };
    out.r = TESTrunScripts(files, o);
    EXPECT_TRUE(out.r.started) << out.r.logText();
    return out;
  }
};

// Item i's centre, and a point of its box off its hover pixels.
int itemY(int i) { return 110 + 30 * i; }
// The cells begin at x = 100, so 110 is mask column 10, opaque, and 135 is column 35, inside the
// 40 wide box but transparent.
constexpr int ItemX = 110, BareX = 135;

TEST_F(CellMenuTest, ChoosesOrCancelsByButtonsAndPointer) {
  struct Case {
    const char* what;
    std::string setup;
    // Flags are named by bit number, so 0xC is flags 2 and 3: the cancel button works and is
    // heard. 0x4 alone cancels silently and 0x8 alone does nothing.
    uint32_t flags;
    std::vector<Step> steps;
    // A choice stores the item's index, not its SetMenu value: item 1 has value 2 and gives 1.
    // Cancelling gives -1.
    int32_t result;   // the register once decided (0: still waiting)
    // Choice comes with the release: pressed in frame 2, decided in frame 3. Return pressed for
    // frame 1 likewise decides in frame 2. For the rectangle, x = 150 is already outside, since 90
    // + 60 is its exclusive right edge, while (149, 189) is the last point within.
    int decidedAt;    // -1 still waiting
    bool ok, cancel;  // sounds heard
  } cases[] = {
      {"a click on item 1", "", 0x3, {{1, ItemX, itemY(1)}, {2, ItemX, itemY(1), 1}, {3, ItemX, itemY(1)}}, 1, 3, true,
       false},
      {"the ok sound is flag 1's", "", 0x0, {{1, ItemX, itemY(1)}, {2, ItemX, itemY(1), 1}, {3, ItemX, itemY(1)}}, 1, 3,
       false, false},
      {"Return over item 2", "", 0x2, {{1, ItemX, itemY(2), 0, Return}}, 2, 2, true, false},
      {"pressed on 0, released on 1, flag 6 cancels", "", 0xC0,
       {{1, ItemX, itemY(0), 1}, {2, ItemX, itemY(1), 1}, {3, ItemX, itemY(1)}}, -1, 3, false, true},
      {"pressed on 0, released on 1, no flag 6", "", 0x2,
       {{1, ItemX, itemY(0), 1}, {2, ItemX, itemY(1), 1}, {3, ItemX, itemY(1)}}, 0, -1, false, false},
      {"a click in the box off the hover pixels", "", 0xC2,
       {{1, BareX, itemY(1), 1}, {2, BareX, itemY(1)}}, 0, -1, false, false},
      {"a disabled item is not chosen", "MenuStsSet 1, 0x40000000, 1", 0x2,
       {{1, ItemX, itemY(1)}, {2, ItemX, itemY(1), 1}, {3, ItemX, itemY(1)}}, 0, -1, false, false},
      {"an undefined item is not chosen", "MenuStsSet 1, 0x80000000, 2", 0x2,
       {{1, ItemX, itemY(1)}, {2, ItemX, itemY(1), 1}, {3, ItemX, itemY(1)}}, 0, -1, false, false},
      {"the cancel button with flag 2", "", 0xC, {{1, Off, Off, 2}, {2, Off, Off}}, -1, 2, false, true},
      {"the cancel button's sound is flag 3's", "", 0x4, {{1, Off, Off, 2}, {2, Off, Off}}, -1, 2, false, false},
      {"the cancel button without flag 2", "", 0x8, {{1, Off, Off, 2}, {2, Off, Off}}, 0, -1, false, false},
      {"leaving the rectangle with flag 4", "", 0x30, {{0, 95, 95}, {2, 150, 95}}, -1, 2, false, true},
      {"the rectangle's left and top belong to it", "", 0x30, {{0, 90, 90}, {2, 149, 189}}, 0, -1, false, false},
      {"a pinned item is never hidden", "MenuStsSet 2, 0x8000000, 1", 0x0, {}, 0, -1, false, false},
  };
  for (const Case& c : cases) {
    const MenuRunOut o = run(c.setup, "Menu 3, 200, " + std::to_string(c.flags) + ", 50", c.steps, 5);
    EXPECT_EQ(o.decidedAt(), c.decidedAt) << c.what;
    EXPECT_EQ(o.last().result, c.result) << c.what;
    EXPECT_EQ(o.heard(30), c.ok) << c.what;
    EXPECT_EQ(o.heard(29), c.cancel) << c.what;
    // Checked for choices only; the cancelling cases say nothing here about the items.
    if (c.decidedAt >= 0 && c.result >= 0) {
      for (int i = 0; i < 3; ++i) EXPECT_FALSE(o.last().shown[i]) << c.what << ": chosen hides the items";
    }
  }
  // The pinned item stays shown with the pointer away; the others never show.
  const MenuRunOut pinned = run("MenuStsSet 2, 0x8000000, 1", "Menu 3, 200, 0, 50", {}, 3);
  EXPECT_TRUE(pinned.last().shown[2]);
  EXPECT_FALSE(pinned.last().shown[0]);
  EXPECT_EQ(pinned.last().status[2] & MenuItemShownByMenu, 0u);  // shown in frame 0, kept since
}

TEST_F(CellMenuTest, HighlightsUnderTheMouseWithTheMoveSoundOnEntry) {
  // The pointer onto item 0, stays, then onto item 1 and off.
  const MenuRunOut o = run("", "Menu 3, 200, 1, 50",
                           {{1, ItemX, itemY(0)}, {3, ItemX, itemY(1)}, {4, BareX, itemY(1)}, {5, Off, Off}}, 6);
  // Item 1 goes dark in frame 4 although the pointer is still in its box, because it has moved to
  // a transparent column of the mask.
  const bool shown0[] = {false, true, true, false, false, false};
  const bool shown1[] = {false, false, false, true, false, false};
  // One sound for each entry, in frames 1 and 3. Staying in frame 2 and leaving in frames 4 and 5
  // are silent.
  const bool moved[] = {false, true, false, true, false, false};
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(o.frames[f].shown[0], shown0[f]) << f;
    EXPECT_EQ(o.frames[f].shown[1], shown1[f]) << f;
    EXPECT_EQ(o.frames[f].sound[2], moved[f]) << f;
  }
  EXPECT_TRUE(o.frames[1].status[0] & MenuItemHoveredNow);
  EXPECT_TRUE(o.frames[2].status[0] & MenuItemHoveredNow);
  EXPECT_FALSE(o.frames[4].status[1] & MenuItemHoveredNow);
  // A disabled item still highlights; a no-highlight item is hovered unseen.
  const MenuRunOut d = run("MenuStsSet 0, 0x40000000, 1\nMenuStsSet 1, 0x4000000, 1", "Menu 3, 200, 1, 50",
                           {{1, ItemX, itemY(0)}, {2, ItemX, itemY(1)}}, 3);
  EXPECT_TRUE(d.frames[1].shown[0]);
  EXPECT_FALSE(d.frames[2].shown[1]);
  // The hover bit is set without the picture, and the move sound goes with the picture: none is
  // heard although flag 0 is on.
  EXPECT_TRUE(d.frames[2].status[1] & MenuItemHoveredNow);
  EXPECT_FALSE(d.frames[2].sound[2]);
}

TEST_F(CellMenuTest, CursorKeysJumpThePointerOntoTheNextItem) {
  struct Case {
    const char* what;
    std::string setup;
    int count;
    std::vector<Step> steps;
    int item;  // whose cell the pointer lands on (a quarter of 20 inside); -1 stays
  } cases[] = {
      {"down with none highlighted: the first", "", 3, {{1, Off, Off, 0, Down}}, 0},
      {"up with none highlighted: the last", "", 3, {{1, Off, Off, 0, Up}}, 2},
      {"down from item 0 skips the disabled item 1", "MenuStsSet 1, 0x40000000, 1", 3,
       {{1, ItemX, itemY(0), 0, Down}}, 2},
      {"down from the last wraps", "", 3, {{1, ItemX, itemY(2), 0, Down}}, 0},
      {"all disabled: the pointer stays",
       "MenuStsSet 0, 0x40000000, 1\nMenuStsSet 1, 0x40000000, 1\nMenuStsSet 2, 0x40000000, 1", 3,
       {{1, ItemX, itemY(1), 0, Down}}, -1},
      {"count 0 steps nothing", "", 0, {{1, Off, Off, 0, Down}}, -1},
      {"count 40 is 32 items", "", 40, {{1, ItemX, itemY(2), 0, Down}}, 0},
  };
  for (const Case& c : cases) {
    const MenuRunOut o = run(c.setup, "Menu " + std::to_string(c.count) + ", 200, 0, 50", c.steps, 3);
    // No step follows frame 1, so nothing but the menu can have moved the pointer by now.
    const Seen& s = o.frames[2];
    const int x0 = c.steps[0].x, y0 = c.steps[0].y;
    if (c.item < 0) {
      EXPECT_EQ(s.mouseX, x0) << c.what;
      EXPECT_EQ(s.mouseY, y0) << c.what;
    } else {
      EXPECT_EQ(s.mouseX, 105) << c.what;
      // The landing point is 5 pixels inside the cell both ways, a quarter of its height: item 2
      // starts at (100, 160), so the pointer lands on (105, 165). With count 40 the search runs
      // through items 3 to 31, which were never set, and wraps to item 0.
      EXPECT_EQ(s.mouseY, 105 + 30 * c.item) << c.what;
    }
    EXPECT_EQ(o.decidedAt(), -1) << c.what;
  }
}

TEST_F(CellMenuTest, InGameMenuAgainstSystemMenu) {
  struct Case {
    const char* what;
    uint32_t flags;
    std::vector<Step> steps;
    // Register 94 is written after each frame, so it holds from frame 1 on, well before the
    // release in frame 3.
    std::function<void(int)> between;
    // 0 means still waiting. The in-game menu ignores the click in these cases while the system
    // menu takes it.
    int32_t menuResult, smenuResult;  // the register at the end
  } cases[] = {
      {"flag 15 stores -2 and runs on", 0x8000, {}, nullptr, -2, 0},
      {"a click while a cell button is hovered", 0,
       {{1, ItemX, itemY(1)}, {2, ItemX, itemY(1), 1}, {3, ItemX, itemY(1)}}, [](int) { RegisterFile[94] = 1; }, 0,
       1},
      {"Return while a cell button is hovered", 0, {{1, ItemX, itemY(1), 0, Return}},
       [](int) { RegisterFile[94] = 1; }, 1, 1},
      {"a hide request", 0, {{1, ItemX, itemY(1)}, {2, ItemX, itemY(1), 1}, {3, ItemX, itemY(1)}},
       [](int f) {
         if (f == 0) MsgHideState[0] = 1;
       },
       0, 1},
      {"flag 4: the system menu's rectangle is empty", 0x10, {{0, ItemX, itemY(1)}}, nullptr, 0, -1},
  };
  for (const Case& c : cases) {
    for (const char* cmd : {"Menu", "SMenu"}) {
      const bool sys = cmd[0] == 'S';
      const std::string line = std::string(cmd) + " 3, 200, " + std::to_string(c.flags) + ", 50";
      // For flag 15 the added jump returns to the menu line before @201 is reached, so the run
      // never counts as decided. @202 counts the passes instead: one a frame, 5 in all, and none
      // for the system menu, which stays waiting.
      const MenuRunOut o = run("", c.flags & 0x8000 ? line + "\n@202 = @202 + 1\nWait 1\nJump \"ask\"" : line, c.steps,
                               5, c.between, sys);
      EXPECT_EQ(o.last().result, sys ? c.smenuResult : c.menuResult) << c.what << " " << cmd;
      if (c.flags & 0x8000) {
        EXPECT_EQ(o.last().ran, sys ? 0 : 5) << c.what << " " << cmd;
      }
      // The system menu forces the cursor while it runs, and lets go.
      const bool decided = o.decidedAt() >= 0;
      // In the flag 4 case the system menu cancels within frame 0, the pointer being outside its
      // empty rectangle, so the cursor is already released when that frame is recorded.
      EXPECT_EQ(o.frames[0].forced, sys && o.decidedAt() != 0 ? 1 : 0) << c.what << " " << cmd;
      EXPECT_EQ(o.last().forced, sys && !decided ? 1 : 0) << c.what << " " << cmd;
    }
    // These words are global, and a request left in them would start the next case hidden.
    MsgHideState[0] = MsgHideState[1] = MsgHideState[2] = 0;
  }
}

TEST_F(CellMenuTest, FollowsTheMessageWindowsHideAndShow) {
  // Frame 1 asks to hide; frame 3 clicks while hidden; frame 4 asks to show.
  std::vector<bool> activeShown;
  // Word 0 is the request to hide, word 1 the request to show, and word 2 holds what is hidden
  // now. The 7 placed in word 0 after frame 0 has moved to word 2 by the end of frame 1.
  std::vector<uint32_t> hide;
  // -1 is a value the menu does not store here, so a hook that never ran fails the checks.
  int32_t savedOff = -1, offAfter = -1;
  const MenuRunOut o = run("MenuStsSet 2, 0x8000000, 1", "Menu 3, 200, 2, 50",
                           {{0, ItemX, itemY(0)}, {3, ItemX, itemY(1), 1}, {4, ItemX, itemY(1)}, {6, ItemX, itemY(1), 1},
                            {7, ItemX, itemY(1)}},
                           9, [&](int f) {
                             activeShown.push_back(CELLget(ActiveCell)->shown != 0);
                             hide.push_back(MsgHideState[2]);
                             if (f == 0) {
                               ActiveTextSmoothOff = 1;
                               MsgHideState[0] = 7;
                             }
                             if (f == 1) {
                               savedOff = SavedTextSmoothOff;
                               // Set to 0 while hidden so that the 1 read after frame 4 can only
                               // come from the saved copy.
                               ActiveTextSmoothOff = 0;
                             }
                             if (f == 3) MsgHideState[1] = 1;
                             if (f == 4) offAfter = ActiveTextSmoothOff;
                           });
  EXPECT_TRUE(activeShown[0]);
  EXPECT_FALSE(activeShown[1]);
  EXPECT_EQ(hide[1], 7u);
  EXPECT_EQ(MsgHideState[0], 0u);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(o.frames[1].shown[i]) << i;
  EXPECT_EQ(o.frames[3].decided, 0);  // a click while hidden chooses nothing
  EXPECT_TRUE(activeShown[4]);
  EXPECT_EQ(hide[4], 0u);
  EXPECT_TRUE(o.frames[4].shown[2]);  // the pinned item comes back with the windows
  EXPECT_EQ(savedOff, 1);
  EXPECT_EQ(offAfter, 1);
  // The button pressed while hidden is released in frame 4, just as the windows return, and still
  // chooses nothing. It takes the fresh press in frame 6, released in 7.
  EXPECT_EQ(o.decidedAt(), 7);
  EXPECT_EQ(o.last().result, 1);
  MsgHideState[0] = MsgHideState[1] = MsgHideState[2] = 0;
}

TEST_F(CellMenuTest, HoverPicturesAndTheRecordPutBack) {
  struct Case {
    const char* what;
    std::string hover;
    bool hit;
  } cases[] = {
      {"the hover surface", "50", true},
      {"the atlas at the work registers", "-1, 51", true},
      {"the first surface wins", "50, 77", true},
      {"a missing first surface falls to the second", "77, 51", true},
      {"no surface", "-1, -1", false},
      {"only missing surfaces", "77, 78", false},
  };
  // 77 and 78 are surfaces that makeScene does not create, and -1 leaves that place unused.
  for (const Case& c : cases) {
    const MenuRunOut o = run("", "Menu 3, 200, 0, " + c.hover, {{1, ItemX, itemY(1)}}, 2);
    EXPECT_EQ(o.frames[1].shown[1], c.hit) << c.what;
  }
  // Hovered without a highlight: the whole record is as it was.
  CellRecord before{};
  // Starts false, so a run that ends before frame 1 fails too.
  bool same = false;
  run("MenuStsSet 1, 0x4000000, 1", "Menu 3, 200, 0, -1, 51", {{1, ItemX, itemY(1)}}, 3, [&](int f) {
    // Copied while the pointer is still away and compared byte by byte once it is on item 1. A
    // field the hover check alters and does not restore would show.
    if (f == 0) std::memcpy(&before, CELLget(11), sizeof before);
    if (f == 1) same = std::memcmp(&before, CELLget(11), sizeof before) == 0;
  });
  EXPECT_TRUE(same);
}

TEST_F(CellMenuTest, ListsAndStatusWords) {
  const MenuRunOut o = run(
      "MenuCSet 21\nMenuCSet 20\nMenuCSet 22\nMenuCReset 21\nMenuStsSet 0, 0x0F, 0\nMenuStsSet 0, 0x30, 1\n"
      "MenuStsSet 0, 0x03, 2\nMenuStsGet 0, 300\nMenuStsSet 40, 1, 0\nMenuStsGet 40, 301\nSetMenu 32, 13, 1\n"
      "SetSMenu 5, 14, 9\nSMenuCSet 30\nMenuStsGet 1, 5000\nMenuStsGet 1, 302\n",
      "@203 = 1", {}, 1);
  // The last number of MenuStsSet picks the operation: 0 stores 0x0F, 1 adds 0x30 to make 0x3F,
  // and 2 clears 0x03, leaving 0x3C.
  EXPECT_EQ(o.r.reg(300), 0x3C);
  // Item 40 lies beyond the 32 items, so its set leaves nothing to read back.
  EXPECT_EQ(o.r.reg(301), 0);
  EXPECT_EQ(o.r.reg(302), static_cast<int32_t>(MenuItemDefined));
  // The list already holds 20 from run()'s own script. 21 and 22 join it, the second 20 adds
  // nothing, and removing 21 closes the gap while keeping the order.
  EXPECT_EQ(MenuState.activeCount, 2);
  EXPECT_EQ(MenuState.activeCells[0], 20);
  EXPECT_EQ(MenuState.activeCells[1], 22);
  EXPECT_EQ(SMenuState.itemCells[5], 14);
  EXPECT_EQ(SMenuState.itemValues[5], 9);
  EXPECT_EQ(SMenuState.activeCount, 1);
  // The rectangle is given as position and size but kept as edges: 90 + 60 and 90 + 100.
  EXPECT_EQ(MenuState.rect[2], 150);
  EXPECT_EQ(MenuState.rect[3], 190);
  // Sixteen at most; -1 empties.
  std::string many;
  for (int k = 0; k < 20; ++k) many += "MenuCSet " + std::to_string(100 + k) + "\n";
  run(many, "@203 = 1", {}, 1);
  EXPECT_EQ(MenuState.activeCount, 16);
  // Cell 20 from run() takes the first place, so only 100 to 114 fit and the last five are
  // dropped.
  EXPECT_EQ(MenuState.activeCells[15], 114);
  run(many + "MenuCReset -1", "@203 = 1", {}, 1);
  EXPECT_EQ(MenuState.activeCount, 0);
}

}  // namespace
