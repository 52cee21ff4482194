// The sample game's boot, opening, title, configuration, quick menu and name
// screens, run in process and headless on a copy of the sample. The modules
// of the other screens (story, saveload, extras) are replaced in the copy by
// small stand-ins that mark a register, so that these tests reach them
// without depending on them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "e2e/e2e_golden.h"
#include "app/entry.h"
#include "app/window.h"
#include "game/adventure/config.h"
#include "game/adventure/excmd.h"
#include "game/adventure/ime_fields.h"
#include "platform/display/display.h"
#include "platform/host/audio.h"
#include "platform/host/host.h"
#include "platform/host/input_msgs.h"
#include "platform/host/launcher.h"
#include "platform/host/main_window.h"
#include "platform/host/messages.h"
#include "platform/host/video.h"
#include "platform/input/ime.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "platform/movie/movie.h"
#include "platform/sound/dsl.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_class.h"
#include "scene/sound/pcm_channels.h"
#include "scene/sound/sys_voices.h"
#include "scene/text/message_windows.h"
#include "scene/text/speakers.h"
#include "scene/text/text_settings.h"
#include "script/vm/cells.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"
#include "support/movie_fixture.h"
#include "support/picture_writer.h"
#include "support/sample_copy.h"
#include "support/script_harness.h"
#include "support/surface_fixture.h"

namespace {

namespace fs = std::filesystem;

// SDL scancodes.
constexpr int ScReturn = 40, ScBackspace = 42, ScX = 27, ScUp = 82, ScDown = 81, ScLeft = 80, ScRight = 79;

// What the stand-ins mark.
constexpr int StorySetups = 4990, StoryReached = 4991, ContinueReached = 4992, ExtrasCalls = 4993,
              StartScriptOn = 4994;

const std::string StandIns[][2] = {
    {"story.zjs", ":setup\r\n@4990 = @4990 + 1\r\nReturn\r\n:story\r\n@4991 = 1\r\n:wait\r\nWait 1\r\nJump \"wait\"\r\n"},
    {"saveload.zjs", ":continue\r\n@4992 = 1\r\n:wait\r\nWait 1\r\nJump \"wait\"\r\n"},
    {"extras.zjs", ":extras\r\n@4993 = @4993 + 1\r\nReturn\r\n"},
};

// A start script: the boot's shared setup, then `body`, then (when the body
// returns) a mark and an idle loop.
std::string startScript(const std::string& body) {
  return ":main\r\nExtCall \"_system\", \"setup\"\r\n" + body + "@4994 = 1\r\n:idle\r\nWait 1\r\nJump \"idle\"\r\n";
}

// A copy of the sample with the stand-ins, the start script and, while the
// sample has none, an opening movie of 320 x 240 and 3 seconds.
void makeGame(const TempDir& game, const std::string& start = "") {
  SAMPLEcopy(game);
  for (const auto& [name, text] : StandIns) TESTwriteSources(game.str(), {{name, text}});
  if (!start.empty()) TESTwriteSources(game.str(), {{"_start.zjs", start}});
  const fs::path movie = game.path() / "Movie/opening.mpg";
  if (!fs::exists(movie)) {
    const std::vector<uint8_t> bytes = TESTencodeMovie({320, 240, 75, true, true});
    std::ofstream(movie, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}

bool shown(int cell) { return CellTable[cell] && CellTable[cell]->shown; }

void clickAt(int f, int at) {
  if (f == at) InputLive.mouseDown = 1;
  if (f == at + 2) InputLive.mouseDown = 0;
}

struct GameRun {
  ScriptRunResult result;
  int menuAt = -1;  // the first frame with the title's plates up
};

// Runs the copy from `main` for `frames` frames with the pointer on the sky
// and a quit confirmation answered OK; `input` (frame, the menu's frame or
// -1) runs after each frame and so acts on the next one.
GameRun runGame(const TempDir& game, const std::string& main, int frames,
                const std::function<void(int, int)>& input, const std::function<void()>& start = {}) {
  GameRun out;
  ScriptRunOptions o;
  o.frames = frames;
  o.gameFolder = game.str();
  o.main = main;
  o.afterStart = [&] {
    HOSTheadlessBoxAnswers().push_back(IDOK);
    InputLive = InputLiveRec{};
    InputLive.focused = true;
    INPsetCursorPos(400, 300);
    ImeState = ImeStateRec{};
    IMEattach(MainWindow);
    MOVinit();
    if (start) start();
  };
  o.afterFrame = [&](int f) {
    HOSTclock().advance(16);
    MOVsync(1);
    if (out.menuAt < 0 && shown(320)) out.menuAt = f;
    InputLive.focused = true;
    input(f, out.menuAt);
  };
  out.result = TESTrunScripts({}, o);
  MOVterm();
  IMEdetach();
  // Every module that ran compiled without a message.
  for (const std::string& line : out.result.log) EXPECT_EQ(line.find("Compile"), std::string::npos) << line;
  return out;
}

const std::string TitleStart = startScript("ExtJump \"title\", \"title\"\r\n");
const std::string ClearedTitleStart = startScript("IGblFlgSet 440, 1\r\nExtJump \"title\", \"title\"\r\n");

// ---- the configuration screen ----
// First in the file: after a title run that ended with its menu waiting,
// the sliders' key slots no longer answer in the next run of the same
// process (engine state that the harness does not reset).

TEST(TitleE2e, ConfigSlidersAndSwitchesTakeEffectAndReadmeOpensTheGamesFile) {
  // The pointer starts on the music slider: Left twice and Right once leave
  // it at 75; Down twice and Left set the voice to 75; Down and Right the
  // text speed to 55. Then a click on each switch and on README, and the
  // cancel key goes back.
  HOSTsetLaunchBackend(LaunchBackend::Recording);
  HOSTrecordingLauncher().launches.clear();
  TempDir game;
  makeGame(game, startScript("ExtCall \"config\", \"config\"\r\n"));
  int32_t bgmClass = -1, knobX = -1, smoothBefore = -1, smoothAfter = -1, reg9 = -1, fullBefore = -1;
  bool panelUp = false, gone = false;
  const GameRun run = runGame(game, "_start.zjs", 120, [&](int f, int) {
    panelUp |= f == 2 && shown(350) && shown(351) && shown(359) && shown(362);
    for (int k : {0, 1}) SAMPLEtapAt(f, 4 + 3 * k, ScLeft);
    SAMPLEtapAt(f, 10, ScRight);
    SAMPLEtapAt(f, 13, ScDown);
    SAMPLEtapAt(f, 16, ScDown);
    SAMPLEtapAt(f, 19, ScLeft);
    SAMPLEtapAt(f, 22, ScDown);
    SAMPLEtapAt(f, 25, ScRight);
    if (f == 28) {
      bgmClass = SoundClassTable.volumes[SoundClassBGM][0];
      knobX = CELLget(355) ? CELLget(355)->x : -1;
      smoothBefore = TextSmoothOff;
      fullBefore = FullScreenFlag;
      INPsetCursorPos(520, 390);  // smooth text's switch
    }
    clickAt(f, 31);
    if (f == 36) {
      smoothAfter = TextSmoothOff;
      reg9 = RegisterFile[9];
      INPsetCursorPos(520, 440);  // full screen's switch
    }
    clickAt(f, 39);
    if (f == 46) INPsetCursorPos(500, 490);  // README
    clickAt(f, 49);
    SAMPLEtapAt(f, 60, ScX);
    gone |= f == 70 && !CELLget(350) && !CELLget(363) && RegisterFile[94] == 0;
  });
  HOSTsetLaunchBackend(LaunchBackend::Automatic);
  ASSERT_TRUE(run.result.started) << run.result.logText();
  EXPECT_TRUE(panelUp) << run.result.logText();
  EXPECT_EQ(run.result.reg(650), 75);
  EXPECT_EQ(run.result.reg(1), 75);
  EXPECT_EQ(bgmClass, CFGclassVolume(75));
  EXPECT_EQ(knobX, 300 + 75 * 3);
  EXPECT_EQ(run.result.reg(651), 80);  // effects untouched
  EXPECT_EQ(run.result.reg(2), 80);
  EXPECT_EQ(run.result.reg(652), 75);
  EXPECT_EQ(run.result.reg(3), 75);
  EXPECT_EQ(run.result.reg(653), 55);
  EXPECT_EQ(DefaultCharWaits[0], 45 * 60 / 100);
  EXPECT_EQ(DefaultCharWaits[1], 45 * 60 / 100);
  EXPECT_EQ(smoothBefore, 0);  // on from the boot's settings
  EXPECT_EQ(smoothAfter, 1);
  EXPECT_EQ(reg9, 0);
  EXPECT_EQ(fullBefore, 0);
  EXPECT_EQ(run.result.reg(655), 1);
  EXPECT_EQ(FullScreenFlag, 1);
  ASSERT_EQ(HOSTrecordingLauncher().launches.size(), 1u) << run.result.logText();
  const LaunchRequest& readme = HOSTrecordingLauncher().launches[0];
  EXPECT_EQ(readme.routine, "SHELLopen");
  ASSERT_EQ(readme.argv.size(), 2u);
  EXPECT_EQ(readme.argv[1], fs::canonical(game.path() / "README.txt").string());
  EXPECT_TRUE(gone);
  EXPECT_EQ(run.result.reg(StartScriptOn), 1);  // returned to its caller
  EXPECT_TRUE(run.result.boxes.empty());
}

// ---- boot and the opening ----

TEST(TitleE2e, TheOpeningPlaysToItsEndOrAKeyOrAClickSkipsIt) {
  struct Case {
    const char* how;
    int key, click;  // skip with a key or a click after frame 30, or neither
    int earliest, latest;  // where the title starts
  } cases[] = {
      {"no input", 0, 0, 150, 260},
      {"Return", ScReturn, 0, 31, 36},
      {"a click", 0, 1, 31, 36},
  };
  for (const Case& c : cases) {
    TempDir game;
    makeGame(game);
    int titleAt = -1, movieGoneAt = -1;
    bool moviePlayed = false;
    const GameRun run = runGame(game, "_system.zjs", 300, [&](int f, int) {
      moviePlayed |= MovieSlotTable[1].running && shown(330);
      if (movieGoneAt < 0 && moviePlayed && !CellTable[330]) movieGoneAt = f;
      if (titleAt < 0 && CellTable[300]) titleAt = f;
      if (c.key) SAMPLEtapAt(f, 30, c.key);
      if (c.click) clickAt(f, 30);
    });
    ASSERT_TRUE(run.result.started) << run.result.logText();
    EXPECT_TRUE(moviePlayed) << c.how;
    EXPECT_EQ(run.result.reg(StorySetups), 1) << c.how;  // the story's setup ran once, before the movie
    EXPECT_GE(titleAt, c.earliest) << c.how;
    EXPECT_LE(titleAt, c.latest) << c.how;
    EXPECT_EQ(movieGoneAt, titleAt) << c.how;
    EXPECT_EQ(MovieSlotTable[1].running, 0) << c.how;
    EXPECT_TRUE(run.result.boxes.empty()) << c.how;
    for (const std::string& line : run.result.log) {
      EXPECT_EQ(line.find("Movie"), std::string::npos) << line;
    }
  }
}

// ---- the title's night sky ----

// The title's text, left out of its goldens when the installed font is not
// theirs: the version line and the menu's labels.
const std::vector<E2Ebox> TitleText = {{8, 494, 140, 28}, {300, 336, 200, 172}};

TEST(TitleE2e, TheNightSkySettlesAndSnowAndHillLineMove) {
  // Frames 240 and 248 of the title with the pointer on はじめから: both
  // equal their golden images; between them the snow has fallen and the
  // hill line has rippled, while the ground under it stays dark.
  TempDir game;
  makeGame(game, TitleStart);
  std::vector<uint32_t> at240, at248;
  const GameRun run = runGame(game, "_start.zjs", 249, [&](int f, int) {
    if (f == 240) at240 = HOSTvideo().lastImage();
    if (f == 248) at248 = HOSTvideo().lastImage();
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  ASSERT_EQ(at240.size(), 800u * 600u);
  ASSERT_EQ(at248.size(), 800u * 600u);
  E2EcheckGolden("title_240", at240, TitleText);
  E2EcheckGolden("title_248", at248, TitleText);
  auto rgb = [](const std::vector<uint32_t>& p, int x, int y) { return p[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF; };
  const uint32_t sky = rgb(at240, 5, 5), ground = rgb(at248, 600, 595);
  EXPECT_LT(sky >> 16, 0x20u);
  EXPECT_GT(sky & 0xFF, 0x30u);
  EXPECT_LT(ground >> 16, 0x20u);
  // Away from the stars and the sparkle, what changes above the hills is the snow.
  const int stars[][2] = {{90, 80}, {230, 60}, {560, 64}, {760, 250}, {110, 350}, {700, 420}, {400, 300}};
  int moved = 0;
  size_t hill = 0;
  for (int y = 0; y < 560; ++y)
    for (int x = 0; x < 800; ++x) {
      bool nearStar = false;
      for (const auto& st : stars) nearStar |= x >= st[0] - 20 && x < st[0] + 52 && y >= st[1] - 20 && y < st[1] + 52;
      const bool differs = rgb(at240, x, y) != rgb(at248, x, y);
      if (y < 330 && !nearStar) moved += differs;
      if (y >= 495) hill += differs;
    }
  EXPECT_GT(moved, 20) << "no snow moved";
  EXPECT_GT(hill, 500u) << "the hill line stood still";
}

// ---- the title menu ----

// The item a menu frame highlights: 0-4 by the lit plates (cells 325-329),
// -1 none, -2 more than one.
int lit() {
  int found = -1;
  for (int i = 0; i < 5; ++i)
    if (shown(325 + i)) found = found < 0 ? i : -2;
  return found;
}

TEST(TitleE2e, EveryMenuItemReachesItsScreenByKeysAndByThePointer) {
  // Items by position: without a clear 終了 is the fourth; after one おまけ
  // comes fourth and 終了 fifth.
  enum Target { Name, Continue, Config, Extras, Quit };
  struct Case {
    bool cleared;
    int item;
    Target target;
  } cases[] = {
      {false, 0, Name}, {false, 1, Continue}, {false, 2, Config}, {false, 3, Quit},
      {true, 3, Extras}, {true, 4, Quit},
  };
  for (bool pointer : {false, true})
    for (const Case& c : cases) {
      const std::string what = std::string(pointer ? "pointer" : "keys") + " item " + std::to_string(c.item) +
                               (c.cleared ? " after a clear" : "");
      TempDir game;
      makeGame(game, c.cleared ? ClearedTitleStart : TitleStart);
      std::vector<int> litSeen;
      bool nameShown = false, configShown = false, menuAgain = false;
      const GameRun run = runGame(game, "_start.zjs", 260, [&](int f, int menu) {
        nameShown |= shown(380) && shown(383);
        configShown |= shown(350) && shown(351);
        if (menu < 0) return;
        const int at = menu + 3;
        if (pointer) {
          if (f == at) INPsetCursorPos(400, 356 + 44 * c.item);
          clickAt(f, at + 4);
        } else {
          // はじめから is lit when the menu comes up; each Down lights the next.
          for (int k = 1; k <= c.item; ++k) SAMPLEtapAt(f, at + 3 * k, ScDown);
          SAMPLEtapAt(f, at + 3 * c.item + 4, ScReturn);
        }
        if (f == at + 3 * c.item + 3) litSeen.push_back(lit());
        // Leave the configuration: by the pointer, with a click on 戻る where
        // it lies over the fourth plate; by the keys, with the cancel key.
        if (c.target == Config && pointer && f == at + 26) INPsetCursorPos(360, 490);
        if (c.target == Config && pointer) clickAt(f, at + 30);
        if (c.target == Config && !pointer && f == at + 30) SAMPLEkey(ScX, true);
        if (c.target == Config && !pointer && f == at + 31) SAMPLEkey(ScX, false);
        if (f == 250) menuAgain = RegisterFile[671] == -2;
      });
      ASSERT_TRUE(run.result.started) << run.result.logText();
      ASSERT_GT(run.menuAt, 60) << what;
      if (!pointer) {
        EXPECT_EQ(litSeen, std::vector<int>{c.item}) << what;
      }
      EXPECT_EQ(nameShown, c.target == Name) << what;
      EXPECT_EQ(run.result.reg(StoryReached), 0) << what;
      EXPECT_EQ(run.result.reg(ContinueReached), c.target == Continue) << what;
      EXPECT_EQ(configShown, c.target == Config) << what;
      EXPECT_EQ(run.result.reg(ExtrasCalls), c.target == Extras) << what;
      if (c.target == Config || c.target == Extras) {
        EXPECT_TRUE(menuAgain) << what << ": back on the menu";
      }
      if (c.target == Quit) {
        ASSERT_EQ(run.result.boxes.size(), 1u) << what;
        EXPECT_EQ(run.result.boxes[0].type, MB_OKCANCEL | MB_ICONWARNING);
        EXPECT_EQ(run.result.reg(10), 1);
        EXPECT_NE(run.result.endFrame, -1);
      } else {
        EXPECT_TRUE(run.result.boxes.empty()) << what;
        EXPECT_EQ(run.result.endFrame, -1) << what;
      }
    }
}

TEST(TitleE2e, ExtrasIsOnTheMenuOnlyAfterAClearWhileTheGalleryIsThere) {
  struct Case {
    bool cleared, gallery;
  } cases[] = {{false, true}, {true, true}, {true, false}};
  for (const Case& c : cases) {
    const bool cleared = c.cleared && c.gallery;  // おまけ is shown
    TempDir game;
    makeGame(game, c.cleared ? ClearedTitleStart : TitleStart);
    if (!c.gallery) fs::remove(game.path() / "Script/extras.zjs");
    std::vector<int> plates;  // each plate's row in the picture
    const GameRun run = runGame(game, "_start.zjs", 120, [&](int f, int) {
      if (f != 110) return;
      for (int i = 0; i < 5; ++i)
        if (CellTable[320 + i]) plates.push_back(CellTable[320 + i]->srcY / 40);
    });
    ASSERT_TRUE(run.result.started) << run.result.logText();
    EXPECT_EQ(plates, cleared ? (std::vector<int>{0, 1, 2, 3, 4}) : (std::vector<int>{0, 1, 2, 4}))
        << c.cleared << c.gallery;
    EXPECT_TRUE(run.result.boxes.empty()) << c.cleared << c.gallery;
  }
}

TEST(TitleE2e, PointerAndKeysShareTheHighlight) {
  // The pointer onto 設定 lights it; Up takes the pointer and the light to
  // つづきから; the pointer on the sky lights nothing and a click there
  // chooses nothing; a key held through the intro presses nothing.
  TempDir game;
  makeGame(game, TitleStart);
  std::vector<int> seen;
  const GameRun run = runGame(game, "_start.zjs", 200, [&](int f, int menu) {
    if (f == 10) SAMPLEkey(ScReturn, true);
    if (menu < 0) return;
    const int at = menu + 3;
    if (f == at) SAMPLEkey(ScReturn, false);
    if (f == at + 1) INPsetCursorPos(400, 444);
    SAMPLEtapAt(f, at + 4, ScUp);
    if (f == at + 8) INPsetCursorPos(400, 250);
    clickAt(f, at + 11);
    if (f == at + 3 || f == at + 7 || f == at + 10 || f == at + 20) seen.push_back(lit());
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  EXPECT_EQ(seen, (std::vector<int>{2, 1, -1, -1}));
  EXPECT_EQ(run.result.reg(671), -2);  // still undecided
  EXPECT_TRUE(run.result.boxes.empty());
}

TEST(TitleE2e, UpFromTheFirstItemWrapsAndAClickOverACellButtonChoosesNothing) {
  // はじめから is lit first and Up wraps round to 終了. Then, with the pointer
  // on はじめから, a click while register 94 marks a cell button under the
  // mouse presses nothing; the same click without it opens the name screen.
  TempDir game;
  makeGame(game, TitleStart);
  std::vector<int> seen;
  int nameAt = -1, clickedAt = -1;
  const GameRun run = runGame(game, "_start.zjs", 200, [&](int f, int menu) {
    if (nameAt < 0 && shown(380)) nameAt = f;
    if (menu < 0) return;
    const int at = menu + 3;
    SAMPLEtapAt(f, at + 3, ScUp);
    if (f == at + 2 || f == at + 5) seen.push_back(lit());
    if (f == at + 6) INPsetCursorPos(400, 356);
    RegisterFile[94] = f < at + 20 ? 1 : 0;
    clickAt(f, at + 10);
    clickAt(f, at + 25);
    if (f == at + 25) clickedAt = f;
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  EXPECT_EQ(seen, (std::vector<int>{0, 3}));
  EXPECT_GT(nameAt, clickedAt);
  EXPECT_LT(nameAt, clickedAt + 12);  // the shake, then the name screen
}

TEST(TitleE2e, TheTitleBarCloseAsksInSystemWindowOne) {
  // いいえ (under the pointer once the window opens) closes it and the title
  // goes on; a second close and はい quit without a message box.
  TempDir game;
  makeGame(game, TitleStart);
  int openedAt = -1, closedAt = -1;
  bool cellsUp = false, pointerOnNo = false;
  const GameRun run = runGame(game, "_start.zjs", 260, [&](int f, int menu) {
    if (menu < 0) return;
    const int at = menu + 3;
    const bool open = (ExCmdTable[1][0] & (1 << 30)) != 0;
    if (f == at) WINmainProc(MainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (openedAt < 0 && open) {
      openedAt = f;
      cellsUp = CELLget(340) && CELLget(341) && CELLget(342);
    }
    if (f == at + 2) pointerOnNo = InputState.mouseX == 490 && InputState.mouseY == 340;
    clickAt(f, at + 10);
    if (openedAt >= 0 && closedAt < 0 && !open) closedAt = f;
    if (f == at + 30) WINmainProc(MainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (f == at + 32) INPsetCursorPos(310, 340);  // はい
    clickAt(f, at + 35);
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  EXPECT_EQ(openedAt, run.menuAt + 4);
  EXPECT_TRUE(cellsUp);
  EXPECT_TRUE(pointerOnNo);
  EXPECT_EQ(closedAt, run.menuAt + 3 + 14);  // released in +13, drained in the next frame
  EXPECT_EQ(run.result.reg(10), 1);
  EXPECT_GE(run.result.endFrame, run.menuAt + 3 + 37);
  EXPECT_LE(run.result.endFrame, run.menuAt + 3 + 40);
  EXPECT_TRUE(run.result.boxes.empty());
}

// The frame a sound started in, for the record of channel starts.
int64_t soundFrame = 0;

TEST(TitleE2e, MusicMenuSoundsAndTheWelcomeLine) {
  // On the null device: the music's position moves on while the menu waits,
  // the pointer onto はじめから and the click sound the menu's effects
  // (started then, as the record of channel starts has them: a short effect
  // may have ended on the device's own thread before the test looks), and
  // はじめから speaks the welcome line on the system-voice channel.
  HOSTsetAudioBackend(AudioBackend::Null);
  soundFrame = 0;
  DSLrecordStarts([] { return soundFrame; });
  TempDir game;
  makeGame(game, TitleStart);
  int32_t posEarly = -2, posLate = -2;
  int menuAt = -1;
  std::string voice;
  const GameRun run = runGame(
      game, "_start.zjs", 200,
      [&](int f, int menu) {
        HOSTclock().sleepMs(16);  // the null device renders as the virtual clock moves,
        HOSTstepAudio();          // stepped here, so that its thread's timing does not count
        soundFrame = f + 1;       // what starts now, starts in the next frame
        if (menu < 0) return;
        const int at = menu + 3;
        menuAt = at;
        if (f == at) posEarly = LocalRegisters[1500][60];
        if (f == at + 28) posLate = LocalRegisters[1500][60];
        if (f == at + 26) INPsetCursorPos(400, 250);  // off はじめから, lit when the menu came up
        if (f == at + 30) INPsetCursorPos(400, 356);
        clickAt(f, at + 34);
        if (voice.empty() && PcmChannelTable[SysVoiceChannel].path[0]) voice = PcmChannelTable[SysVoiceChannel].path;
      },
      [] {
        ASSERT_EQ(DSLcreate(&HOSTvideo(), 0x800), 1);
        SoundAvailable = 1;
        OGGstartup();
        SNDloadPcm("SEcmove", 31);
        SNDloadPcm("SEok", 30);
        SNDloadPcm("SEcancel", 29);
      });
  HOSTsetAudioBackend(AudioBackend::Automatic);
  const std::vector<SoundStart> starts = DSLstarts();
  DSLrecordStarts(nullptr);
  ASSERT_TRUE(run.result.started) << run.result.logText();
  bool moveSounded = false, okSounded = false;
  for (const SoundStart& s : starts) {
    moveSounded |= s.channel == 31 && s.frame > menuAt + 30 && s.frame <= menuAt + 34;
    okSounded |= s.channel == 30 && s.frame > menuAt + 35 && s.frame <= menuAt + 40;
  }
  EXPECT_GE(posEarly, 0);
  EXPECT_GT(posLate, posEarly + 10000);  // 28 frames of 16 ms at 44100 Hz
  EXPECT_TRUE(moveSounded);
  EXPECT_TRUE(okSounded);
  EXPECT_EQ(voice, "Sound\\vo_welcome.ogg");
  EXPECT_EQ(run.result.reg(683), 1);
}

// ---- the quick menu ----

TEST(TitleE2e, TheQuickMenuReturnsItsRequest) {
  // Buttons 220 x 40 from (290, 220), 48 apart; the cancel key gives 0.
  struct Case {
    int button;  // -1: the cancel key
    int32_t request;
  } cases[] = {{0, 1}, {2, 3}, {3, 4}, {-1, 0}};
  for (const Case& c : cases) {
    TempDir game;
    makeGame(game, startScript("@630 = 9\r\nExtCall \"_system\", \"quickmenu\"\r\n"));
    bool openSeen = false, standingStill = true;
    const GameRun run = runGame(game, "_start.zjs", 40, [&](int f, int) {
      const bool open = (ExCmdTable[2][0] & (1 << 30)) != 0;
      openSeen |= open && CELLget(343) && CELLget(344) && CELLget(347);
      if (open && RegisterFile[StartScriptOn]) standingStill = false;
      if (c.button >= 0) {
        if (f == 4) INPsetCursorPos(400, 240 + 48 * c.button);
        clickAt(f, 8);
      } else {
        SAMPLEtapAt(f, 8, ScX);
      }
    });
    ASSERT_TRUE(run.result.started) << run.result.logText();
    EXPECT_TRUE(openSeen) << c.button;
    EXPECT_TRUE(standingStill) << c.button;
    EXPECT_EQ(run.result.reg(630), c.request) << c.button;
    EXPECT_EQ(run.result.reg(StartScriptOn), 1) << c.button;
    EXPECT_FALSE(CELLget(343)) << c.button;
  }
}

// ---- the name screen ----

const std::string Yuu = "\x83\x86\x83\x45", Tarou = "\x83\x5E\x83\x8D\x83\x45";  // ユウ, タロウ (Shift-JIS)

// A composition (UTF-8, cursor at its end) or a result, as the host sends them.
void text(const std::string& utf8, bool result) {
  HostTextEvent ev;
  ev.result = result;
  ev.utf8 = utf8;
  int chars = 0;
  for (unsigned char ch : utf8) chars += (ch & 0xC0) != 0x80;
  ev.cursor = result ? 0 : chars;
  TESTevents().scriptText(0, ev);
}

int inkOf(int slot, uint32_t background) {
  int n = 0;
  if (SURFget(slot))
    for (uint32_t p : TESTpixels(slot)) n += (p & 0xFFFFFF) != (background & 0xFFFFFF);
  return n;
}

TEST(TitleE2e, TheTypedNameGoesToTheRegistersAndTheSpeakerTable) {
  // The prompt and the preset name show; two Backspaces erase it, a
  // composition converted and committed types タロウ, and Return hands it
  // on and starts the story.
  TempDir game;
  makeGame(game, startScript("ExtJump \"name\", \"name\"\r\n"));
  std::string preset, afterErase, afterCommit, name, reading;
  int promptInk = -1, presetInk = -1, composingInk = -1, committedInk = -1, storyAt = -1;
  int32_t flags = -1;
  bool gone = false;
  const GameRun run = runGame(game, "_start.zjs", 24, [&](int f, int) {
    if (f == 1) {
      preset = ImeFieldText[0];
      promptInk = inkOf(181, 0xE6DDF2);
      presetInk = inkOf(183, 0x00FF00);
    }
    if (f == 2 || f == 4) SAMPLEkey(ScBackspace, true);
    if (f == 3 || f == 5) SAMPLEkey(ScBackspace, false);
    if (f == 6) afterErase = ImeFieldText[0];
    if (f == 6) text("\xE3\x81\x9F\xE3\x82\x8D\xE3\x81\x86", false);  // たろう
    if (f == 7) text("\xE3\x82\xBF\xE3\x83\xAD\xE3\x82\xA6", false);  // タロウ, converted
    if (f == 8) {
      composingInk = inkOf(183, 0x00FF00);
      text("\xE3\x82\xBF\xE3\x83\xAD\xE3\x82\xA6", true);
      text("", false);
    }
    if (f == 9) {
      afterCommit = ImeFieldText[0];
      committedInk = inkOf(183, 0x00FF00);
    }
    SYSdispatchMessages();
    SAMPLEtapAt(f, 10, ScReturn);
    if (storyAt < 0 && RegisterFile[StoryReached]) {
      storyAt = f;
      gone = !CELLget(383) && !SURFget(183);
      name = VoiceCharNames[0][0];
      reading = VoiceCharNames[0][1];
      flags = VoiceCharFlags[0];
    }
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  EXPECT_TRUE(run.result.boxes.empty());
  EXPECT_EQ(preset, Yuu);
  EXPECT_GT(promptInk, 500);  // 「名前を入力してください」 on the plate
  EXPECT_GT(presetInk, 40);
  EXPECT_EQ(afterErase, "");
  EXPECT_GT(composingInk, presetInk);  // the composition shows before its commit
  EXPECT_EQ(afterCommit, Tarou);
  EXPECT_GT(committedInk, presetInk);
  EXPECT_EQ(storyAt, 11);  // Return seen in frame 11 ends the screen and starts the story
  EXPECT_TRUE(gone);
  EXPECT_EQ(run.result.regString(600), Tarou);
  EXPECT_EQ(name, Tarou);
  EXPECT_EQ(reading, Tarou);
  EXPECT_EQ(flags & 0x8F, 0x80);  // a plate, showing string 0
}

TEST(TitleE2e, AnEmptyNameGivesYuu) {
  TempDir game;
  makeGame(game, startScript("RegSetStr 600, 8, \"x\"\r\nExtJump \"name\", \"name\"\r\n"));
  std::string name;
  const GameRun run = runGame(game, "_start.zjs", 20, [&](int f, int) {
    if (f == 2 || f == 4) SAMPLEkey(ScBackspace, true);
    if (f == 3 || f == 5) SAMPLEkey(ScBackspace, false);
    SYSdispatchMessages();
    SAMPLEtapAt(f, 8, ScReturn);
    if (name.empty() && RegisterFile[StoryReached]) name = VoiceCharNames[0][0];
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  EXPECT_EQ(run.result.reg(StoryReached), 1);
  EXPECT_EQ(run.result.regString(600), Yuu);
  EXPECT_EQ(name, Yuu);
}

}  // namespace
