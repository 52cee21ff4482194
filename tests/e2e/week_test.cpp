// The week on the town map, run headless from week.zjs on a copy of the
// sample with the seeded generator. A player clicks each day's first pin
// at the middle of its place in the hit map and picks an activity with the
// pointer; the seven days pass with their dates, holidays and events, the
// bars move, and the ranking of the bars picks the ending.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "e2e/e2e_game.h"
#include "e2e/e2e_golden.h"
#include "app/entry.h"
#include "app/window.h"
#include "platform/host/main_window.h"
#include "platform/host/messages.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "script/vm/cells.h"
#include "shared/fast_random.h"
#include "shared/registers.h"
#include "shared/settings.h"
#include "support/picture_writer.h"
#include "support/sample_copy.h"
#include "support/script_harness.h"
#include "support/surface_fixture.h"

namespace {

constexpr int PlateX = 700, PlateY[3] = {484, 524, 564};  // 勉強, 運動, 休息
constexpr int Away[2] = {790, 590};                       // the pointer at rest, over the panel
constexpr int HoverFrames = 14;                           // a place picture has grown by then

struct Rect {
  int x, y, w, h;
};

// The hit map of the town: the middle of each place's flat colour (red 16k + 8).
std::map<int, std::pair<int, int>> hitMapPlaces() {
  std::map<int, std::pair<int, int>> out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  const std::string path = std::string(QARN_SOURCE_DIR) + "/sample/Graph/week_hitmap.png";
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> px(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return out;
  std::map<int, std::vector<int64_t>> sums;
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x)
      if (const int red = (px[y * image.width + x] >> 16) & 0xFF; red) {
        auto& s = sums[red / 16];
        s.resize(3);
        s[0] += x, s[1] += y, ++s[2];
      }
  for (const auto& [place, s] : sums) out[place] = {static_cast<int>(s[0] / s[2]), static_cast<int>(s[1] / s[2])};
  return out;
}

// The place whose hit-map region holds a point.
int placeAt(const std::map<int, std::pair<int, int>>& places, int x, int y) {
  for (const auto& [place, mid] : places)
    if (std::abs(x - mid.first) < 68 && std::abs(y - mid.second) < 70) return place;
  return 0;
}

struct DayRecord {
  int32_t month, day, classBits, pinPlace;
  std::vector<int32_t> barsAtMap;
};

struct WeekRun {
  ScriptRunResult r;
  std::vector<DayRecord> days;
  std::vector<std::vector<uint32_t>> shots;  // day 1's map, its hover, its stars, day 6's map
  std::vector<float> placeZoom;              // day 1's place picture while it grows
  int placeX = -1, placeY = -1;
  int fullScreen = 0;                        // the screen mode after Alt+Enter
  int endCell = -1;                          // whether cell 701 is still there once the ending is set
  std::vector<std::pair<int, std::string>> texts;  // every text drawn (UTF-8)
};

// Plays the week: on each day's map the pointer goes to the middle of the
// place of the first pin and clicks there; at the menu it clicks `activity`.
// With `altEnterAt`, Alt+Enter comes that many frames into day 1's map.
WeekRun playWeek(int activity, int frames, int32_t choice = 0, int altEnterAt = 0) {
  TempDir game;
  SAMPLEcopy(game);
  const auto places = hitMapPlaces();
  WeekRun out;
  E2EtextLog drawn;
  ScriptRunOptions o;
  o.gameFolder = game.str();
  o.main = "weekstart.zjs";
  o.frames = frames;
  HOSTsettings().seed = 1;
  o.afterStart = [] {
    FastRandomState = 1;  // what QARN_SEED=1 seeds it with once the main script has started
    INPsetCursorPos(Away[0], Away[1]);
  };
  int waitSeen = 0, since = 0, shotState = 0;
  o.afterFrame = [&](int f) {
    (void)f;
    InputLive.focused = true;
    InputLive.mouseDown = 0;
    const int wait = RegisterFile[1014], day = RegisterFile[622];
    if (wait != waitSeen) since = 0, waitSeen = wait;
    else ++since;
    if (wait == 1) {
      if (since == 0) {
        DayRecord d{RegisterFile[1050], RegisterFile[1051], RegisterFile[1053], 0, {}};
        for (int k = 610; k <= 612; ++k) d.barsAtMap.push_back(RegisterFile[k]);
        for (int n = 0; n < 16 && !d.pinPlace; ++n)
          if (const CellRecord* pin = CELLget(520 + n); pin && pin->shown) d.pinPlace = placeAt(places, pin->x + 24, pin->y + 24);
        out.days.push_back(d);
      }
      if (since == 1 && ((day == 0 && shotState == 0) || (day == 5 && shotState == 3)))
        out.shots.push_back(TESTpixels(1001)), ++shotState;
      const auto at = places.count(out.days.back().pinPlace) ? places.at(out.days.back().pinPlace) : std::pair{0, 0};
      if (since == 1) INPsetCursorPos(at.first, at.second);
      if (day == 0 && altEnterAt && since == altEnterAt) {
        WINmainProc(MainWindow, WM_SYSKEYDOWN, VK_RETURN, 0);
        SYSdispatchMessages();
        out.fullScreen = FullScreenFlag;
      }
      if (day == 0 && since >= 1 && since <= HoverFrames) {
        if (const CellRecord* place = CELLget(515)) {
          out.placeZoom.push_back(place->shown ? place->zoomX : 0.0f);
          out.placeX = place->x, out.placeY = place->y;
        }
      }
      if (day == 0 && since == HoverFrames && shotState == 1) out.shots.push_back(TESTpixels(1001)), ++shotState;
      if (since == HoverFrames + 1) InputLive.mouseDown = 1;
    }
    if (wait == 2) {
      if (since == 0 && day == 0 && shotState == 2) out.shots.push_back(TESTpixels(1001)), ++shotState;
      if (since == 1) INPsetCursorPos(PlateX, PlateY[activity]);
      if (since == 4) InputLive.mouseDown = 1;
      if (since == 6) INPsetCursorPos(Away[0], Away[1]);
    }
    if (RegisterFile[621] != 0) out.endCell = CELLget(701) != nullptr;
  };
  // The week starts by itself, with the story's choice in @620; the ending
  // only keeps the game running.
  out.r = TESTrunScripts({{"weekstart.zjs", "@620 = " + std::to_string(choice) + "\nExtJump \"week\", \"week\"\n"},
                          {"ending.zjs", ":ending\nWait 1\nJump \"ending\"\n"}},
                         o);
  HOSTsettings().seed.reset();
  out.texts = drawn.texts;
  return out;
}

std::vector<uint32_t> crop(const std::vector<uint32_t>& screen, Rect c) {
  std::vector<uint32_t> out;
  if (screen.size() != 800u * 600u) return out;
  for (int y = c.y; y < c.y + c.h; ++y)
    for (int x = c.x; x < c.x + c.w; ++x) out.push_back(screen[static_cast<size_t>(y) * 800 + x] | 0xFF000000u);
  return out;
}

// The week's text in screen coordinates (the header, the bars' names, the
// outcome's stars and values, the activities), left out of the goldens when
// the installed font is not theirs.
const std::vector<E2Ebox> WeekText = {{0, 0, 800, 52}, {10, 456, 60, 110}, {290, 456, 330, 70}, {620, 456, 170, 140}};

// Compares a part of the screen with a committed golden image
// (QARN_UPDATE_GOLDENS=1 writes it instead).
void expectGolden(const std::vector<uint32_t>& screen, Rect c, const std::string& name) {
  std::vector<E2Ebox> boxes;
  for (const E2Ebox& b : WeekText) boxes.push_back({b.x - c.x, b.y - c.y, b.w, b.h});
  E2EcheckGolden(name.substr(0, name.size() - 4), crop(screen, c), boxes, c.w, c.h);
}

constexpr int WeekFrames = 2500;  // the week takes about 2340 frames with prompt clicks

// The week played once with 勉強 every day, shared by the tests that look at it.
const WeekRun& studyWeek() {
  static const WeekRun run = playWeek(0, WeekFrames);
  return run;
}

TEST(Week, SevenDaysPlayedByClickingPinsEndInTheRankedEnding) {
  const WeekRun& run = studyWeek();
  ASSERT_TRUE(run.r.started) << run.r.logText();
  EXPECT_TRUE(run.r.boxes.empty());
  EXPECT_EQ(run.r.endFrame, -1);
  // The script compiles without a message; only the sounds that the boot
  // loads and the music still to come may be missing here.
  for (const std::string& line : run.r.log) EXPECT_EQ(line.rfind("Sound Load Error:[", 0), 0u) << line;
  ASSERT_EQ(run.days.size(), 7u) << run.r.logText();
  // 03-15 ... 03-21: the birthday's bit on the 18th, the equinox on Sunday
  // the 20th, and Monday the 21st its substitute.
  const uint32_t classBits[7] = {0, 0, 0, 0x100000, 0, 0xC00000, 0xA00000};
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(run.days[k].month, 3) << k;
    EXPECT_EQ(run.days[k].day, 15 + k);
    EXPECT_EQ(static_cast<uint32_t>(run.days[k].classBits), classBits[k]) << "03-" << 15 + k;
    EXPECT_GT(run.days[k].pinPlace, 0) << "a pin on 03-" << 15 + k;
  }
  // The school days' pin is the school; the days off the shrine; the
  // birthday's ハルカ's house (the highest sort key first).
  EXPECT_EQ(run.days[0].pinPlace, 1);
  EXPECT_EQ(run.days[3].pinPlace, 10);
  EXPECT_EQ(run.days[5].pinPlace, 4);
  EXPECT_EQ(run.days[6].pinPlace, 4);
  // Studying every day and meeting ハルカ every day: 友好 grows most.
  EXPECT_GT(run.r.reg(612), run.days[0].barsAtMap[2]);
  EXPECT_GT(run.r.reg(611), run.days[0].barsAtMap[1]);
  for (int k = 610; k <= 612; ++k) {
    EXPECT_GE(run.r.reg(k), 0);
    EXPECT_LE(run.r.reg(k), 100);
  }
  const bool friendshipFirst = run.r.reg(612) > run.r.reg(610) && run.r.reg(612) > run.r.reg(611);
  EXPECT_TRUE(friendshipFirst);
  EXPECT_EQ(run.r.reg(621), 1);  // ending A
  EXPECT_EQ(run.r.reg(622), 6);
  // Both chance happenings (records 13 and 14) came, each marked done so
  // that it comes once; the activities and the events may come again.
  EXPECT_EQ(run.r.reg(1001), 0x6000);
  EXPECT_EQ(run.endCell, 0);  // the week's cells are gone when the ending starts
}

TEST(Week, WalkingAloneLeadsToEndingB) {
  const WeekRun run = playWeek(0, WeekFrames, 1);
  ASSERT_TRUE(run.r.started) << run.r.logText();
  ASSERT_EQ(run.days.size(), 7u);
  EXPECT_EQ(run.r.reg(621), 2);
}

TEST(Week, DayOneHoverStarsAndTheEquinoxLookRight) {
  const WeekRun& run = studyWeek();
  ASSERT_TRUE(run.r.started) << run.r.logText();
  ASSERT_EQ(run.shots.size(), 4u);
  // Under the pointer the school's picture grows from its pin to full size at its place.
  ASSERT_EQ(run.placeZoom.size(), static_cast<size_t>(HoverFrames));
  EXPECT_LT(run.placeZoom[2], 1.0f);
  for (size_t f = 1; f < run.placeZoom.size(); ++f) EXPECT_GE(run.placeZoom[f], run.placeZoom[f - 1]) << f;
  EXPECT_EQ(run.placeZoom.back(), 1.0f);
  EXPECT_EQ(run.placeX, 110);
  EXPECT_EQ(run.placeY, 154);
  // The panel names the place of the pin under the pointer, with its way
  // and distance from ハルカの家 (688, 328) at 2 m a pixel: the school on
  // school days, the house on the birthday, the shrine on the days off.
  for (const char* part : {"学校", "ハルカの家から西へ約1310m", "ハルカの家", "神社", "ハルカの家から北西へ約520m"})
    EXPECT_TRUE(E2Edrew(run.texts, 0, 0, part)) << part;
  expectGolden(run.shots[0], {0, 0, 800, 600}, "week_day1.png");
  expectGolden(run.shots[1], {0, 0, 800, 600}, "week_hover.png");
  expectGolden(run.shots[2], {0, 456, 800, 144}, "week_stars.png");
  // 「3月20日(日) 赤口 春分の日」 in holiday red, the counter at 6/7.
  expectGolden(run.shots[3], {0, 0, 800, 600}, "week_day6.png");
}

// Alt+Enter while the place picture grows: the screen is whole again at
// once and the pins and the picture go on from where they were.
TEST(Week, AltEnterOnTheMapRedrawsItWholeInItsPhase) {
  const WeekRun run = playWeek(0, 300, 0, 6);
  ASSERT_TRUE(run.r.started) << run.r.logText();
  ASSERT_GE(run.shots.size(), 2u);
  EXPECT_EQ(run.fullScreen, 1);
  EXPECT_EQ(run.placeZoom, studyWeek().placeZoom);
  expectGolden(run.shots[1], {0, 0, 800, 600}, "week_hover.png");
}

// The schedule file through EvtCtrl: the week's weekday and six-day names.
TEST(Week, TheScheduleNamesTheWeeksDays) {
  const std::string schedule = TESTsampleFile("Dat/AS_PlanS");
  ASSERT_FALSE(schedule.empty());
  ScriptRunOptions o;
  const ScriptRunResult r = TESTrunScripts({{"_system.zjs", R"(:main
EvtCtrl 0
@300 = 0
:day
EvtCtrl 0x42, 1000 + @300 * 8, 0xF06
EvtCtrl 0x40, -1, 0, 0, 1, 0
@300 = @300 + 1
If @300 < 7, "day"
:idle
Wait 1000
Jump "idle"
)"},
                                            {"Dat/AS_PlanS", schedule}},
                                           o);
  ASSERT_TRUE(r.started) << r.logText();
  const char* weekdays[7] = {"\x89\xCE", "\x90\x85", "\x96\xD8", "\x8B\xE0", "\x93\x79", "\x93\xFA", "\x8C\x8E"};
  const char* sixDays[6] = {"\x90\xE6\x8F\x9F", "\x97\x46\x88\xF8", "\x90\xE6\x95\x89",
                            "\x95\xA7\x96\xC5", "\x91\xE5\x88\xC0", "\x90\xD4\x8C\xFB"};
  for (int k = 0; k < 7; ++k) {
    const int at = 1000 + 8 * k;
    EXPECT_EQ(r.reg(at + 1), 15 + k);
    EXPECT_EQ(r.reg(at + 2), k % 6) << "six-day index of 03-" << 15 + k;
    EXPECT_EQ(r.regString(at + 4), weekdays[k]);
    EXPECT_EQ(r.regString(at + 5), sixDays[k % 6]);
  }
}

// The activity table as parameter records: study is drawn and applied to
// the actor's inputs; sport is refused below its bound of 体力.
TEST(Week, TheActivityRecordsDrawAndApply) {
  const std::string table = TESTsampleFile("Dat/activity.txt");
  ASSERT_FALSE(table.empty());
  std::string script = R"(:main
FreeDBCtrl 100, 20, 1, "activity.txt", 0, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", 2, 1, 0
SLGPrmCtrl 1, 500, 0, 20, 30, 11
SLGPrmCtrl 2, 140
SLGPrmCtrl 3, 2, 120, 130
SLGPrmCtrl 3, 0, 0, 130
@140 = 2005
@141 = 3
@142 = 16
@11 = 1
@300 = 0
:row
FreeDBCtrl 101, 20, 0x100, 200, 0, 21, 0, @300
SLGPrmCtrl 0x13, @200, @201, @202, @203, 0, 0, 0, 0, 0
SLGPrmCtrl 0x17, @200, @201, 2005, @204, @205, 2005, @206, @207
SLGPrmCtrl 0x1a, @200, @201, @208, @209, @210, 0, 0, 0, 0, 0
SLGPrmCtrl 0x19, @200, @201, @211, @212, @213, @214
SLGPrmCtrl 0x18, @200, @201, @215, @216, @217
SLGPrmCtrl 0x1e, @200, @201, @218, @219, @220
@300 = @300 + 1
If @300 < @100, "row"
@130 = 1500
@131 = 5000
@132 = 5000
SLGPrmCtrl 0x31, 2, 2, 0, 0, 0, 1
@502 = @500
SLGPrmCtrl 0x31, 2, 1, 0, 0, 0, 1
@501 = @500
SLGPrmCtrl 0x50, 2, 0x80000007
)";
  ScriptRunOptions o;
  o.afterStart = [] { FastRandomState = 20261219; };
  const ScriptRunResult r = TESTrunScripts({{"_system.zjs", script}, {"Dat/activity.txt", table}}, o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(100), 15) << r.logText();  // three activities, ten events, two happenings
  EXPECT_EQ(static_cast<uint32_t>(r.reg(502)), 0x80008000u);  // sport: 体力 below its bound
  EXPECT_EQ(r.reg(501), 0);                                   // study passes
  EXPECT_EQ(r.reg(122), 1);                                   // its id, reported positive
  EXPECT_EQ(r.reg(127), 5000);                                // wits weighed fully
  EXPECT_EQ(r.reg(128), 2000 + 7000 * 5000 / 10000);
  const int32_t hits = r.reg(129) & 0xF;
  EXPECT_EQ(r.reg(130), 1500 - 300);                          // stamina spent
  EXPECT_EQ(r.reg(131), 5000 + 15 * (10 - hits) + 60 * hits);  // wits by the hits
  EXPECT_EQ(r.reg(132), 5000);                                // friendship untouched
}

}  // namespace
