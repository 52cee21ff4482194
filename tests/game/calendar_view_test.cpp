// The calendar view through EvtCtrl 0xf0-0xf8, headless: icons built from
// schedule list 2, the phases' fades, reveals and place pictures, hover by
// rectangle or hit map with the choice, the ranking, and the saved records'
// check.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/adventure/globaldata.h"
#include "game/adventure/snapshot_block.h"
#include "game/simulation/calendar_view.h"
#include "game/simulation/events.h"
#include "platform/display/display.h"
#include "platform/display/surfaces.h"
#include "platform/host/audio.h"
#include "platform/host/input_msgs.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "platform/sound/sound.h"
#include "scene/cells/composition.h"
#include "scene/sound/pcm_channels.h"
#include "script/vm/cells.h"
#include "shared/fast_random.h"
#include "shared/play_mode.h"
#include "shared/registers.h"
#include "support/picture_writer.h"
#include "support/script_harness.h"
#include "support/sound_fixture.h"
#include "support/surface_fixture.h"

namespace {

constexpr uint32_t BackgroundColour = 0xFF204060u, IconColour = 0xFFC03020u, PlaceColour = 0xFF10E010u;
constexpr int IconSize = 32, PlaceW = 40, PlaceH = 20;

std::string bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Place pictures mppos001-004 and mppos999, flat colours, and the move sound.
ScriptSources pictures() {
  ScriptSources s;
  for (int id : {1, 2, 3, 4, 999}) {
    char name[32];
    std::snprintf(name, sizeof name, "Graph/mppos%03d.png", id);
    s[name] = bytes(PNGTfromPixels(PlaceW, PlaceH, std::vector<uint32_t>(PlaceW * PlaceH, PlaceColour)));
  }
  s["Sound/SEcmove.wav"] = bytes(TESTwavFile(1, 16, 44100, TESTpcmBytes(std::vector<int16_t>(4410, 100))));
  return s;
}

// The scripts' surfaces: the icon sheet (two tiles) and its mask, the
// background and a hit map whose regions carry red 3, green 2 and blue 1.
void drawSurfaces() {
  SURFmake(CalIconSheet, 2 * IconSize, IconSize, 0);
  DXGLfill(CalIconSheet, nullptr, IconColour);
  static const CellTile tiles[] = {{0, 0, IconSize, IconSize, 0, 0}, {IconSize, 0, IconSize, IconSize, 0, 0}, {}};
  DXGLsetCellRects(CalIconSheet, tiles, 1);
  SURFmake(CalIconMask, 2 * IconSize, IconSize, 0);
  DXGLfill(CalIconMask, nullptr, 0xFFFFFFFFu);
  SURFmake(CalBackgroundSurface, 800, 600, 0);
  DXGLfill(CalBackgroundSurface, nullptr, BackgroundColour);
  SURFmake(CalHitMapSurface, 800, 600, 0);
  DXGLfill(CalHitMapSurface, nullptr, 0);
  const Rect all3{600, 400, 650, 450}, green{700, 400, 750, 450};
  DXGLfill(CalHitMapSurface, &all3, 0xFF030201u);
  DXGLfill(CalHitMapSurface, &green, 0xFF000200u);
}

// Pair 7 (entry 1, after a placeholder): row 0 tiles 0, 1 then back to the
// start; row 1 tile 1. Places 1-4: icons at x 100, 200, 300, 400, y 100;
// place 1 matches red 3, 2 green 2, 3 blue 1, 4 green 2 as well.
// Event rows: 0 a placeholder, then the `events` as (place, icon room).
std::string tables(const std::vector<std::pair<int, int>>& events, const std::string& pairRow0 = "0, 2, 1, 2, -2, 1") {
  std::string s = "EvtCtrl 0\nEvtCtrl 0x10, -1\nEvtCtrl 1, 0, \"none\"\nEvtCtrl 1, 7, \"icon\"\nEvtCtrl 2, 7, 0, " + pairRow0 +
                  "\nEvtCtrl 2, 7, 1, 1, 3\n";
  const char* pairs[5] = {"", "1, 3, -1, 0, -1, 0", "-1, 0, 1, 2, -1, 0", "-1, 0, -1, 0, 1, 1", "-1, 0, 1, 2, -1, 0"};
  for (int p = 1; p <= 4; ++p)
    s += "EvtCtrl 3, " + std::to_string(p) + ", \"p\", " + std::to_string(100 * p) + ", 100, 10, 400, 300, 0, " +
         pairs[p] + "\n";
  s += "EvtCtrl 4, \"none\", 1, -1, 2, 0, 1, 7, 0, 1, 0, 100, 10, 1, 1, 1\n";
  int id = 2;
  for (const auto& [place, room] : events) {
    s += "EvtCtrl 4, \"e\", " + std::to_string(id) + ", -1, 2, 0, " + std::to_string(place) + ", 7, 0, 1, 0, 100, " +
         std::to_string(room) + ", 1, 1, 1\n";
    s += "EvtCtrl 0x18, 2, " + std::to_string(id - 1) + "\n";
    ++id;
  }
  return s;
}

struct ViewRun {
  std::string body;  // after the tables and the build
  int frames = 1;
  std::function<void()> afterStart;
  std::function<void(int)> afterFrame;
};

ScriptRunResult runView(const std::vector<std::pair<int, int>>& events, const ViewRun& v,
                        const std::string& pairRow0 = "0, 2, 1, 2, -2, 1") {
  ScriptSources sources = pictures();
  sources["_system.zjs"] = ":main\n" + tables(events, pairRow0) + "EvtCtrl 0xf0\n" + v.body +
                           "\n:idle\nWait 1\nJump \"idle\"\n";
  ScriptRunOptions o;
  o.frames = v.frames;
  o.afterStart = [&] {
    InputLive = InputLiveRec{};
    InputLive.focused = 1;
    drawSurfaces();
    SAVsetGlobalValue(25, 1);  // the animation is not skipped
    if (v.afterStart) v.afterStart();
  };
  o.afterFrame = v.afterFrame;
  ScriptRunResult r = TESTrunScripts(sources, o);
  EXPECT_TRUE(r.started) << r.logText();
  return r;
}

std::vector<int32_t> kinds() {
  std::vector<int32_t> k;
  for (int i = 0; i < CalendarCells.count; ++i) k.push_back(CalendarCells.records[i].kind);
  return k;
}

TEST(CalendarView, IconsByRoomAndPlace) {
  // Twelve events of icon room 3 over the four places: three icons.
  std::vector<std::pair<int, int>> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back({1 + i % 4, 3});
  std::vector<CellRecord> cells;
  auto keepCells = [&](int) {
    cells.clear();
    for (int n : {520, 521, 522, CalPlaceCell})
      cells.push_back(CELLget(n) ? *CELLget(n) : CellRecord{});
  };
  runView(twelve, {"", 1, nullptr, keepCells});
  EXPECT_EQ(kinds(), (std::vector<int32_t>{0x1100, 0x1200, 0x1300, 0x1400, 0x2100, 0x2101, 0x2102}));
  for (int n = 0; n < 3; ++n) {
    const CalendarCellRecord& r = CalendarCells.records[4 + n];
    EXPECT_EQ(r.eventRow, 1 + n);
    EXPECT_EQ(r.pairEntry, 1);
    EXPECT_EQ(r.placeEntry, n);
    const CellRecord& c = cells[static_cast<size_t>(n)];
    EXPECT_EQ(c.x, 100 * (n + 1));
    EXPECT_EQ(c.srcW, IconSize);
    EXPECT_EQ(c.effectKind, 3);
  }
  // The place pictures start as picture 999, centred.
  EXPECT_EQ(cells[3].srcW, PlaceW);
  EXPECT_EQ(cells[3].anchorX, PlaceW / 2);
  EXPECT_EQ(cells[3].z, 951);
  // Two events at one place give one icon; an unknown place a record without a cell.
  runView({{1, 10}, {1, 10}, {50, 10}, {2, 10}}, {"", 1, nullptr, keepCells});
  EXPECT_EQ(kinds(), (std::vector<int32_t>{0x1100, 0x1200, 0x1300, 0x1400, 0x2100, 0x2101, 0x2102}));
  EXPECT_EQ(CalendarCells.records[5].eventRow, 3);
  EXPECT_EQ(CalendarCells.records[5].placeEntry, 4);  // not found: the count
  EXPECT_EQ(cells[1].srcSurface, 0);                  // no cell
  EXPECT_EQ(cells[2].srcSurface, CalIconSheet);
}

// Phase 0x100 from register 600, one step a frame; frame f's step sees counter f.
TEST(CalendarView, BackgroundFadeAndItsSkips) {
  std::vector<int32_t> alpha, mode;
  std::vector<uint32_t> phase;
  runView({{1, 10}}, {"@600 = 0x1000000\n:loop\nEvtCtrl 0xf1, 600, 0, 0, 0, -1\nWait 1\nJump \"loop\"\n", 91, nullptr,
                      [&](int) {
                        alpha.push_back(CELLget(CalBackgroundCell)->alpha);
                        mode.push_back(CELLget(CalBackgroundCell)->alphaMode);
                        phase.push_back(static_cast<uint32_t>(RegisterFile[600]));
                      }});
  ASSERT_EQ(alpha.size(), 91u);
  for (int f = 0; f < 90; ++f) {
    const int t = f - 30;
    const int want = t < 0 ? 0 : t < 45 ? t * t * 255 / 2025 : 255;
    EXPECT_EQ(alpha[f], want) << f;
    EXPECT_EQ(mode[f], f < 75 ? 1 : 0) << f;
    EXPECT_EQ(phase[f], f < 89 ? 0x1000000u + f + 1 : 0x1010000u) << f;
  }
  EXPECT_EQ(alpha[90], 255);

  // Each cause of a skip ends the phase after one frame.
  struct Skip {
    const char* name;
    std::function<void()> set;
  } skips[] = {
      {"play mode", [] { PlayModeFlags |= 0x800; }},
      {"global value", [] { SAVsetGlobalValue(25, 0); }},
      {"button", [] { INPtakeMessage(HOSTkeyMsg(40, HOSTscancodeVirtualKey(40), true, false, false)); }},
  };
  for (const Skip& s : skips) {
    SCOPED_TRACE(s.name);
    const ScriptRunResult r = runView({{1, 10}}, {"Wait 1\n@600 = 0x1000000\nEvtCtrl 0xf1, 600, 0, 0, 0, -1\n", 2, nullptr,
                                                  [&](int f) {
                                                    if (f == 0) s.set();
                                                  }});
    PlayModeFlags = 0;
    EXPECT_EQ(static_cast<uint32_t>(r.reg(600)), 0x1010000u);
  }
}

// The steps that pass at once, and a negative phase register: the frame
// runs as state 0 (0 goes to 1) and nothing is written back.
TEST(CalendarView, ImmediateStepsAndNoPhaseRegister) {
  struct Step {
    uint32_t from, to;
  } steps[] = {{0, 0x10000}, {0x20000, 0x30000}, {0x40000, 0x30000}, {0x1020000, 0x1030000}, {0x2040000, 0x2030000}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.from);
    const ScriptRunResult r =
        runView({{1, 10}}, {"@600 = " + std::to_string(st.from) + "\nEvtCtrl 0xf1, 600, 0, 0, 0, -1\n", 1, nullptr, nullptr});
    EXPECT_EQ(static_cast<uint32_t>(r.reg(600)), st.to);
  }
  bool shownAsZero = false, shownNoReg = true;
  runView({{1, 10}}, {"EvtCtrl 0xf1, 601, 0, 0, 0, -1\n", 1, nullptr,
                      [&](int) { shownAsZero = CELLget(CalBackgroundCell)->shown; }});
  const ScriptRunResult r = runView({{1, 10}}, {"@600 = 0x40000\nEvtCtrl 0xf1, -1, 0, 0, 0, -1\n", 1, nullptr,
                                                [&](int) { shownNoReg = CELLget(CalBackgroundCell)->shown; }});
  EXPECT_EQ(r.reg(600), 0x40000);
  EXPECT_EQ(shownNoReg, shownAsZero);
}

TEST(CalendarView, IconRevealsUnderAFixedSeedAndTheChosenIconStays) {
  // Phase 0x200: each icon waits RNDfast(6) * 5 frames, then grows down over 15.
  std::vector<std::vector<int32_t>> heights(3);
  std::vector<std::vector<int32_t>> ys(3);
  runView({{1, 10}, {2, 10}, {3, 10}},
          {"@600 = 0x2000000\n:loop\nEvtCtrl 0xf1, 600, 0, 0, 0, -1\nWait 1\nJump \"loop\"\n", 30,
           [] { FastRandomState = 12345; },
           [&](int) {
             for (int n = 0; n < 3; ++n) {
               heights[n].push_back(CELLget(520 + n)->srcH);
               ys[n].push_back(CELLget(520 + n)->y);
             }
           }});
  FastRandomState = 12345;
  for (int n = 0; n < 3; ++n) {
    const int delay = static_cast<int>(RNDfast(6)) * 5;
    for (int f = 0; f < 30; ++f) {
      const int t = f - delay;
      const int cut = t < 0 ? IconSize : t < 15 ? (15 - t) * IconSize / 15 : 0;
      EXPECT_EQ(heights[n][f], IconSize - cut) << n << " " << f;
      EXPECT_EQ(ys[n][f], 100 + cut) << n << " " << f;
    }
  }
  // Phase 0x202: the chosen icon (record 5) stays whole, the others shrink away over 8 frames.
  std::vector<int32_t> chosen, other;
  runView({{1, 10}, {2, 10}}, {"@600 = 0x2020000\n:loop\nEvtCtrl 0xf1, 600, 0, 0, 0, 5\nWait 1\nJump \"loop\"\n", 9,
                               nullptr, [&](int) {
                                 other.push_back(CELLget(520)->srcH);
                                 chosen.push_back(CELLget(521)->srcH);
                               }});
  EXPECT_EQ(chosen, std::vector<int32_t>(9, IconSize));
  EXPECT_EQ(other, (std::vector<int32_t>{32, 28, 24, 20, 16, 12, 8, 4, 0}));
}

void pointAt(int x, int y) { INPtakeMessage(HOSTmouseMoveMsg(x, y)); }

// The mouse at a point; mode 0x100 in register 610; the outputs in 611-615.
struct Hover {
  int x, y;
  int hovered;  // record index, -1 none
  int32_t mode = 0;
};

TEST(CalendarView, HoverLevelsPlacePicturesAndTheChoice) {
  HOSTsetAudioBackend(AudioBackend::Manual);
  // An icon's rectangle (z 10 + 100) beats every colour; red 3 beats green 2
  // and blue 1; of two icons on one level the first stays.
  // With bits 24-31 of the mode set no icon is rated.
  const Hover cases[] = {{110, 110, 4}, {210, 130, 5}, {625, 425, 4}, {725, 425, 5}, {50, 50, -1},
                         {110, 110, -1, 0x1000000}};
  for (const Hover& h : cases) {
    SCOPED_TRACE(testing::Message() << h.x << "," << h.y);
    std::vector<int32_t> rows;
    runView({{1, 10}, {2, 10}, {3, 10}, {4, 10}},
            {"@610 = " + std::to_string(h.mode) + "\nEvtCtrl 0xf2, 610, 611, 612, 613, 614, 615\n", 1,
             [&] { pointAt(h.x, h.y); }, nullptr});
    for (int k = 4; k < 8; ++k) rows.push_back(CalendarCells.records[k].animRow);
    std::vector<int32_t> want(4, 0);
    if (h.hovered >= 0) want[static_cast<size_t>(h.hovered - 4)] = 1;
    EXPECT_EQ(rows, want);
    const CalendarCellRecord& place = CalendarCells.records[2];
    EXPECT_EQ(place.state, h.hovered >= 0 ? CalAppearing : 0);
    EXPECT_EQ(place.placeEntry, h.hovered >= 0 ? h.hovered - 4 : -1);
  }

  // The hovered place grows in over 8 steps; moving to another icon sends it
  // to the previous-place record, which shrinks away over 4; "SEcmove"
  // starts on channel 31 at each change.
  std::vector<float> grow, shrink;
  std::vector<int32_t> previousShown;
  std::string sound;
  uint32_t background = 0, placePixel = 0;
  runView({{1, 10}, {2, 10}},
          {"@600 = 0x2010000\n:loop\nEvtCtrl 0xf2, 610, 611, 612, 613, 614, 615\nEvtCtrl 0xf1, 600, 0, 0, 0, -1\n"
           "Wait 1\nJump \"loop\"\n",
           14,
           [] {
             ASSERT_EQ(DSLcreate(&HOSTvideo(), 0x800), 1);
             SoundAvailable = 1;
             pointAt(110, 110);
           },
           [&](int f) {
             grow.push_back(CELLget(CalPlaceCell)->zoomX);
             shrink.push_back(CELLget(CalPreviousPlaceCell)->zoomX);
             previousShown.push_back(CELLget(CalPreviousPlaceCell)->shown);
             if (f == 0) sound = PcmChannelTable[31].path;
             if (f == 8) {
               // The composed frame: the background, the grown place picture at its target.
               const std::vector<uint32_t> screen = TESTpixels(1001);
               background = screen[10 * 800 + 10];
               placePixel = screen[300 * 800 + 400];
               pointAt(210, 110);  // onto the second icon
             }
           }});
  DSLrelease();
  HOSTsetAudioBackend(AudioBackend::Automatic);
  EXPECT_NE(sound.find("SEcmove"), std::string::npos) << sound;
  EXPECT_EQ(background & 0xFFFFFF, BackgroundColour & 0xFFFFFF);
  EXPECT_EQ(placePixel & 0xFFFFFF, PlaceColour & 0xFFFFFF);
  EXPECT_EQ(std::vector<float>(grow.begin(), grow.begin() + 9),
            (std::vector<float>{0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f, 1.0f}));
  EXPECT_EQ(std::vector<float>(shrink.begin() + 9, shrink.begin() + 12), (std::vector<float>{0.75f, 0.5f, 0.25f}));
  EXPECT_EQ(std::vector<int32_t>(previousShown.begin() + 9, previousShown.end()), (std::vector<int32_t>{1, 1, 1, 0, 0}));
  EXPECT_EQ(grow[9], 0.125f);  // the second place starts growing
}

TEST(CalendarView, ChoiceRankingAndADurationZeroRow) {
  // Button 4 released in mode 0x100 reports the hovered icon.
  const ScriptRunResult r = runView(
      {{1, 10}, {2, 10}},
      {"@610 = 0x100\n:loop\nEvtCtrl 0xf2, 610, 611, 612, 613, 614, 615\nIf @611 >= 0, \"done\"\nWait 1\nJump \"loop\"\n"
       ":done\n@620 = 5\n@621 = 9\n@622 = 9\n@623 = 1\nEvtCtrl 0xf8, 630, 620, 4, 0\nEvtCtrl 0xf8, 640, 620, 4, 0x20\n",
       4,
       [] { pointAt(210, 110); },
       [](int f) {
         if (f == 0) INPtakeMessage(HOSTkeyMsg(40, HOSTscancodeVirtualKey(40), true, false, false));
         if (f == 1) INPtakeMessage(HOSTkeyMsg(40, HOSTscancodeVirtualKey(40), false, false, false));
       }});
  EXPECT_EQ(std::vector<int32_t>(r.registers.begin() + 610, r.registers.begin() + 616),
            (std::vector<int32_t>{0x100, 0x2101, 2, 5, 200, 100}));
  // Ranking 5, 9, 9, 1: 1, 2, 0, 3; mask bit 5 leaves index 1 out.
  EXPECT_EQ(std::vector<int32_t>(r.registers.begin() + 630, r.registers.begin() + 634),
            (std::vector<int32_t>{1, 2, 0, 3}));
  EXPECT_EQ(std::vector<int32_t>(r.registers.begin() + 640, r.registers.begin() + 644),
            (std::vector<int32_t>{2, 0, 3, -1}));

  // A row of duration 0 steps once a frame and, without a back-jump, starts again.
  std::vector<int32_t> steps;
  runView({{1, 10}}, {"@600 = 0x1010000\n:loop\nEvtCtrl 0xf1, 600, 0, 0, 0, -1\nWait 1\nJump \"loop\"\n", 18, nullptr,
                      [&](int) { steps.push_back(CalendarCells.records[4].animStep); }},
          "0, 0, 1, 0");
  EXPECT_EQ(steps, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2}));
}

TEST(CalendarView, SavedRecordsAreChecked) {
  runView({{1, 10}, {2, 10}}, {});
  ASSERT_EQ(SAVtakeSnapshot(), 1);
  ASSERT_EQ(SAVcheckBlock(SnapshotBlock), nullptr);
  EXPECT_EQ(std::memcmp(SnapshotBlock + SnapshotCalendarAt, &CalendarCells, sizeof CalendarCells), 0);
  const std::vector<uint8_t> good(SnapshotBlock, SnapshotBlock + SnapshotBlockSize);
  struct Case {
    size_t at;
    int32_t value;
  } cases[] = {
      {offsetof(CalendarCellTable, count), 65},
      {offsetof(CalendarCellRecord, kind) + 4 * sizeof(CalendarCellRecord), 0x1500},
      {offsetof(CalendarCellRecord, cell) + 5 * sizeof(CalendarCellRecord), 600},
      {offsetof(CalendarCellRecord, eventRow) + 4 * sizeof(CalendarCellRecord), 1024},
      {offsetof(CalendarCellRecord, pairEntry) + 4 * sizeof(CalendarCellRecord), 17},
      {offsetof(CalendarCellRecord, placeEntry) + 2 * sizeof(CalendarCellRecord), -2},
      {offsetof(CalendarCellRecord, state) + 2 * sizeof(CalendarCellRecord), 0x150},
      {offsetof(CalendarCellRecord, animStep) + 4 * sizeof(CalendarCellRecord), 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    std::memcpy(SnapshotBlock, good.data(), good.size());
    std::memcpy(SnapshotBlock + SnapshotCalendarAt + c.at, &c.value, sizeof c.value);
    EXPECT_NE(SAVcheckBlock(SnapshotBlock), nullptr);
  }
}

}  // namespace
