// The cell buttons through scripts: the mask picture's blue naming the button
// under the mouse, the enabled, disabled and state masks, the tiles, the move
// sound on entry and the hit cells tested once when buttons share them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/adventure/cell_buttons.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "platform/sound/sound.h"
#include "scene/sound/pcm_channels.h"
#include "shared/calllog.h"
#include "sound_script_fixture.h"
#include "support/script_harness.h"
#include "support/sound_fixture.h"
#include "support/surface_fixture.h"

namespace {

constexpr int Mask = 60, Looks = 61, HitCell = 35, OtherHitCell = 36, LookCell = 30, LookCell2 = 31;

// The mask's pixels along row 0 by their blue: 4 is button 0, 8 button 1,
// 0-3 none, 160 (code 40) none.
constexpr uint32_t MaskBlue[] = {4, 3, 0, 8, 160, 1};

std::string wavFile() {
  const std::vector<uint8_t> v = TESTwavFile(1, 16, 44100, TESTpcmBytes(std::vector<int16_t>(4410, 100)));
  return std::string(v.begin(), v.end());
}

void makeScene() {
  SURFmake(Mask, 8, 1, 0);
  for (int x = 0; x < 6; ++x) TESTrow(Mask, 0)[x] = MaskBlue[x];  // alpha 0: no colour key reads the raw pixel
  SURFmake(Looks, 16, 1, 0);
  CellTile tiles[17] = {};
  for (int k = 0; k < 16; ++k) tiles[k] = {k, 0, 1, 1, 0, 0};  // tile k starts at x = k
  DXGLsetCellRects(Looks, tiles, 1);
  for (int cell : {HitCell, OtherHitCell}) {
    CellRecord* c = CELLcreate(cell);
    c->srcSurface = Mask;
    c->srcW = 8;
    c->srcH = 1;
    c->drawFlags = 2;
    c->colourKey = 0xFFFFFF;
  }
  for (int cell : {LookCell, LookCell2}) {
    CellRecord* c = CELLcreate(cell);
    c->srcSurface = Looks;
    c->shown = 1;
    c->srcX = -1;
  }
}

struct Seen {
  int32_t hovered, before;
  int32_t tile0, tile1;  // the look cells' tiles
  int32_t changed0;
  bool moveSound;
  int tests;  // hit tests of the update
};

// Buttons 0 and 1 (look cells 30 and 31, tile bases 0 and 8, hit cells as
// given), then one update a frame with the pointer at x(f) on row 0.
std::vector<Seen> run(const std::string& setup, const std::string& update, const std::vector<int>& xs,
                      int hit1 = HitCell) {
  const std::string main = ":main\nMWBTSet 0, 30, 0, 35\nMWBTSet 1, 31, 8, " + std::to_string(hit1) + "\n" + setup +
                           "\n:loop\n" + update + "\nWait 1\nJump \"loop\"\n";
  std::vector<Seen> out;
  ScriptRunOptions o;
  o.frames = static_cast<int>(xs.size());
  o.afterStart = [&] {
    ASSERT_EQ(DSLcreate(&HOSTvideo(), 0x800), 1);
    SoundAvailable = 1;
    SNDloadPcm("SEcmove", 31);
    InputLive = InputLiveRec{};
    InputLive.focused = true;
    makeScene();
    INPsetCursorPos(xs[0], 0);
    CALLentries().clear();
    CALLsetRecording(true);
  };
  o.afterFrame = [&](int f) {
    uint32_t st = 0;
    const std::vector<std::string>& calls = CALLentries();
    out.push_back({RegisterFile[ButtonHoverRegister], RegisterFile[ButtonHoverBeforeRegister], CELLget(LookCell)->srcX,
                   CELLget(LookCell2)->srcX, CELLget(LookCell)->changed,
                   DSLgetStatus(31, &st) && (st & SoundStatePlaying),
                   static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                                  [](const std::string& c) { return c.rfind("CELLhitTest", 0) == 0; }))});
    CALLentries().clear();
    DSLstop(31);
    CELLget(LookCell)->changed = 0;
    if (f + 1 < static_cast<int>(xs.size())) INPsetCursorPos(xs[f + 1], 0);
    InputLive.focused = true;
  };
  const ScriptRunResult r = TESTrunScripts({{"_system.zjs", main}, {"Sound/SEcmove.WAV", wavFile()}}, o);
  EXPECT_TRUE(r.started) << r.logText();
  return out;
}

class CellButtonsTest : public SoundScriptTest {};

TEST_F(CellButtonsTest, TheMaskNamesTheButtonAndTheStatesPickTheTile) {
  const std::string all = "-1, -1, -1, -1";
  struct Case {
    const char* what;
    std::string setup;
    std::string masks;
    int x;
    int32_t hovered;
    int32_t tile0, tile1;
  } cases[] = {
      {"blue 4 is button 0", "@90 = 3", all, 0, 1, 3, 10},
      {"blue 3 is none", "@90 = 3", all, 1, 0, 2, 10},
      {"blue 0 is none", "@90 = 3", all, 2, 0, 2, 10},
      {"blue 8 is button 1", "@90 = 3", all, 3, 2, 2, 11},
      {"code 40 is none", "@90 = 3", all, 4, 0, 2, 10},
      {"not enabled: state 0, no hover", "@90 = 2", all, 0, 0, 0, 10},
      {"disabled: tile base + 0 under the mouse", "@90 = 3\n@96 = 1", all, 0, 0, 0, 10},
      {"state 2 hovered", "@90 = 3\n@97 = 1", all, 0, 1, 5, 10},
      {"state 3 wins over state 2", "@90 = 3\n@97 = 1\n@98 = 1", all, 0, 1, 7, 10},
      {"state 3 without its hover mask", "@90 = 3\n@98 = 1", "-1, -1, -1, 0", 0, 0, 6, 10},
      {"state 1 without its hover mask", "@90 = 3", "-1, 0, -1, -1", 3, 0, 2, 10},
  };
  for (const Case& c : cases) {
    const std::vector<Seen> s = run(c.setup, "MWBTUpdate 2, " + c.masks + ", 0", {c.x, c.x});
    EXPECT_EQ(s[1].hovered, c.hovered) << c.what;
    EXPECT_EQ(s[1].before, c.hovered) << c.what;
    EXPECT_EQ(s[1].tile0, c.tile0) << c.what;
    EXPECT_EQ(s[1].tile1, c.tile1) << c.what;
  }
}

TEST_F(CellButtonsTest, MoveSoundOnEntryAndChangedOnlyOnARealChange) {
  // Off, onto button 0, stay, off, on again; no drawing clears the marks.
  const std::vector<Seen> s = run("@90 = 3\nForceNoDraw 1", "MWBTUpdate 2, -1, -1, -1, -1, 0x40000", {1, 0, 0, 1, 0});
  const bool sound[] = {false, true, false, false, true};
  const int32_t changed[] = {1, 1, 0, 1, 1};  // the first frame moves off the start tile
  for (size_t f = 0; f < s.size(); ++f) {
    EXPECT_EQ(s[f].moveSound, sound[f]) << f;
    EXPECT_EQ(s[f].changed0, changed[f]) << f;
  }
  // Without flag 18 no sound.
  const std::vector<Seen> q = run("@90 = 3", "MWBTUpdate 2, -1, -1, -1, -1, 0", {1, 0});
  EXPECT_FALSE(q[1].moveSound);
}

TEST_F(CellButtonsTest, SharedHitCellsAreTestedOnce) {
  struct Case {
    const char* what;
    int hit1;
    int x;
    int tests;
  } cases[] = {
      {"two buttons, one mask", HitCell, 1, 1},
      {"two masks", OtherHitCell, 1, 2},
      {"the first hit ends the search", OtherHitCell, 0, 1},
      {"a missing hit cell hovers nothing", 99, 1, 2},
  };
  for (const Case& c : cases) {
    const std::vector<Seen> s = run("@90 = 3", "MWBTUpdate 2, -1, -1, -1, -1, 0", {c.x, c.x}, c.hit1);
    EXPECT_EQ(s[1].tests, c.tests) << c.what;
  }
  // Out-of-range buttons and counts do nothing harmful.
  const std::vector<Seen> s = run("@90 = 3\nMWBTSet 32, 30, 4, 35\nMWBTSet -1, 30, 4, 35",
                                  "MWBTUpdate 40, -1, -1, -1, -1, 0", {0, 0});
  EXPECT_EQ(s[1].hovered, 1);
  EXPECT_EQ(s[1].tile0, 3);
}

}  // namespace
