// The key commands through scripts: the virtual-button words read and
// changed, jumps on a pressed or held key (also while a page is re-displayed),
// the reset of every word and the keyboard-driven pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/adventure/menu_input.h"
#include "platform/host/input_msgs.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "shared/play_mode.h"
#include "script/vm/vm.h"
#include "support/script_harness.h"

namespace {

constexpr int Return = 40;  // the confirm key (virtual button 4)

// Leaves no key down for the tests after these.
class KeyCommandsTest : public ::testing::Test {
 protected:
  void TearDown() override { InputLive = InputLiveRec{}; }
};

// Runs the main script; Return goes down after frame `pressAt` (so the next
// frame sees it pressed, the ones after held) and up after `releaseAt`.
ScriptRunResult run(const std::string& body, int frames, int pressAt = -1, int releaseAt = 1000) {
  ScriptRunOptions o;
  o.frames = frames;
  o.afterStart = [] {
    InputLive = InputLiveRec{};  // no key left down by an earlier run
    InputLive.focused = 1;
  };
  o.afterFrame = [pressAt, releaseAt](int f) {
    if (f == pressAt) INPtakeMessage(HOSTkeyMsg(Return, HOSTscancodeVirtualKey(Return), true, false, false));
    if (f == releaseAt) INPtakeMessage(HOSTkeyMsg(Return, HOSTscancodeVirtualKey(Return), false, false, false));
  };
  const ScriptRunResult r =
      TESTrunScripts({{"_system.zjs", ":main\n" + body + "\n:idle\nWait 1000\nJump \"idle\"\n"}}, o);
  EXPECT_TRUE(r.started) << r.logText();
  return r;
}

TEST_F(KeyCommandsTest, WordsReadAndChangedByCode) {
  // Each word set, or-ed and and-not-ed, then read back by its code.
  const ScriptRunResult r = run(
      "KeyStsSet 1, 0x0F, 0\nKeyStsSet 1, 0x30, 1\nKeyStsSet 1, 0x03, 2\nKeyStsGet 1, 390\n"
      "KeyStsSet 2, 0x11, 7\nKeyStsGet 2, 391\n"
      "KeyStsSet 3, 0x22, 0\nKeyStsGet 3, 392\n"
      "KeyStsSet 4, 0x44, 0\nKeyStsGet 4, 393\n"
      "KeyStsSet 9, 0x88, 0\nKeyStsGet 0, 394\nKeyStsGet 77, 395\n"
      "KeyStsSet 0, 0x08, 2\nKeyStsGet 0, 396\n",
      1);
  EXPECT_EQ(r.reg(390), 0x3C);
  EXPECT_EQ(r.reg(391), 0x11);
  EXPECT_EQ(r.reg(392), 0x22);
  EXPECT_EQ(r.reg(393), 0x44);
  EXPECT_EQ(r.reg(394), 0x88);  // any other code is held-or-pressed
  EXPECT_EQ(r.reg(395), 0x88);
  EXPECT_EQ(r.reg(396), 0x80);
}

TEST_F(KeyCommandsTest, ClearingConfirmLeavesTheUnfilteredWordsAndLaterReaders) {
  uint32_t pressedAfter = 0xFFFFFFFFu;
  ScriptRunOptions o;
  const std::string body =
      "KeyJump 0x10, 0, \"down\"\nWait 1\nJump \"main\"\n"
      ":down\nKeyStsGet 2, 390\nKeyStsGet 130, 391\nKeyStsGet 128, 392\n"
      "KeyStsSet 2, 0x10, 2\nKeyStsGet 2, 393\nKeyStsGet 130, 394\nKeyStsGet 0, 395\n";
  o.frames = 3;
  o.afterStart = [] {
    InputLive = InputLiveRec{};  // no key left down by an earlier run
    InputLive.focused = 1;
  };
  o.afterFrame = [&pressedAfter](int f) {
    if (f == 0) INPtakeMessage(HOSTkeyMsg(Return, HOSTscancodeVirtualKey(Return), true, false, false));
    if (f == 1) pressedAfter = InputState.buttonsPressed;
  };
  const ScriptRunResult r =
      TESTrunScripts({{"_system.zjs", ":main\n" + body + "\n:idle\nWait 1000\nJump \"idle\"\n"}}, o);
  // Return also drives other virtual buttons: only the confirm bit counts.
  EXPECT_EQ(r.reg(390) & 0x10, 0x10);
  EXPECT_EQ(r.reg(391) & 0x10, 0x10);
  EXPECT_EQ(r.reg(392) & 0x10, 0x10);
  EXPECT_EQ(r.reg(393), r.reg(390) & ~0x10);
  EXPECT_EQ(r.reg(394) & 0x10, 0x10);
  EXPECT_EQ(r.reg(395) & 0x10, 0x10);  // still held
  EXPECT_EQ(pressedAfter & 0x10u, 0u);  // the menus after the tasks see nothing
}

TEST_F(KeyCommandsTest, JumpsOnPressedOrHeld) {
  // @390 counts the frames waited; the key goes down after frame 1.
  const std::string waitPressed = "KeyJump 0x30, 0, \"hit\"\n@390 = @390 + 1\nWait 1\nJump \"main\"\n:hit\n@391 = 1\n";
  ScriptRunResult r = run(waitPressed, 5, 1);
  EXPECT_EQ(r.reg(391), 1);
  EXPECT_EQ(r.reg(390), 2);  // frames 0 and 1; frame 2 saw it pressed
  // Pressed only in its first frame; held after that until released.
  const std::string late =
      "Wait 1\nWait 1\nWait 1\nWait 1\n"  // frame 4: pressed in 2, held in 3 and 4
      "KeyJump 0x10, 0, \"pressed\"\nKeyJump 0x10, 1, \"held\"\n@392 = 9\nJump \"idle\"\n"
      ":pressed\n@392 = 1\nJump \"idle\"\n:held\n@392 = 2\n";
  r = run(late, 8, 1);
  EXPECT_EQ(r.reg(392), 2);
  r = run(late, 8, 1, 2);  // released again before the test
  EXPECT_EQ(r.reg(392), 9);
  // A masked-out key does not jump.
  r = run("Wait 1\nWait 1\nKeyJump 0x20, 1, \"hit\"\n@391 = 5\nJump \"idle\"\n:hit\n@391 = 1\n", 5, 0);
  EXPECT_EQ(r.reg(391), 5);
}

TEST_F(KeyCommandsTest, ReDisplayKeepsKeyJumpButSkipsTheOthers) {
  // Return is down from the first frame. A replayed wait does not wait, so
  // the script just runs out.
  ScriptRunOptions o;
  o.afterStart = [] {
    InputLive = InputLiveRec{};  // no key left down by an earlier run
    InputLive.focused = 1;
    INPtakeMessage(HOSTkeyMsg(Return, HOSTscancodeVirtualKey(Return), true, false, false));
    PlayModeFlags |= 2;
    ReplayTask = MainTaskId;
  };
  const ScriptRunResult r = TESTrunScripts(
      {{"_system.zjs", ":main\n@390 = 7\nKeyStsGet 0, 390\nKeyMouse 1\nKeyStsSet 0, 0, 0\nKeyReset\n"
                       "KeyJump 0x10, 1, \"hit\"\n@391 = 5\nJump \"end\"\n:hit\n@391 = 1\n:end\n"}},
      o);
  const int32_t keyMouse = InputState.keyMouse;
  PlayModeFlags &= ~2u;
  ReplayTask = -1;
  EXPECT_EQ(r.reg(390), 7);  // KeyStsGet stored nothing
  EXPECT_EQ(keyMouse, 0);
  EXPECT_EQ(r.reg(391), 1);  // still held: KeyStsSet and KeyReset did nothing, KeyJump jumped
}

TEST_F(KeyCommandsTest, ResetClearsEveryGroupAndTheMenusCopy) {
  ScriptRunOptions o;
  o.frames = 4;
  InputStateRec seen{};
  uint32_t menuCopy[5] = {1, 1, 1, 1, 1};
  o.afterStart = [] {
    InputLive = InputLiveRec{};  // no key left down by an earlier run
    InputLive.focused = 1;
    for (uint32_t& w : MenuInputState) w = 0x55;
  };
  o.afterFrame = [&seen, &menuCopy](int f) {
    if (f == 0) INPtakeMessage(HOSTkeyMsg(Return, HOSTscancodeVirtualKey(Return), true, false, false));
    if (f == 2) {
      seen = InputState;
      // The menus take their copy again every frame, after the scripts.
      std::copy(MenuInputState, MenuInputState + 5, menuCopy);
    }
  };
  const ScriptRunResult r = TESTrunScripts(
      {{"_system.zjs", ":main\nWait 1\nWait 1\nKeyStsGet 0, 390\nKeyMouse 3\nKeyReset\n"
                       "KeyStsGet 0, 391\nKeyStsGet 128, 392\n:idle\nWait 1000\nJump \"idle\"\n"}},
      o);
  EXPECT_EQ(r.reg(390) & 0x10, 0x10);
  EXPECT_EQ(r.reg(391), 0);
  EXPECT_EQ(r.reg(392), 0);
  EXPECT_EQ(seen.prevHeld, 0u);
  EXPECT_EQ(seen.prevRawHeld, 0u);
  EXPECT_EQ(seen.keyMouse, 3);
  EXPECT_EQ(seen.repeatA.firstDelay, 41);
  EXPECT_EQ(seen.repeatB.period, 20);
  for (uint32_t w : menuCopy) EXPECT_EQ(w, 0u);
}

}  // namespace
