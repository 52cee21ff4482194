// The sample game's stand scene: the lane cross-fades to the riverbank,
// Natsu slides in from the right and smiles at the second line. Goldens of
// the entry half-way and finished through the qarn binary, and the frames of
// the fade, the slide and the face change through the script harness.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/input_msgs.h"
#include "platform/input/input_live.h"
#include "scene/cells/composition.h"
#include "scene/stand/stand.h"
#include "script/vm/cells.h"
#include "shared/play_mode.h"
#include "support/engine_fixture.h"
#include "support/picture_writer.h"
#include "support/process.h"
#include "support/script_harness.h"
#include "support/surface_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int Background = 170, Figure = 171, FigureSurface = 101, TextSurface = 103, FadeCell = 1493;

// A copy of the sample whose compiled scripts are made afresh.
void copySample(const TempDir& game) {
  fs::copy(fs::path(QARN_SOURCE_DIR) / "sample", game.path(), fs::copy_options::recursive);
  for (const auto& e : fs::directory_iterator(game.path() / "ScrBin"))
    if (e.path().extension() == ".zjx") fs::remove(e.path());
}

// A harness run of `frames` frames from the scene's label on the copy.
ScriptRunOptions fromTheScene(const TempDir& game, int frames) {
  copySample(game);
  ScriptRunOptions o;
  o.frames = frames;
  o.main = "meet.zjs";
  o.gameFolder = game.str();
  return o;
}

// The presented picture after `frames` frames of the binary started at the
// scene (its title script replaced by a jump there), seeded; empty on failure.
std::vector<uint32_t> standShot(int frames) {
  TempDir game;
  copySample(game);
  std::ofstream(game.path() / "Script/_system.zjs", std::ios::binary) << ":main\r\nExtJump \"meet\", \"meet\"\r\n";
  return TESTscreenshot(QARN_BINARY, game.str(), frames);
}

// The line of text: its glyphs are checked for ink (dark pixels on the pale
// window), not pixel by pixel, as the fonts come from the system.
constexpr int LineL = 50, LineT = 470, LineR = 750, LineB = 494;
bool inLine(int x, int y) { return x >= LineL && x < LineR && y >= LineT && y < LineB; }

uint32_t at(const std::vector<uint32_t>& p, int x, int y) { return p[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF; }

TEST(SampleStandTest, TheEntryHalfWayAndFinishedMatchTheGoldenImages) {
  const std::vector<uint32_t> half = standShot(100), done = standShot(140);
  ASSERT_FALSE(half.empty());
  ASSERT_FALSE(done.empty());
  for (const auto& [shot, golden] : {std::pair{&half, "sample_stand_100.png"}, std::pair{&done, "sample_stand_140.png"}}) {
    SCOPED_TRACE(golden);
    int gw = 0, gh = 0;
    const std::vector<uint32_t> want =
        PNGTreadFile((fs::path(QARN_SOURCE_DIR) / "tests/scene/golden" / golden).string(), &gw, &gh);
    ASSERT_EQ(want.size(), shot->size());
    size_t differ = 0;
    int ink = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        const uint32_t p = at(*shot, x, y);
        if (inLine(x, y)) ink += ((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80;
        else differ += p != at(want, x, y);
      }
    EXPECT_EQ(differ, 0u) << "pixels outside the line of text that differ from the golden image";
    EXPECT_GT(ink, 100) << "the line has typed";
  }
  // Half-way she is still partly past the right edge and the sky shows
  // where she will stand; at the end she stands there, the sky to her left
  // untouched.
  const uint32_t sky = at(done, 200, 100);
  EXPECT_GT(sky & 0xFF, 0xC0);  // blue
  EXPECT_EQ(at(half, 550, 160), at(half, 200, 160)) << "nothing stands at her goal yet";
  EXPECT_NE(at(half, 790, 160), at(half, 200, 160)) << "she is coming in";
  const uint32_t skin = at(done, 520, 175);
  EXPECT_GT((skin >> 16) & 0xFF, 0xE0);  // her cheek, pale and warm
  EXPECT_LT(skin & 0xFF, 0xC8);
}

// SDL scancode Z: button 4, which moves a page on.
constexpr int ScZ = 29;
void key(bool down) { INPtakeMessage(HOSTkeyMsg(ScZ, HOSTscancodeVirtualKey(ScZ), down, false, false)); }

struct FrameView {
  bool figureShown = false;
  int32_t x = 0, y = 0;
  int fadeAlpha = -1;  // cell 1493, while it exists
  int32_t overlaysOff = 0;
  uint32_t mouth = 0;  // her face's picture at the mouth
  bool anySlot = false;
};

TEST(SampleStandTest, TheSceneFadesSlidesHerInAndChangesHerFace) {
  TempDir game;
  ScriptRunOptions o = fromTheScene(game, 240);
  std::vector<FrameView> frames;
  int textInk = 0;
  o.afterStart = [] {
    InputLive.focused = true;
    InputLive.mouseDown = 0;
  };
  o.afterFrame = [&](int f) {
    FrameView v;
    if (const CellRecord* c = CellTable[Figure]) {
      v.figureShown = c->shown != 0;
      v.x = c->x;
      v.y = c->y;
    }
    if (const CellRecord* c = CellTable[FadeCell]) v.fadeAlpha = c->alpha;
    v.overlaysOff = OverlaysOff;
    if (SURFget(FigureSurface)) v.mouth = TESTrow(FigureSurface, 155)[180] & 0xFFFFFF;
    for (const StandSlot& s : StandSlotTable) v.anySlot = v.anySlot || (s.slotFlags & StandActive);
    if (f == 150 && SURFget(TextSurface))
      for (uint32_t p : TESTpixels(TextSurface)) textInk += (p & 0xFFFFFF) != 0x00FF00;
    frames.push_back(v);
    InputLive.focused = true;
    if (f == 160 || f == 200) key(true);
    if (f == 161 || f == 201) key(false);
  };
  const ScriptRunResult r = TESTrunScripts({}, o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_TRUE(r.boxes.empty());
  ASSERT_EQ(frames.size(), 240u);
  EXPECT_EQ(r.reg(520), 1) << "the fade started";

  // The cross-fade: the captured lane over the riverbank from frame 40,
  // fading out step by step in 40 frames, then gone with the overlays back.
  std::vector<int> fading;
  for (int f = 0; f < 240; ++f)
    if (frames[f].fadeAlpha >= 0) fading.push_back(f);
  ASSERT_FALSE(fading.empty());
  EXPECT_EQ(fading.front(), 40);
  EXPECT_EQ(fading.size(), 39u);
  for (size_t i = 1; i < fading.size(); ++i) {
    EXPECT_LT(frames[fading[i]].fadeAlpha, frames[fading[i - 1]].fadeAlpha) << fading[i];
    EXPECT_EQ(frames[fading[i]].overlaysOff, 1);
  }
  EXPECT_EQ(frames[fading.back() + 1].overlaysOff, 0);

  // The slide: hidden until her entry, then right to left without a step
  // back, slow at both ends and fastest in the middle (the cosine ease), to
  // her goal (550, 600), where she stays.
  int from = -1;
  for (int f = 0; f < 240 && from < 0; ++f)
    if (frames[f].figureShown) from = f;
  ASSERT_GT(from, fading.back());
  EXPECT_GT(frames[from].x, 990);
  int to = from;
  while (to < 239 && frames[to + 1].x != frames[to].x) ++to;
  EXPECT_EQ(to - from, 39) << "a move of 40 frames";
  EXPECT_EQ(frames[to].x, 550);
  for (int f = to; f < 200; ++f) {
    EXPECT_EQ(frames[f].x, 550) << f;
    EXPECT_EQ(frames[f].y, 600) << f;
  }
  const int mid = (from + to) / 2;
  const int first = frames[from].x - frames[from + 1].x, middle = frames[mid].x - frames[mid + 1].x,
            last = frames[to - 1].x - frames[to].x;
  EXPECT_GT(first, 0);
  EXPECT_GT(middle, 4 * first);
  EXPECT_GT(middle, 4 * last);
  EXPECT_NEAR(frames[mid].x, 775, 20);
  EXPECT_GT(textInk, 100) << "the first line typed";

  // The face: calm (skin at the mouth's centre below its line) until the
  // press moves the page on, then smiling (the open mouth's red).
  EXPECT_EQ(frames[155].mouth, 0xF6D7B8u);
  int smiling = -1;
  for (int f = 160; f < 200 && smiling < 0; ++f)
    if (frames[f].mouth == 0xC04858u) smiling = f;
  EXPECT_GE(smiling, 161);
  EXPECT_LE(smiling, 164);
  // The second press ends the scene: the stand slots are cleared.
  EXPECT_TRUE(frames[199].figureShown);
  EXPECT_FALSE(frames[239].anySlot);
  EXPECT_FALSE(frames[239].figureShown);
}

// Under skip her line shows at once and her program has no move: when the
// page moves on the scene still puts her at her goal, never part of the way.
// Skip is let go once her line has begun; a press then moves the page on.
TEST(SampleStandTest, UnderSkipSheStandsAtHerGoalWithoutTheSlide) {
  TempDir game;
  ScriptRunOptions o = fromTheScene(game, 200);
  std::vector<int32_t> xs;  // her x while shown
  o.afterStart = [] {
    InputLive.focused = true;
    SkipActive = 1;
  };
  o.afterFrame = [&](int f) {
    if (const CellRecord* c = CellTable[Figure]; c && c->shown) xs.push_back(c->x);
    InputLive.focused = true;
    if (f == 100) SkipActive = 0;
    if (f == 120) key(true);
    if (f == 121) key(false);
  };
  const ScriptRunResult r = TESTrunScripts({}, o);
  SkipActive = 0;
  ASSERT_TRUE(r.started) << r.logText();
  ASSERT_FALSE(xs.empty());
  EXPECT_EQ(xs.back(), 550);
  for (int32_t x : xs) EXPECT_TRUE(x == 550 || x == 1000) << x;
}

}  // namespace
