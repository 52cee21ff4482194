// One whole play-through of the sample game, in process and headless on
// the virtual clock, driven by the committed frame script
// tests/e2e/playthrough.input: the opening skipped by a key, the title
// and its settings, the name typed through a composition, the prologue with a quick save on
// its third page, the first choice, the seven days on the town map, ending
// A, the title again with おまけ, the gallery and the quit through its box.
// Checkpoints are compared with tests/e2e/golden/NN_*.png; at the end the
// registers, the saved clear, the sounds started and the remembered choice
// are checked. The same run on a copy packed into archives, with an add-on
// picture, gives the same checkpoints but the one that shows the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_archive.h"
#include "e2e/e2e_game.h"
#include "e2e/e2e_golden.h"
#include "game/adventure/globaldata.h"
#include "game/adventure/keep_lists.h"
#include "platform/host/msgbox.h"
#include "scene/text/message_window.h"
#include "scene/text/text_draw.h"
#include "script/vm/cells.h"
#include "shared/cp932.h"
#include "platform/host/host.h"
#include "support/picture_writer.h"
#include "support/sample_copy.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;

const std::string InputPath = std::string(QARN_SOURCE_DIR) + "/tests/e2e/playthrough.input";

// Where each checkpoint has text, for the comparison when the installed
// font is not the goldens'.
constexpr E2Ebox PlateBox = {24, 388, 180, 36};
const std::vector<E2Ebox> StoryText = {PlateBox, {160, 430, 620, 150}, {384, 398, 404, 22}};
const std::vector<E2Ebox> WeekText = {{0, 0, 700, 52}, {16, 460, 50, 140}, {296, 460, 300, 70}, {620, 466, 160, 120}};
std::vector<E2Ebox> textOf(const std::string& name) {
  static const std::map<std::string, std::vector<E2Ebox>> boxes = {
      {"01_title", {{16, 500, 240, 24}, {300, 336, 200, 220}}},
      {"02_config", {{120, 80, 560, 440}}},
      {"03_name", {{160, 210, 480, 80}, {292, 300, 216, 40}}},
      {"04_page1", StoryText},
      {"05_page3", StoryText},
      {"06_choice", [] {
         std::vector<E2Ebox> b = StoryText;
         b.push_back({40, 250, 400, 100});
         return b;
       }()},
      {"07_day1", WeekText},
      {"08_hover", WeekText},
      {"09_stars", WeekText},
      {"10_day6", WeekText},
      {"11_photo", {}},
      {"12_mosaic", {{0, 0, 800, 72}, {180, 540, 440, 50}}},
  };
  const auto it = boxes.find(name);
  return it == boxes.end() ? std::vector<E2Ebox>{} : it->second;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Playthrough {
  E2Eresult result;
  std::map<std::string, E2Eimage> shots;
  std::vector<std::pair<int, std::string>> texts;  // every text drawn, by its window's cell
  int plateInk = -1;           // pixels of the name plate's text surface with ink, on page 1
  int32_t choiceBits = -1;     // the selection table's bits for the choice page
  int placeX = -1, placeY = -1;  // the place picture's cell at the hover checkpoint
  // The keep lists' counts (surfaces rebuilt, cells rebuilt, cells kept)
  // as each visit of the title ended.
  std::vector<std::vector<int32_t>> titleKeeps;
};

Playthrough play(const std::string& folder) {
  Playthrough p;
  const E2EtextLog drawn;
  E2Eoptions o;
  o.gameFolder = folder;
  o.input = readText(InputPath);
  o.frames = 6000;
  o.seed = 1;
  o.boxAnswers = {IDYES};
  o.checkpoint = [&](const std::string& name, const E2Eimage& image) {
    p.shots[name] = image;
    if (const CellRecord* place = CELLget(515); name == "08_hover" && place) p.placeX = place->x, p.placeY = place->y;
    return true;
  };
  // Once タロウ has been drawn on the plate, the plate's box in the
  // presented picture a second later: its dark pixels are the name's ink.
  int64_t tarouAt = -1;
  std::string module;
  o.everyFrame = [&](int64_t frame) {
    const std::string now = E2EmainModule();
    if (module == "title" && now != "title") p.titleKeeps.push_back({SurfRestoreCount, CellRestoreCount, CellKeepCount});
    module = now;
    if (tarouAt < 0)
      if (drawn.drew(405, 405, "タロウ")) tarouAt = frame;
    if (tarouAt >= 0 && frame == tarouAt + 60) {
      const E2Eimage& image = HOSTvideo().lastImage();
      p.plateInk = 0;
      for (int y = PlateBox.y; y < PlateBox.y + PlateBox.h; ++y)
        for (int x = PlateBox.x; x < PlateBox.x + PlateBox.w; ++x) {
          const uint32_t c = E2Epixel(image, x, y);
          p.plateInk += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 128;
        }
    }
  };
  p.result = E2Erun(o);
  p.texts = drawn.texts;
  for (int i = 0; i + 1 < SelectionWordCount; i += 2)
    if (SelectionTable[i] == 405) p.choiceBits = SelectionTable[i + 1];
  return p;
}

const std::vector<std::string> Checkpoints = {"01_title", "02_config", "03_name",  "04_page1", "05_page3", "06_choice",
                                              "07_day1",  "08_hover",  "09_stars", "10_day6",  "11_photo", "12_mosaic"};

// True when `want` appears in `sounds` in its order (other starts between).
bool startedInOrder(const std::vector<SoundStart>& sounds, const std::vector<std::string>& want, std::string* missing) {
  size_t k = 0;
  for (const SoundStart& s : sounds)
    if (k < want.size() && s.source.find(want[k]) != std::string::npos) ++k;
  if (k < want.size()) *missing = want[k];
  return k == want.size();
}

TEST(Playthrough, TheWholeGameFromTheOpeningToTheQuit) {
  // The week's clicks are at places of the hit map: each is marked in the
  // script with its place k, whose flat colour there has red 16k + 8.
  {
    int w = 0, h = 0;
    const std::vector<uint32_t> hit = PNGTreadFile(std::string(QARN_SOURCE_DIR) + "/sample/Graph/week_hitmap.png", &w, &h);
    ASSERT_EQ(w * h, static_cast<int>(hit.size()));
    std::istringstream in(readText(InputPath));
    const std::regex placeClick(R"(^\s*\d+\s+click\s+(\d+)\s+(\d+)\s*#\s*place\s+(\d+))");
    int clicks = 0;
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, placeClick)) continue;
      const int x = std::stoi(m[1]), y = std::stoi(m[2]), k = std::stoi(m[3]);
      ASSERT_TRUE(x < w && y < h) << line;
      EXPECT_EQ((hit[static_cast<size_t>(y) * w + x] >> 16) & 0xFF, static_cast<uint32_t>(16 * k + 8)) << line;
      ++clicks;
    }
    EXPECT_EQ(clicks, 7);  // one a day
  }

  TempDir game;
  SAMPLEcopy(game);
  const Playthrough p = play(game.str());
  const E2Eresult& r = p.result;
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.checkpoints, Checkpoints);
  for (const std::string& name : Checkpoints) {
    ASSERT_TRUE(p.shots.count(name)) << name;
    E2EcheckGolden(name, p.shots.at(name), textOf(name));
  }
  // 終了 asked once, and Yes ended the game before the script's frames ran out.
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_LT(r.frames, 6000);

  // Page 1's plate: タロウ drawn into the plate's window, with ink.
  EXPECT_TRUE(E2Edrew(p.texts, 405, 405, "タロウ"));
  EXPECT_GT(p.plateInk, 40);

  // The bars: 友好 ranks first, so ending A; the first choice was taken.
  EXPECT_GT(r.reg(612), r.reg(610));
  EXPECT_GT(r.reg(612), r.reg(611));
  EXPECT_EQ(r.reg(620), 0);
  EXPECT_EQ(r.reg(621), 1);
  EXPECT_EQ(r.reg(622), 6);
  // The choice is remembered: the first option of page 405.
  EXPECT_EQ(p.choiceBits, 1);
  // The title, seen twice (and left for the configuration, the name, the
  // gallery), leaves the keep lists each time as the first visit did.
  ASSERT_GE(p.titleKeeps.size(), 2u);
  for (const std::vector<int32_t>& k : p.titleKeeps) EXPECT_EQ(k, p.titleKeeps[0]);
  // The quick save of page 3 was written.
  EXPECT_TRUE(fs::exists(game.path() / "Save" / "QARN_s00.dat"));

  // Return skipped the three-second opening: the title's music came first
  // well before it would have ended.
  const auto titleMusic = std::find_if(r.sounds.begin(), r.sounds.end(),
                                       [](const SoundStart& s) { return s.source.find("bgm_title") != std::string::npos; });
  ASSERT_NE(titleMusic, r.sounds.end());
  EXPECT_LT(titleMusic->frame, 150);

  std::string missing;
  EXPECT_TRUE(startedInOrder(r.sounds,
                             {"bgm_title", "SEok", "vo_welcome", "bgm_town", "01_00001", "01_00002", "SE001", "01_00003",
                              "01_00004", "01_00005", "bgm_evening", "bgm_title"},
                             &missing))
      << "not started in order: " << missing;

  // The clear was saved: a second run reads global flag 440 back at the
  // title (its @679) and so offers おまけ.
  E2Eoptions again;
  again.gameFolder = game.str();
  again.frames = 260;
  again.input = "250 checkpoint title\n";
  bool fivePlates = false;
  again.checkpoint = [&](const std::string&, const E2Eimage&) {
    fivePlates = CELLget(324) != nullptr;  // おまけ among the menu's plates
    return true;
  };
  const E2Eresult second = E2Erun(again);
  ASSERT_EQ(second.error, "");
  EXPECT_EQ(second.reg(679), 1);
  EXPECT_TRUE(fivePlates);
}

}  // namespace

namespace {

// The same play-through on a copy packed into the archives, with an add-on
// whose flat magenta stands over the picture of place 1 (the school): every
// checkpoint is the plain folder's, except the hover one, which differs
// only where that picture is shown.
TEST(Playthrough, PackedIntoArchivesWithAnAddOnPicture) {
  TempDir plain, packed;
  SAMPLEcopy(plain);
  SAMPLEcopy(packed);
  std::string error;
  ASSERT_TRUE(E2EpackSample(packed.str(), &error)) << error;
  int w = 0, h = 0;
  const std::vector<uint32_t> place = PNGTreadFile(std::string(QARN_SOURCE_DIR) + "/sample/Graph/mppos001.png", &w, &h);
  ASSERT_EQ(w * h, static_cast<int>(place.size()));
  ASSERT_TRUE(E2EaddOn(packed.str(), "mppos001", w, h, std::vector<uint32_t>(place.size(), 0xFFFF00FFu)));

  const Playthrough a = play(plain.str());
  const Playthrough b = play(packed.str());
  ASSERT_EQ(a.result.error, "");
  ASSERT_EQ(b.result.error, "");
  EXPECT_EQ(b.result.checkpoints, Checkpoints);
  for (const std::string& name : Checkpoints) {
    ASSERT_TRUE(a.shots.count(name) && b.shots.count(name)) << name;
    const E2Eimage& x = a.shots.at(name);
    const E2Eimage& y = b.shots.at(name);
    if (name != "08_hover") {
      EXPECT_EQ(E2EdifferingPixels(x, y), 0u) << name;
      continue;
    }
    // The differing pixels lie in one box no larger than the picture, at the
    // place picture's cell, and most of them are the add-on's magenta.
    int left = 800, top = 600, right = -1, bottom = -1;
    size_t differ = 0, magenta = 0;
    for (int py = 0; py < 600; ++py)
      for (int px = 0; px < 800; ++px)
        if (E2Epixel(x, px, py) != E2Epixel(y, px, py)) {
          ++differ;
          magenta += E2Epixel(y, px, py) == 0xFF00FF;
          left = std::min(left, px), right = std::max(right, px);
          top = std::min(top, py), bottom = std::max(bottom, py);
        }
    ASSERT_GT(differ, 0u) << "the add-on's picture did not show";
    EXPECT_LE(right - left + 1, w);
    EXPECT_LE(bottom - top + 1, h);
    EXPECT_GT(magenta * 2, differ);
    EXPECT_EQ(a.placeX, b.placeX);
    EXPECT_EQ(a.placeY, b.placeY);
    EXPECT_TRUE(a.placeX >= left - w && a.placeX <= right + w && a.placeY >= top - h && a.placeY <= bottom + h)
        << a.placeX << "," << a.placeY << " against " << left << "," << top;
  }
}

}  // namespace
