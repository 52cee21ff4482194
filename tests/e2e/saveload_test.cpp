// The save, load and log screens on a copy of the sample, with a five-page
// story of the test's own (page 9002 voiced) that asks for them as a quick
// menu would: a save on a page loads back to the same pixels, the slot
// shows its thumbnail and time, a quick save is continued from in a later
// run, the log re-displays the pages read (a golden) and speaks a voiced
// page again, the wheel goes back a page at a time, a page waiting in its
// page end stays while the log is open, a slot damaged under the load
// screen is refused with a message, and a damaged quick save is refused
// with a message while the title runs on, as it does when there is no
// quick save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "e2e/e2e_game.h"
#include "e2e/e2e_golden.h"
#include "app/window.h"
#include "platform/host/audio.h"
#include "platform/host/host.h"
#include "platform/host/input_msgs.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "platform/sound/sound.h"
#include "scene/sound/pcm_channels.h"
#include "script/vm/page_words.h"
#include "shared/cp932.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"
#include "support/picture_writer.h"
#include "support/sample_copy.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;

// The story: each page waits for decide; @989 asks for a screen.
constexpr const char* kStory = R"(:slstory
IPageInit
SEKWaitSet 0, 0, 9, -1, -1, -1
VoiceChrSet 1, 430, 0x80, 0, -1, 0, -1, "遥", "はるか", "", "", "", "", "", ""
IGblFlgSet 430, 1
IPageStart 9001
@986 = 0xFFD8E8F0
Call "pagebegin"
{681
駅に着いた。風がまだ冷たい。
}
Call "pagewait"
IPageEnd 681, 0
IPageStart 9002
@986 = 0xFFF0E0C8
Call "pagebegin"
{681
\Voice(0, 1, 1, 100)「ようこそ、この町へ。」
}
Call "pagewait"
IPageEnd 681, 0
IPageStart 9003
@986 = 0xFFE0F0D8
Call "pagebegin"
{681
坂の上に、古い図書館が見える。
}
Call "pagewait"
IPageEnd 681, 0
IPageStart 9004
@986 = 0xFFE8D8F0
Call "pagebegin"
{681
夕方の鐘が鳴った。
}
Call "pagewait"
IPageEnd 681, 0
IPageStart 9005
@986 = 0xFFD0D8F0
Call "pagebegin"
{681
明日も、晴れるといいね。
}
Call "pagewait"
IPageEnd 681, 0
:slend
Wait 1
Jump "slend"

// Each page pushes itself onto the ring and builds its picture afresh, so
// that a load of it looks as it first did. The log runs a page's code again
// to draw its text, and then neither this nor the wait below may act.
:pagebegin
IHistChk 984
If2 @984 != 0
  Return
EndIf
ISave 0x800000
SMake 340, 800, 600
SFillR 340, 0, 0, -1, -1, @986
SFillR 340, 20, 440, 760, 140, 0xFFFFFFFF
CMake 680, 340, 0, 0, 800, 600, 0, 0, 0, 10
CShow 680, 1
SMake 341, 720, 100
SFillR 341, 0, 0, -1, -1, 0xFF00FF00
CMake 681, 341, 0, 0, 720, 100, 40, 460, 0, 11
CCKey 681, 0xFF00FF00
CShow 681, 1
TSet 681, 40, 0, 0, 0, 1, 0, 0
{681
\md -1, 40, 11, 22, 22, 26;
}
Return

// The page waits for decide; the wheel up goes back a page, and @989 (set
// by the test, as a quick menu would) asks for 1 the save screen, 2 the
// load screen, 3 a quick save, 4 the log, 5 continue.
:pagewait
IHistChk 984
If2 @984 != 0
  Return
EndIf
@988 = %PADALL
:pagewaiting
Wait 1
@987 = %PADALL - (%PADALL & @988)
@988 = %PADALL
If2 (@987 & 0x40000000) != 0
  ExtCall "saveload", "rewind"
EndIf
If2 @989 == 1
  @989 = 0
  ExtCall "saveload", "save"
EndIf
If2 @989 == 2
  @989 = 0
  ExtCall "saveload", "load"
EndIf
If2 @989 == 3
  @989 = 0
  ExtCall "saveload", "quicksave"
EndIf
If2 @989 == 4
  @989 = 0
  ExtCall "saveload", "log"
EndIf
If2 @989 == 5
  @989 = 0
  ExtJump "saveload", "continue"
EndIf
If2 (@987 & 0x10) == 0
  Jump "pagewaiting"
EndIf
Return
)";

// What boot does for the story, then the story.
constexpr const char* kStart = R"(:main
Call "setup"
ExtJump "slstory", "slstory"
// What the game's boot does for these pages: the font, the registry.
:setup
ILoadGbl
FontCtrl 0, 256
FontCtrl 0, 273, 0, 1
FontCtrl 0, 274, 0, "ＭＳ ゴシック"
FontCtrl 0, 289, 20, 22, 11, 400
FontCtrl 0, 305, 40, 0, 20
FontCtrl 0, 0
IFileSet 200, "slstory.zjs", 0
IFileSet 201, "slstory", 0
Return
)";

// The title's つづきから, after the same setup.
constexpr const char* kContinue = R"(:main
ExtCall "slstart", "setup"
ExtJump "saveload", "continue"
)";

// Pages that wait in their page end, with a watcher task that opens the log
// on @989 = 4, as a story may do it.
constexpr const char* kWaiting = R"(:main
ExtCall "slstart", "setup"
IFileSet 202, "slwait.zjs", 0
IFileSet 203, "slwait", 0
ExtJump "slwait", "slwait"
:slwait
IPageInit
IPageStart 9011
Call "window"
{681
\md -1, 40, 11, 22, 22, 26;ページの終わりで待つ。
}
IPageEnd 681
IPageStart 9012
{681
\md -1, 40, 11, 22, 22, 26;\eつぎのページ。
}
IPageEnd 681
:slwaitend
Wait 1
Jump "slwaitend"
:window
IHistChk 984
If2 @984 != 0
  Return
EndIf
SMake 341, 720, 100
SFillR 341, 0, 0, -1, -1, 0xFF00FF00
CMake 681, 341, 0, 0, 720, 100, 40, 460, 0, 11
CCKey 681, 0xFF00FF00
CShow 681, 1
TSet 681, 40, 0, 0, 0, 1, 0, 0
CMake 689
CAnime 689, "watch"
Return
:watch
Wait 1
If2 @989 == 4
  @989 = 0
  ExtCall "saveload", "log"
EndIf
Jump "watch"
)";

// A stand-in title that only counts its frames in @985.
constexpr const char* kTitle = R"(:title
@985 = @985 + 1
Wait 1
Jump "title"
)";

void copyGame(const TempDir& game) {
  SAMPLEcopy(game);
  TESTwriteSources(game.str(), {{"slstory.zjs", HOSTtoCp932(kStory)},
                                {"slstart.zjs", HOSTtoCp932(kStart)},
                                {"slcontinue.zjs", HOSTtoCp932(kContinue)},
                                {"slwait.zjs", HOSTtoCp932(kWaiting)},
                                {"title.zjs", HOSTtoCp932(kTitle)}});
}

int page() { return CurrentPage < 0 ? -1 : CurrentPage & 0xFFFFFFF; }

constexpr int Return = 40, Cancel = 27;  // X

// Runs from `main` for `frames` frames; `step` is told each frame and the
// page in force, and returns the key to tap (0: none).
ScriptRunResult run(const TempDir& game, const std::string& main, int frames,
                    const std::function<int(int frame, int page)>& step) {
  HOSTsetAudioBackend(AudioBackend::Null);
  ScriptRunOptions o;
  o.frames = frames;
  o.gameFolder = game.str();
  o.main = main;
  o.afterStart = [] {
    DSLcreate(&HOSTvideo(), 0x800);
    SoundAvailable = 1;
    OGGstartup();
    InputLive.focused = true;
    INPsetCursorPos(10, 10);
  };
  int held = 0;
  o.afterFrame = [&](int f) {
    HOSTclock().sleepMs(16);
    if (held) SAMPLEkey(held, false);
    held = step(f, page());
    if (held) SAMPLEkey(held, true);
    InputLive.focused = true;
  };
  ScriptRunResult r = TESTrunScripts({}, o);
  HOSTsetAudioBackend(AudioBackend::Automatic);
  return r;
}

// Frames a page, or a screen, is given before it counts as shown.
constexpr int kShown = 20;

const std::vector<uint32_t>& shown() { return TESTvideo().lastImage(); }

// Pixels of a box of one colour.
int ofColour(const std::vector<uint32_t>& p, int x0, int y0, int w, int h, uint32_t rgb) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += (p[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF) == rgb;
  return n;
}

// The distinct colours of a box.
size_t colours(const std::vector<uint32_t>& p, int x0, int y0, int w, int h) {
  std::vector<uint32_t> seen;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const uint32_t v = p[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF;
      if (std::find(seen.begin(), seen.end(), v) == seen.end()) seen.push_back(v);
    }
  return seen.size();
}

// A screen against its golden; the log's text (the whole panel) is left out
// when the installed font is not the goldens'.
void expectGolden(const std::vector<uint32_t>& image, const std::string& name) {
  E2EcheckGolden(name.substr(0, name.size() - 4), image, {{20, 20, 760, 570}});
}

// A save into slot 1 on page 9002 through the save screen, a read on to
// page 9003, and a load of slot 1 through the load screen: page 9002 comes
// back as it was first shown, and the slot showed a thumbnail and a time.
// A setting changed after the save (@650, as the configuration keeps it)
// stays as it is over the load.
TEST(SaveLoadTest, ASaveLoadsBackToThePagesPixels) {
  TempDir game;
  copyGame(game);
  std::vector<uint32_t> first, screen, again;
  int since = 0, last = -1, visits = 0, month = -1;
  const ScriptRunResult r = run(game, "slstart.zjs", 600, [&](int, int p) {
    since = p == last ? since + 1 : 0;
    if (p != last && p == 9002) ++visits;
    last = p;
    if (p == 9001 && since == kShown) {
      RegisterFile[650] = 33;  // in page 9002's snapshot
      return Return;
    }
    if (p == 9002 && visits == 1) {
      if (since == kShown) first = shown();
      if (since == kShown + 1) RegisterFile[989] = 1;   // the save screen
      if (since == kShown + 20) return Return;          // slot 1, under the pointer
      if (since == kShown + 30) INPsetCursorPos(10, 590);  // off the slots: no highlight
      if (since == kShown + 40) {
        screen = shown();
        month = RegisterFile[907];
        return Cancel;
      }
      if (since == kShown + 60) return Return;
    }
    if (p == 9003 && visits == 1) {
      if (since == kShown) {
        RegisterFile[650] = 44;                         // changed since
        RegisterFile[989] = 2;                          // the load screen
      }
      if (since == kShown + 20) return Return;
    }
    if (p == 9002 && visits == 2 && since == kShown) again = shown();
    return 0;
  });
  ASSERT_TRUE(r.started) << r.logText();
  // The module compiles and runs without a message.
  for (const std::string& line : r.log) {
    EXPECT_EQ(line.find("Compile"), std::string::npos) << line;
    EXPECT_EQ(line.find("MessageBox"), std::string::npos) << line;
  }
  ASSERT_FALSE(screen.empty()) << r.logText();
  EXPECT_GE(month, 1);
  EXPECT_LE(month, 12);
  // Slot 1: the thumbnail of the page in its well (mostly the page's own
  // colour, with its white text box and text), and the time beside it;
  // slot 2 (empty) has a plain well.
  EXPECT_GT(ofColour(screen, 54, 128, 120, 90, 0xF0E0C8), 6000);
  EXPECT_GT(colours(screen, 54, 128, 120, 90), 2u);
  EXPECT_GT(colours(screen, 186, 130, 180, 60), 2u);
  EXPECT_LE(colours(screen, 424, 128, 120, 90), 1u);
  ASSERT_EQ(visits, 2) << r.logText();
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(E2EdifferingPixels(first, again), 0u);
  EXPECT_EQ(r.reg(650), 44) << "the setting as it was before the load";
  EXPECT_TRUE(r.boxes.empty());
}

// A slot damaged by hand while the load screen shows it: decide on it is
// refused with the message, the slot then shows as empty, and the page
// stays.
TEST(SaveLoadTest, ASlotDamagedUnderTheLoadScreenIsRefusedAndShownEmpty) {
  TempDir game;
  copyGame(game);
  std::vector<uint32_t> before, after;
  int since = 0, last = -1, pages = 0;
  const ScriptRunResult r = run(game, "slstart.zjs", 200, [&](int, int p) {
    since = p == last ? since + 1 : 0;
    if (p != last) ++pages;
    last = p;
    if (p != 9001) return 0;
    if (since == kShown) RegisterFile[989] = 1;       // the save screen
    if (since == kShown + 20) return Return;          // slot 1, under the pointer
    if (since == kShown + 30) return Cancel;
    if (since == kShown + 40) RegisterFile[989] = 2;  // the load screen, on slot 1
    if (since == kShown + 60) {
      before = shown();
      std::fstream f(game.path() / "Save" / "QARN_s01.dat", std::ios::in | std::ios::out | std::ios::binary);
      f.seekg(1000);
      const char was = static_cast<char>(f.get());
      f.seekp(1000);
      f.put(static_cast<char>(was ^ 0x5A));
    }
    if (since == kShown + 61) return Return;
    if (since == kShown + 80) after = shown();
    return 0;
  });
  ASSERT_TRUE(r.started) << r.logText();
  ASSERT_EQ(r.boxes.size(), 1u) << r.logText();
  EXPECT_NE(r.boxes[0].text.find("壊れている"), std::string::npos);
  ASSERT_FALSE(after.empty()) << r.logText();
  EXPECT_GT(colours(before, 54, 128, 120, 90), 2u) << "the thumbnail before";
  EXPECT_LE(colours(after, 54, 128, 120, 90), 1u) << "a plain well after";
  EXPECT_EQ(pages, 1) << "nothing was loaded";
}

// A quick save on page 9003; a later run's continue loads it and shows page
// 9003 as it was.
TEST(SaveLoadTest, ContinueLoadsTheQuickSave) {
  TempDir game;
  copyGame(game);
  std::vector<uint32_t> first, again;
  int since = 0, last = -1;
  ScriptRunResult r = run(game, "slstart.zjs", 300, [&](int, int p) {
    since = p == last ? since + 1 : 0;
    last = p;
    if ((p == 9001 || p == 9002) && since == kShown) return Return;
    if (p == 9003 && since == kShown) {
      first = shown();
      RegisterFile[989] = 3;
    }
    if (p == 9003 && since == kShown + 5) return Return;
    return 0;
  });
  ASSERT_TRUE(r.started) << r.logText();
  ASSERT_FALSE(first.empty()) << r.logText();
  since = 0;
  last = -1;
  r = run(game, "slcontinue.zjs", 100, [&](int, int p) {
    since = p == last ? since + 1 : 0;
    last = p;
    if (p == 9003 && since == kShown) again = shown();
    return 0;
  });
  ASSERT_TRUE(r.started) << r.logText();
  ASSERT_FALSE(again.empty()) << r.logText();
  EXPECT_EQ(E2EdifferingPixels(first, again), 0u);
  EXPECT_EQ(r.reg(985), 0) << "the title never ran";
}

// On page 9005 the log shows the four pages before it and itself (a
// golden); the wheel scrolls it back a page, which brings page 9002 (the
// voiced one) to the second window, and a click there plays its voice on
// channel 8; cancel closes, and the wheel up then goes back to page 9004 as
// it was shown, and once more to page 9003.
TEST(SaveLoadTest, TheLogReplaysAVoiceAndTheWheelGoesBackAPage) {
  TempDir game;
  copyGame(game);
  std::vector<uint32_t> fourth, log, scrolled, again;
  std::string voice;
  bool speaking = false;
  int since = 0, last = -1, visits = 0;
  std::vector<int> afterWheel;  // the pages the wheel led to
  bool wheeled = false;
  const auto wheelUp = [] {
    const HostMsg m = HOSTwheelMsg(1);
    WINmainProc(nullptr, m.message, m.wParam, m.lParam);
  };
  const ScriptRunResult r = run(game, "slstart.zjs", 800, [&](int, int p) {
    since = p == last ? since + 1 : 0;
    if (p != last && p == 9004) ++visits;
    if (p != last && wheeled) afterWheel.push_back(p);
    last = p;
    if (p >= 9001 && p <= 9003 && since == kShown && !wheeled) return Return;
    if (p == 9004 && visits == 1 && since == kShown) {
      fourth = shown();
      return Return;
    }
    if (p == 9004 && visits == 2 && since == kShown) {
      again = shown();
      wheelUp();  // and on back
    }
    if (p != 9005) return 0;
    if (since == kShown) RegisterFile[989] = 4;
    if (since == kShown + 20) {
      log = shown();
      wheelUp();
    }
    if (since == kShown + 30) {
      scrolled = shown();
      INPsetCursorPos(300, 250);  // the second window, now page 9002
      SNDstopPcm(9);
    }
    if (since == kShown + 32) return Return;
    if (since == kShown + 36) {
      voice = PcmChannelTable[8].path;
      uint32_t status = 0;
      speaking = DSLgetStatus(8, &status) && (status & SoundStatePlaying);
      return Cancel;
    }
    if (since == kShown + 50) {
      wheeled = true;
      wheelUp();
    }
    return 0;
  });
  ASSERT_TRUE(r.started) << r.logText();
  ASSERT_FALSE(log.empty()) << r.logText();
  expectGolden(log, "saveload_log.png");
  ASSERT_FALSE(scrolled.empty());
  // Scrolled: the top window now holds page 9001, the bottom one page 9004.
  EXPECT_GT(E2EdifferingPixels(log, scrolled), 500u);
  EXPECT_EQ(voice, "Sound\\01_00001.ogg");
  EXPECT_TRUE(speaking);
  EXPECT_EQ(afterWheel, (std::vector<int>{9004, 9003})) << "the wheel goes back a page at a time";
  ASSERT_FALSE(again.empty()) << r.logText();
  EXPECT_EQ(E2EdifferingPixels(fourth, again), 0u);
}

// A page that waits in its page end does not end while the log, opened by
// another task, is open: decide there presses nothing; once the log is
// closed, decide goes on to the next page.
TEST(SaveLoadTest, ThePageUnderTheLogWaitsForItToClose) {
  TempDir game;
  copyGame(game);
  std::vector<int> pages;
  int since = 0, last = -1, pageWhenClosed = -1;
  const ScriptRunResult r = run(game, "slwait.zjs", 200, [&](int, int p) {
    since = p == last ? since + 1 : 0;
    if (p != last && p >= 0) pages.push_back(p);
    last = p;
    if (p != 9011) return 0;
    if (since == kShown) RegisterFile[989] = 4;
    if (since == kShown + 10 || since == kShown + 20) return Return;
    if (since == kShown + 30) {
      pageWhenClosed = page();
      return Cancel;
    }
    if (since == kShown + 40) return Return;
    return 0;
  });
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(pageWhenClosed, 9011);
  EXPECT_EQ(pages, (std::vector<int>{9011, 9012})) << r.logText();
}

// Continue without a good quick save goes to the title, which runs on: with
// none at all silently, with one damaged by hand after a refusal's message.
TEST(SaveLoadTest, ContinueWithoutAGoodQuickSaveGoesToTheTitle) {
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged" : "none");
    TempDir game;
    copyGame(game);
    const fs::path save = game.path() / "Save" / "QARN_s00.dat";
    if (damaged) {
      int since = 0, last = -1;
      const ScriptRunResult r = run(game, "slstart.zjs", 120, [&](int, int p) {
        since = p == last ? since + 1 : 0;
        last = p;
        if (p == 9001 && since == kShown) RegisterFile[989] = 3;
        return 0;
      });
      ASSERT_TRUE(r.started) << r.logText();
      ASSERT_TRUE(fs::exists(save)) << r.logText();
      std::fstream f(save, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(1000);
      f.put('\x5A');
    }
    const ScriptRunResult r = run(game, "slcontinue.zjs", 60, [](int, int) { return 0; });
    ASSERT_TRUE(r.started) << r.logText();
    ASSERT_EQ(r.boxes.size(), damaged ? 1u : 0u) << r.logText();
    if (damaged) {
      EXPECT_NE(r.boxes[0].text.find("壊れている"), std::string::npos);
    }
    EXPECT_EQ(r.endFrame, -1);
    EXPECT_GT(r.reg(985), 40) << "the title runs on";
  }
}

}  // namespace
