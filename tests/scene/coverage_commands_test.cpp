// Scene commands that no other scene test drives: the paired picture load,
// the tile table's reset, the formatted print while it only consumes its
// arguments, the model and tween rows, which consume theirs and do nothing,
// and the screen shake's vertical offset on the presented picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/display.h"
#include "scene/cells/surface_cmds.h"
#include "scene_run.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"
#include "support/picture_writer.h"
#include "support/surface_fixture.h"

namespace {

std::string bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST(CoverageCommandsTest, LoadPicAddABlendsTheColourPictureThroughTheAlphaPicture) {
  // Colour: two green pixels; alpha: opaque on the left, clear on the right.
  const ScriptSources pictures = {
      {"Graph/c.png", bytes(PNGTfromPixels(2, 1, {0xFF00FF00u, 0xFF00FF00u}))},
      {"Graph/sub/a.png", bytes(PNGTfromPixels(2, 1, {0xFFFFFFFFu, 0xFF000000u}))},
  };
  std::vector<uint32_t> colour, alpha;
  SceneRun r = TESTrunScene(R"(:main
SMake 5, 6, 4
SFillR 5, 0, 0, -1, -1, 0xFF0000FF
SMake 6, 6, 4
SFillR 6, 0, 0, -1, -1, 0xFF000000
LoadPicAddA 5, 6, 3, 1, "c.png", "sub\\a.png"
Wait 1
LoadPicAddA 5, 6, 0, 0, "c.png", "missing.png"
LoadPicAddA 5, 1500, 0, 0, "c.png", "sub\\a.png"
@100 = 1
)" + std::string(SceneIdle),
                            2,
                            [&](int f) {
                              colour = TESTpixels(5);
                              alpha = TESTpixels(6);
                              if (f > 0) return;
                              EXPECT_STREQ(PictureNameTable[5], "c.png");
                              EXPECT_STREQ(PictureNameTable[6], "a.png");
                            },
                            pictures);
  ASSERT_TRUE(r.result.started) << r.result.logText();
  EXPECT_EQ(r.result.reg(100), 1);
  ASSERT_EQ(colour.size(), 24u);
  ASSERT_EQ(alpha.size(), 24u);
  auto at = [](const std::vector<uint32_t>& p, int x, int y) { return p[static_cast<size_t>(y) * 6 + x] & 0xFFFFFFu; };
  // Where the alpha picture is opaque the colour lands and the alpha target
  // turns opaque; where it is clear both targets keep what they held. Neither
  // failed load touched anything.
  EXPECT_EQ(at(colour, 3, 1), 0x00FF00u);
  EXPECT_EQ(at(alpha, 3, 1), 0xFFFFFFu);
  EXPECT_EQ(at(colour, 4, 1), 0x0000FFu);
  EXPECT_EQ(at(alpha, 4, 1), 0x000000u);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      if (y == 1 && x == 3) continue;
      EXPECT_EQ(at(colour, x, y), 0x0000FFu) << x << "," << y;
      EXPECT_EQ(at(alpha, x, y), 0u) << x << "," << y;
    }
}

TEST(CoverageCommandsTest, CellTResetDropsTheTileTableOnly) {
  bool before = false, after = true, again = false;
  int32_t width = 0;
  SceneRun r = TESTrunScene(R"(:main
SMake 5, 8, 8
CellTSet 5, "tiles"
Wait 1
CellTReset 5
CellTReset 5
CellTReset 777
@100 = 1
Wait 1
CellTSet 5, "tiles"
Wait 1
)" + std::string(SceneIdle) + R"(
:tiles
CellI 0, 0, 3, 3, 0, 0
CellI 0, 0, 0, 0, 0, 0
)",
                            3, [&](int f) {
                              const SurfRec* s = SURFget(5);
                              ASSERT_NE(s, nullptr);
                              if (f == 0) before = s->tiles != nullptr;
                              if (f == 1) {
                                after = s->tiles != nullptr;
                                width = s->width;
                              }
                              if (f == 2) again = s->tiles != nullptr;
                            });
  ASSERT_TRUE(r.result.started) << r.result.logText();
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
  EXPECT_EQ(width, 8);  // the surface itself stays
  EXPECT_TRUE(again);
  EXPECT_EQ(r.result.reg(100), 1);
  EXPECT_TRUE(r.boxes().empty());
}

// Rows that only consume their arguments: the script runs on past each, with
// every kind of argument and the registers they name left alone.
TEST(CoverageCommandsTest, PendingAndEmptyRowsConsumeTheirArgumentsAndRunOn) {
  const std::vector<std::string> lines = {
      "MdlInit",
      "MdlChk 101, 1",
      "MdlLoad 101, \"model\"",
      "MdlErase 101",
      "MdlMode 101, 2",
      "MdlMode 101, 2, 3",
      "TweenCtrl 101, 2",
      "TweenCtrl 101, 2, 3, \"a\", @102, 6, 7, 8, 9, 10, 11, 12",
  };
  for (const std::string& line : lines) {
    std::vector<uint32_t> pixels;
    SceneRun r = TESTrunScene(":main\nSMake 5, 4, 4\nSFillR 5, 0, 0, -1, -1, 0xFF123456\n@101 = 41\n@102 = 42\n" + line +
                                  "\n@100 = 1\nWait 1\n@100 = 2\n" + SceneIdle,
                              2, [&](int) { pixels = TESTpixels(5); });
    ASSERT_TRUE(r.result.started) << line << "\n" << r.result.logText();
    EXPECT_EQ(r.result.reg(100), 2) << line;
    EXPECT_EQ(r.result.reg(101), 41) << line;
    EXPECT_EQ(r.result.reg(102), 42) << line;
    EXPECT_EQ(r.result.endFrame, -1) << line;
    EXPECT_TRUE(r.boxes().empty()) << line;
    EXPECT_EQ(pixels, std::vector<uint32_t>(16, 0xFF123456u)) << line;
  }
}

uint32_t shownAt(int x, int y) { return TESTvideo().lastImage()[static_cast<size_t>(y) * 800 + x] & 0xFFFFFFu; }

TEST(CoverageCommandsTest, ScreenPosShiftsThePresentedPictureDownAndUp) {
  // A red 10 x 10 cell at (100, 100); the picture moves by the shake's y.
  std::vector<int32_t> shakeY;
  std::vector<std::vector<uint32_t>> probes;  // (105, 85), (105, 105), (105, 125)
  SceneRun r = TESTrunScene(R"(:main
SMake 5, 10, 10
SFillR 5, 0, 0, -1, -1, 0xFFFF0000
CMake 1, 5, 0, 0, 10, 10, 100, 100
CShow 1, 1
Wait 1
ScreenPos 0, 20
Wait 1
ScreenPos 0, -20
Wait 1
ScreenPos 0, 0
Wait 1
)" + std::string(SceneIdle),
                            4, [&](int) {
                              shakeY.push_back(ScreenShake[1]);
                              probes.push_back({shownAt(105, 85), shownAt(105, 105), shownAt(105, 125)});
                            });
  ASSERT_TRUE(r.result.started) << r.result.logText();
  EXPECT_EQ(shakeY, (std::vector<int32_t>{0, 20, -20, 0}));
  const uint32_t R = 0xFF0000u;
  EXPECT_EQ(probes, (std::vector<std::vector<uint32_t>>{{0, R, 0}, {0, 0, R}, {R, 0, 0}, {0, R, 0}}));
}

// The drawing-state commands as the player sees them: a white 10 x 10 cell at
// (100, 100) over a black background tied to it by group 1, changed by one
// command after a first frame.
TEST(CoverageCommandsTest, DrawingStateCommandsChangeThePresentedPicture) {
  struct Case {
    const char* body;
    std::vector<std::pair<int, int>> white, black;
  } cases[] = {
      {"CPos 1, 200, 150", {{205, 155}}, {{105, 105}}},
      {"CShow 1, 0", {}, {{105, 105}}},
      {"CSrc 1, 0, 0, 5, 10", {{102, 105}}, {{107, 105}}},
      {"CTone 1, 0", {}, {{105, 105}}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> first, last;
    auto probe = [&](const Case& k) {
      std::vector<uint32_t> v;
      for (auto [x, y] : k.white) v.push_back(shownAt(x, y));
      for (auto [x, y] : k.black) v.push_back(shownAt(x, y));
      return v;
    };
    SceneRun r = TESTrunScene(std::string(R"(:main
SMake 6, 800, 600
SFillR 6, 0, 0, -1, -1, 0xFF000000
CMake 2, 6, 0, 0, 800, 600, 0, 0, 0, 0
CGroup 2, 1, 1
CShow 2, 1
SMake 5, 10, 10
SFillR 5, 0, 0, -1, -1, 0xFFFFFFFF
CMake 1, 5, 0, 0, 10, 10, 100, 100, 0, 10
CGroup 1, 1, 1
CShow 1, 1
Wait 1
)") + c.body + "\nWait 1\n" + SceneIdle,
                              2, [&](int frame) { (frame == 0 ? first : last) = probe(c); });
    ASSERT_TRUE(r.result.started) << c.body << "\n" << r.result.logText();
    std::vector<uint32_t> want(c.white.size(), 0xFFFFFFu);
    want.resize(c.white.size() + c.black.size(), 0u);
    EXPECT_EQ(last, want) << c.body;
    EXPECT_NE(first, last) << c.body << ": the first frame already looked so";
  }
}

}  // namespace
