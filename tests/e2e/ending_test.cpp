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

#include "platform/input/input_live.h"
#include "scene/effects/chips.h"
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
constexpr int CreditCell = 830, FirstPetalCell = 840, PetalCellEnd = 880;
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
  int32_t lowestCreditY = 1 << 30;
  int liveChipsAtEnd = -1, petalCellsAtEnd = -1;
};

// Plays the ending from its label, pressing Z every 20 frames once the
// photo has had its time (the walks, fades and credits end at a press too),
// until the title is reached (or `frames` pass).
EndingRun play(const TempDir& game, int frames) {
  EndingRun run;
  ScriptRunOptions o;
  o.frames = frames;
  o.main = "start.zjs";
  o.gameFolder = game.str();
  o.afterStart = [] { InputLive.focused = true; };
  o.afterFrame = [&](int f) {
    InputLive.focused = true;
    if (f >= 200) SAMPLEtapAt(f, f - f % 20, ScZ);
    const std::string& t = MSGtypingText(MainTaskId);
    if (!t.empty()) run.texts.insert(t);
    for (int n = 1; n < 4097; ++n) run.emitterLive = run.emitterLive || CHIPisEmitter(n);
    int petals = 0;
    for (int c = FirstPetalCell; c < PetalCellEnd; ++c) petals += CellTable[c] != nullptr;
    run.petalsSeen = std::max(run.petalsSeen, petals);
    if (const CellRecord* c = CellTable[CreditCell]) run.lowestCreditY = std::min(run.lowestCreditY, c->y);
    run.liveChipsAtEnd = ChipTable.liveCount;
    run.petalCellsAtEnd = petals;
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
  const std::vector<uint32_t> shot = TESTscreenshot(QARN_BINARY, game.str(), 185);
  ASSERT_EQ(shot.size(), 800u * 600u);
  int gw = 0, gh = 0;
  const std::vector<uint32_t> want =
      PNGTreadFile((fs::path(QARN_SOURCE_DIR) / "tests/e2e/golden/ending_photo.png").string(), &gw, &gh);
  ASSERT_EQ(want.size(), shot.size());
  size_t differ = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) differ += at(shot, x, y) != at(want, x, y);
  EXPECT_EQ(differ, 0u) << "pixels that differ from the golden image";
  // The photo is sepia: its sky, blue as drawn, has equal-ish warm channels.
  const uint32_t sky = at(shot, 260, 130);
  const int r = (sky >> 16) & 0xFF, g = (sky >> 8) & 0xFF, b = sky & 0xFF;
  EXPECT_GE(r, g);
  EXPECT_GE(g, b);
  EXPECT_LT(r - b, 40) << "a tint, not the photo's blue";
}

// Each ending reaches its own words and the credits' end, then the title
// with the clear set; a second run reads the clear back from the global
// file. An ending number other than 1 plays ending B.
TEST(EndingTest, EachEndingReachesItsTextTheCreditsAndTheTitleWithTheClearSaved) {
  const struct {
    int ending;
    const char* says;
    const char* neverSays;
  } cases[] = {
      {1, "約束だよ", "元気でね"},
      {2, "元気でね", "約束だよ"},
      {0, "花びらだけが舞っていた", "約束だよ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    TempDir game;
    prepare(game, c.ending);
    const EndingRun run = play(game, 1200);
    ASSERT_TRUE(run.result.started) << run.result.logText();
    EXPECT_TRUE(run.result.boxes.empty());
    EXPECT_GE(run.result.endFrame, 0) << "the title was reached and ended the run";
    EXPECT_EQ(run.result.reg(AtTitle), 1);
    EXPECT_EQ(run.result.reg(ClearSeen), 1) << "global flag 440 is set";
    EXPECT_TRUE(typed(run, c.says));
    EXPECT_FALSE(typed(run, c.neverSays));
    EXPECT_LE(run.lowestCreditY, -550) << "the credits rolled to their end";
    // The petals fell while it ran; leaving freed the emitter and its cells.
    EXPECT_TRUE(run.emitterLive);
    EXPECT_GT(run.petalsSeen, 5);
    EXPECT_EQ(run.liveChipsAtEnd, 0);
    EXPECT_EQ(run.petalCellsAtEnd, 0);
    EXPECT_EQ(run.result.reg(Emitter), 0);

    writeCp932(game.path() / "Script/start.zjs", ":main\nILoadGbl\nIGblFlgGet 1247, 440\n");
    ScriptRunOptions again;
    again.main = "start.zjs";
    again.gameFolder = game.str();
    const ScriptRunResult second = TESTrunScripts({}, again);
    ASSERT_TRUE(second.started) << second.logText();
    EXPECT_EQ(second.reg(ReadBack), 1) << "the global file kept the clear";
  }
}

}  // namespace
