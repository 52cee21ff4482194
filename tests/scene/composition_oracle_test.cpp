// The composition redraws only what changed, so each script here runs twice:
// as written, and with RedrawAll before every Wait (every cell drawn again,
// the whole screen presented each frame). The presented screens must be the
// same pixel for pixel: sprites leave no trails, erased cells go, and a moved
// or blanked screen shows whole.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scene_run.h"
#include "support/engine_fixture.h"
#include "support/picture_writer.h"

namespace {

std::string bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Patterned pictures, so that a piece in the wrong place shows.
std::string picture(int w, int h, uint32_t seed) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t r = (static_cast<uint32_t>(x) * 7 + seed) & 0xFF, g = (static_cast<uint32_t>(y) * 5 + seed * 3) & 0xFF;
      px[static_cast<size_t>(y) * w + x] = 0xFF000000u | r << 16 | g << 8 | ((static_cast<uint32_t>(x + y) ^ seed) & 0xFF);
    }
  return bytes(PNGTfromPixels(w, h, px));
}

const ScriptSources& pictures() {
  static const ScriptSources p = {{"Graph/bg.png", picture(800, 600, 11)},
                                  {"Graph/button.png", picture(64, 32, 90)},
                                  {"Graph/sprite.png", picture(24, 24, 200)}};
  return p;
}

// A full-screen background (group 1) and a sprite 10 with its keeper 11 at
// (x, y); the keeper saves into surface 20.
const std::string Background = R"(LoadPic 10, "bg"
LoadPic 11, "button"
LoadPic 12, "sprite"
SMake 20, 24, 24
CMake 0, 10, 0, 0, 800, 600, 0, 0, 0, 0
CGroup 0, 1, 1
CShow 0, 1
)";

std::string sprite(int x, int y) {
  std::ostringstream s;
  s << "CMake 10, 12, 0, 0, 24, 24, " << x << ", " << y << ", 0, 100\nCOvl 10, 1, 0\nCShow 10, 1\n"
    << "CMake 11, 20, 0, 0, 24, 24, " << x << ", " << y << ", 0, 99\nCOvl 11, 2, 10\n";
  return s.str();
}

std::string waits(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "Wait 1\n";
  return s;
}

// Sprite 10 moving by (dx, dy) a frame for n frames from (x, y), with `each`
// run every frame too.
std::string moving(int x, int y, int dx, int dy, int n, const std::string& each = "") {
  std::ostringstream s;
  for (int i = 1; i <= n; ++i) s << "CPos 10, " << x + dx * i << ", " << y + dy * i << "\n" << each << "Wait 1\n";
  return s.str();
}

// The oracle: RedrawAll before every Wait.
std::string oracle(const std::string& script) {
  std::istringstream in(script);
  std::string out, line;
  while (std::getline(in, line)) {
    if (line.rfind("Wait", 0) == 0) out += "RedrawAll\n";
    out += line + "\n";
  }
  return out;
}

const std::vector<int> Probed = {1, 2, 3, 4, 5, 6, 8, 10, 13, 16, 20};

std::map<int, std::vector<uint32_t>> presented(const std::string& body, bool* started) {
  std::map<int, std::vector<uint32_t>> shots;
  // The script ends in a still loop, so the oracle redraws to the end too.
  const std::string script = ":main\n" + body + ":still\nWait 1\nJump \"still\"\n";
  SceneRun r = TESTrunScene(
      script, Probed.back() + 1,
      [&](int f) {
        for (int p : Probed)
          if (p == f) shots[f] = TESTvideo().lastImage();
      },
      pictures());
  *started = r.result.started && r.result.boxes.empty();
  return shots;
}

struct OracleCase {
  const char* name;
  std::string body;
};

TEST(CompositionOracleTest, PresentedScreensMatchAFullRedrawEveryFrame) {
  const std::vector<OracleCase> cases = {
      // The button (group 2) is redrawn every frame, the background (group 1)
      // never: the plain pass repaints a part of the screen only.
      {"sprite moving over a partial repaint",
       Background + "CMake 1, 11, 0, 0, 64, 32, 300, 300, 0, 10\nCGroup 1, 2, 2\nCShow 1, 1\n" + sprite(272, 286) +
           "Wait 1\n" + moving(272, 286, 4, 2, 18, "CUpdate 1\n")},
      // Half over a panel that changes: the grab must not keep the sprite
      // where the background was not repainted, nor the panel's old look.
      {"resting sprite over a redrawn panel",
       Background + "CMake 2, 11, 0, 0, 64, 32, 400, 200, 0, 5\nCGroup 2, 4, 4\nCShow 2, 1\n" + sprite(452, 210) +
           waits(3) + "CTone 2, 128\n" + waits(3) + "CPos 10, 500, 300\n" + waits(3) + "CPos 10, 600, 400\n" +
           waits(3)},
      {"erase of a plain cell",
       Background + "CMake 2, 11, 0, 0, 64, 32, 400, 300, 0, 5\nCGroup 2, 1, 2\nCShow 2, 1\n" + waits(3) +
           "CErase 2\n" + waits(4)},
      {"erase of a hidden-this-frame plain cell",
       Background + "CMake 2, 11, 0, 0, 64, 32, 400, 300, 0, 5\nCGroup 2, 1, 2\nCShow 2, 1\n" + waits(3) +
           "CShow 2, 0\nCErase 2\n" + waits(4)},
      {"erase of a sprite", Background + sprite(300, 300) + waits(3) + "CErase 10\n" + waits(4)},
      {"erase of a sprite and its keeper",
       Background + sprite(300, 300) + waits(3) + "CErase 10\nCErase 11\n" + waits(4)},
      {"erase of a moving sprite and its keeper",
       Background + sprite(300, 300) + "Wait 1\n" + moving(300, 300, 5, 3, 3) + "CPos 10, 340, 330\nCErase 11\nCErase 10\n" +
           waits(4)},
      {"CMake over a shown cell, elsewhere",
       Background + "CMake 2, 11, 0, 0, 64, 32, 400, 300, 0, 5\nCGroup 2, 1, 2\nCShow 2, 1\n" + waits(3) +
           "CMake 2, 11, 0, 0, 64, 32, 100, 450, 0, 5\nCGroup 2, 2, 2\nCShow 2, 1\n" + waits(4)},
      {"CMake over a shown sprite",
       Background + sprite(300, 300) + waits(3) + "CMake 10, 11, 0, 0, 64, 32, 100, 450, 0, 5\nCGroup 10, 2, 2\n" +
           waits(4)},
      {"ScreenPos over a still scene",
       Background + waits(3) + "ScreenPos 6, -3\n" + waits(3) + "ScreenPos -5, 4\n" + waits(3) + "ScreenPos 0, 0\n" +
           waits(3)},
      {"ScreenPos with a moving sprite",
       Background + sprite(200, 200) + "Wait 1\n" + moving(200, 200, 3, 1, 3) + "ScreenPos 4, 0\n" +
           moving(209, 203, 3, 1, 3) + "ScreenPos -4, 2\n" + moving(218, 206, 3, 1, 3) + "ScreenPos 0, 0\n" +
           moving(227, 209, 3, 1, 6)},
      // Nothing is left to draw when the screen is blanked.
      {"DispOff with no plain cell", Background + sprite(300, 300) + waits(2) + "CErase 0\n" + waits(2) + "DispOff\n" +
                                         waits(4)},
  };
  for (const OracleCase& c : cases) {
    bool started = false, oracleStarted = false;
    const auto got = presented(c.body, &started);
    const auto want = presented(oracle(c.body), &oracleStarted);
    ASSERT_TRUE(started && oracleStarted) << c.name;
    ASSERT_EQ(got.size(), Probed.size()) << c.name;
    ASSERT_EQ(want.size(), Probed.size()) << c.name;
    // The case shows something that changes, not a blank screen.
    bool changes = false;
    for (int f : Probed) changes = changes || want.at(f) != want.at(Probed.front());
    EXPECT_TRUE(changes) << c.name;
    for (int f : Probed) {
      const std::vector<uint32_t>& a = got.at(f);
      const std::vector<uint32_t>& b = want.at(f);
      ASSERT_EQ(a.size(), b.size()) << c.name;
      size_t differ = 0, first = 0;
      for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && differ++ == 0) first = i;
      EXPECT_EQ(differ, 0u) << c.name << ": frame " << f << ", first at (" << first % 800 << ", " << first / 800
                            << ")";
    }
  }
}

}  // namespace
