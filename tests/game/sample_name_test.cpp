// The sample game's name screen, headless on a copy of the sample: the
// prompt and the preset name show, the player erases it, types タロウ through
// a composition and its commit, and Return gives it to the story's speaker
// table before the story starts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/main_window.h"
#include "app/entry.h"
#include "game/adventure/ime_fields.h"
#include "platform/display/surfaces.h"
#include "platform/host/input_msgs.h"
#include "platform/input/ime.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "scene/text/speakers.h"
#include "script/vm/cells.h"
#include "support/engine_fixture.h"
#include "support/script_harness.h"
#include "support/surface_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int KeyReturn = 40, KeyBackspace = 42;
constexpr int Plate = 141, FieldText = 143, FieldCell = 223, StoryMemory = 98;
const std::string Yuu = "\x83\x86\x83\x45", Tarou = "\x83\x5E\x83\x8D\x83\x45";  // ユウ, タロウ (Shift-JIS)

void key(int scancode, bool down) {
  INPtakeMessage(HOSTkeyMsg(scancode, HOSTscancodeVirtualKey(scancode), down, false, false));
}

// A composition (UTF-8, cursor at its end) or a result, as the host sends them.
void text(const std::string& utf8, bool result) {
  HostTextEvent ev;
  ev.result = result;
  ev.utf8 = utf8;
  int chars = 0;
  for (unsigned char c : utf8) chars += (c & 0xC0) != 0x80;
  ev.cursor = result ? 0 : chars;
  TESTevents().scriptText(0, ev);
}

// Pixels of a surface other than `background`.
int inkOf(int slot, uint32_t background) {
  int n = 0;
  if (SURFget(slot))
    for (uint32_t p : TESTpixels(slot)) n += (p & 0xFFFFFF) != (background & 0xFFFFFF);
  return n;
}

TEST(SampleNameTest, TheTypedNameReachesTheStorysSpeaker) {
  TempDir game;
  fs::copy(fs::path(QARN_SOURCE_DIR) / "sample", game.path(), fs::copy_options::recursive);
  for (const auto& e : fs::directory_iterator(game.path() / "ScrBin"))
    if (e.path().extension() == ".zjx") fs::remove(e.path());
  std::string preset, afterErase, afterCommit;
  int promptInk = -1, presetInk = -1, composingInk = -1, committedInk = -1;
  bool shownWhileTyping = true, goneAfter = false;
  int storyFrame = -1;
  std::string name, reading;
  ScriptRunOptions o;
  o.frames = 24;
  o.gameFolder = game.str();
  o.main = "name.zjs";  // the screen itself, whatever comes before it
  o.afterStart = [] {
    // The harness starts no input method: attach it as the start-up does.
    InputLive = InputLiveRec{};
    InputLive.focused = 1;
    ImeState = ImeStateRec{};
    IMEattach(MainWindow);
  };
  // Frame 0 sets the screen up, frame 1 lets the input method open; then two
  // Backspaces, a composition converted, its commit, and Return.
  o.afterFrame = [&](int f) {
    if (f == 1) {
      preset = ImeFieldText[0];
      promptInk = inkOf(Plate, 0xE6DDF2);
      presetInk = inkOf(FieldText, 0x00FF00);
    }
    if (f == 2 || f == 4) key(KeyBackspace, true);
    if (f == 3 || f == 5) key(KeyBackspace, false);
    if (f == 6) afterErase = ImeFieldText[0];
    if (f == 6) text("\xE3\x81\x9F\xE3\x82\x8D\xE3\x81\x86", false);  // たろう
    if (f == 7) text("\xE3\x82\xBF\xE3\x83\xAD\xE3\x82\xA6", false);  // タロウ, converted
    if (f == 8) composingInk = inkOf(FieldText, 0x00FF00);
    if (f == 8) {
      text("\xE3\x82\xBF\xE3\x83\xAD\xE3\x82\xA6", true);
      text("", false);
    }
    if (f == 9) {
      afterCommit = ImeFieldText[0];
      committedInk = inkOf(FieldText, 0x00FF00);
    }
    if (f >= 1 && f <= 9) shownWhileTyping = shownWhileTyping && CellTable[FieldCell] && CellTable[FieldCell]->shown;
    SYSdispatchMessages();
    if (f == 10) key(KeyReturn, true);
    if (f == 11) key(KeyReturn, false);
    if (storyFrame < 0 && CellTable[StoryMemory] && CellTable[StoryMemory]->shown) {
      storyFrame = f;
      goneAfter = !(CellTable[FieldCell] && CellTable[FieldCell]->shown);
      name = VoiceCharNames[0][0];
      reading = VoiceCharNames[0][1];
    }
  };
  const ScriptRunResult r = TESTrunScripts({}, o);
  IMEdetach();
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_TRUE(r.boxes.empty());
  EXPECT_EQ(preset, Yuu);
  EXPECT_GT(promptInk, 500);  // 「名前を入力してください」 on the plate
  EXPECT_GT(presetInk, 40);
  EXPECT_EQ(afterErase, "");
  EXPECT_GT(composingInk, presetInk);  // the composition shows before its commit
  EXPECT_EQ(afterCommit, Tarou);
  EXPECT_GT(committedInk, presetInk);
  EXPECT_TRUE(shownWhileTyping);
  // Return in frame 11 ends the screen; the story starts in that frame.
  EXPECT_EQ(r.reg(588), 0x10);
  EXPECT_EQ(storyFrame, 11);
  EXPECT_TRUE(goneAfter);
  // The name plates read character 0's first string, and its reading.
  EXPECT_EQ(name, Tarou);
  EXPECT_EQ(reading, Tarou);
  EXPECT_EQ(r.regString(580), Tarou);
}

}  // namespace
