// The story (Script/story.zjs) on a copy of the sample, headless, from its
// entry label with a typed name: its pages against golden images, its
// voices and chime, skip and auto, a page restarted by a load, and the
// choice remembered across play-throughs. A small start script stands in
// for the boot (face slot, glyph sheet, wait icon, the name) and stand-in
// labels for the save screens and the week, so only the story's own work
// counts here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/e2e_game.h"
#include "e2e/e2e_golden.h"
#include "platform/display/pictures.h"
#include "platform/host/audio.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "platform/sound/dsl.h"
#include "platform/sound/ogg_module.h"
#include "platform/sound/sound.h"
#include "scene/sound/pcm_channels.h"
#include "scene/text/fonts.h"
#include "script/vm/cells.h"
#include "script/vm/page_words.h"
#include "shared/cp932.h"
#include "shared/play_mode.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"
#include "support/fpk_writer.h"
#include "support/picture_writer.h"
#include "support/sample_copy.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;

// The boot's part that the story needs (a load leaves the cursor's
// pictures alone), then the story's setup and the story. Glyph 1 (code "1") is the ♪ of the test's own glyph sheet.
constexpr const char* kStart = R"(:main
FontCtrl 0, 273, 0, 1
FontCtrl 0, 274, 0, "ＭＳ ゴシック"
FontCtrl 0, 512, 512, "test_glyphs"
FontCtrl 0, 528, 1, 0, 0, 24, 0, 24, 24, 0, 2
FontCtrl 0, 528, 1, 1, 0, 48, 0, 48, 48, 0, 4
FontCtrl 0, 544, 1, "1", 0, 2
FontCtrl 0, 0
CurCtrl 0, 0x101, "cursor"
CurCtrl 0, 0x103, 0, 0, 0, 0, 16, 24, 0, 0, 0, 0
CurCtrl 0, 0x103, 1, 0, 16, 0, 24, 24, 12, 12, 8, 0
CurCtrl 0, 0x103, 1, 1, 40, 0, 24, 24, 12, 12, 8, 0
CurCtrl 0, 0x103, 1, 2, 64, 0, 24, 24, 12, 12, 8, 0
CurCtrl 0, 0x103, 1, 3, 88, 0, 24, 24, 12, 12, 8, -4
CurCtrl 0, 0x203, 0, 0
CurCtrl 0, 0x203, 1, 1
Mouse 1
ISSurfSet 997
ISSurfSet 998
ISSurfSet 999
ISkipSet 0x1000100, 0
ILoadGbl
VoiceChrSet 0, -1, 0x80, 0, -1, 0, -1, "タロウ", "たろう", "", "", "", "", "", ""
ExtCall "story", "setup"
ExtJump "story", "story"
)";

// Save and Load keep slot 1; the week counts the play-throughs in @899 and
// starts the story again.
constexpr const char* kSaveLoad = R"(:save
ISave 1
Return
:load
ILoad 1
:loading
Wait 1
Jump "loading"
:quicksave
ISave 0
Return
:continue
ILoad 0
Jump "loading"
:rewind
Return
:log
Return
)";
constexpr const char* kWeek = R"(:week
@899 = @899 + 1
ExtJump "story", "story"
)";

// A 96 x 48 glyph sheet: a note (a head and a stem) at 24 x 24 in cell 1
// (x 24) and at double size beside it (x 48), for smooth text.
std::string glyphSheet() {
  std::vector<uint32_t> px(96 * 48, 0xFF00FF00u);
  for (const int k : {1, 2})
    for (int y = 0; y < 24 * k; ++y)
      for (int x = 0; x < 24 * k; ++x) {
        const int u = x / k, v = y / k, dx = u - 8, dy = v - 17;
        if (dx * dx + dy * dy * 2 < 30 || (u >= 12 && u < 14 && v >= 3 && v < 17) || (v >= 3 && v < 6 && u >= 12 && u < 18))
          px[static_cast<size_t>(y) * 96 + 24 * k + x] = 0xFF000000u;
      }
  const std::vector<uint8_t> png = PNGTfromPixels(96, 48, px);
  return std::string(png.begin(), png.end());
}

// Scripts are Shift-JIS, as authors write them.
std::string cp932(const char* utf8) {
  std::string out;
  EXPECT_TRUE(HOSTutf8ToCp932(utf8, &out));
  return out;
}

void prepare(const TempDir& game) {
  SAMPLEcopy(game);
  TESTwriteSources(game.str(), {{"storystart.zjs", cp932(kStart)},
                                {"saveload.zjs", kSaveLoad},
                                {"week.zjs", kWeek},
                                {"Graph/test_glyphs.png", glyphSheet()}});
}

// Host scancodes.
constexpr int Return = 40, LeftCtrl = 224;

int page() { return CurrentPage < 0 ? -1 : CurrentPage & 0xFFFFFFF; }

// What a step of the run sees.
struct Frame {
  int f;     // frame number
  int page;  // page in force (-1 between pages)
  int since; // frames since that page began
};

// What a step does: keys to press (down this frame, up the next) and keys
// to hold; a click at a point.
struct Act {
  std::vector<int> tap;
  int hold = 0;  // 0 none; held while returned
  int clickX = -1, clickY = -1;
  int button = 1;              // the clicked mouse buttons: 1 left, 2 right
  int moveX = -1, moveY = -1;  // the pointer, without a click
};

struct StoryRun {
  ScriptRunResult result;
  std::vector<int> pages;  // page in force per frame
};

// Runs the story `frames` frames with the manual sound pump: each frame
// renders a frame's worth of sound, so sounds end in step with the frames.
StoryRun runStory(const TempDir& game, int frames, const std::function<Act(const Frame&)>& step) {
  HOSTsetAudioBackend(AudioBackend::Manual);
  StoryRun run;
  ScriptRunOptions o;
  o.frames = frames;
  o.gameFolder = game.str();
  o.main = "storystart.zjs";
  o.afterStart = [] {
    FNTcreateAll();  // as the start-up makes them before the scripts run
    DSLcreate(&HOSTvideo(), 0x800);
    SoundAvailable = 1;
    OGGstartup();
    InputLive.focused = true;
    INPsetCursorPos(700, 200);
  };
  std::vector<int> up;
  int held = 0, last = -2, since = 0;
  bool mouseUp = false;
  o.afterFrame = [&](int f) {
    HOSTpumpAudio(735);
    HOSTclock().sleepMs(16);
    for (int k : up) SAMPLEkey(k, false);
    up.clear();
    if (mouseUp) {
      InputLive.mouseDown = 0;
      mouseUp = false;
    }
    const int p = page();
    since = p == last ? since + 1 : 0;
    last = p;
    run.pages.push_back(p);
    const Act a = step(Frame{f, p, since});
    for (int k : a.tap) {
      SAMPLEkey(k, true);
      up.push_back(k);
    }
    if (a.hold != held) {
      if (held) SAMPLEkey(held, false);
      if (a.hold) SAMPLEkey(a.hold, true);
      held = a.hold;
    }
    if (a.moveX >= 0) INPsetCursorPos(a.moveX, a.moveY);
    if (a.clickX >= 0) {
      INPsetCursorPos(a.clickX, a.clickY);
      InputLive.mouseDown = static_cast<uint8_t>(a.button);
      mouseUp = true;
    }
    InputLive.focused = true;
  };
  run.result = TESTrunScripts({}, o);
  if (held) SAMPLEkey(held, false);
  FNTreleaseGlyphSheet();
  FNTdeleteAll();
  DSLrelease();
  HOSTsetAudioBackend(AudioBackend::Automatic);
  return run;
}

const std::vector<uint32_t>& shown() { return TESTvideo().lastImage(); }

// The story's text, left out of its goldens when the installed font is not
// theirs: the plate, the buttons' labels, the window's text and the options.
const std::vector<E2Ebox> StoryText = {
    {24, 388, 180, 36}, {384, 398, 404, 22}, {20, 428, 760, 152}, {40, 250, 400, 40}, {40, 310, 400, 40}};

void expectGolden(const std::vector<uint32_t>& image, const std::string& name) {
  E2EcheckGolden(name.substr(0, name.size() - 4), image, StoryText);
}

// Frames a page waits before its text counts as typed.
constexpr int kTyped = 120;

// The wait icon turns with the frame count (8 frames a picture): a page's
// image is taken once typed, in the icon's first picture.
bool settled(const Frame& fr) { return fr.since >= kTyped && fr.f % 32 == 0; }

// The buttons' centres (Save, Load, Auto, Skip, Log, Menu), and a place
// away from them.
int buttonX(int i) { return 384 + i * 68 + 32; }
constexpr int ButtonY = 409, AwayX = 700, AwayY = 200;

// Pixels of a box whose blue exceeds their red by more than 50.
int bluish(const std::vector<uint32_t>& p, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const uint32_t v = p[static_cast<size_t>(y) * 800 + x];
      n += static_cast<int>(v & 0xFF) - static_cast<int>((v >> 16) & 0xFF) > 50;
    }
  return n;
}

// ハルカ's stand cell: where it is while shown.
constexpr int StandCell = 402;
int standX() {
  const CellRecord* c = CellTable[StandCell];
  return c && c->shown ? c->x : -1;
}


// Reads every page: Return once each page's text has typed; the choice by
// a click on 「ひとりで歩く」. The images of page 1 (ハルカ's greeting after
// the player's line) with her face and plate, page 3
// and the choice equal their goldens; her voice lines and the door chime
// play on their channels; the choice goes into @620 and the story goes on
// to the week.
TEST(StoryTest, ThePagesTheirSoundsAndTheChoice) {
  TempDir game;
  prepare(game);
  std::vector<uint32_t> pageOne, pageThree, choice;
  std::vector<std::string> voices, effects;
  const StoryRun run = runStory(game, 1400, [&](const Frame& fr) {
    const std::string voice = PcmChannelTable[0].path, effect = PcmChannelTable[5].path;
    if (!voice.empty() && (voices.empty() || voices.back() != voice)) voices.push_back(voice);
    if (!effect.empty() && (effects.empty() || effects.back() != effect)) effects.push_back(effect);
    if (RegisterFile[899] > 0) return Act{};
    Act a;
    if (fr.since == kTyped && fr.page == 401) pageOne = shown();
    if (fr.since == kTyped && (fr.page == 400 || fr.page == 401 || fr.page == 402 || fr.page == 404)) a.tap = {Return};
    if (fr.page == 403 && pageThree.empty() && settled(fr)) {
      pageThree = shown();
      a.tap = {Return};
    }
    if (fr.page == 405 && fr.since == kTyped) a.tap = {Return};  // her pause
    if (fr.page == 405 && fr.since > kTyped && choice.empty() && settled(fr)) choice = shown();
    if (fr.page == 405 && fr.since == 2 * kTyped) {
      a.clickX = 140;
      a.clickY = 330;
    }
    return a;
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  EXPECT_EQ(run.result.reg(899), 1) << "the week began\n" << run.result.logText();
  EXPECT_EQ(run.result.reg(620), 1) << "ひとりで歩く";
  ASSERT_FALSE(choice.empty());
  expectGolden(pageOne, "story_page1.png");
  expectGolden(pageThree, "story_page3.png");
  expectGolden(choice, "story_choice.png");
  EXPECT_EQ(voices, (std::vector<std::string>{"Sound\\01_00001.ogg", "Sound\\01_00002.ogg", "Sound\\01_00003.ogg",
                                              "Sound\\01_00004.ogg", "Sound\\01_00005.ogg"}));
  ASSERT_FALSE(effects.empty());
  EXPECT_EQ(effects.front().rfind("Sound\\SE001", 0), 0u) << effects.front();
}

// Two play-throughs over one folder, skip held with Ctrl. In the first,
// skip starts on the player's line (read by then) and stops at ハルカ's
// greeting, unread; the
// pages are read on, ハルカ slides in eased, and the first option is taken
// with the keys. In the second, held from the start, skip runs through the
// read pages without her slide and stops at the choice, which shows the
// option taken before in the read colour with the pointer on the other.
TEST(StoryTest, SkipStopsAtUnreadPagesAndAtTheChoice) {
  TempDir game;
  prepare(game);
  std::vector<int> slide, skipped;  // her x on page 2 in the first run; while skipping in the second
  std::vector<uint32_t> choice;
  int heldOnTwo = 0, heldOnChoice = 0, reachedChoice = -1, firstChoice = -1;
  bool holding = false;
  const StoryRun run = runStory(game, 2000, [&](const Frame& fr) {
    const int through = RegisterFile[899];
    Act a;
    if (through == 0) {
      // Held from the player's line, read once its wait began, for 60
      // frames of ハルカ's.
      if (fr.page == 400 && fr.since == kTyped) holding = true;
      if (fr.page == 401) {
        if (fr.since == 60) holding = false;
        heldOnTwo += holding;
        if (fr.since == kTyped) a.tap = {Return};
      }
      if (holding) a.hold = LeftCtrl;
      if (fr.page == 402) {
        slide.push_back(standX());
        if (fr.since == kTyped) a.tap = {Return};
      }
      if ((fr.page == 403 || fr.page == 404) && fr.since == kTyped) a.tap = {Return};
      if (fr.page == 405 && (fr.since == kTyped || fr.since == kTyped + 20)) a.tap = {Return};
      return a;
    }
    if (through == 1) {
      if (firstChoice < 0) firstChoice = RegisterFile[620];
      if (fr.page != 405) {
        a.hold = LeftCtrl;
        if (fr.page >= 400) skipped.push_back(standX());
        return a;
      }
      if (reachedChoice < 0) reachedChoice = fr.f;
      if (fr.since < 60) {
        a.hold = LeftCtrl;
        ++heldOnChoice;
      }
      if (fr.since == 70) a.tap = {Return};  // her pause
      if (fr.since == 100) choice = shown();
      if (fr.since == 110) a.tap = {Return};
    }
    return a;
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  EXPECT_EQ(heldOnTwo, 60) << "her first page waited with Ctrl held";
  EXPECT_EQ(firstChoice, 0);
  ASSERT_EQ(run.result.reg(899), 2) << run.result.logText();
  EXPECT_EQ(run.result.reg(620), 1) << "the pointer started on the option not taken";
  EXPECT_EQ(heldOnChoice, 60) << "the choice waited with Ctrl held";
  // Skip took the second run through pages 1-4 within a few frames each.
  EXPECT_LT(skipped.size(), 40u);
  for (int x : skipped) EXPECT_TRUE(x == -1 || x == 560 || x == 1000) << "at her goal or still off the screen: " << x;
  ASSERT_FALSE(choice.empty());
  EXPECT_GT(bluish(choice, 56, 262, 300, 28), 20) << "taken before: the read colour";
  EXPECT_EQ(bluish(choice, 56, 322, 300, 28), 0);
  // Her entry: hidden, then from past the right edge to her goal at x 560
  // in 40 frames, slow at both ends (the cosine ease), and there she stays.
  const auto from = std::find_if(slide.begin(), slide.end(), [](int x) { return x >= 0; });
  ASSERT_NE(from, slide.end());
  EXPECT_GE(*from, 990);
  auto to = from;
  while (to + 1 != slide.end() && *(to + 1) != *to) ++to;
  EXPECT_EQ(to - from, 39);
  EXPECT_EQ(*to, 560);
  const auto mid = from + (to - from) / 2;
  EXPECT_GT(*mid - *(mid + 1), 4 * (*from - *(from + 1)));
  EXPECT_GT(*mid - *(mid + 1), 4 * (*(to - 1) - *to));
  EXPECT_TRUE(std::all_of(to, slide.end(), [](int x) { return x == 560; }));
}

// The Auto button on page 2: the page ends once her voice has played, not
// before; Auto again ends the mode.
TEST(StoryTest, AutoEndsAVoicedPageAfterItsVoice) {
  TempDir game;
  prepare(game);
  int voiceEnded = -1, pageEnded = -1, autoOff = -1;
  const StoryRun run = runStory(game, 900, [&](const Frame& fr) {
    Act a;
    if ((fr.page == 400 || fr.page == 401) && fr.since == kTyped) a.tap = {Return};
    // The pointer goes onto the button first: a click is the button's once
    // the button is under the pointer.
    if (fr.page == 402 && fr.since == kTyped - 5) a.moveX = buttonX(2), a.moveY = ButtonY;
    if (fr.page == 402 && fr.since == kTyped) a.clickX = buttonX(2), a.clickY = ButtonY;
    uint32_t status = 0;
    const bool voice = DSLgetStatus(0, &status) && (status & SoundStatePlaying);
    if (fr.page == 402 && fr.since > kTyped && !voice && voiceEnded < 0) voiceEnded = fr.f;
    if (fr.page == 403 && pageEnded < 0) pageEnded = fr.f;
    if (fr.page == 403 && fr.since == 5) a.clickX = buttonX(2), a.clickY = ButtonY;
    if (fr.page == 403 && fr.since == 15) autoOff = RegisterFile[97];
    return a;
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  ASSERT_GT(voiceEnded, 0) << run.result.logText();
  ASSERT_GT(pageEnded, 0);
  EXPECT_GE(pageEnded, voiceEnded);
  EXPECT_LE(pageEnded, voiceEnded + 3);
  EXPECT_EQ(autoOff & 0x400, 0) << "Auto no longer looks on";
  EXPECT_EQ(run.pages.back(), 403) << "without auto page 3 waits";
}

// Save on page 3, Load on page 4: page 3 starts again from the load and,
// once typed, shows what it first showed (and its golden).
TEST(StoryTest, APageRestartedByALoadLooksAsItFirstDid) {
  TempDir game;
  prepare(game);
  std::vector<uint32_t> first, again;
  int visits = 0;
  const StoryRun run = runStory(game, 1200, [&](const Frame& fr) {
    Act a;
    if (fr.since == 0 && fr.page == 403) ++visits;
    if (fr.page >= 400 && fr.page <= 402 && fr.since == kTyped) a.tap = {Return};
    if (fr.page == 403) {
      if (fr.since == 55 && visits == 1) a.moveX = buttonX(0), a.moveY = ButtonY;
      if (fr.since == 60 && visits == 1) a.clickX = buttonX(0), a.clickY = ButtonY;
      if (fr.since == 70) a.moveX = AwayX, a.moveY = AwayY;
      std::vector<uint32_t>& image = visits == 1 ? first : again;
      if (image.empty() && settled(fr)) {
        image = shown();
        if (visits == 1) a.tap = {Return};
      }
    }
    if (fr.page == 404 && fr.since == 55) a.moveX = buttonX(1), a.moveY = ButtonY;
    if (fr.page == 404 && fr.since == 60) a.clickX = buttonX(1), a.clickY = ButtonY;
    return a;
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  ASSERT_EQ(visits, 2) << run.result.logText();
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(E2EdifferingPixels(first, again), 0u);
  expectGolden(again, "story_page3.png");
}

// The right button hides the window with its frame, plate, face, text and
// buttons, ハルカ and the scene staying; while it is hidden Return does not
// end the page. The left button on the page, the right one on the choice
// (where the options hide too), show it again, and each then goes on:
// what is shown three frames after each step.
TEST(StoryTest, TheRightButtonHidesTheWindowAndEitherButtonShowsItAgain) {
  TempDir game;
  prepare(game);
  struct Step {
    int page, since;
    int button;  // the mouse button clicked (1 left, 2 right), or 0: a tap of Return
  };
  const std::vector<Step> steps = {{402, kTyped, 2},      {402, kTyped + 10, 0}, {402, kTyped + 20, 1},
                                   {402, kTyped + 30, 0}, {405, kTyped, 0},      {405, kTyped + 30, 2},
                                   {405, kTyped + 40, 2}};
  const std::vector<int> window = {403, 404, 405, 406, 407, 408, 413};
  std::vector<std::string> seen;  // per step: page and what was shown, three frames later
  const Step* pending = nullptr;
  int wait = 0;
  const auto shown = [](int cell) {
    const CellRecord* c = CellTable[cell];
    return c && c->shown;
  };
  const StoryRun run = runStory(game, 1000, [&](const Frame& fr) {
    Act a;
    if (pending && --wait == 0) {
      std::string s = std::to_string(fr.page) + (shown(StandCell) && shown(400) ? " scene" : " no scene");
      for (const int c : window) s += shown(c) ? " " + std::to_string(c) : "";
      if (pending->page == 405)
        for (const int c : {422, 423}) s += shown(c) ? " " + std::to_string(c) : "";
      seen.push_back(s);
      pending = nullptr;
    }
    if (RegisterFile[899] > 0) return a;
    if ((fr.page == 400 || fr.page == 401 || fr.page == 403 || fr.page == 404) && fr.since == kTyped) a.tap = {Return};
    for (const Step& st : steps)
      if (fr.page == st.page && fr.since == st.since) {
        if (st.button == 0) a.tap = {Return};
        else a.clickX = AwayX, a.clickY = AwayY, a.button = st.button;
        pending = &st;
        wait = 3;
      }
    if (fr.page == 405 && fr.since == 2 * kTyped) a.clickX = 140, a.clickY = 330;
    return a;
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  const std::string all = " 403 404 405 406 407 408 413";
  EXPECT_EQ(seen, (std::vector<std::string>{"402 scene", "402 scene", "402 scene" + all, "403 scene" + all,
                                            "405 scene" + all + " 422 423", "405 scene", "405 scene" + all + " 422 423"}));
  EXPECT_EQ(run.result.reg(899), 1) << "the choice was taken and the week began";
  EXPECT_EQ(run.result.reg(620), 1);
}

// The Menu button on page 2 opens the quick menu (a stand-in that asks for
// the title): the page's wait ends, the story clears its screen and jumps
// to the title.
TEST(StoryTest, TheQuickMenusTitleRequestLeavesTheStory) {
  TempDir game;
  prepare(game);
  TESTwriteSources(game.str(), {{"_system.zjs", ":quickmenu\n@630 = 4\nReturn\n"},
                                {"title.zjs", ":title\n@898 = 1\n:idle\nWait 1\nJump \"idle\"\n"}});
  bool cellsGone = false;
  uint32_t modes = 0xFFFFFFFFu;
  const StoryRun run = runStory(game, 500, [&](const Frame& fr) {
    Act a;
    if ((fr.page == 400 || fr.page == 401) && fr.since == kTyped) a.tap = {Return};
    if (fr.page == 402 && fr.since == kTyped - 5) a.moveX = buttonX(5), a.moveY = ButtonY;
    if (fr.page == 402 && fr.since == kTyped) a.clickX = buttonX(5), a.clickY = ButtonY;
    if (RegisterFile[898] == 1) {
      cellsGone = !CellTable[StandCell] && !CellTable[407] && !CellTable[415];
      modes = PlayModeFlags;
    }
    return a;
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  EXPECT_EQ(run.result.reg(898), 1) << "the title began\n" << run.result.logText();
  EXPECT_EQ(run.result.reg(630), 0) << "the request is taken";
  EXPECT_TRUE(cellsGone);
  EXPECT_EQ(std::count(run.pages.begin(), run.pages.end(), 403), 0) << "no page after the request";
  EXPECT_EQ(modes & 0xC00u, 0u) << "skip ended with the story";
}

}  // namespace
