// The sample game's title screen through the qarn binary: after 240 frames on
// the virtual clock the presented picture equals the committed golden image.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "scene/cells/composition.h"
#include "shared/registers.h"
#include "script/vm/cells.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;

// The pixels of an RGBA PNG as 0xAARRGGBB, or empty.
std::vector<uint32_t> readPng(const std::string& path, int* w, int* h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  *w = static_cast<int>(image.width);
  *h = static_cast<int>(image.height);
  return pixels;
}

struct Rgb {
  int r, g, b;
};
Rgb rgbAt(const std::vector<uint32_t>& p, int x, int y) {
  const uint32_t v = p[static_cast<size_t>(y) * 800 + x];
  return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

TEST(SampleGameTest, TitleScreenAtFrame240MatchesTheGoldenImage) {
  TempDir tmp, game;
  // A copy: the engine writes its compiled scripts into the game folder.
  fs::copy(fs::path(QARN_SOURCE_DIR) / "sample", game.path(), fs::copy_options::recursive);
  // Only the script's source counts, never a compiled file left by another run.
  for (const auto& e : fs::directory_iterator(game.path() / "ScrBin"))
    if (e.path().extension() == ".zjx") fs::remove(e.path());
  const std::string shot = (tmp.path() / "shot.png").string();
  ProcessResult r = TESTrun(QARN_BINARY, {game.str()},
                            TESTheadlessEnv(tmp.str(), {{"QARN_FRAMES", "240"}, {"QARN_SCREENSHOT", shot}}), 120);
  ASSERT_EQ(r.status, 0) << r.stderrText;
  int w = 0, h = 0, gw = 0, gh = 0;
  const std::vector<uint32_t> got = readPng(shot, &w, &h);
  const std::vector<uint32_t> golden =
      readPng((fs::path(QARN_SOURCE_DIR) / "tests/scene/golden/sample_title_240.png").string(), &gw, &gh);
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 600);
  ASSERT_EQ(gw, 800);
  ASSERT_EQ(gh, 600);

  // Probes: the sky, a letter of the logo, a letter of START at tone 160,
  // and the sparkle under the pointer at the centre.
  const Rgb sky = rgbAt(got, 5, 5);
  EXPECT_LT(sky.r, 0x20);
  EXPECT_GT(sky.b, 0x30);
  EXPECT_GT(sky.b, sky.g);
  const Rgb logo = rgbAt(got, 215, 144);
  EXPECT_GT(logo.r, 0xE8);
  EXPECT_GT(logo.g, 0xD8);
  const Rgb start = rgbAt(got, 328, 383);
  EXPECT_NEAR(start.r, 0xFE * 80 / 128, 6);  // the cream letter toned to 160
  EXPECT_NEAR(start.g, 0xF2 * 80 / 128, 8);
  const Rgb sparkle = rgbAt(got, 400, 300);
  EXPECT_GT(sparkle.r, 0xC0);  // near white, over the dark sky
  EXPECT_GT(sparkle.g, 0xC0);
  EXPECT_GT(sparkle.b, 0xC0);

  size_t differ = 0;
  for (size_t i = 0; i < got.size(); ++i) differ += got[i] != golden[i];
  EXPECT_EQ(differ, 0u) << "pixels that differ from the golden image";
}

}  // namespace

namespace {

struct ButtonRun {
  ScriptRunResult result;
  std::vector<int32_t> shake;  // ScreenShake x of frames 75-81
  int32_t toneAfter = -1;      // the sky's tone at frame 81
};

// Runs the sample's script with the pointer over a button from frame 70 (the
// buttons show at frame 67) and the left button down in frames 75-77.
ButtonRun pressButton(int x, int y) {
  TempDir game;
  fs::copy(fs::path(QARN_SOURCE_DIR) / "sample", game.path(), fs::copy_options::recursive);
  for (const auto& e : fs::directory_iterator(game.path() / "ScrBin"))
    if (e.path().extension() == ".zjx") fs::remove(e.path());
  ButtonRun out;
  ScriptRunOptions o;
  o.frames = 85;
  o.gameFolder = game.str();
  o.afterFrame = [&](int f) {
    if (f == 70) INPsetCursorPos(x, y);
    InputLive.focused = true;
    InputLive.mouseDown = f >= 74 && f <= 76 ? 1 : 0;
    if (f >= 75 && f <= 81) out.shake.push_back(ScreenShake[0]);
    if (f == 81 && CellTable[0]) out.toneAfter = CellTable[0]->tone;
  };
  out.result = TESTrunScripts({}, o);
  return out;
}

TEST(SampleGameTest, ExitQuitsAndStartPlaysTheIntroAgain) {
  ButtonRun exit = pressButton(400, 470);
  ASSERT_TRUE(exit.result.started) << exit.result.logText();
  EXPECT_EQ(exit.result.reg(10), 1);
  EXPECT_GE(exit.result.endFrame, 75);
  EXPECT_LE(exit.result.endFrame, 77);

  ButtonRun start = pressButton(400, 400);
  ASSERT_TRUE(start.result.started);
  EXPECT_EQ(start.result.endFrame, -1);
  EXPECT_EQ(start.shake, (std::vector<int32_t>{4, -4, 4, -4, 0, 0, 0}));
  EXPECT_LT(start.toneAfter, 64);  // the sky fades in from black again
  EXPECT_TRUE(start.result.boxes.empty());
}

}  // namespace
