// The page end: the read mark, the advance key's fresh press, skip and its
// exceptions, the automatic mode's wait and key, the hide and show requests,
// the skip mode's frame breaks and the wait icon's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/runner.h"
#include "app/window.h"
#include "compositor/ext_halve.h"
#include "game/adventure/globaldata.h"
#include "game/adventure/pages.h"
#include "platform/host/input_msgs.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "platform/input/message_keys.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_window.h"
#include "script/vm/cells.h"
#include "script/vm/page_words.h"
#include "shared/calllog.h"
#include "shared/pacing.h"
#include "shared/play_mode.h"
#include "shared/registers.h"
#include "page_fixture.h"
#include "sound_script_fixture.h"
#include "support/sound_fixture.h"

namespace {

constexpr int ScZ = 29;  // bound to button 4, one of the advance and automatic-mode keys

void key(bool down) { INPtakeMessage(HOSTkeyMsg(ScZ, HOSTscancodeVirtualKey(ScZ), down, false, false)); }

MessageWindow& windowOf(int cell) {
  for (MessageWindow& w : MessageWindowTable)
    if (w.cellId == cell) return w;
  return MessageWindowTable[0];
}

const std::string TwoPages =
    std::string(PageWindows) + "IPageStart 1, 0x300\nIPageEnd 10\n@998 = 1\nIPageStart 2\nIPageEnd 10\n@997 = 1\n";

struct Case {
  const char* name;
  std::function<void()> start;
  std::vector<int> downAfter, upAfter;  // frames after which Z goes down or up (-1: before the first)
  int firstEnds, secondEnds;            // the frame in which the script goes on after the page (-1 never)
  std::function<void(const std::vector<int>& shown)> check = nullptr;
  std::string body = TwoPages;
  std::function<void(int frame)> after = nullptr;
};

TEST(PageEndTest, WaitsSkipAutomaticModeAndHiding) {
  constexpr uint32_t SkipOn = 1u << 11, AutoOn = 1u << 27;
  const Case cases[] = {
      {"wait flag 0 marks the page read and goes on", nullptr, {}, {}, 0, -1,
       [](const std::vector<int>&) {
         EXPECT_EQ(SAVisPageRead(1), 1);
         EXPECT_EQ(std::count(CALLentries().begin(), CALLentries().end(), "SAVwriteGlobal"), 1);
         EXPECT_EQ(CurrentPage, -1);
         EXPECT_EQ(windowOf(10).waitIconShown, 0);
       },
       std::string(PageWindows) + "IPageStart 1, 0x300\nIPageEnd 10, 0\n@998 = 1\n"},
      {"a key held from before must be let go and pressed again", nullptr, {-1, 6}, {3}, 8, -1,
       [](const std::vector<int>&) {
         EXPECT_EQ(SAVisPageRead(1), 1);
         EXPECT_EQ(CurrentPage, 2);  // the second page waits while the key is held
         EXPECT_EQ(windowOf(10).waitState, 1);
       }},
      {"a fresh press ends the page", nullptr, {2, 8}, {3, 9}, 4, 10, nullptr},
      {"skip ends the page at once", [] { PlayModeFlags |= SkipOn; }, {}, {}, 1, 2, nullptr},
      {"skip waits while the windows are hidden", [] {
         PlayModeFlags |= SkipOn;
         MsgHideState[2] = 1;
       },
       {}, {}, -1, -1, nullptr},
      {"skip waits while the cursor hide is on", [] {
         PlayModeFlags |= SkipOn;
         CurHideState = 0x10000;
       },
       {}, {}, -1, -1, nullptr},
      {"automatic mode waits the read state's time", [] {
         PlayModeFlags |= AutoOn;
         VoiceWaitWords[0] = 100;  // unread: seven frames of 16 ms
         VoiceWaitWords[1] = 50;   // read: four
         SAVmarkPageRead(1);
       },
       {}, {}, 4, 11, nullptr},
      {"the automatic-mode key switches it off and the page waits", [] {
         PlayModeFlags |= AutoOn;
         VoiceWaitWords[0] = VoiceWaitWords[1] = 100;
       },
       {2}, {}, -1, -1,
       [](const std::vector<int>&) { EXPECT_EQ(PlayModeFlags & ((1u << 26) | AutoOn), 0u); }},
      {"the skip lock keeps the key from it", [] {
         PlayModeFlags |= AutoOn;
         VoiceWaitWords[0] = VoiceWaitWords[1] = 100;
         REGset(150, 1);
       },
       {2}, {}, 7, 14, nullptr},
      {"a hide request hides the listed cells until the show request", [] {
         MsgCursorCells[0] = {11, 1};
         MsgCursorCellCount = 1;
         MsgHideState[0] = 1;
       },
       {1}, {2}, -1, -1,
       [](const std::vector<int>& shown) {
         EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 0, 1, 1}));
         EXPECT_EQ(MsgHideState[0] | MsgHideState[1] | MsgHideState[2], 0u);
       },
       TwoPages, [](int f) {
         if (f == 3) MsgHideState[1] = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int first = -1, second = -1;
    std::vector<int> shown;
    const auto keys = [&](int f) {
      if (std::find(c.downAfter.begin(), c.downAfter.end(), f) != c.downAfter.end()) key(true);
      if (std::find(c.upAfter.begin(), c.upAfter.end(), f) != c.upAfter.end()) key(false);
    };
    const ScriptRunResult r = PAGETrun(
        PAGETmain(c.body), 20,
        [&] {
          InputLive = {};  // no key left down by the case before
          InputLive.focused = true;
          EdgeClearRearm = EdgeClearCount = 0;  // no start-up pause of the key edges
          GlobalSaveEnabled = 1;
          if (c.start) c.start();
          keys(-1);
        },
        [&](int f) {
          if (first < 0 && RegisterFile[998] == 1) first = f;
          if (second < 0 && RegisterFile[997] == 1) second = f;
          if (shown.size() < 6) shown.push_back(CellTable[11] ? CellTable[11]->shown : -1);
          if (c.after) c.after(f);
          keys(f);
        });
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(first, c.firstEnds);
    EXPECT_EQ(second, c.secondEnds);
    if (c.check) c.check(shown);
  }
}

// While skipping, a page end stops the runner's turn every SkipPageInterval
// pages (every page for an interval of 0 or 1), one page a frame.
TEST(PageEndTest, SkipBreaksTheTurnEveryIntervalPages) {
  struct Break {
    bool skip;
    int32_t interval;
    std::vector<int> framesRun;
  } cases[] = {{true, 3, {3, 3, 3}}, {true, 1, {1, 1, 1}}, {true, 0, {1, 1, 1}}, {false, 3, {9, 9, 9}}};
  for (const Break& c : cases) {
    SCOPED_TRACE(testing::Message() << c.skip << " " << c.interval);
    std::vector<int> turns;
    const ScriptRunResult r = PAGETrun(
        PAGETmain(std::string(PageWindows) + ":loop\nIPageStart 1\nIPageEnd 10\nJump \"loop\"\n"), 1,
        [&] {
          SkipPageInterval = c.interval;
          if (c.skip) PlayModeFlags |= 1u << 11;
        },
        [&](int) {
          for (int i = 0; i < 3; ++i) {
            SYSrunFrames(9);
            turns.push_back(FrameStats.framesRun);
          }
        });
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(turns, c.framesRun);
  }
}

// The icon: the offset when the flag byte's bit 0 is set, the pen (halved
// for smooth text) unless bit 1, the cell's position unless bit 2; its kind
// from the page's argument word.
TEST(PageEndTest, TheWaitIconIsPlacedFromTheFlags) {
  struct Place {
    int32_t flags;
    bool halved, smoothOff;
    int32_t x, y;
  } cases[] = {{0, false, false, 140, 220}, {0x0101, false, false, 147, 223}, {0x0602, false, false, 100, 0},
               {0x0504, true, false, 20, 13}, {0, true, true, 140, 220}};
  for (const Place& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags << " " << c.halved << c.smoothOff);
    const ScriptRunResult r = PAGETrun(
        PAGETmain(std::string(PageWindows) + "Wait 1\nIPageStart 1, 0x300\nIPageEnd 10\n"), 4, nullptr, [&](int f) {
          if (f != 0) return;
          MessageWindow& w = windowOf(10);
          w.penX = 40;
          w.penY = 20;
          w.waitPosX = 7;
          w.waitPosY = 3;
          w.waitPosFlags = c.flags;
          CellTable[10]->x = 100;
          CellTable[10]->y = 200;
          CellTable[10]->effectKind = c.halved ? 18 : 0;
          ActiveTextSmoothOff = c.smoothOff ? 1 : 0;
        });
    ASSERT_TRUE(r.started) << r.logText();
    const MessageWindow& w = windowOf(10);
    EXPECT_EQ(CurrentPage, 1);
    EXPECT_EQ(w.waitIconShown, 1);
    EXPECT_EQ(w.waitIconX, c.x);
    EXPECT_EQ(w.waitIconY, c.y);
    EXPECT_EQ(w.waitIconKind, 3);
  }
}


// A window cell without a window of its own waits in window 0.
TEST(PageEndTest, ACellWithoutAWindowUsesWindowZero) {
  const ScriptRunResult r = PAGETrun(
      PAGETmain(std::string(PageWindows) + "SMake 7, 20, 20\nCMake 12, 7, 0, 0, 20, 20, 0, 0, 0, 12\n"
                                           "IPageStart 1\nIPageEnd 12\n@998 = 1\n"),
      2);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(998), 0);  // it waits
  for (int i = 0; i < MessageWindowCount; ++i)
    EXPECT_EQ(MessageWindowTable[i].waitIconShown, i == 0 ? 1 : 0) << i;
  EXPECT_NE(MessageWindowTable[0].cellId, 12);
  EXPECT_EQ(CurrentMsgCell, MessageWindowTable[0].cellId);
  EXPECT_EQ(CurrentMsgWindow, &MessageWindowTable[0]);
}

class PageEndSoundTest : public SoundScriptTest {};

// Automatic mode's page end waits its time and then for a key-wait channel
// to finish: here a one-second tone, played out through the pump in one go.
TEST_F(PageEndSoundTest, AutomaticModeWaitsWhileAKeyWaitSoundPlays) {
  const auto wav = TESTwavFile(1, 16, 44100, TESTpcmBytes(std::vector<int16_t>(44100, 100)));
  struct Case {
    const char* what;
    std::string sound;
    int pumpAfter;  // the frame after which the tone is played out (-1 never)
    int ends;       // the frame in which the script goes on after the page (-1 never)
  } cases[] = {
      {"no sound: the read state's time", "", -1, 4},
      {"a key-wait channel holds the page", "PcmPlay 20, \"tone\", -1, 0, 100, 100\nSEKWaitSet 0, 1, 20\n", -1, -1},
      {"until it ends", "PcmPlay 20, \"tone\", -1, 0, 100, 100\nSEKWaitSet 0, 1, 20\n", 6, 8},
      {"another channel does not", "PcmPlay 21, \"tone\", -1, 0, 100, 100\nSEKWaitSet 0, 1, 20\n", -1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int ends = -1;
    ScriptRunOptions o;
    o.frames = 12;
    o.afterStart = [] {
      openSound();
      PlayModeFlags |= 1u << 27;
      VoiceWaitWords[0] = VoiceWaitWords[1] = 50;  // four frames of 16 ms
    };
    o.afterFrame = [&](int f) {
      if (ends < 0 && RegisterFile[998] == 1) ends = f;
      if (f == c.pumpAfter) HOSTpumpAudio(44100 + 4410);
    };
    const ScriptRunResult r = TESTrunScripts(
        {{"_system.zjs", PAGETmain(std::string(PageWindows) + c.sound + "IPageStart 1\nIPageEnd 10\n@998 = 1\n")},
         {"Sound/tone.WAV", std::string(wav.begin(), wav.end())}},
        o);
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(ends, c.ends);
  }
}

}  // namespace
