// The whole sample game from boot (the movie skipped by a key, はじめから,
// a typed name, the story), driven by the frame scripts
// tests/e2e/modes_*.input: the quick save made through the quick menu on
// page 3 is continued from in a later run and shows page 3 as it was first
// shown, while the same save damaged by hand is refused with a message and
// the title runs on; the wheel on page 4 goes back to page 3 and then to
// page 2, each as first shown; auto ends each voiced page once its voice has
// played; a second play-through skips the read pages to the choice, which
// shows the option taken before in the read colour, and the other option
// leads through the week (clicked by the test) to ending B; the
// configuration's sliders sound their class and its README button opens
// README.txt of the game folder; a name field left empty gives ユウ; page 2
// saved through the save screen shows in its slots with its caption and
// the player's name, NEW on the newest, and its load (a click, then the
// keys past an empty slot) brings it back as first shown, while the save
// screen over the choice takes none of the choice's input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_game.h"
#include "e2e/e2e_golden.h"
#include "e2e/e2e_week.h"
#include "platform/host/host.h"
#include "platform/host/video.h"
#include "platform/sound/sound_class.h"
#include "script/vm/flow.h"
#include "script/vm/page_words.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/sample_copy.h"
#include "support/sound_fixture.h"

namespace {

namespace fs = std::filesystem;

// ---- the runs: adjust here ----
// modes_newgame.input takes the game from boot to page 1 (frame 201), the
// pointer away from the page's buttons; each test's own script follows it.
// Pages: 400 and 401 are page 1, 402-404 pages 2-4, 405 the choice.
constexpr int Page2 = 402, Page3 = 403, Page4 = 404, Choice = 405;
// Frames a page is given before its picture counts as shown.
constexpr int Shown = 50;
// ---- end of the runs ----

std::string script(const std::string& name) {
  return TESTreadFile((fs::path(QARN_SOURCE_DIR) / "tests/e2e" / ("modes_" + name + ".input")).string());
}

int page() { return CurrentPage < 0 ? -1 : CurrentPage & 0xFFFFFFF; }

struct Visit {
  int page;
  int64_t start;  // the frame it began in
  E2Eimage shown;  // its picture Shown frames later (empty when it ended first)
};

struct Play {
  E2Eresult result;
  std::vector<Visit> visits;  // every page begun, in order
  std::string endModule;      // the main task's module at the end
  // The pages begun, in order.
  std::vector<int> pages() const {
    std::vector<int> out;
    for (const Visit& v : visits) out.push_back(v.page);
    return out;
  }
  // The visits of `p`.
  std::vector<const Visit*> of(int p) const {
    std::vector<const Visit*> out;
    for (const Visit& v : visits)
      if (v.page == p) out.push_back(&v);
    return out;
  }
};

Play play(const std::string& folder, const std::string& input, int64_t frames,
          const std::function<bool(const std::string&, const E2Eimage&)>& checkpoint = {},
          const std::function<void(int64_t)>& drive = {}) {
  Play out;
  E2Eoptions o;
  o.gameFolder = folder;
  o.input = input;
  o.frames = frames;
  o.checkpoint = checkpoint;
  int last = -1;
  o.everyFrame = [&](int64_t f) {
    const int p = page();
    if (p != last && p >= 0) out.visits.push_back({p, f, {}});
    last = p;
    if (p >= 0 && !out.visits.empty() && f - out.visits.back().start == Shown) out.visits.back().shown = HOSTvideo().lastImage();
    out.endModule = E2EmainModule();
    if (drive) drive(f);
  };
  out.result = E2Erun(o);
  EXPECT_EQ(out.result.error, "") << out.result.logText();
  return out;
}

// The log opened on page 4 shows the pages read, page 3's text among them,
// each drawn again into its own window in the log's look (a golden; the
// whole panel is text, left out when the font is not the goldens').
TEST(ModesE2e, TheLogOnPageFourShowsThePagesRead) {
  TempDir game;
  SAMPLEcopy(game);
  E2Eimage log;
  const E2EtextLog drawn;
  const Play run = play(game.str(), script("newgame") + script("log"), 691, [&](const std::string&, const E2Eimage& i) {
    log = i;
    return false;
  });
  ASSERT_EQ(run.of(Page4).size(), 1u) << run.result.logText();
  EXPECT_TRUE(drawn.drew(641, 644, "チャイム")) << "page 3's text in a window of the log";
  E2EcheckGolden("modes_log", log, {{20, 60, 760, 530}});
}

TEST(ModesE2e, ContinueLoadsTheQuickSaveAndADamagedOneIsRefused) {
  TempDir game;
  SAMPLEcopy(game);
  // Page 3's quick save, through the Menu button and the quick menu.
  const Play first = play(game.str(), script("newgame") + script("quicksave"), 600);
  ASSERT_EQ(first.of(Page3).size(), 1u) << first.result.logText();
  const fs::path save = game.path() / "Save" / "QARN_s00.dat";
  ASSERT_TRUE(fs::exists(save));
  EXPECT_TRUE(first.result.boxes.empty());

  // つづきから in a second run shows page 3 as it was first shown.
  const Play again = play(game.str(), script("continue"), 230);
  ASSERT_EQ(again.of(Page3).size(), 1u) << again.result.logText();
  EXPECT_EQ(again.visits.front().page, Page3) << "the story starts on the saved page";
  ASSERT_FALSE(again.of(Page3)[0]->shown.empty());
  EXPECT_EQ(E2EdifferingPixels(first.of(Page3)[0]->shown, again.of(Page3)[0]->shown), 0u);
  EXPECT_TRUE(again.result.boxes.empty());

  // One byte of the save changed by hand: つづきから refuses it with a box,
  // and the title's menu runs on.
  {
    std::fstream f(save, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(1000);
    const char was = static_cast<char>(f.get());
    f.seekp(1000);
    f.put(static_cast<char>(was ^ 0x5A));
  }
  const Play refused = play(game.str(), script("continue"), 300);
  ASSERT_EQ(refused.result.boxes.size(), 1u) << refused.result.logText();
  EXPECT_NE(refused.result.boxes[0].text.find("壊れている"), std::string::npos) << refused.result.boxes[0].text;
  EXPECT_TRUE(refused.visits.empty()) << "no page was loaded";
  EXPECT_EQ(refused.endModule, "title");
  EXPECT_EQ(refused.result.reg(671), -2) << "the menu waits for a choice";
  EXPECT_EQ(refused.result.frames, 300) << "the game ran on to the end of the run";
}

TEST(ModesE2e, TheWheelOnPage4GoesBackToPage3AndThenToPage2AsFirstShown) {
  TempDir game;
  SAMPLEcopy(game);
  const Play run = play(game.str(), script("newgame") + script("rewind"), 840);
  EXPECT_EQ(run.pages(), (std::vector<int>{400, 401, Page2, Page3, Page4, Page3, Page2})) << run.result.logText();
  for (const int p : {Page2, Page3}) {
    ASSERT_EQ(run.of(p).size(), 2u) << p;
    ASSERT_FALSE(run.of(p)[1]->shown.empty()) << p;
    EXPECT_EQ(E2EdifferingPixels(run.of(p)[0]->shown, run.of(p)[1]->shown), 0u) << p;
  }
  EXPECT_TRUE(run.result.boxes.empty());
}

// Page 2 saved into slots 2 and 4 through the Save button: each slot then
// shows the page's caption and the name of the player, and NEW moves onto
// the newer save, as the last screen opened shows them from the files;
// loaded from slot 4 by a click, page 2 begins again as it was first shown;
// loaded once more from the Load button, where Down passes the empty slot 1
// by onto slot 2. Later the save screen opened over the choice saves the
// choice page with Return, and the option under the pointer is not taken.
TEST(ModesE2e, TheSaveScreensSlotsShowTheirSavesWhichLoadBackAsFirstShownAndTheChoiceUnderThemWaits) {
  TempDir game;
  SAMPLEcopy(game);
  const E2EtextLog drawn;
  // Frames into the page: her line still typing (the wait icon's turn would
  // differ), the pointer off the buttons.
  constexpr int64_t Typed = 20;
  std::vector<int64_t> loads;  // the frames the loaded page begins in
  int64_t firstStart = -1;
  E2Eimage first, loaded;
  const Play run = play(game.str(), script("newgame") + script("saveload"), 1080, {}, [&](int64_t f) {
    if (firstStart < 0 && page() == Page2) firstStart = f;
    if (f == firstStart + Typed) first = HOSTvideo().lastImage();
    if (!loads.empty() && f == loads[0] + Typed) loaded = HOSTvideo().lastImage();
    if (ForcedJumpMask & 0x1000000) loads.push_back(f + 1);
  });
  for (const char* slot : {"01", "05", "06"}) EXPECT_FALSE(fs::exists(game.path() / "Save" / ("QARN_s" + std::string(slot) + ".dat"))) << slot;
  // The lines of slots 2-4 the last time they were drawn (each read from
  // its file): after its number, date and time, the caption, the name, and
  // NEW on the newest save only; the next slot's number follows.
  const auto& texts = drawn.texts;
  const auto linesOf = [&](const std::string& slot) {
    std::vector<std::string> lines;
    for (size_t i = texts.size(); i-- > 0;)
      if (texts[i].second == slot) {
        for (size_t k = i + 3; k < texts.size() && k < i + 6; ++k) lines.push_back(texts[k].second);
        break;
      }
    return lines;
  };
  EXPECT_EQ(linesOf("No.2"), (std::vector<std::string>{"序章2 春見駅・案内係", "タロウ", "No.3"}));
  EXPECT_EQ(linesOf("No.4"), (std::vector<std::string>{"序章2 春見駅・案内係", "タロウ", "No.3"}));
  EXPECT_EQ(linesOf("No.3"), (std::vector<std::string>{"序章5 明日の約束", "タロウ", "NEW"}));
  ASSERT_EQ(loads.size(), 2u) << run.result.logText();
  EXPECT_EQ(page(), Choice);
  EXPECT_EQ(run.endModule, "story");
  EXPECT_EQ(run.result.reg(754), -1) << "the choice waits for its own input";
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(loaded.empty());
  EXPECT_EQ(E2EdifferingPixels(first, loaded), 0u);
  EXPECT_TRUE(run.result.boxes.empty());
}

// Before README, the script steps the music down, the effects up and the
// voice down: each step of 5 is kept, the effects slider sounds an effect
// and the voice slider ハルカ's line, each heard alone (the other classes at
// 0) until the line fades as the pointer leaves its slider.
TEST(ModesE2e, TheConfigurationsReadmeButtonOpensTheGameFoldersReadme) {
  TempDir game;
  SAMPLEcopy(game);
  // Frame: whether the voice, effects and music classes sound then.
  const std::map<int64_t, std::vector<bool>> heard = {
      {178, {false, true, false}}, {186, {true, false, false}}, {205, {true, true, true}}};
  std::map<int64_t, std::vector<bool>> seen;
  const Play run = play(game.str(), script("readme"), 230, {}, [&](int64_t f) {
    if (heard.count(f))
      for (const auto& v : SoundClassTable.volumes) seen[f].push_back(v[0] > 0 && v[1] > 0);
  });
  EXPECT_EQ(seen, heard);
  EXPECT_EQ(run.endModule, "config") << "the configuration screen stays open";
  EXPECT_EQ(run.result.reg(650), 75);
  EXPECT_EQ(run.result.reg(651), 85);
  EXPECT_EQ(run.result.reg(652), 75);
  std::vector<std::pair<int, std::string>> tests;
  for (const SoundStart& s : run.result.sounds)
    if (s.source.find("SE003") != std::string::npos || s.source.find("01_00001") != std::string::npos)
      tests.emplace_back(s.channel, s.source);
  EXPECT_EQ(tests, (std::vector<std::pair<int, std::string>>{{21, "Sound\\SE003.WAV"}, {21, "Sound\\01_00001.ogg"}}));
  ASSERT_EQ(run.result.launches.size(), 1u) << run.result.logText();
  const LaunchRequest& readme = run.result.launches[0];
  EXPECT_EQ(readme.routine, "SHELLopen");
  ASSERT_EQ(readme.argv.size(), 2u);
  EXPECT_EQ(readme.argv[1], fs::canonical(game.path() / "README.txt").string());
  EXPECT_TRUE(run.result.boxes.empty());
}

// The name field emptied and taken: the story names the player ユウ, the
// preset, on page 1's plate; the town's music starts once, as the name is
// taken, and the story's own start of it does not start it again.
TEST(ModesE2e, ANameFieldLeftEmptyGivesThePresetYuu) {
  TempDir game;
  SAMPLEcopy(game);
  E2EtextLog texts;
  const Play run = play(game.str(), script("emptyname"), 230);
  EXPECT_EQ(run.endModule, "story");
  EXPECT_TRUE(texts.drew(405, 405, "ユウ"));
  std::vector<int64_t> town;
  for (const SoundStart& s : run.result.sounds)
    if (s.source.find("bgm_town") != std::string::npos) town.push_back(s.frame);
  EXPECT_EQ(town, std::vector<int64_t>{200});
}

// Frames a voice file lasts (60 a second), from its samples and rate.
double voiceFrames(const std::string& name) {
  const std::string b = TESTreadFile((fs::path(QARN_SOURCE_DIR) / "sample/Sound" / (name + ".ogg")).string());
  int channels = 0;
  const std::vector<int16_t> pcm = TESToggDecode(std::vector<uint8_t>(b.begin(), b.end()), &channels);
  const size_t header = b.find("\x01vorbis");  // the identification header: version, channels, rate
  if (header == std::string::npos || channels < 1) return -1;
  uint32_t rate = 0;
  std::memcpy(&rate, b.data() + header + 12, 4);
  return rate ? static_cast<double>(pcm.size() / static_cast<size_t>(channels)) * 60 / rate : -1;
}

TEST(ModesE2e, AutoEndsEachVoicedPageOnceItsVoiceHasPlayed) {
  TempDir game;
  SAMPLEcopy(game);
  const Play run = play(game.str(), script("newgame") + script("auto"), 1700);
  ASSERT_EQ(run.pages(), (std::vector<int>{400, 401, Page2, Page3, Page4, Choice})) << run.result.logText();
  EXPECT_EQ(page(), Choice) << "auto stops at the choice";
  // Pages 1 (ハルカ's greeting) to 4 speak voices 1-4 on channel 0; each
  // ends when its voice has played out, within the sound device's lead
  // (the stream is decoded ahead of what is heard).
  constexpr double Lead = 20;
  for (int n = 1; n <= 4; ++n) {
    const std::string name = "01_0000" + std::to_string(n);
    const SoundStart* voice = nullptr;
    for (const SoundStart& s : run.result.sounds)
      if (s.channel == 0 && s.source == "Sound\\" + name + ".ogg") voice = &s;
    ASSERT_NE(voice, nullptr) << name;
    const double length = voiceFrames(name);
    ASSERT_GT(length, 60) << name;
    const Visit& voiced = run.visits[static_cast<size_t>(n)];
    const int64_t ended = run.visits[static_cast<size_t>(n) + 1].start - 1;  // the page's last frame
    EXPECT_GE(voice->frame, voiced.start - 1) << name;
    EXPECT_GE(static_cast<double>(ended), static_cast<double>(voice->frame) + length) << name << ": not before its voice ended";
    EXPECT_LE(static_cast<double>(ended), static_cast<double>(voice->frame) + length + Lead) << name;
  }
}

// Pixels of an option's text in the read colour (a blue; the unread text is
// a dark brown, the plates pale yellow and white).
int readColoured(const E2Eimage& image, int option) {
  int n = 0;
  for (int y = 262 + option * 60; y < 290 + option * 60; ++y)
    for (int x = 56; x < 356; ++x) {
      const uint32_t v = E2Epixel(image, x, y);
      const int r = static_cast<int>(v >> 16), g = static_cast<int>((v >> 8) & 0xFF), b = static_cast<int>(v & 0xFF);
      n += b > r + 80 && b > g + 40;
    }
  return n;
}

TEST(ModesE2e, ASecondPlayThroughSkipsToTheChoiceAndTheOtherOptionLeadsToEndingB) {
  TempDir game;
  SAMPLEcopy(game);
  E2Eimage choice;
  const auto keep = [&](const std::string&, const E2Eimage& image) {
    choice = image;
    return true;
  };
  // The first play-through reads pages 1-4 and takes the first option;
  // nothing is in the read colour yet.
  const Play first = play(game.str(), script("newgame") + script("firstchoice"), 830, keep);
  ASSERT_EQ(first.result.checkpoints, std::vector<std::string>{"choice"}) << first.result.logText();
  EXPECT_EQ(readColoured(choice, 0), 0);
  EXPECT_EQ(readColoured(choice, 1), 0);
  EXPECT_EQ(first.result.reg(620), 0) << "町を案内してもらう";
  EXPECT_EQ(first.endModule, "week");

  // The second, over the same folder, skips the read pages to the choice,
  // shows the option taken before in the read colour, and takes the other
  // one through the week to ending B.
  choice.clear();
  E2EweekPlayer week;
  bool ending = false;
  const Play second = play(game.str(), script("newgame") + script("secondplay"), 2700, keep, [&](int64_t f) {
    week(f);
    ending |= E2EmainModule() == "ending";
  });
  ASSERT_EQ(second.result.checkpoints, std::vector<std::string>{"choice"}) << second.result.logText();
  ASSERT_FALSE(second.visits.empty());
  EXPECT_EQ(second.visits.front().page, 400);
  ASSERT_EQ(second.of(Choice).size(), 1u);
  EXPECT_LE(second.of(Choice)[0]->start, second.visits.front().start + 20) << "skipped to the choice";
  EXPECT_GT(readColoured(choice, 0), 20) << "taken before: the read colour";
  EXPECT_EQ(readColoured(choice, 1), 0);
  EXPECT_EQ(second.result.reg(620), 1) << "ひとりで歩く";
  EXPECT_EQ(week.days, 7);
  EXPECT_TRUE(ending);
  EXPECT_EQ(second.result.reg(621), 2) << "ending B";
  EXPECT_TRUE(second.result.boxes.empty());
}

}  // namespace
