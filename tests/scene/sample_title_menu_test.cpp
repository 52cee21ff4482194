// The sample title's menu, its quit confirmation and its volume screen, run
// headless on a copy of the sample with scripted input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/window.h"
#include "game/adventure/config.h"
#include "game/adventure/excmd.h"
#include "platform/display/display.h"
#include "platform/host/host.h"
#include "platform/host/input_msgs.h"
#include "platform/host/main_window.h"
#include "platform/host/messages.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "platform/sound/sound_class.h"
#include "script/vm/cells.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"
#include "support/script_harness.h"
#include "support/sample_copy.h"

namespace {

// SDL scancodes.
constexpr int ScLeft = 80, ScRight = 79, ScX = 27;
// The menu is up from frame 67.
constexpr int MenuUp = 70;

struct TitleRun {
  ScriptRunResult result;
  std::vector<int32_t> chosen;  // @462 after each frame
  std::vector<bool> windowOpen;  // system window 1
  std::vector<int32_t> shake;
};

// Runs the title with `input` after each frame (acting on the next one).
TitleRun runTitle(int frames, const std::function<void(int)>& input) {
  TempDir game;
  SAMPLEcopy(game);
  TitleRun out;
  ScriptRunOptions o;
  o.frames = frames;
  o.gameFolder = game.str();
  o.afterStart = [] {
    InputLive.focused = true;
    InputLive.mouseDown = 0;
    INPsetCursorPos(400, 300);
  };
  o.afterFrame = [&](int f) {
    out.chosen.push_back(RegisterFile[462]);
    out.windowOpen.push_back((ExCmdTable[1][0] & (1 << 30)) != 0);
    out.shake.push_back(ScreenShake[0]);
    InputLive.focused = true;
    input(f);
  };
  out.result = TESTrunScripts({}, o);
  return out;
}

// The left button down in frames at+1 and at+2.
void clickAt(int f, int at) {
  if (f == at) InputLive.mouseDown = 1;
  if (f == at + 2) InputLive.mouseDown = 0;
}
void closeFromTitleBar() { WINmainProc(MainWindow, WM_SYSCOMMAND, SC_CLOSE, 0); }

TEST(SampleTitleMenuTest, TitleBarCloseAsksInWindowOne) {
  // いいえ (under the pointer once the window opens) closes it and the title
  // goes on; a second close and はい quit.
  int openedAt = -1;
  bool cellsUp = false, pointerOnNo = false;
  TitleRun run = runTitle(160, [&](int f) {
    if (f == MenuUp) closeFromTitleBar();
    if (openedAt < 0 && (ExCmdTable[1][0] & (1 << 30))) {
      openedAt = f;
      cellsUp = CELLget(120) && CELLget(121) && CELLget(122);
    }
    if (f == MenuUp + 2) pointerOnNo = InputState.mouseX == 490 && InputState.mouseY == 340;
    clickAt(f, 80);
    if (f == 100) closeFromTitleBar();
    if (f == 102) INPsetCursorPos(310, 340);  // はい
    clickAt(f, 105);
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  // Queued in frame 70, opened in the next frame's drain.
  EXPECT_EQ(openedAt, MenuUp + 1);
  EXPECT_TRUE(cellsUp);
  EXPECT_TRUE(pointerOnNo);
  // いいえ, released in frame 83, queues the close that frame 84 drains.
  EXPECT_TRUE(run.windowOpen[83]);
  EXPECT_FALSE(run.windowOpen[84]);
  EXPECT_TRUE(run.windowOpen[101]);
  // はい: the run ends by the quit request, without a message box.
  EXPECT_EQ(run.result.reg(10), 1);
  EXPECT_GE(run.result.endFrame, 107);
  EXPECT_LE(run.result.endFrame, 110);
  EXPECT_TRUE(run.result.boxes.empty());
  for (size_t f = MenuUp; f < run.chosen.size(); ++f) EXPECT_EQ(run.chosen[f], -2) << "frame " << f;
}

TEST(SampleTitleMenuTest, ConfigMovesTheMusicVolumeWithTheArrowKeys) {
  // CONFIG opens the volume screen with the pointer on the music slider;
  // Left twice and Right once leave it at 95, applied at once; the default
  // button puts it back to 100 and the cancel key closes the screen.
  std::vector<int32_t> bgm, reg1, classVolume, knobX;
  bool screenUp = false, screenGone = false;
  TitleRun run = runTitle(150, [&](int f) {
    if (f == 69) INPsetCursorPos(400, 458);
    clickAt(f, 73);
    screenUp |= f == 85 && CELLget(127) && CELLget(128) && CELLget(132);
    SAMPLEtapAt(f, 88, ScLeft);
    SAMPLEtapAt(f, 92, ScLeft);
    SAMPLEtapAt(f, 96, ScRight);
    if (f == 100) {
      bgm.push_back(RegisterFile[460]);
      reg1.push_back(RegisterFile[1]);
      classVolume.push_back(SoundClassTable.volumes[SoundClassBGM][0]);
      knobX.push_back(CELLget(130) ? CELLget(130)->x : -1);
      INPsetCursorPos(500, 430);  // the default button
    }
    clickAt(f, 104);
    if (f == 110) {
      bgm.push_back(RegisterFile[460]);
      reg1.push_back(RegisterFile[1]);
      classVolume.push_back(SoundClassTable.volumes[SoundClassBGM][0]);
      knobX.push_back(CELLget(130) ? CELLget(130)->x : -1);
    }
    SAMPLEtapAt(f, 115, ScX);
    screenGone |= f == 125 && !CELLget(127) && !CELLget(134) && RegisterFile[94] == 0;
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  EXPECT_EQ(run.chosen[76], 1);  // CONFIG
  EXPECT_TRUE(screenUp);
  EXPECT_EQ(bgm, (std::vector<int32_t>{95, 100}));
  EXPECT_EQ(reg1, (std::vector<int32_t>{95, 100}));
  EXPECT_EQ(classVolume, (std::vector<int32_t>{CFGclassVolume(95), 100}));
  EXPECT_EQ(knobX, (std::vector<int32_t>{585, 600}));
  EXPECT_EQ(run.result.reg(461), 100);  // the effects slider was not touched
  EXPECT_TRUE(screenGone);
  EXPECT_EQ(run.chosen[130], -2);  // back on the title's menu
  EXPECT_EQ(run.result.endFrame, -1);
}

TEST(SampleTitleMenuTest, AClickWhileACellButtonIsHoveredChoosesNothing) {
  // The pointer on START: a click with register 94 marking a cell button
  // presses nothing; the same click without it opens the first scene.
  TitleRun run = runTitle(110, [](int f) {
    if (f == 69) INPsetCursorPos(400, 400);
    RegisterFile[94] = f < 85 ? 1 : 0;
    clickAt(f, 75);
    clickAt(f, 90);
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  for (int f = 70; f < 90; ++f) EXPECT_EQ(run.shake[f], 0) << "frame " << f;
  EXPECT_EQ(run.chosen[89], -2);
  bool shook = false;
  for (int f = 90; f < 100; ++f) shook |= run.shake[f] != 0;
  EXPECT_TRUE(shook);
}

}  // namespace
