// The sample game's title screen through the qarn binary: after 240 and 248
// frames on the virtual clock, with the seeded generator, the presented
// picture equals the committed golden images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "platform/input/ime.h"
#include "platform/input/input.h"
#include "platform/host/input_msgs.h"
#include "platform/host/host.h"
#include "platform/host/main_window.h"
#include "platform/input/input_live.h"
#include "scene/cells/composition.h"
#include "scene/text/message_window.h"
#include "scene/text/speakers.h"
#include "shared/registers.h"
#include "script/vm/cells.h"
#include "platform/display/display.h"
#include "support/engine_fixture.h"
#include "support/picture_writer.h"
#include "support/surface_fixture.h"
#include "support/process.h"
#include "support/script_harness.h"
#include "support/sample_copy.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
};
Rgb rgbAt(const std::vector<uint32_t>& p, int x, int y) {
  const uint32_t v = p[static_cast<size_t>(y) * 800 + x];
  return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}

// Runs the sample title for `frames` frames on the virtual clock with the
// seeded generator, on a copy of the sample, and returns the presented
// picture (empty on failure).
std::vector<uint32_t> titleShot(int frames) {
  TempDir game;
  // A copy: the engine writes its compiled scripts into the game folder.
  SAMPLEcopy(game);
  return TESTscreenshot(QARN_BINARY, game.str(), frames);
}

// The version line's box: its glyphs are checked for ink, not pixel by pixel.
constexpr int BoxL = 16, BoxT = 500, BoxR = 256, BoxB = 524;

// Pixels outside the version line's box that differ from the golden image.
size_t differingPixels(const std::vector<uint32_t>& got, const std::string& golden) {
  int gw = 0, gh = 0;
  const std::vector<uint32_t> want =
      PNGTreadFile((fs::path(QARN_SOURCE_DIR) / "tests/scene/golden" / golden).string(), &gw, &gh);
  EXPECT_EQ(gw, 800);
  EXPECT_EQ(gh, 600);
  if (want.size() != got.size()) return got.size();
  size_t differ = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      if (x >= BoxL && x < BoxR && y >= BoxT && y < BoxB) continue;
      const size_t i = static_cast<size_t>(y) * 800 + x;
      differ += got[i] != want[i];
    }
  return differ;
}

size_t differingRows(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int y0, int y1) {
  size_t n = 0;
  for (size_t i = static_cast<size_t>(y0) * 800; i < static_cast<size_t>(y1) * 800; ++i) n += a[i] != b[i];
  return n;
}

TEST(SampleGameTest, TitleScreenAtFrame240MatchesTheGoldenImage) {
  const std::vector<uint32_t> got = titleShot(240);
  ASSERT_FALSE(got.empty());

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

  EXPECT_EQ(differingPixels(got, "sample_title_240.png"), 0u)
      << "pixels outside the version line that differ from the golden image";

  // Inside the box every character cell of "体験版 Ver.1.00" holds ink,
  // pixels that differ from the background picture (16 x 16 full-width,
  // 8 x 16 half-width cells from (16, 500); the space holds none).
  int bw = 0, bh = 0;
  const std::vector<uint32_t> bg = PNGTreadFile((fs::path(QARN_SOURCE_DIR) / "sample/Graph/title_bg.png").string(), &bw, &bh);
  ASSERT_EQ(bw, 800);
  std::vector<std::pair<int, int>> cells = {{16, 16}, {32, 16}, {48, 16}};
  for (int x = 72; x < 136; x += 8) cells.push_back({x, 8});
  for (auto [left, width] : cells) {
    int ink = 0;
    for (int y = BoxT; y < BoxT + 16; ++y)
      for (int x = left; x < left + width; ++x) {
        const size_t i = static_cast<size_t>(y) * 800 + x;
        ink += (got[i] & 0xFFFFFF) != (bg[i] & 0xFFFFFF);
      }
    EXPECT_GT(ink, 2) << "the character cell at x " << left;
  }
}

// Eight frames later the snow has moved and the hill line has rippled.
TEST(SampleGameTest, SnowAndHillLineMoveBetweenFrames240And248) {
  const std::vector<uint32_t> at240 = titleShot(240), at248 = titleShot(248);
  ASSERT_FALSE(at240.empty());
  ASSERT_FALSE(at248.empty());
  EXPECT_EQ(differingPixels(at248, "sample_title_248.png"), 0u) << "pixels that differ from the golden image";
  // The stars twinkle in their own squares and the sparkle stays under the
  // pointer; what changes elsewhere on the sky above the hills is the snow.
  const int stars[][2] = {{90, 80}, {230, 60}, {560, 64}, {760, 250}, {110, 350}, {700, 420}, {400, 300}};
  auto nearStar = [&](int x, int y) {
    for (const auto& s : stars)
      if (x >= s[0] - 20 && x < s[0] + 52 && y >= s[1] - 20 && y < s[1] + 52) return true;
    return false;
  };
  int moved = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 800; ++x)
      if (!nearStar(x, y) && at240[static_cast<size_t>(y) * 800 + x] != at248[static_cast<size_t>(y) * 800 + x]) ++moved;
  EXPECT_GT(moved, 20) << "no snow moved";
  // The rows of the hill line differ, while the ground under it stays the
  // hill's own dark colour.
  EXPECT_GT(differingRows(at240, at248, 495, 560), 500u);
  const Rgb ground = rgbAt(at248, 600, 595);
  EXPECT_LT(ground.r, 0x20);
  EXPECT_LT(ground.b, 0x30);
}

}  // namespace

namespace {

// START opens the name screen before the first scene: Return, once its
// field (cell 223) has stood two frames, takes the preset name and goes on.
struct NameScreenPass {
  int shownAt = -1;
  void after(int f) {
    auto key = [](bool down) { INPtakeMessage(HOSTkeyMsg(40, HOSTscancodeVirtualKey(40), down, false, false)); };
    if (shownAt < 0 && CellTable[223] && CellTable[223]->shown) shownAt = f;
    if (shownAt >= 0 && f == shownAt + 2) key(true);
    if (shownAt >= 0 && f == shownAt + 3) key(false);
  }
};

struct ButtonRun {
  ScriptRunResult result;
  std::vector<int32_t> shake;  // ScreenShake x of frames 75-81
  int32_t toneAfter = -1;      // the first scene's memory (cell 98) two frames after it shows
  int lineInk = -1;            // inked pixels of the memory's line (surface 51) at frame 120
};

// Runs the sample's script with the pointer over a button from frame 70 (the
// buttons show at frame 67) and the left button down in frames 75-77.
ButtonRun pressButton(int x, int y) {
  TempDir game;
  SAMPLEcopy(game);
  ButtonRun out;
  ScriptRunOptions o;
  o.frames = 121;
  o.gameFolder = game.str();
  o.afterStart = [] {
    HOSTheadlessBoxAnswers().push_back(IDOK);  // to the quit confirmation
    IMEattach(MainWindow);                     // as the start-up does, for the name screen
  };
  NameScreenPass name;
  int memoryFrom = -1;
  o.afterFrame = [&](int f) {
    name.after(f);
    if (memoryFrom < 0 && CellTable[98] && CellTable[98]->shown) memoryFrom = f;
    if (f == 70) INPsetCursorPos(x, y);
    InputLive.focused = true;
    InputLive.mouseDown = f >= 74 && f <= 76 ? 1 : 0;
    if (f >= 75 && f <= 81) out.shake.push_back(ScreenShake[0]);
    if (memoryFrom >= 0 && f == memoryFrom + 2 && CellTable[98] && CellTable[98]->shown) out.toneAfter = CellTable[98]->tone;
    if (f == 120 && CellTable[101] && CellTable[101]->shown && SURFget(51)) {
      out.lineInk = 0;
      for (uint32_t p : TESTpixels(51)) out.lineInk += (p & 0xFFFFFF) != 0x00FF00;
    }
  };
  out.result = TESTrunScripts({}, o);
  IMEdetach();
  return out;
}

TEST(SampleGameTest, ExitQuitsAndStartOpensTheFirstScene) {
  ButtonRun exit = pressButton(400, 516);
  ASSERT_TRUE(exit.result.started) << exit.result.logText();
  EXPECT_EQ(exit.result.reg(10), 1);
  EXPECT_GE(exit.result.endFrame, 77);  // chosen as the button goes up in frame 77
  EXPECT_LE(exit.result.endFrame, 79);
  // EXIT asks first; the queued OK quits.
  ASSERT_EQ(exit.result.boxes.size(), 1u);
  EXPECT_EQ(exit.result.boxes[0].type, MB_OKCANCEL | MB_ICONWARNING);
  EXPECT_EQ(exit.result.boxes[0].answer, IDOK);

  ButtonRun start = pressButton(400, 400);
  ASSERT_TRUE(start.result.started);
  EXPECT_EQ(start.result.endFrame, -1);
  EXPECT_EQ(start.shake, (std::vector<int32_t>{0, 0, 0, 4, -4, 4, -4}));
  EXPECT_GE(start.toneAfter, 0);  // the memory fades in from black
  EXPECT_LT(start.toneAfter, 64);
  EXPECT_GT(start.lineInk, 200);  // the memory's line was drawn into its window
  EXPECT_TRUE(start.result.boxes.empty());
}

}  // namespace

namespace {

// SDL scancodes, by key position.
constexpr int ScReturn = 40, ScSpace = 44, ScZ = 29, ScUp = 82, ScDown = 81;

// What the title showed after each frame.
struct FrameView {
  bool startLit = false, configLit = false, exitLit = false;  // the highlights, cells 123-125
  int32_t shake = 0;                      // ScreenShake x
  int32_t skyTone = -1;                   // cell 0
  int32_t memoryTone = -1;                // the first scene's memory, cell 98, while shown
  bool keepsake = false;                  // its small copy, cell 99, shown
  bool townMap = false;                   // the status screen's map, cell 502, shown
};

struct SampleRun {
  ScriptRunResult result;
  std::vector<FrameView> frames;  // by frame number
};

// Runs the sample's script for `frames` frames; `input` runs after each frame
// and so acts on the next one. Keys go through the input intake as the host's
// key messages do.
SampleRun runSample(int frames, const std::function<void(int)>& input) {
  TempDir game;
  SAMPLEcopy(game);
  SampleRun out;
  ScriptRunOptions o;
  o.frames = frames;
  o.gameFolder = game.str();
  // The pointer starts on the sky, wherever an earlier run left it; a quit
  // confirmation is answered OK.
  o.afterStart = [] {
    HOSTheadlessBoxAnswers().push_back(IDOK);
    InputLive.focused = true;
    InputLive.mouseDown = 0;
    INPsetCursorPos(400, 300);
    IMEattach(MainWindow);  // as the start-up does, for the name screen
  };
  NameScreenPass name;
  o.afterFrame = [&](int f) {
    name.after(f);
    FrameView v;
    v.startLit = CellTable[123] && CellTable[123]->shown;
    v.configLit = CellTable[124] && CellTable[124]->shown;
    v.exitLit = CellTable[125] && CellTable[125]->shown;
    if (CellTable[0]) v.skyTone = CellTable[0]->tone;
    if (CellTable[98] && CellTable[98]->shown) v.memoryTone = CellTable[98]->tone;
    v.keepsake = CellTable[99] && CellTable[99]->shown;
    v.townMap = CellTable[502] && CellTable[502]->shown;
    v.shake = ScreenShake[0];
    out.frames.resize(static_cast<size_t>(f) + 1);
    out.frames[static_cast<size_t>(f)] = v;
    InputLive.focused = true;
    input(f);
  };
  out.result = TESTrunScripts({}, o);
  IMEdetach();
  return out;
}

// Which button the title highlights in a frame: 1 START, 2 EXIT, 3 CONFIG,
// 0 none, -1 more than one.
int highlighted(const FrameView& v) {
  const int lit = v.startLit + v.configLit + v.exitLit;
  if (lit > 1) return -1;
  return v.startLit ? 1 : v.exitLit ? 2 : v.configLit ? 3 : 0;
}

TEST(SampleGameTest, KeysAloneMoveTheFocusAndOpenTheFirstScene) {
  // The menu is up from frame 67. Down first highlights START, Down again
  // CONFIG, Up back START, and Z then chooses START; in the first scene Z
  // moves on through its three messages and the two pages of the spoken
  // part, then through the stand scene's two pages, which lead to the
  // status screen.
  SampleRun run = runSample(700, [](int f) {
    SAMPLEtapAt(f, 71, ScDown);
    SAMPLEtapAt(f, 74, ScDown);
    SAMPLEtapAt(f, 77, ScUp);
    SAMPLEtapAt(f, 79, ScZ);
    for (int at : {190, 200, 210, 214, 219, 500, 540}) SAMPLEtapAt(f, at, ScZ);
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  EXPECT_EQ(run.result.endFrame, -1);
  EXPECT_TRUE(run.result.boxes.empty());
  ASSERT_EQ(run.frames.size(), 700u);
  // A key moves the pointer onto the button in the frame that sees it; the
  // highlight follows in the next.
  const std::vector<std::pair<int, int>> focus = {{70, 0}, {72, 0}, {73, 1}, {75, 1}, {76, 3}, {78, 3}, {79, 1}, {80, 1}};
  for (const auto& [frame, want] : focus) EXPECT_EQ(highlighted(run.frames[frame]), want) << "frame " << frame;
  for (int f = 70; f <= 80; ++f) EXPECT_EQ(run.frames[f].shake, 0) << "frame " << f;  // nothing pressed yet
  std::vector<int32_t> shake;
  for (int f = 81; f <= 86; ++f) shake.push_back(run.frames[f].shake);
  EXPECT_EQ(shake, (std::vector<int32_t>{4, -4, 4, -4, 0, 0}));
  EXPECT_GE(run.frames[80].skyTone, 250);  // the sky at full tone before
  // The first scene: the sepia memory fades in from black, after the
  // messages its small copy shows, then the title comes back with the menu
  // unhighlighted.
  int shownFrom = -1;
  for (int f = 81; f < 120 && shownFrom < 0; ++f)
    if (run.frames[f].memoryTone >= 0) shownFrom = f;
  EXPECT_GE(shownFrom, 82);  // after the shake
  EXPECT_LE(shownFrom, 91);  // and the name screen's Return, three frames after it shows
  if (shownFrom > 0) {
    EXPECT_LT(run.frames[shownFrom].memoryTone, 64);
  }
  EXPECT_EQ(run.frames[150].memoryTone, 255);
  EXPECT_FALSE(run.frames[150].keepsake);
  EXPECT_FALSE(run.frames[205].keepsake);  // a message still waits
  EXPECT_TRUE(run.frames[240].keepsake);
  EXPECT_EQ(run.frames[360].memoryTone, -1);
  EXPECT_FALSE(run.frames[360].keepsake);
  // After the stand scene the status screen opens on its town map.
  int mapFrom = -1;
  for (int f = 540; f < 700 && mapFrom < 0; ++f)
    if (run.frames[f].townMap) mapFrom = f;
  EXPECT_GE(mapFrom, 541);
  EXPECT_TRUE(run.frames[699].townMap);
}

TEST(SampleGameTest, KeysAloneQuit) {
  // Down first highlights START, Up from there wraps round to EXIT, and
  // Space, down in frame 76 and up in 77, quits.
  SampleRun run = runSample(120, [](int f) {
    SAMPLEtapAt(f, 69, ScDown);
    SAMPLEtapAt(f, 72, ScUp);
    SAMPLEtapAt(f, 75, ScSpace);
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  EXPECT_EQ(run.result.reg(10), 1);
  EXPECT_EQ(run.result.endFrame, 78);  // @10 set in frame 77 ends the next
  EXPECT_EQ(run.result.boxes.size(), 1u);  // the quit confirmation
  ASSERT_GE(run.frames.size(), 77u);
  EXPECT_EQ(highlighted(run.frames[71]), 1);
  EXPECT_EQ(highlighted(run.frames[74]), 2);
}

TEST(SampleGameTest, PointerAndKeysShareTheFocus) {
  // The pointer onto EXIT highlights it; Up takes the pointer and the
  // highlight to CONFIG and a click then presses EXIT again, where the
  // pointer went back to.
  SampleRun onExit = runSample(120, [](int f) {
    if (f == 69) INPsetCursorPos(400, 516);
    SAMPLEtapAt(f, 72, ScUp);
    if (f == 76) INPsetCursorPos(400, 516);
    InputLive.mouseDown = f == 78 ? 1 : 0;
  });
  ASSERT_TRUE(onExit.result.started) << onExit.result.logText();
  EXPECT_EQ(highlighted(onExit.frames[71]), 2);
  EXPECT_EQ(highlighted(onExit.frames[74]), 3);
  EXPECT_EQ(highlighted(onExit.frames[78]), 2);
  EXPECT_EQ(onExit.result.reg(10), 1);
  EXPECT_EQ(onExit.result.endFrame, 81);

  // The pointer leaving a button takes the highlight with it, keys bring it
  // back, and once the pointer is on the sky again a click presses nothing.
  SampleRun off = runSample(100, [](int f) {
    if (f == 69) INPsetCursorPos(400, 400);
    if (f == 72) INPsetCursorPos(400, 300);
    SAMPLEtapAt(f, 74, ScDown);
    SAMPLEtapAt(f, 77, ScDown);
    if (f == 80) INPsetCursorPos(400, 300);
    InputLive.mouseDown = f == 83 ? 1 : 0;
  });
  ASSERT_TRUE(off.result.started) << off.result.logText();
  ASSERT_EQ(off.frames.size(), 100u);
  EXPECT_EQ(highlighted(off.frames[71]), 1);
  EXPECT_EQ(highlighted(off.frames[74]), 0);
  EXPECT_EQ(highlighted(off.frames[76]), 1);
  EXPECT_EQ(highlighted(off.frames[79]), 3);
  EXPECT_EQ(highlighted(off.frames[82]), 0);
  EXPECT_EQ(off.result.endFrame, -1);
  for (int f = 70; f < 100; ++f) EXPECT_EQ(off.frames[f].shake, 0) << "frame " << f;
  EXPECT_EQ(highlighted(off.frames[99]), 0);

  // A key held down through the intro presses nothing when the menu comes.
  SampleRun held = runSample(90, [](int f) {
    if (f == 10) SAMPLEkey(ScReturn, true);
    if (f == 80) SAMPLEkey(ScReturn, false);
  });
  EXPECT_EQ(highlighted(held.frames[79]), 0);
  EXPECT_EQ(held.result.endFrame, -1);
  for (int f = 60; f < 90; ++f) EXPECT_EQ(held.frames[f].shake, 0) << "frame " << f;
}

// The first scene's messages, reached with START by the keys: each waits for
// a fresh press of button 4; wheel up opens the backlog of those shown so
// far, cancel (X) closes it.
TEST(SampleGameTest, TheFirstSceneShowsMessagesAndTheirBacklog) {
  constexpr int ScX = 27;
  int firstInk = -1, secondInkEarly = -1, listInk = -1;
  bool partsShown = false, closedAfter = true, reopened = false;
  int32_t total = -1, position = -1, scrolled = -1;
  SampleRun run = runSample(250, [&](int f) {
    auto ink = [](int slot) {
      int n = 0;
      if (SURFget(slot))
        for (uint32_t p : TESTpixels(slot)) n += (p & 0xFFFFFF) != 0x00FF00;
      return n;
    };
    if (f == 185) {
      firstInk = ink(53);
      secondInkEarly = ink(54);
    }
    if (f == 215) {
      partsShown = true;
      for (int c : {106, 107, 108, 109, 110, 111}) partsShown = partsShown && CellTable[c] && CellTable[c]->shown;
      total = RegisterFile[180];
      position = RegisterFile[181];
      listInk = 0;  // the entries printed on the backlog's plate
      for (uint32_t p : TESTpixels(56)) listInk += (p & 0xFFFFFF) != 0xF4EEF8;
    }
    if (f == 219) scrolled = RegisterFile[181];
    if (f == 226)
      for (int c : {106, 107, 108, 109, 110, 111}) closedAfter = closedAfter && !(CellTable[c] && CellTable[c]->shown);
    SAMPLEtapAt(f, 71, ScDown);
    SAMPLEtapAt(f, 79, ScZ);
    SAMPLEtapAt(f, 190, ScZ);
    SAMPLEtapAt(f, 200, ScZ);
    if (f == 236) reopened = CellTable[111] && CellTable[111]->shown && RegisterFile[181] == 2;
    if (f == 210 || f == 217 || f == 232) WheelAccum = 120;
    SAMPLEtapAt(f, 222, ScX);
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  EXPECT_TRUE(run.result.boxes.empty());
  EXPECT_GT(firstInk, 200);
  EXPECT_EQ(secondInkEarly, 0);
  EXPECT_TRUE(partsShown);
  EXPECT_GT(listInk, 600);
  EXPECT_EQ(total, 3);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(scrolled, 1);
  EXPECT_TRUE(closedAfter);
  EXPECT_TRUE(reopened);  // again on the last entry
}

// The window record of a cell, or null.
const MessageWindow* windowOf(int cell) {
  for (const MessageWindow& w : MessageWindowTable)
    if (w.cellId == cell) return &w;
  return nullptr;
}

TEST(SampleGameTest, TheSpokenPageShowsAFaceANamePlateAndWaitsForEachPress) {
  constexpr int Window = 116, Face = 117, TextSurface = 61;
  std::vector<int> shown;    // frames with the wait icon up
  std::vector<int> presses;  // the frames that see them
  int voiceFrame = -1, chimeFrame = -1, sheetW = 0, sheetH = 0, plateInk = -1;
  Rect faceRect{-1, -1, -1, -1};
  int waitFrom = -1;
  std::vector<std::vector<int>> messageIcons(3);  // the three messages' windows, icon up by frame
  SampleRun run = runSample(500, [&](int f) {
    for (int m = 0; m < 3; ++m)
      if (const MessageWindow* mw = windowOf(103 + m); mw && mw->waitIconShown) messageIcons[m].push_back(f);
    if (f == 0) {
      // The character table row that VoiceChrSet writes, with her voice flag.
      VoiceCharIds[1] = 430;
      VoiceCharFlags[1] = 0x80;
      std::strcpy(VoiceCharNames[1][0], "\x82\xC8\x82\xC2");  // なつ
    }
    SAMPLEtapAt(f, 71, ScDown);
    SAMPLEtapAt(f, 79, ScZ);
    for (int at : {190, 200, 210}) SAMPLEtapAt(f, at, ScZ);
    const MessageWindow* w = windowOf(Window);
    if (!w) return;
    if (voiceFrame < 0 && !TESTcallsMatching({"SNDplayPcm(01_00001,"}).empty()) voiceFrame = f;
    if (chimeFrame < 0 && !TESTcallsMatching({"SNDplayPcm(SE001,8,"}).empty()) chimeFrame = f;
    if (w->waitIconShown) shown.push_back(f);
    if (w->waitIconShown && plateInk < 0) {
      if (const CellRecord* c = CellTable[Face]) faceRect = Rect{c->srcX, c->srcY, c->srcW, c->srcH};
      if (const SurfRec* sheet = SURFget(62)) sheetW = sheet->width, sheetH = sheet->height;
      plateInk = 0;  // the plate box: from the text origin, one plate line high, at twice the size
      for (int y = 12; y < 12 + 44; ++y)
        for (int x = 232; x < 232 + 120; ++x) plateInk += (TESTrow(TextSurface, y)[x] & 0xFFFFFF) != 0x00FF00;
    }
    // Each wait stands for 20 frames without a press (the key that ended
    // the page before is let go meanwhile), then a fresh press ends it.
    if (w->waitIconShown && waitFrom < 0) waitFrom = f;
    if (waitFrom >= 0 && f == waitFrom + 20) {
      SAMPLEkey(ScZ, true);
      presses.push_back(f + 1);
    }
    if (waitFrom >= 0 && f == waitFrom + 21) {
      SAMPLEkey(ScZ, false);
      waitFrom = w->waitIconShown ? f : -1;  // the next page may wait from the press on
    }
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  EXPECT_TRUE(run.result.boxes.empty());
  EXPECT_EQ(faceRect.left, 96);  // face 1 of the sheet
  EXPECT_EQ(faceRect.top, 0);
  EXPECT_EQ(faceRect.right, 96);
  EXPECT_EQ(faceRect.bottom, 96);
  EXPECT_EQ(sheetW, 384);
  EXPECT_EQ(sheetH, 96);
  EXPECT_GT(plateInk, 40);
  ASSERT_GE(presses.size(), 2u);
  ASSERT_FALSE(shown.empty());
  EXPECT_GE(voiceFrame, 0);
  EXPECT_LE(voiceFrame, shown.front());
  EXPECT_EQ(chimeFrame, presses[0]);  // the second page began with the first press
  // Each page's icon stood for the 20 frames before its press; after the
  // second the icon is gone.
  auto wasShown = [&](int f) { return std::find(shown.begin(), shown.end(), f) != shown.end(); };
  for (int p : presses)
    for (int f = p - 20; f < p; ++f) EXPECT_TRUE(wasShown(f)) << f;
  EXPECT_FALSE(wasShown(presses[1]));
  EXPECT_EQ(TESTcallsMatching({"SNDplayPcm(SE001,"}).size(), 1u);
  EXPECT_TRUE(run.frames[presses[1] + 10].keepsake);
  // The three messages before it are pages too: each waited until the
  // frame that saw its press (191, 201, 211).
  for (int m = 0; m < 3; ++m) {
    ASSERT_FALSE(messageIcons[m].empty()) << m;
    EXPECT_EQ(messageIcons[m].back(), 190 + 10 * m) << m;
    EXPECT_LE(messageIcons[m].front(), messageIcons[m].back() - 5) << m;
    EXPECT_EQ(messageIcons[m].size(), static_cast<size_t>(messageIcons[m].back() - messageIcons[m].front() + 1)) << m;
  }
}

}  // namespace
