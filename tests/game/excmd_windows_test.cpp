// The system windows run by the engine: the drain of each request, what an
// open sets up and a close puts back, and the mouse and keys of open windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/window.h"
#include "compositor/ext_params.h"
#include "game/adventure/cursor.h"
#include "game/adventure/excmd.h"
#include "game/adventure/snapshot_block.h"
#include "game/adventure/syscmd.h"
#include "platform/host/messages.h"
#include "platform/input/input.h"
#include "platform/input/message_keys.h"
#include "platform/movie/movie.h"
#include "scene/cells/composition.h"
#include "scene/effects/snapshots.h"
#include "script/vm/cells.h"
#include "script/vm/flow.h"
#include "shared/calllog.h"
#include "shared/registers.h"
#include "system_sounds_fixture.h"

namespace {

// Window g: a 200 x 100 frame (cell `cell`) at (300, 250) and `buttons`
// buttons of 80 x 30 side by side in it (cells cell + 1 + i), 90 apart from
// (310, 310); centres (350 + 90i, 325). Button i queues command (g << 8) |
// (0x10 + i) and speaks voice 100 (i + 1) + 7; cancel queues the close of g.
void defineWindow(int g, uint32_t flags, int cell, int buttons = 2) {
  // Zeroing the group first drops the open bit and hover bits of an earlier use without running a
  // close. A window therefore has to be closed before it is defined again, or its cells and the
  // state its open saved stay behind.
  int32_t* w = ExCmdTable[g];
  std::fill(w, w + ExCmdGroupWords, 0);
  w[0] = static_cast<int32_t>(flags);
  w[1] = buttons;
  w[3] = 3;
  w[4] = g << 8;
  w[5] = 5;
  // All seven button slots are filled whatever the count in w[1]; an open makes cells only for the
  // counted ones. A voice code splits at the hundreds when it is played: 207 comes out as (7,7,2)
  // and the open voice 3 as (7,3,0).
  for (int i = 0; i < 7; ++i) {
    w[6 + 2 * i] = (g << 8) | (0x10 + i);
    w[7 + 2 * i] = 100 * (i + 1) + 7;
  }
  // Surface, mask (-1 for none), cell, source x, y, width and height, anchor x and y, place x and
  // y, z and order. Tests rely on this order when they patch w[39] to w[42] as anchor and place.
  const int32_t frame[13] = {10, -1, cell, 0, 0, 200, 100, 0, 0, 300, 250, 5, 1};
  std::copy(frame, frame + 13, w + 32);
  for (int i = 0; i < 7; ++i) {
    // A button block is 64 words, with the normal look from word 0 and the hover look from word
    // 32. The button's own place is 0, 0, so its position is the window's place less the anchor:
    // button 1 starts at 300 + 100 = 400 and, being 80 wide, has its centre at 440.
    int32_t* b = w + 64 + 64 * i;
    const int32_t normal[13] = {11, -1, cell + 1 + i, 0, 0, 80, 30, -(10 + 90 * i), -60, 0, 0, 6, 2 + i};
    std::copy(normal, normal + 13, b);
    const int32_t hover[9] = {12, -1, 0, 80, 0, 80, 30, -(10 + 90 * i), -60};
    std::copy(hover, hover + 9, b + 32);
  }
}

// The open bit shares word 0 with the definition's flags and the hover bits, so a test that writes
// the whole word also changes this state.
bool isOpen(int g) { return (ExCmdTable[g][0] & (1 << 30)) != 0; }
// The low byte has one bit per hovered button, so two overlapping buttons give 3.
uint32_t hoverOf(int g) { return static_cast<uint32_t>(ExCmdTable[g][0]) & 0xFF; }

void queue(std::initializer_list<int32_t> words) {
  // Resetting the whole queue drops leftovers, so a later queued() shows only these words and what
  // the engine adds.
  ExCmdQueue = {};
  for (int32_t w : words) ExCmdQueue.words[ExCmdQueue.count++] = w;
}
std::vector<int32_t> queued() { return {ExCmdQueue.words, ExCmdQueue.words + ExCmdQueue.count}; }

// Opens windows by draining their open requests.
void openNow(std::initializer_list<int> groups) {
  ExCmdQueue = {};
  // An open request has code 1 in the low byte and the group above it: group 3 gives 0x301. The
  // requests run in list order within the one update below.
  for (int g : groups) ExCmdQueue.words[ExCmdQueue.count++] = 0x01 | (g << 8);
  SYSupdateExCmd();
}

// The frame's virtual-button words as the input update leaves them.
void keys(uint32_t pressed, uint32_t released, uint32_t repeat) {
  // Held buttons and the second repeat word are left alone here; a test that needs them sets them
  // itself.
  InputState.buttonsPressed = pressed;
  InputState.buttonsReleased = released;
  InputState.buttonsRepeatA = repeat;
}
void mouse(int x, int y) {
  InputState.mouseX = x;
  InputState.mouseY = y;
}

// Without this bit an open window gets no mouse handling and does not pause scripts, so each
// definition below sets it.
constexpr uint32_t Interactive = 1u << 31;

using SystemWindowTest = SystemSoundsTest;

// The window message only queues two requests, and nothing closes until the next update. 0x101
// asks for window 1, which is open already; 0x1F1 then closes the three windows and sets the quit
// register.
TEST_F(SystemWindowTest, TitleBarCloseWithTheConfirmationOpenQuitsAndClosesEveryWindow) {
  for (int g : {1, 3, 15}) defineWindow(g, Interactive, 100 + 10 * g);
  // Word 508 of group 15 is where the quit takes its exit voice code from.
  ExCmdTable[15][15 * 32 + 28] = 205;
  openNow({1, 3, 15});
  ASSERT_TRUE(isOpen(1) && isOpen(3) && isOpen(15));
  WINmainProc(MainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_EQ(queued(), (std::vector<int32_t>{0x101, 0x1F1}));
  // The suspends logged by the three opens have to go, because the list compared at the end is
  // exact and must show that 0x101 added no new one.
  CALLentries().clear();
  SYSupdateExCmd();
  EXPECT_EQ(RegisterFile[10], 1);
  EXPECT_EQ(ExitVoiceCode, 205);
  EXPECT_TRUE(queued().empty());
  for (int g : {1, 3, 15}) {
    EXPECT_FALSE(isOpen(g)) << g;
    EXPECT_EQ(CELLget(100 + 10 * g), nullptr) << g;
  }
  // The open of the already open window did nothing; the three closes ran
  // highest first.
  EXPECT_EQ(TESTcallsMatching({"MOVsuspendAll", "MOVresumeAll"}),
            (std::vector<std::string>{"MOVresumeAll", "MOVresumeAll", "MOVresumeAll"}));
}

// The stop bit belongs to the group whose request has just run, so the open of window 2 takes
// effect and 0x301 stays in the queue for the next update.
TEST_F(SystemWindowTest, Bit24EndsTheDrainAfterItsGroup) {
  defineWindow(2, Interactive | ExCmdDrainStop, 200);
  defineWindow(3, Interactive, 300);
  queue({0x201, 0x301});
  SYSupdateExCmd();
  EXPECT_TRUE(isOpen(2));
  EXPECT_FALSE(isOpen(3));
  EXPECT_EQ(queued(), std::vector<int32_t>{0x301});
  SYSupdateExCmd();
  EXPECT_TRUE(isOpen(3));
  EXPECT_TRUE(queued().empty());
}

// The low byte of a request is the code and the bits above it the group. Codes 0xF0, 0xF2 and 0xFF
// also close the windows from that group upwards: 0x5FF closes 5 and leaves 1 and 2. For group 40
// an open does nothing, while a quit still sets register 10 and closes none.
TEST_F(SystemWindowTest, QuitSnapshotAndUnknownRequests) {
  struct Case {
    const char* what;
    int32_t word;
    int32_t quit;       // register 10 afterwards
    bool forced;        // forced-jump bit 25 raised and a thumbnail taken
    uint32_t openAfter; // bit g: window g still open
  };
  const Case cases[] = {
      {"close every window from 2", 0x2F0, 0, false, 1u << 1},
      {"snapshot from 2", 0x2F2, 0, true, 1u << 1},
      {"quit from 1", 0x1FF, 1, false, 0},
      {"quit from 5", 0x5FF, 1, false, (1u << 1) | (1u << 2)},
      {"unknown code", 0x277, 0, false, (1u << 1) | (1u << 2) | (1u << 5)},
      {"open of group 40", 0x2801, 0, false, (1u << 1) | (1u << 2) | (1u << 5)},
      {"quit of group 40", 0x28FF, 1, false, (1u << 1) | (1u << 2) | (1u << 5)},
  };
  for (const Case& c : cases) {
    for (int g : {1, 2, 5}) defineWindow(g, Interactive, 100 * g);
    openNow({1, 2, 5});
    // A quit case leaves register 10 at 1 and the snapshot case leaves its jump bit raised, so
    // both are cleared before each request.
    RegisterFile[10] = 0;
    ForcedJumpMask = 0;
    SnapshotValid = 1;
    RegisterFile[160] = 1;
    // The two buffers start with different bytes, so they can compare equal afterwards only if the
    // request copied one to the other.
    std::memset(ThumbnailBuffer, 0xCD, sizeof ThumbnailBuffer);
    std::memset(SnapshotBlock + SnapshotThumbnailOffset, 0xAB, SnapBufferSize);
    queue({c.word});
    SYSupdateExCmd();
    EXPECT_TRUE(queued().empty()) << c.what;
    EXPECT_EQ(RegisterFile[10], c.quit) << c.what;
    EXPECT_EQ((ForcedJumpMask >> 25) & 1, c.forced ? 1u : 0u) << c.what;
    // The thumbnail is the current snapshot's.
    EXPECT_EQ(std::memcmp(SnapshotBlock + SnapshotThumbnailOffset, ThumbnailBuffer, SnapBufferSize) == 0, c.forced)
        << c.what;
    // Collects the open windows as a mask: windows 1 and 2 give 2 | 4 = 6.
    uint32_t open = 0;
    for (int g = 1; g < 16; ++g) open |= isOpen(g) ? 1u << g : 0;
    EXPECT_EQ(open, c.openAfter) << c.what;
    // Closes whatever the case left open, from window 1 up, because the next defineWindow
    // overwrites the open bit without a close.
    queue({0x1F0});
    SYSupdateExCmd();
  }
  SnapshotValid = 0;
}

// An open saves the cursor, hide and overlay state and forces its own; the close writes the saved
// values back. The second case starts with the forced bits already on, so a close that merely
// cleared them would fail: 0x11 becomes 0x808011 and returns to 0x11, while 0x808001 stays the
// same throughout.
TEST_F(SystemWindowTest, OpenSetsUpAndCloseRestores) {
  struct Case {
    int32_t cursorForced, overlays;
    uint32_t hide;
  };
  for (const Case& c : {Case{0, 0, 0x11}, Case{1, 1, 0x808001}}) {
    defineWindow(1, Interactive | ExCmdWarpToDefault, 100);
    ExCmdTable[1][2] = 1;              // default button 1
    ExCmdTable[1][64 + 64 + 1] = 8;    // button 1 draws through mask surface 8
    CursorMode[2] = c.cursorForced;
    OverlaysOff = c.overlays;
    CurHideState = c.hide;
    RedrawAllFlag = 0;
    // Each of the five button words gets a different bit, so the OR checked after the open reveals
    // any word that was not cleared. Clearing them keeps the input that led to an open from acting
    // on the new window in the same frame.
    keys(1, 2, 4);
    InputState.buttonsHeld = 8;
    InputState.buttonsRepeatB = 16;
    CALLentries().clear();
    openNow({1});
    ASSERT_TRUE(isOpen(1));
    const CellRecord* f = CELLget(100);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->drawFlags, 0x7030301u);
    EXPECT_EQ(f->groupA & f->groupB, 0xFFFFFFFFu);
    EXPECT_EQ(f->srcSurface, 10);
    EXPECT_EQ(f->srcW, 200);
    EXPECT_EQ(f->x, 300);
    EXPECT_EQ(f->y, 250);
    EXPECT_EQ(f->z, 5);
    EXPECT_EQ(f->order, 1);
    EXPECT_EQ(f->effectKind, 0);
    EXPECT_EQ(f->colourKey, 0xFF00FF00u);
    EXPECT_TRUE(f->shown && f->changed);
    for (int i = 0; i < 2; ++i) {
      const CellRecord* b = CELLget(101 + i);
      ASSERT_NE(b, nullptr);
      // Buttons take the window's place and differ only by anchor; the negative anchors shift them
      // right and down inside the frame.
      EXPECT_EQ(b->x, 300);
      EXPECT_EQ(b->anchorX, -(10 + 90 * i));
      EXPECT_EQ(b->z, 6);
      EXPECT_EQ(b->order, 2 + i);
    }
    EXPECT_EQ(CELLget(103), nullptr);  // only the counted buttons
    const CellRecord* masked = CELLget(102);
    EXPECT_EQ(masked->effectKind, 3);  // mask alpha
    // The mask surface travels in the cell's extended parameters: parameter 0 is the 8 written to
    // the button's mask word above.
    const ExtParamRecord* p = DRAWextParamRecord(masked->effectRecord);
    EXPECT_EQ(std::vector<int32_t>(p->params, p->params + 5), (std::vector<int32_t>{8, 1, 0, 0, 0}));
    EXPECT_EQ(CursorMode[2], 1);
    EXPECT_EQ(CurHideState, c.hide | 0x808000u);
    EXPECT_EQ(OverlaysOff, 1);
    EXPECT_EQ(RedrawAllFlag, 1);
    EXPECT_EQ(InputState.buttonsPressed | InputState.buttonsReleased | InputState.buttonsHeld |
                  InputState.buttonsRepeatA | InputState.buttonsRepeatB,
              0u);
    // The list is in call order. The pointer lands on the centre of default button 1: x = 300 +
    // 100 + 40 = 440 and y = 250 + 60 + 15 = 325.
    EXPECT_EQ(TESTcallsMatching({"MOVsuspendAll", "INPupdateCursor", "INPwarpCursor", "SNDplaySysVoice"}),
              (std::vector<std::string>{"MOVsuspendAll", "INPupdateCursor(1)", "INPwarpCursor(440,325)",
                                        "SNDplaySysVoice(7,3,0)"}));
    // Log and redraw flag are reset so that what is checked next can only come from the close.
    CALLentries().clear();
    RedrawAllFlag = 0;
    queue({0x100});
    SYSupdateExCmd();
    EXPECT_FALSE(isOpen(1));
    for (int n = 100; n < 103; ++n) EXPECT_EQ(CELLget(n), nullptr) << n;
    EXPECT_EQ(CursorMode[2], c.cursorForced);
    EXPECT_EQ(CurHideState, c.hide);
    EXPECT_EQ(OverlaysOff, c.overlays);
    EXPECT_EQ(RedrawAllFlag, 1);
    EXPECT_EQ(TESTcallsMatching({"MOVresumeAll", "INPupdateCursor"}),
              (std::vector<std::string>{"MOVresumeAll", "INPupdateCursor(1)"}));
  }
}

// The place is limited so that the frame, less its anchor, stays on an 800 x 600 screen: with
// anchor (20, 10), x runs from 20 to 800 - 200 + 20 = 620 and y from 10 to 600 - 100 + 10 = 510.
// Centring first puts the middle of the default button under the mouse, so (400, 300) gives (400 -
// 50, 300 - 10) = (350, 290).
TEST_F(SystemWindowTest, OpenPositionCentredOnTheDefaultAndClamped) {
  struct Case {
    const char* what;
    bool centre;
    int32_t defaultButton, posX, posY, anchorX, anchorY;
    int mouseX, mouseY;
    int32_t x, y;
  };
  // The frame is 200 x 100; button 0 is 100 x 20 with anchor (0, 0).
  const Case cases[] = {
      {"centred: -40 clamped to the anchor", true, 0, 0, 0, 0, 0, 10, 10, 0, 0},
      {"centred in the middle", true, 0, 0, 0, 0, 0, 400, 300, 350, 290},
      {"left edge", false, 0, 5, 200, 20, 10, 0, 0, 20, 200},
      {"top edge", false, 0, 300, 3, 20, 10, 0, 0, 300, 10},
      {"right edge", false, 0, 700, 200, 20, 10, 0, 0, 620, 200},
      {"bottom edge", false, 0, 300, 550, 20, 10, 0, 0, 300, 510},
      {"no such default: the stored place", true, 9, 123, 45, 0, 0, 400, 300, 123, 45},
  };
  for (const Case& c : cases) {
    defineWindow(1, Interactive | (c.centre ? ExCmdCentreOnDefault : 0u) | ExCmdWarpToDefault, 100, 1);
    int32_t* w = ExCmdTable[1];
    // Only button 0 is counted, so a default of 9 names no button and turns off both the centring
    // and the pointer move.
    w[2] = c.defaultButton;
    w[39] = c.anchorX;
    w[40] = c.anchorY;
    w[41] = c.posX;
    w[42] = c.posY;
    int32_t* b = w + 64;
    // Words 5 to 8 are the source size and the anchor. With anchor 0 the button's corner is the
    // window's place itself.
    b[5] = 100;
    b[6] = 20;
    b[7] = b[8] = 0;
    mouse(c.mouseX, c.mouseY);
    CALLentries().clear();
    openNow({1});
    const CellRecord* f = CELLget(100);
    ASSERT_NE(f, nullptr) << c.what;
    EXPECT_EQ(f->x, c.x) << c.what;
    EXPECT_EQ(f->y, c.y) << c.what;
    EXPECT_EQ(CELLget(101)->x, c.x) << c.what;
    // The pointer goes onto the default button only when there is one.
    const std::vector<std::string> warp = TESTcallsMatching({"INPwarpCursor"});
    // The target follows from the clamped place: in the first case the pointer goes from (10, 10)
    // to (50, 10).
    if (c.defaultButton == 0)
      EXPECT_EQ(warp, std::vector<std::string>{"INPwarpCursor(" + std::to_string(c.x + 50) + "," +
                                               std::to_string(c.y + 10) + ")"})
          << c.what;
    else
      EXPECT_TRUE(warp.empty()) << c.what;
    queue({0x100});
    SYSupdateExCmd();
  }
}

// A window's close resumes movies only if its own open suspended them. Window 1 takes the last
// level and window 2 finds the stack full, so closing 2 must not resume, or it would undo the
// suspension that window 1 still relies on.
TEST_F(SystemWindowTest, MoviesResumeOnlyForTheWindowsThatSuspendedThem) {
  defineWindow(1, Interactive, 100);
  defineWindow(2, Interactive, 200);
  MovieSuspendStack.depth = MovieSuspendDepth - 1;  // one level left
  CALLentries().clear();
  openNow({1, 2});
  queue({0x200, 0x100});
  SYSupdateExCmd();
  EXPECT_EQ(TESTcallsMatching({"MOVsuspendAll", "MOVresumeAll"}),
            (std::vector<std::string>{"MOVsuspendAll", "MOVresumeAll"}));
  EXPECT_EQ(MovieSuspendStack.depth, MovieSuspendDepth - 1);
  MovieSuspendStack.depth = 0;
}

// Cells are rewritten and the move sound is played only when the hover bits change. Going from
// button 1 to button 0 changes both cells, since one loses and one gains the hover look; leaving
// the buttons changes one cell and is silent.
TEST_F(SystemWindowTest, HoverGivesLooksAndSoundsOnlyOnChange) {
  defineWindow(1, Interactive | ExCmdSoundMove, 100);
  ExCmdTable[1][64 + 64 + 1] = 8;   // button 1 masked, normal mask 8
  // Word 33 of a block is the mask of the hover look, as word 1 is that of the normal look.
  ExCmdTable[1][64 + 64 + 33] = 9;  // and hover mask 9
  openNow({1});
  // Takes out any sounds recorded so far, so the first step is compared with its own.
  sounds();
  struct Step {
    int x, y;
    uint32_t hover;
    bool changed0, changed1;  // of the button cells in this frame
    const char* sound;
  };
  const Step steps[] = {
      {440, 325, 0x2, false, true, "m"},  // onto button 1
      {441, 326, 0x2, false, false, ""},  // still on it: nothing changes
      {350, 325, 0x1, true, true, "m"},   // over to button 0
      {10, 10, 0x0, true, false, ""},     // off both: no sound for none
  };
  for (const Step& s : steps) {
    // The changed marks are cleared by hand, so a mark found after the update was set by this
    // step.
    for (int n : {101, 102}) CELLget(n)->changed = 0;
    mouse(s.x, s.y);
    SYSupdateExCmd();
    EXPECT_EQ(hoverOf(1), s.hover) << s.x;
    EXPECT_EQ(CELLget(101)->changed, s.changed0 ? 1 : 0) << s.x;
    EXPECT_EQ(CELLget(102)->changed, s.changed1 ? 1 : 0) << s.x;
    const bool on1 = s.hover & 2;
    EXPECT_EQ(CELLget(102)->srcSurface, on1 ? 12 : 11) << s.x;
    EXPECT_EQ(CELLget(102)->srcX, on1 ? 80 : 0) << s.x;
    // The mask has to switch together with surface and source x, or the hover look would be drawn
    // through the normal mask.
    EXPECT_EQ(DRAWextParamRecord(CELLget(102)->effectRecord)->params[0], on1 ? 9 : 8) << s.x;
    EXPECT_EQ(sounds(), s.sound) << s.x;
  }
}

TEST_F(SystemWindowTest, KeysConfirmCancelAndMoveThePointer) {
  struct Case {
    const char* what;
    uint32_t flags;
    int hoverX;  // mouse x (y 325); 0 hovers nothing
    uint32_t pressed, released, repeat;
    std::vector<int32_t> queue;  // what the frame queued
    const char* sound;
    std::string calls;  // the voice and the pointer move
    bool overlap = false;  // button 1 lies over button 0
  };
  const uint32_t press = ExCmdKeysOnPress, ok = ExCmdSoundOk, cancel = ExCmdSoundCancel;
  // Bit 4 confirms and bit 5 cancels, read from the released word, or from the pressed word with
  // ExCmdKeysOnPress. Moves come from the repeat word, warp the pointer and queue nothing. With
  // two buttons, left from button 0 wraps to button 1.
  const Case cases[] = {
      {"confirm released on button 1", ok, 440, 0, 0x10, 0, {0x111}, "o", "SNDplaySysVoice(7,7,2)"},
      {"confirm pressed while keys act on release", ok, 440, 0x10, 0, 0, {}, "", ""},
      {"confirm pressed with bit 16", press, 440, 0x10, 0, 0, {0x111}, "", "SNDplaySysVoice(7,7,2)"},
      {"confirm with nothing hovered cancels nothing", ok, 0, 0, 0x10, 0, {}, "", ""},
      {"cancel", cancel, 440, 0, 0x20, 0, {0x100}, "c", "SNDplaySysVoice(7,5,0)"},
      {"confirm before cancel", ok | cancel, 350, 0, 0x30, 0, {0x110}, "o", "SNDplaySysVoice(7,7,1)"},
      {"confirm by the lowest of two hovered", 0, 350, 0, 0x10, 0, {0x110}, "", "SNDplaySysVoice(7,7,1)", true},
      {"right from 0", 0, 350, 0, 0, 1u << 1, {}, "", "INPwarpCursor(440,325)"},
      {"left from 0 wraps", 0, 350, 0, 0, 1u << 0, {}, "", "INPwarpCursor(440,325)"},
      {"wheel up from 1", 0, 440, 0, 0, 1u << 30, {}, "", "INPwarpCursor(350,325)"},
      {"down with no hover: the default", 0, 0, 0, 0, 1u << 3, {}, "", "INPwarpCursor(350,325)"},
  };
  for (const Case& c : cases) {
    defineWindow(1, Interactive | c.flags, 100);
    // Anchor x of both looks becomes button 0's -10, so one position hovers both buttons. Patching
    // a single look would make the button jump when the hover changes.
    if (c.overlap) ExCmdTable[1][64 + 64 + 7] = ExCmdTable[1][64 + 64 + 39] = -10;
    openNow({1});
    mouse(c.hoverX, 325);
    SYSupdateExCmd();  // the hover of this position
    EXPECT_EQ(hoverOf(1), c.overlap ? 3u : c.hoverX == 350 ? 1u : c.hoverX == 440 ? 2u : 0u) << c.what;
    sounds();
    keys(c.pressed, c.released, c.repeat);
    CALLentries().clear();
    // Word 31 receives the command the window queues; the -1 shows that a frame which queues
    // nothing leaves the word alone.
    ExCmdTable[1][31] = -1;
    SYSupdateExCmd();
    EXPECT_EQ(queued(), c.queue) << c.what;
    EXPECT_EQ(ExCmdTable[1][31], c.queue.empty() ? -1 : c.queue[0]) << c.what;
    EXPECT_EQ(sounds(), c.sound) << c.what;
    std::string calls;
    for (const std::string& s : TESTcallsMatching({"SNDplaySysVoice", "INPwarpCursor"})) calls += s;
    EXPECT_EQ(calls, c.calls) << c.what;
    // A queued command waits for the next frame's drain.
    EXPECT_TRUE(isOpen(1)) << c.what;
    // The keys are let go before the draining update, or the same confirm or cancel would act a
    // second time.
    keys(0, 0, 0);
    SYSupdateExCmd();
    // Only the cancel's 0x100 closes the window; the button commands 0x110 and 0x111 pass through
    // the drain and leave it open.
    EXPECT_EQ(isOpen(1), c.queue != std::vector<int32_t>{0x100}) << c.what;
    queue({0x100});
    SYSupdateExCmd();
  }
}

TEST_F(SystemWindowTest, WindowsBelowHideAndBlockTheMouseOfLaterOnes) {
  defineWindow(2, Interactive | ExCmdMouseAboveOff | ExCmdHideAbove | ExCmdPausesScripts, 200);
  defineWindow(3, Interactive, 300);
  // At (0, 0) the frame of window 2 reaches only to (200, 100), far from the pointer at (440,
  // 325). Window 3 thus loses its hover through the flags and not by being covered.
  ExCmdTable[2][41] = ExCmdTable[2][42] = 0;  // window 2 out of the way
  openNow({2, 3});
  mouse(440, 325);
  // The update returns 1 while an open interactive window asks for scripts to pause.
  EXPECT_EQ(SYSupdateExCmd(), 1u);
  EXPECT_EQ(hoverOf(3), 0u);
  for (int n = 300; n < 303; ++n) EXPECT_EQ(CELLget(n)->shown, 0) << n;
  EXPECT_EQ(CELLget(200)->shown, 1);
  // Without the bits the later window shows and hovers again.
  ExCmdTable[2][0] &= ~static_cast<int32_t>(ExCmdMouseAboveOff | ExCmdHideAbove | ExCmdPausesScripts);
  EXPECT_EQ(SYSupdateExCmd(), 0u);
  EXPECT_EQ(hoverOf(3), 0x2u);
  for (int n = 300; n < 303; ++n) EXPECT_EQ(CELLget(n)->shown, 1) << n;
  // A window that is not interactive is not handled and pauses nothing.
  ExCmdTable[2][0] = static_cast<int32_t>(ExCmdOpen | ExCmdPausesScripts);
  EXPECT_EQ(SYSupdateExCmd(), 0u);
  // A button cell a script deleted is skipped, and the close deletes the rest.
  CELLdelete(302);
  // The frame handling here and the close below both meet the missing cell.
  SYSupdateExCmd();
  queue({0x300});
  SYSupdateExCmd();
  EXPECT_EQ(CELLget(300), nullptr);
}

}  // namespace
