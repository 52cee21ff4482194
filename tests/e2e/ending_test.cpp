// The sample game's ending, started at its label with the ending preset by
// a small start script that stands in for the boot and the week, and a
// title module that only records its arrival: the sepia photo with the
// petals (a golden), both endings through their text and the credits to
// the title with the clear saved, and the petals' emitter freed on leaving.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_golden.h"
#include "platform/input/input_live.h"
#include "scene/effects/chips.h"
#include "scene/stand/stand.h"
#include "scene/text/message_windows.h"
#include "shared/cp932.h"
#include "script/vm/cells.h"
#include "support/engine_fixture.h"
#include "support/picture_writer.h"
#include "support/process.h"
#include "support/sample_copy.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;

// Registers of the ending, and the stand-ins' own.
constexpr int Emitter = 1154, AtTitle = 1249, ClearSeen = 1248, ReadBack = 1247;
constexpr int FadeCell = 1493, Haruka = 810, WalkKey = 8802;  // the stand fade's captured screen
constexpr int Evening = 800, CreditCell = 830, FirstPetalCell = 840, PetalCellEnd = 900;
constexpr int PhotoFrame = 140;  // sepia and blurred, before she appears
constexpr int ScZ = 29;  // the Z key: button 4, which moves a page on

void writeCp932(const fs::path& path, const std::string& utf8) {
  std::string text;
  ASSERT_TRUE(HOSTutf8ToCp932(utf8, &text));
  std::ofstream(path, std::ios::binary) << text;
}

// A copy of the sample whose main script does what the boot does for the
// ending (face slot 0, the global data read) and jumps there with @621 =
// `ending`; the title only notes that it was reached and what flag 440 is, and ends the run.
void prepare(const TempDir& game, int ending) {
  SAMPLEcopy(game);
  writeCp932(game.path() / "Script/start.zjs",
             ":main\nFontCtrl 0, 273, 0, 1\nFontCtrl 0, 274, 0, \"ＭＳ ゴシック\"\nILoadGbl\n@621 = " +
                 std::to_string(ending) + "\nExtJump \"ending\", \"ending\"\n");
  writeCp932(game.path() / "Script/title.zjs",
             ":title\nIGblFlgGet 1248, 440\n@1249 = 1\n");
}

std::string cp932(const std::string& utf8) {
  std::string s;
  EXPECT_TRUE(HOSTutf8ToCp932(utf8, &s));
  return s;
}

struct EndingRun {
  ScriptRunResult result;
  std::set<std::string> texts;  // what the main task typed
  bool emitterLive = false;     // seen while the scene ran
  int petalsSeen = 0;           // most petal cells at once
  bool petalShownInFade = false;  // a petal drawn while the evening still fades in from black
  int32_t lowestCreditY = 1 << 30;
  int liveChipsAtEnd = -1, petalCellsAtEnd = -1;
  bool standRunningAtEnd = true, fadeCellAtEnd = true;
  struct Step {
    int frame;
    int32_t x, y;
    float zoom;
    bool walking;  // her move to a goal runs
  };
  std::vector<Step> walk;  // her cell, each frame it exists
};

// Plays the ending from its label, pressing Z every 20 frames once the
// photo has had its time, until the title is reached (or `frames` pass). A
// press also ends a walk, a fade or the credits at once; a `patient` player
// presses only while none of her stand programs runs, so her walks play out.
EndingRun play(const TempDir& game, int frames, bool patient) {
  EndingRun run;
  ScriptRunOptions o;
  o.frames = frames;
  o.main = "start.zjs";
  o.gameFolder = game.str();
  o.afterStart = [] { InputLive.focused = true; };
  o.afterFrame = [&](int f) {
    InputLive.focused = true;
    bool running = false, walking = false;
    for (const StandSlot& s : StandSlotTable)
      if (s.slotFlags & StandActive) {
        running = true;
        walking = walking || (s.step < 8 && s.keys[s.step] == WalkKey);
      }
    if (f >= PhotoFrame && !(patient && running)) SAMPLEtapAt(f, f - f % 20, ScZ);
    if (const CellRecord* c = CellTable[Haruka]) run.walk.push_back({f, c->x, c->y, c->zoomX, walking});
    const std::string& t = MSGtypingText(MainTaskId);
    if (!t.empty()) run.texts.insert(t);
    for (int n = 1; n < 4097; ++n) run.emitterLive = run.emitterLive || CHIPisEmitter(n);
    int petals = 0;
    for (int c = FirstPetalCell; c < PetalCellEnd; ++c) petals += CellTable[c] != nullptr;
    run.petalsSeen = std::max(run.petalsSeen, petals);
    if (const CellRecord* sky = CellTable[Evening]; sky && sky->tone < 255 && sky->toneColour == 0)
      for (int c = FirstPetalCell; c < PetalCellEnd; ++c)
        if (const CellRecord* p = CellTable[c]; p && p->shown) run.petalShownInFade = true;
    if (const CellRecord* c = CellTable[CreditCell]) run.lowestCreditY = std::min(run.lowestCreditY, c->y);
    run.liveChipsAtEnd = ChipTable.liveCount;
    run.petalCellsAtEnd = petals;
    run.standRunningAtEnd = false;
    for (const StandSlot& s : StandSlotTable) run.standRunningAtEnd = run.standRunningAtEnd || (s.slotFlags & StandActive);
    run.fadeCellAtEnd = CellTable[FadeCell] != nullptr;
  };
  run.result = TESTrunScripts({}, o);
  return run;
}

bool typed(const EndingRun& run, const std::string& utf8) {
  const std::string want = cp932(utf8);
  for (const std::string& t : run.texts)
    if (t.find(want) != std::string::npos) return true;
  return false;
}

uint32_t at(const std::vector<uint32_t>& p, int x, int y) { return p[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF; }

TEST(EndingTest, TheSepiaPhotoWithPetalsMatchesTheGoldenImage) {
  TempDir game;
  prepare(game, 1);
  // The binary starts at the start script's label when it is the main script.
  fs::rename(game.path() / "Script/start.zjs", game.path() / "Script/_system.zjs");
  const std::vector<uint32_t> shot = TESTscreenshot(QARN_BINARY, game.str(), PhotoFrame);
  ASSERT_EQ(shot.size(), 800u * 600u);
  E2EcheckGolden("ending_photo", shot);  // before any text shows
  // The photo is sepia: its sky, blue as drawn, has equal-ish warm channels.
  const uint32_t sky = at(shot, 260, 130);
  const int r = (sky >> 16) & 0xFF, g = (sky >> 8) & 0xFF, b = sky & 0xFF;
  EXPECT_GE(r, g);
  EXPECT_GE(g, b);
  EXPECT_LT(r - b, 40) << "a tint, not the photo's blue";
}

// Her walks in ending A, as the frames of each from the one before it.
std::vector<std::vector<EndingRun::Step>> walksOf(const EndingRun& run) {
  std::vector<std::vector<EndingRun::Step>> walks;
  const auto& all = run.walk;
  for (size_t i = 1; i < all.size(); ++i)
    if (all[i].walking) {
      if (!all[i - 1].walking) walks.push_back({all[i - 1]});
      walks.back().push_back(all[i]);
    }
  return walks;
}

// Each ending reaches its own words and the credits' end, then the title
// with the clear set and the scene's emitter, cells and stand programs
// gone; a second run reads the clear back from the global file. Ending A is
// played patiently, so that her walks play out: from close by she eases
// up the road (slow at the start and the end), growing smaller, stops
// half-way to speak, then walks on to the sun.
TEST(EndingTest, EachEndingReachesItsTextTheCreditsAndTheTitleWithTheClearSaved) {
  const struct {
    int ending;
    bool patient;
    const char* says;
    const char* neverSays;
  } cases[] = {
      {1, true, "約束だよ", "元気でね"},
      {2, false, "花びらだけが舞っていた", "約束だよ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    TempDir game;
    prepare(game, c.ending);
    const EndingRun run = play(game, 1500, c.patient);
    ASSERT_TRUE(run.result.started) << run.result.logText();
    EXPECT_TRUE(run.result.boxes.empty());
    for (const std::string& line : run.result.log) EXPECT_NE(line.rfind("Script Compile Error", 0), 0u) << line;
    EXPECT_GE(run.result.endFrame, 0) << "the title was reached and ended the run";
    EXPECT_EQ(run.result.reg(AtTitle), 1);
    EXPECT_EQ(run.result.reg(ClearSeen), 1) << "global flag 440 is set";
    EXPECT_TRUE(typed(run, c.says));
    EXPECT_FALSE(typed(run, c.neverSays));
    EXPECT_LE(run.lowestCreditY, -550) << "the credits rolled to their end";
    // The petals fell while it ran; leaving freed the emitter and its cells.
    EXPECT_TRUE(run.emitterLive);
    EXPECT_GT(run.petalsSeen, 5);
    EXPECT_FALSE(run.petalShownInFade) << "the petals add their light: they wait until the evening is up";
    EXPECT_EQ(run.liveChipsAtEnd, 0);
    EXPECT_EQ(run.petalCellsAtEnd, 0);
    EXPECT_EQ(run.result.reg(Emitter), 0);
    // Her stand programs all ended, the fades' captured screen with them.
    EXPECT_FALSE(run.standRunningAtEnd);
    EXPECT_FALSE(run.fadeCellAtEnd);

    writeCp932(game.path() / "Script/start.zjs", ":main\nILoadGbl\nIGblFlgGet 1247, 440\n");
    ScriptRunOptions again;
    again.main = "start.zjs";
    again.gameFolder = game.str();
    const ScriptRunResult second = TESTrunScripts({}, again);
    ASSERT_TRUE(second.started) << second.logText();
    EXPECT_EQ(second.reg(ReadBack), 1) << "the global file kept the clear";
    if (!c.patient) continue;

    const auto walks = walksOf(run);
    ASSERT_EQ(walks.size(), 2u);
    const auto& w = walks[0];
    ASSERT_GE(w.size(), 100u) << "the first walk takes 100 frames";
    const size_t n = w.size();
    const auto dy = [&](size_t i) { return w[i].y - w[i + 1].y; };
    EXPECT_EQ(w.front().x, 470);
    EXPECT_EQ(w.front().y, 420);
    EXPECT_FLOAT_EQ(w.front().zoom, 1.0f);
    EXPECT_LT(w.back().y, 380) << "she went up the road";
    EXPECT_LT(w.back().zoom, 0.5f) << "and further away";
    EXPECT_LE(dy(0) * 3, dy(n / 2)) << "a slow start";
    EXPECT_LE(dy(n - 2) * 3, dy(n / 2)) << "a slow end";
    const auto& on = walks[1];
    EXPECT_EQ(on.front().y, w.back().y) << "she walks on from where she stopped";
    EXPECT_LT(on.back().zoom, 0.25f);
    EXPECT_NEAR(on.back().x, 400, 4);
    EXPECT_NEAR(on.back().y, 344, 6);
  }
}

}  // namespace
