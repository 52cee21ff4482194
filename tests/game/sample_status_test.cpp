// The sample game's status screen, run headless from its own script on a
// copy of the sample with the seeded generator: a pin of the town map clicked
// at a place found in the hit map starts its event's scene, an activity
// picked with the pointer changes the actor's inputs and the bars, and a
// week of March 2005 passes with its dates, six-day names and holidays in
// the header.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "script/vm/cells.h"
#include "shared/fast_random.h"
#include "shared/registers.h"
#include "shared/settings.h"
#include "support/engine_fixture.h"
#include "support/picture_writer.h"
#include "support/script_harness.h"
#include "support/surface_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int PlateX = 100, StudyY = 248, SportY = 290;  // the two activities' plates
constexpr int DayFrames = 150;                           // a pick's draws, ease and pause fit in this
constexpr int MapClick = 16, FirstPick = 136;             // the map's scene is over before the first pick

struct Rect {
  int x, y, w, h;
};

struct StatusRun {
  ScriptRunResult r;
  std::vector<std::vector<int32_t>> dates;  // @560-@563 as each day's menu waits
  std::vector<uint32_t> frame;              // the screen after `shotFrame`
  std::vector<float> placeZoom;             // the hovered place picture's zoom before the map's click
  int placeX = -1, placeY = -1;             // and where it stood
};

// The middle of the hit map's region of a red value: where the library is.
std::pair<int, int> hitMapPlace(uint32_t red) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  const std::string path = std::string(QARN_SOURCE_DIR) + "/sample/Graph/status_hitmap.png";
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {-1, -1};
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> px(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return {-1, -1};
  int64_t sx = 0, sy = 0, n = 0;
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x)
      if ((px[y * image.width + x] & 0xFFFFFF) == red << 16) sx += x, sy += y, ++n;
  return n ? std::pair<int, int>{static_cast<int>(sx / n), static_cast<int>(sy / n)} : std::pair<int, int>{-1, -1};
}

// Runs status.zjs: in frame MapClick the pointer clicks the map at `map`,
// then the plate at (PlateX, y) for every pick in frame FirstPick +
// DayFrames * k, k < picks.
StatusRun runStatus(std::pair<int, int> map, int picks, int y, int frames, int shotFrame) {
  TempDir game;
  fs::copy(fs::path(QARN_SOURCE_DIR) / "sample", game.path(), fs::copy_options::recursive);
  for (const auto& e : fs::directory_iterator(game.path() / "ScrBin"))
    if (e.path().extension() == ".zjx") fs::remove(e.path());
  StatusRun out;
  ScriptRunOptions o;
  o.gameFolder = game.str();
  o.main = "status.zjs";
  o.frames = frames;
  HOSTsettings().seed = 1;
  o.afterStart = [] {
    FastRandomState = 1;  // what QARN_SEED=1 seeds it with once the main script has started
    INPsetCursorPos(10, 590);
  };
  o.afterFrame = [&](int f) {
    InputLive.focused = true;
    const int k = (f - FirstPick) / DayFrames, at = (f - FirstPick) % DayFrames;
    InputLive.mouseDown = 0;
    if (f == 2) INPsetCursorPos(map.first, map.second);
    if (const CellRecord* place = CELLget(515); f < MapClick && place) {
      out.placeZoom.push_back(place->shown ? place->zoomX : 0.0f);
      out.placeX = place->x, out.placeY = place->y;
    }
    if (f == MapClick) InputLive.mouseDown = 1;
    if (f >= FirstPick && k < picks) {
      if (at == 0) {
        out.dates.push_back({RegisterFile[560], RegisterFile[561], RegisterFile[562], RegisterFile[563]});
        INPsetCursorPos(PlateX, y);
      }
      if (at == 2) InputLive.mouseDown = 1;
      if (at == 5) INPsetCursorPos(10, 590);
    }
    if (f == shotFrame) out.frame = TESTpixels(1001);
  };
  out.r = TESTrunScripts({}, o);
  HOSTsettings().seed.reset();
  return out;
}

std::vector<uint32_t> crop(const std::vector<uint32_t>& screen, Rect c) {
  std::vector<uint32_t> out;
  if (screen.size() != 800u * 600u) return out;
  for (int y = c.y; y < c.y + c.h; ++y)
    for (int x = c.x; x < c.x + c.w; ++x) out.push_back(screen[static_cast<size_t>(y) * 800 + x] | 0xFF000000u);
  return out;
}

// Compares a part of the screen with a committed golden image; with
// QARN_WRITE_GOLDEN set it writes the golden image instead.
void expectGolden(const std::vector<uint32_t>& screen, Rect c, const std::string& name) {
  const std::vector<uint32_t> got = crop(screen, c);
  ASSERT_EQ(got.size(), static_cast<size_t>(c.w) * c.h);
  const std::string path = std::string(QARN_SOURCE_DIR) + "/tests/game/golden/" + name;
  if (std::getenv("QARN_WRITE_GOLDEN")) {
    const std::vector<uint8_t> png = PNGTfromPixels(c.w, c.h, got);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> want(static_cast<size_t>(image.width) * image.height);
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, want.data(), 0, nullptr));
  ASSERT_EQ(static_cast<int>(image.width), c.w);
  ASSERT_EQ(static_cast<int>(image.height), c.h);
  size_t differ = 0;
  for (size_t i = 0; i < got.size(); ++i) differ += got[i] != want[i];
  EXPECT_EQ(differ, 0u) << name;
}

TEST(SampleStatus, AClickOnAMapPinStartsItsEvent) {
  const std::pair<int, int> library = hitMapPlace(0x20);
  ASSERT_GE(library.first, 0);
  const StatusRun run = runStatus(library, 0, StudyY, 60, 59);
  ASSERT_TRUE(run.r.started) << run.r.logText();
  // Under the pointer the library's picture grows from its pin to full size at its place.
  ASSERT_EQ(run.placeZoom.size(), static_cast<size_t>(MapClick));
  EXPECT_LT(run.placeZoom[4], 1.0f);
  for (size_t f = 1; f < run.placeZoom.size(); ++f) EXPECT_GE(run.placeZoom[f], run.placeZoom[f - 1]) << f;
  EXPECT_EQ(run.placeZoom.back(), 1.0f);
  EXPECT_EQ(run.placeX, 190);
  EXPECT_EQ(run.placeY, 175);
  EXPECT_EQ(run.r.reg(563), 1);  // the library's event row
  EXPECT_EQ(run.r.regString(570), "\x90\x7D\x8F\x91\x8A\xD9\x82\xC5\x95\xD7\x8B\xAD\x89\xEF");
  // The library's picture has grown in over the map, the pin stays, the scene's line below.
  expectGolden(run.frame, {0, 0, 800, 600}, "sample_status_map.png");
}

TEST(SampleStatus, StudyDrawsTenChancesAndGrowsTheWitsBar) {
  const StatusRun run = runStatus(hitMapPlace(0x20), 1, StudyY, FirstPick + DayFrames, FirstPick + DayFrames - 1);
  ASSERT_TRUE(run.r.started) << run.r.logText();
  ASSERT_FALSE(run.frame.empty());
  const int32_t hits = run.r.reg(559) & 0xF;
  EXPECT_EQ(run.r.reg(550), 0);  // the study record
  EXPECT_EQ(run.r.reg(545), 1000 - 50);
  EXPECT_EQ(run.r.reg(546), 1000 + 8 * (10 - hits) + 30 * hits);
  EXPECT_EQ(run.r.reg(547), 1000);
  // The wits bar (y 136-151 from x 120) ends at its new value: blue inside, the plate past it.
  const int end = 120 + run.r.reg(546) / 8;
  const uint32_t inside = run.frame[143 * 800 + end - 4], past = run.frame[143 * 800 + end + 3];
  EXPECT_GT(inside & 0xFF, (inside >> 16) & 0xFF) << std::hex << inside;
  EXPECT_EQ(past & 0xFFFFFF, 0xE8EEF6u) << std::hex << past;
  expectGolden(run.frame, {0, 80, 800, 220}, "sample_status_study.png");
}

TEST(SampleStatus, AWeekOfDatesInTheHeader) {
  const StatusRun run =
      runStatus(hitMapPlace(0x20), 7, SportY, FirstPick + 7 * DayFrames + 200, FirstPick + 5 * DayFrames + 1);
  ASSERT_TRUE(run.r.started) << run.r.logText();
  ASSERT_EQ(run.dates.size(), 7u);
  const uint32_t classBits[7] = {0, 0, 0, 0x100000, 0, 0xC00000, 0xA00000};
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(run.dates[k][0], 3) << k;
    EXPECT_EQ(run.dates[k][1], 15 + k);
    EXPECT_EQ(run.dates[k][2], k % 6);
    EXPECT_EQ(static_cast<uint32_t>(run.dates[k][3]), classBits[k]) << "03-" << 15 + k;
  }
  // The day after the week: 03-22, and running sport seven times never blocks it.
  EXPECT_EQ(run.r.reg(561), 22);
  EXPECT_GT(run.r.reg(547), 1000);
  // Then the title again, without a complaint on the way.
  EXPECT_EQ(run.r.endFrame, -1);
  EXPECT_TRUE(run.r.boxes.empty());
  // 「3月20日(日) 赤口」 in holiday red.
  expectGolden(run.frame, {40, 18, 400, 36}, "sample_status_header.png");
}

}  // namespace
