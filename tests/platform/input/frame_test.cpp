// The per-frame update driven through the headless scripted input.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/window.h"
#include "platform/input/input.h"
#include "support/input_fixture.h"

namespace {

// Each test queues scripted key, mouse, wheel or focus events, runs step() once per frame and
// reads the outcome from the shared InputState. An event may carry a frame number, counted from 0
// at the first step; without one it is seen by the next step. Key codes feed button words with one
// bit per button: the raw words hold what the bindings gave, and the plain ones what is left after
// exclusions and drive the repeat words. Tests that turn on FullScreenFlag set it back to 0, since
// it is a global. The constants here are SDL scancodes, unlike the DIK codes that index the key
// arrays.
constexpr int SC_RETURN = 40, SC_X = 27, SC_E = 8, SC_UP = 82, SC_RIGHT = 79, SC_LEFT = 80, SC_DOWN = 81;
constexpr int SC_LSHIFT = 225, SC_LCTRL = 224;
// The argument must be 0 to 31. The unsigned 1 keeps bit 31 well defined.
constexpr uint32_t bit(int b) { return 1u << b; }

using FrameInput = InputTest;

TEST_F(FrameInput, PressAndReleaseBetweenFramesShowInOneFrame) {
  tap(SC_RETURN);
  step();
  EXPECT_EQ(InputState.pressedKeys[DIK_RETURN], 0x80);
  EXPECT_EQ(InputState.releasedKeys[DIK_RETURN], 0x80);
  // The key is up again when the frame is polled, so its held code is 0. The button still counts
  // as held for this frame, which lets code that looks only at held buttons notice a short tap.
  EXPECT_EQ(InputState.heldKeys[DIK_RETURN], 0);
  EXPECT_EQ(InputState.buttonsPressed & bit(4), bit(4));
  EXPECT_EQ(InputState.buttonsReleased & bit(4), bit(4));
  EXPECT_EQ(InputState.buttonsHeld & bit(4), bit(4));  // held or pressed
  step();
  EXPECT_EQ(InputState.buttonsPressed | InputState.buttonsReleased | InputState.buttonsHeld, 0u);
}

TEST_F(FrameInput, HeldKeyAndAutoRepeatDowns) {
  key(SC_RETURN, true, 0);
  // Repeated downs from the host must not count as new presses: only frame 0 shows an edge,
  // although downs also arrive in frames 1 and 2.
  keyRepeat(SC_RETURN, 1);
  keyRepeat(SC_RETURN, 2);
  key(SC_RETURN, false, 3);
  std::vector<uint32_t> pressed, held, released;
  for (int i = 0; i < 5; ++i) {
    step();
    pressed.push_back(InputState.buttonsPressed & bit(4));
    held.push_back(InputState.buttonsHeld & bit(4));
    released.push_back(InputState.buttonsReleased & bit(4));
  }
  EXPECT_EQ(pressed, (std::vector<uint32_t>{bit(4), 0, 0, 0, 0}));
  EXPECT_EQ(held, (std::vector<uint32_t>{bit(4), bit(4), bit(4), 0, 0}));
  EXPECT_EQ(released, (std::vector<uint32_t>{0, 0, 0, bit(4), 0}));
  EXPECT_EQ(InputState.previousKeys[DIK_RETURN], 0);
}

TEST_F(FrameInput, RepeatTimingAfterReset) {
  // The repeat counters run on from earlier frames, so they are reset to make the exact frame
  // numbers below hold.
  INPresetRepeat();
  key(SC_LEFT, true, 0);
  std::vector<int> a, b;
  for (int f = 0; f < 110; ++f) {
    step();
    if (InputState.buttonsRepeatA & bit(0)) a.push_back(f);
    if (InputState.buttonsRepeatB & bit(0)) b.push_back(f);
  }
  // Repeat A fires on the press, again after 46 frames and then every 6. Repeat B fires on the
  // press, after 81 frames and then every 20, so its next one, at 121, lies past the end of the
  // loop.
  EXPECT_EQ(a, (std::vector<int>{0, 46, 52, 58, 64, 70, 76, 82, 88, 94, 100, 106}));
  EXPECT_EQ(b, (std::vector<int>{0, 81, 101}));
}

// A change restarts the first delay but not the period counter, so a later
// second firing comes 41-46 (A) or 62-81 (B) frames after the press.
TEST_F(FrameInput, SecondFiringDependsOnThePeriodCounter) {
  // Each round presses, releases and presses again two frames later, and measures from the second
  // press. With a hold of 40 the first round presses at 0, releases at 40, presses at 42 and
  // releases at 132. The different holds make the second press meet the period counter at
  // different points.
  INPresetRepeat();
  std::vector<int> gapsA, gapsB;
  int64_t start = 0;
  for (int hold = 40; hold < 60; hold += 3) {
    key(SC_LEFT, true, start);
    key(SC_LEFT, false, start + hold);
    key(SC_LEFT, true, start + hold + 2);
    // The 90 frames of holding exceed the longest allowed gap, 81 for B, so both repeats have time
    // to fire again.
    key(SC_LEFT, false, start + hold + 2 + 90);
    int firstA = -1, firstB = -1;
    for (int64_t f = start; f < start + hold + 2 + 91; ++f) {
      step();
      // The press frame itself fires at once and is skipped. What is recorded is the firing after
      // it, and -1 is left if none came, which fails the range checks.
      if (f <= start + hold + 2) continue;
      if (firstA < 0 && (InputState.buttonsRepeatA & bit(0))) firstA = static_cast<int>(f - (start + hold + 2));
      if (firstB < 0 && (InputState.buttonsRepeatB & bit(0))) firstB = static_cast<int>(f - (start + hold + 2));
    }
    gapsA.push_back(firstA);
    gapsB.push_back(firstB);
    // The next round's events are placed from the frame the steps have reached, so none of them
    // lies in the past.
    start = frame_;
  }
  for (int g : gapsA) EXPECT_TRUE(g >= 41 && g <= 46) << g;
  for (int g : gapsB) EXPECT_TRUE(g >= 62 && g <= 81) << g;
  // The ranges alone would also accept one fixed delay. Different gaps show that the counter
  // really was not restarted.
  EXPECT_NE(*std::min_element(gapsA.begin(), gapsA.end()), *std::max_element(gapsA.begin(), gapsA.end()));
}

TEST_F(FrameInput, ExclusionsFilterButKeepTheRawSet) {
  key(SC_E, true, 0);   // button 15
  key(SC_UP, true, 1);  // button 2
  step();
  EXPECT_EQ(InputState.buttonsHeld & bit(15), bit(15));
  // The up key arrives in this second frame. A held direction takes buttons 14 and 15 out of the
  // plain word, while the raw word still has 15.
  step();
  EXPECT_EQ(InputState.buttonsHeld & (bit(14) | bit(15)), 0u);
  EXPECT_EQ(InputState.rawHeld & bit(15), bit(15));
  EXPECT_EQ(InputState.buttonsHeld & bit(2), bit(2));

  key(SC_UP, false);
  key(SC_E, false);
  key(SC_X, true);  // cancel: buttons 5 and 9
  step();
  EXPECT_EQ(InputState.buttonsHeld & bit(5), bit(5));
  key(SC_RETURN, true);  // confirm removes cancel
  step();
  EXPECT_EQ(InputState.buttonsHeld & bit(5), 0u);
  EXPECT_EQ(InputState.buttonsRepeatA & bit(5), 0u);
  EXPECT_EQ(InputState.rawHeld & bit(5), bit(5));
  // Button 9 comes from the same X key as button 5, but confirm does not remove it.
  EXPECT_EQ(InputState.buttonsHeld & bit(9), bit(9));
}

TEST_F(FrameInput, WheelNotchIsOneFrameOfItsCode) {
  struct Case {
    int notches;
    int code;
    int button;
  } cases[] = {{1, INP_WHEEL_UP, 30}, {-1, INP_WHEEL_DOWN, 31}, {3, INP_WHEEL_UP, 30}};
  // Three notches in one frame still give a single press. The accumulator must end at 0, or the
  // remainder would press the button again in later frames.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notches);
    wheel(c.notches);
    step();
    EXPECT_EQ(InputState.heldKeys[c.code], 0x80);
    EXPECT_EQ(InputState.pressedKeys[c.code], 0x80);
    EXPECT_EQ(InputState.buttonsPressed, bit(c.button));
    EXPECT_EQ(WheelAccum, 0);
    // A notch has no release event, so the code must fall back to 0 by itself in the next frame.
    step();
    EXPECT_EQ(InputState.heldKeys[c.code], 0);
    EXPECT_EQ(InputState.buttonsHeld, 0u);
  }
}

TEST_F(FrameInput, MouseButtonsAndPosition) {
  move(123, 456);
  step();
  EXPECT_EQ(InputState.mouseX, 123);
  EXPECT_EQ(InputState.mouseY, 456);
  struct Case {
    int sdlButton;
    int code;
    uint32_t buttons;
  } cases[] = {{1, INP_MOUSE_LEFT, bit(4) | bit(8) | bit(16)},
               {3, INP_MOUSE_RIGHT, bit(5) | bit(9) | bit(17)},
               {2, INP_MOUSE_MIDDLE, bit(15) | bit(26)},
               {4, INP_MOUSE_X1, bit(12)},
               {5, INP_MOUSE_X2, bit(14)}};
  // Down and up are queued together, so both edges show in one step. SDL numbers the middle button
  // 2 and the right one 3, hence the order of the table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sdlButton);
    button(c.sdlButton, true);
    button(c.sdlButton, false);
    step();
    EXPECT_EQ(InputState.pressedKeys[c.code], 0x80);
    EXPECT_EQ(InputState.releasedKeys[c.code], 0x80);
    // Mouse words count their bits from the left button, so the bit is the distance of the code
    // from INP_MOUSE_LEFT.
    EXPECT_EQ(InputState.mousePressed, bit(c.code - INP_MOUSE_LEFT));
    // The raw word is compared as a whole: it lists every bound button and is not thinned by
    // exclusions.
    EXPECT_EQ(InputState.rawPressed, c.buttons);
    step();
  }
}

TEST_F(FrameInput, KeyMouseStepsAndClamps) {
  // A step is 12 pixels, 4 with shift and 36 with control, and the result is kept on the screen.
  // In a window the limit is the desktop: 1020 + 12 = 1032 becomes 1023. In full screen it is 800
  // by 600: 795 + 12 = 807 becomes 799.
  struct Case {
    const char* name;
    int x, y, key, modifier;
    bool full;
    int wantX, wantY;
  } cases[] = {
      {"right 12", 400, 300, SC_RIGHT, 0, false, 412, 300},
      {"shift 4", 400, 300, SC_RIGHT, SC_LSHIFT, false, 404, 300},
      {"control 36", 400, 300, SC_DOWN, SC_LCTRL, false, 400, 336},
      {"left stops at 0", 5, 300, SC_LEFT, 0, false, 0, 300},
      {"up stops at 0", 300, 7, SC_UP, 0, false, 300, 0},
      {"window: desktop width", 1020, 300, SC_RIGHT, 0, false, 1023, 300},
      {"window: desktop height", 300, 760, SC_DOWN, 0, false, 300, 767},
      {"full screen: 800", 795, 300, SC_RIGHT, 0, true, 799, 300},
      {"full screen: 600", 300, 590, SC_DOWN, 0, true, 300, 599},
  };
  InputState.keyMouse = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FullScreenFlag = c.full ? 1 : 0;
    move(c.x, c.y);
    // The start position needs an update of its own, so that the key press in the next step moves
    // from there.
    step();
    if (c.modifier) key(c.modifier, true);
    key(c.key, true);
    step();
    EXPECT_EQ(InputState.mouseX, c.wantX);
    EXPECT_EQ(InputState.mouseY, c.wantY);
    // The host pointer must be moved along with the engine's position, not only the values in
    // InputState.
    EXPECT_EQ(TESTvideo().mouseX_, c.wantX);
    EXPECT_EQ(TESTvideo().mouseY_, c.wantY);
    // The keys are released and a frame is run, so that the next case begins with a fresh press
    // and without a leftover modifier.
    key(c.key, false);
    if (c.modifier) key(c.modifier, false);
    step();
  }
  FullScreenFlag = 0;
}

TEST_F(FrameInput, KeyMouseMovesAgainAtEachRepeat) {
  InputState.keyMouse = 1;
  INPresetRepeat();
  move(100, 100);
  step();
  key(SC_RIGHT, true);
  std::vector<int> xs;
  for (int f = 0; f < 53; ++f) {
    step();
    // The sampled frames surround the firings of repeat A: the press at 0 moves to 112, frame 45
    // has not moved yet, 46 moves to 124 and 52 to 136.
    if (f == 0 || f == 45 || f == 46 || f == 52) xs.push_back(InputState.mouseX);
  }
  EXPECT_EQ(xs, (std::vector<int>{112, 112, 124, 136}));
}

TEST_F(FrameInput, RefusedWarpStillMovesTheEnginePointer) {
  move(10, 10);
  step();
  INPsetCursorPos(300, 200);  // headless: no move event follows
  step();
  // A second frame shows that the requested position lasts and is not replaced by the host's old
  // 10, 10.
  step();
  EXPECT_EQ(InputState.mouseX, 300);
  EXPECT_EQ(InputState.mouseY, 200);
}

TEST_F(FrameInput, MouseOffTheScreenClearsEdgesAndQuery) {
  move(400, 300);
  key(SC_RETURN, true);
  step();
  EXPECT_NE(InputState.buttonsHeld & bit(4), 0u);
  EXPECT_NE(INPqueryAsync(0, bit(4), 0x8000), 0u);
  // These are the first positions outside an 800 by 600 picture on each side. Return stays down
  // all the while, so the zeros come from the pointer alone.
  for (auto p : {std::pair{-1, 300}, std::pair{800, 300}, std::pair{400, -1}, std::pair{400, 600}}) {
    move(p.first, p.second);
    step();
    EXPECT_EQ(InputState.buttonsHeld | InputState.rawHeld | InputState.buttonsRepeatA | InputState.mouseHeld, 0u);
    EXPECT_EQ(INPqueryAsync(0, 0xFFFFFFFFu, 0x8001), 0u);
  }
  // Coming back needs no new key press: the key was still down and counts as held again.
  move(400, 300);
  step();
  EXPECT_NE(InputState.buttonsHeld & bit(4), 0u);
}

TEST_F(FrameInput, AsyncQueryLatchesPressesUntilAsked) {
  move(400, 300);
  step();
  tap(SC_RETURN);
  pump();  // no update: only the query
  // Mask 0x0001 asks for presses since the last query and 0x8000 for buttons down at this moment.
  // Return is bound to button 27, and the tap is already over, so only the latch can report it.
  EXPECT_EQ(INPqueryAsync(0, bit(27), 0x0001), bit(27));
  EXPECT_EQ(INPqueryAsync(0, bit(27), 0x8001), 0u);  // the query cleared the latch
  tap(SC_RETURN);
  pump();
  EXPECT_EQ(INPqueryAsync(0, bit(27), 0x8000), 0u);  // not held now
  EXPECT_EQ(INPqueryAsync(0, bit(27), 0x0001), 0u);  // and the first query took the latch
  key(SC_RETURN, true);
  pump();
  EXPECT_EQ(INPqueryAsync(0, bit(27), 0x8000), bit(27));
  // Unlike the latch, the down state is not used up by asking.
  EXPECT_EQ(INPqueryAsync(0, bit(27), 0x8000), bit(27));
}

TEST_F(FrameInput, FocusLossDropsHeldKeysUntilRefocused) {
  key(SC_RETURN, true, 0);
  focus(false, 2);
  key(SC_X, true, 3);  // ignored: no focus
  focus(true, 4);
  key(SC_X, true, 5);
  std::vector<uint32_t> held;
  for (int i = 0; i < 6; ++i) {
    step();
    held.push_back(InputState.buttonsHeld & (bit(4) | bit(5)));
  }
  // Return is held in frames 0 and 1 and dropped with the focus in frame 2. Getting the focus back
  // in frame 4 does not restore it, and only the X pressed in frame 5 counts; the one from frame 3
  // was ignored.
  EXPECT_EQ(held, (std::vector<uint32_t>{bit(4), bit(4), 0, 0, 0, bit(5)}));
  EXPECT_EQ(InputDevices.keyboardAcquired, 1);
}

TEST_F(FrameInput, ClearEdgesGroups) {
  // Sets every bit of all the words, so that a cleared word and an untouched one can be told apart
  // afterwards.
  auto fill = [] {
    InputStateRec& s = InputState;
    for (uint32_t* w : {&s.buttonsPressed, &s.buttonsReleased, &s.buttonsHeld, &s.buttonsRepeatA, &s.buttonsRepeatB,
                        &s.rawPressed, &s.rawReleased, &s.rawHeld, &s.rawRepeatA, &s.rawRepeatB, &s.prevPressed,
                        &s.prevReleased, &s.prevHeld, &s.prevRepeatA, &s.prevRepeatB, &s.prevRawPressed,
                        &s.prevRawReleased, &s.prevRawHeld, &s.prevRawRepeatA, &s.prevRawRepeatB, &s.mousePressed,
                        &s.mouseReleased, &s.mouseHeld, &s.mouseRepeat})
      *w = ~0u;
  };
  const InputStateRec& s = InputState;
  for (int g = 0; g < 4; ++g) {
    SCOPED_TRACE(g);
    fill();
    EXPECT_EQ(INPclearEdges(g == 0, g == 1, g == 2, g == 3), 0);
    // The words are grouped by the argument that clears them: plain and mouse, raw, previous
    // plain, previous raw. An OR of 0 means that each word in the group was cleared.
    const uint32_t groups[4] = {
        s.buttonsPressed | s.buttonsReleased | s.buttonsHeld | s.buttonsRepeatA | s.buttonsRepeatB | s.mousePressed |
            s.mouseReleased | s.mouseHeld | s.mouseRepeat,
        s.rawPressed | s.rawReleased | s.rawHeld | s.rawRepeatA | s.rawRepeatB,
        s.prevPressed | s.prevReleased | s.prevHeld | s.prevRepeatA | s.prevRepeatB,
        s.prevRawPressed | s.prevRawReleased | s.prevRawHeld | s.prevRawRepeatA | s.prevRawRepeatB};
    // An AND with all bits set means that no word of the group was touched. An OR could not show
    // this, since one remaining word would hide the loss of the others.
    const uint32_t ands[4] = {
        s.buttonsPressed & s.buttonsReleased & s.buttonsHeld & s.buttonsRepeatA & s.buttonsRepeatB & s.mousePressed &
            s.mouseReleased & s.mouseHeld & s.mouseRepeat,
        s.rawPressed & s.rawReleased & s.rawHeld & s.rawRepeatA & s.rawRepeatB,
        s.prevPressed & s.prevReleased & s.prevHeld & s.prevRepeatA & s.prevRepeatB,
        s.prevRawPressed & s.prevRawReleased & s.prevRawHeld & s.prevRawRepeatA & s.prevRawRepeatB};
    // Only the group asked for may be 0. For the other three the complement of the AND must be 0,
    // which means all their bits survived.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(k == g ? groups[k] : ~ands[k], 0u) << k;
  }
  // The last round had g = 3, so only the fourth argument was set in the latest record.
  EXPECT_EQ(TESTcallsMatching({"INPclearEdges"}).back(), "INPclearEdges(0,0,0,1)");
}

TEST_F(FrameInput, PreviousWordsFollowTheFrame) {
  key(SC_RETURN, true);
  step();
  // Nothing changes in this second frame, so the press moves from the current word to the previous
  // one while the key stays held.
  step();
  EXPECT_EQ(InputState.prevPressed & bit(4), bit(4));
  EXPECT_EQ(InputState.buttonsPressed & bit(4), 0u);
  EXPECT_EQ(InputState.prevRawHeld & bit(4), bit(4));
}

TEST_F(FrameInput, ClipRectangleHoldsThePolledPositionInFullScreen) {
  // The fields are left, top, width and height, with the far edges excluded: the last positions
  // inside are 10 + 100 - 1 = 109 and 20 + 50 - 1 = 69.
  InputClipRect r{10, 20, 100, 50};
  INPsetCursorClip(&r, 1);
  move(300, 300);
  step();
  EXPECT_EQ(InputState.pollMouseX, 300);  // a window: no clip
  FullScreenFlag = 1;
  step();
  EXPECT_EQ(InputState.pollMouseX, 109);
  EXPECT_EQ(InputState.pollMouseY, 69);
  EXPECT_EQ(InputState.mouseX, 109);
  INPsetCursorClip(nullptr, 0);
  step();
  // The full position is back without a new mouse move, so the clip limited only what was polled.
  EXPECT_EQ(InputState.pollMouseX, 300);
  FullScreenFlag = 0;
}

TEST_F(FrameInput, EdgeBufferOverflowKeepsHeldExact) {
  // The 400 edges come before the Return press and overfill the buffer. Return is therefore
  // checked only as held, which does not depend on buffered edges, while the early X presses still
  // have to show.
  for (int i = 0; i < 200; ++i) tap(SC_X);
  key(SC_RETURN, true);
  step();
  EXPECT_EQ(InputState.heldKeys[DIK_RETURN], 0x80);
  EXPECT_EQ(InputState.pressedKeys[DIK_X], 0x80);
}

}  // namespace
