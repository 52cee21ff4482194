// The commands that reach outside the game screen, through compiled scripts:
// the quit confirmation, message boxes, the system menu, launching and the
// movie command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/window.h"
#include "game/adventure/system_cmds.h"
#include "platform/display/display.h"
#include "platform/host/host.h"
#include "platform/host/launcher.h"
#include "platform/host/messages.h"
#include "platform/movie/movie.h"
#include "shared/clock.h"
#include "shared/cp932.h"
#include "shared/pacing.h"
#include "shared/play_mode.h"
#include "script/vm/page_words.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"
#include "support/movie_fixture.h"
#include "support/script_harness.h"

namespace {

// Runs short scripts through the harness and checks what their commands do outside the game
// screen: boxes shown, messages posted, programs launched, movie slots changed. This helper makes
// the source the start script. Its afterStart callback prepares registers, flags and box answers
// before the commands run, and afterFrame samples globals that are of no use once the run is over;
// registers, boxes and log come back in the result. Box answers and the recording launcher belong
// to the whole process, so tests queue, clear and restore them around a run.
ScriptRunResult run(const std::string& source, int frames, std::function<void()> afterStart,
                    std::function<void(int)> afterFrame = {}, const std::string& folder = "") {
  ScriptRunOptions o;
  o.frames = frames;
  o.afterStart = std::move(afterStart);
  o.afterFrame = std::move(afterFrame);
  o.gameFolder = folder;
  return TESTrunScripts({{"_system.zjs", source}}, o);
}

void queueAnswer(int answer) { HOSTheadlessBoxAnswers().push_back(answer); }

// Hands the queued messages to the window procedure until none is left, so that a change of
// display mode has taken effect before the caller goes on.
void pumpMessages() {
  HostMsg m;
  while (HOSTevents().poll(&m)) WINmainProc(MainWindow, m.message, m.wParam, m.lParam);
}

// The start of a script run in full screen, with register 31 as the scripts
// would find it.
void startFullScreen() {
  WINtoFullScreen();
  pumpMessages();
  // Cleared after the switch, so that a 1 found here later was written while the script ran.
  RegisterFile[31] = 0;
}

// The expected box text, written as double-byte characters and converted to UTF-8, the form the
// harness records. It is initialised with the other globals, so HOSTtoUtf8 has to work before any
// test has set up the host.
const std::string QuitText = HOSTtoUtf8(
    "\x83\x51\x81\x5B\x83\x80\x82\xF0\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\n"
    "\x82\xE6\x82\xEB\x82\xB5\x82\xA2\x82\xC5\x82\xB7\x82\xA9\x81\x48\n");

// Register 10 is the quit flag, and register 500 shows whether the command after GameEnd ran. Only
// a cancel lets the script go on: a box that fails with 0 quits just as OK does. If register 10 is
// already 1, no box appears, and the queued cancel changes nothing.
TEST(GameEndCommand, AnswersAndTheQuitRegister) {
  struct Case {
    const char* name;
    const char* source;
    int answer;  // queued; -1 none
    int boxes;
    int32_t quit;
    bool goesOn;  // the next command ran
  } cases[] = {
      {"cancel", "GameEnd 1", IDCANCEL, 1, 0, true},
      {"ok", "GameEnd 1", IDOK, 1, 1, false},
      {"failed box", "GameEnd 1", 0, 1, 1, false},
      {"no confirmation", "GameEnd 0", -1, 0, 1, false},
      {"quit already asked", "@10 = 1\nGameEnd 1", IDCANCEL, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t tickAge = -1;
    // The long wait keeps the script alive for all three frames, so an end frame can come only
    // from the quit.
    const ScriptRunResult r = run(std::string(c.source) + "\n@500 = 1\nWait 1000\n", 3,
                                  [&] {
                                    if (c.answer >= 0) queueAnswer(c.answer);
                                    // Puts the last tick 100 seconds back, as if the box had stood
                                    // open that long. An age under 1000 ms after the frame proves
                                    // that the command renewed the tick; otherwise pacing would
                                    // have 100 seconds to make up.
                                    FramePacing.lastTick = TIMERnowMs(&ClockState) - 100000;
                                  },
                                  [&](int frame) {
                                    if (frame == 0) tickAge = TIMERnowMs(&ClockState) - FramePacing.lastTick;
                                  });
    ASSERT_TRUE(r.started);
    ASSERT_EQ(static_cast<int>(r.boxes.size()), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(r.boxes[0].text, QuitText);
      EXPECT_EQ(r.boxes[0].type, MB_OKCANCEL | MB_ICONWARNING);
      // The time in the box is not caught up.
      EXPECT_LT(tickAge, 1000);
    }
    EXPECT_EQ(r.reg(10), c.quit);
    EXPECT_EQ(r.reg(500), c.goesOn ? 1 : 0);
    // A quit ends the program at the next frame.
    EXPECT_EQ(r.endFrame, c.quit ? 1 : -1);
  }
}

// The type is read byte by byte. The low byte picks the icon (1 or 2 information, 3 warning), the
// next the buttons (2 OK and Cancel, 3 Yes and No, 4 all three, otherwise OK), the third the
// default button counted from 0. So 0x20402 gives Yes, No and Cancel with the information icon and
// the third button as default. The answer comes back in the top byte: 1 OK, 2 Cancel, 3 Yes, 4 No,
// and 0 for a failed box or an unknown button.
TEST(MsgBoxCommand, TypesAndAnswers) {
  struct Case {
    int32_t type;
    uint32_t boxType;
    int answer;
    int32_t result;
  } cases[] = {
      {0x10301, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2, IDNO, 0x4000000},
      {0x20301, MB_YESNO | MB_ICONINFORMATION, IDNO, 0x4000000},  // no third button: the first
      {0, MB_OK, IDOK, 0x1000000},
      {0x203, MB_OKCANCEL | MB_ICONWARNING, IDCANCEL, 0x2000000},
      {0x20402, MB_YESNOCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON3, IDYES, 0x3000000},
      {0x10004, MB_OK, IDOK, 0x1000000},          // a second button that is not there
      {0x10200, MB_OKCANCEL | MB_DEFBUTTON2, IDOK, 0x1000000},
      {0x500, MB_OK, 0, 0},                       // a box that failed
      {0x100, MB_OK, IDRETRY, 0},                 // an answer of no known button
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.type);
    // The result register starts at -7, so that a result of 0 is seen to have been written.
    const ScriptRunResult r = run("@600 = -7\nMsgBox " + std::to_string(c.type) + ", 700, 600\n", 1, [&] {
      // Box text lies in the registers as plain bytes, four to a register, so "hello" and its
      // terminator run from register 700 into 701.
      std::strcpy(reinterpret_cast<char*>(&RegisterFile[700]), "hello");
      queueAnswer(c.answer);
    });
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].type, c.boxType);
    EXPECT_EQ(r.boxes[0].text, "hello");
    EXPECT_EQ(r.reg(600), c.result);
  }
}

// A backslash before n or N makes a line break; before another character it is dropped and that
// character kept, so a doubled one leaves a single backslash. A backslash or a lead byte with
// nothing after it is left out.
TEST(MsgBoxCommand, TextEscapesAndLimits) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\\nb\\Nc", "a\nb\nc"},
      {"\\\\x\\y", "\\xy"},
      // 0x5C trailing a lead byte is part of the character, not an escape.
      {"\x95\x5C" "n\\n\x95\x5C", "\x95\x5C" "n\n\x95\x5C"},
      {"\\\x95\x5C" "a", "\x95\x5C" "a"},
      {"ab\\", "ab"},
      {"ab\x95", "ab"},
      {"\\\x95", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    char out[MsgBoxTextBytes];
    // The input length counts the terminating zero, and the output size bounds what is written.
    SYSexpandBoxText(reinterpret_cast<const unsigned char*>(c.in.c_str()), c.in.size() + 1, out, sizeof out);
    EXPECT_EQ(std::string(out), c.out) << c.in;
  }
  // Cut at 1011 bytes between characters; never read past the last register.
  const std::string longText(2000, 'a'), pairAtCut = std::string(1010, 'b') + "\x95\x5C" "c";
  const ScriptRunResult r = run("MsgBox 0, 1000, 600\nMsgBox 0, 2000, 600\nMsgBox 0, 4998, 600\nMsgBox 0, 5000, 600\n"
                                "MsgBox 0, -1, 600\n",
                                1, [&] {
                                  std::memcpy(&RegisterFile[1000], longText.c_str(), longText.size() + 1);
                                  std::memcpy(&RegisterFile[2000], pairAtCut.c_str(), pairAtCut.size() + 1);
                                  // Fills registers 4998 and 4999, the last two, and leaves no
                                  // terminator. The text must stop at the end of the register file
                                  // with 8 characters.
                                  std::memset(&RegisterFile[4998], 'z', 8);
                                });
  ASSERT_EQ(r.boxes.size(), 3u);  // the text registers 5000 and -1 show nothing
  EXPECT_EQ(r.boxes[0].text, longText.substr(0, 1011));
  EXPECT_EQ(r.boxes[1].text, std::string(1010, 'b'));
  EXPECT_EQ(r.boxes[2].text, std::string(8, 'z'));
}

// The second argument picks the item by position: 0, 4 and 6 post their identifiers, 5 is the
// separator, and 7 and -1 lie outside the menu. Nothing is posted either when the first argument
// isn't -1, when the third asks for a submenu, or when the fifth isn't 0. Further arguments make
// no difference.
TEST(WinMenuCommand, PostsTheSystemMenuItem) {
  struct Case {
    const char* args;
    int posted;  // the identifier; -1 nothing
  } cases[] = {
      {"-1, 0, -1, 0, 0", 0xF120}, {"-1, 6, -1, 0, 0, 1, 2, 3, 4", 0xF060}, {"-1, 4, -1, 0, 0", 0xF030},
      {"-1, 5, -1, 0, 0", -1},     // the separator
      {"0, 0, -1, 0, 0", -1},      {"-1, 0, -1, 0, 1", -1},
      {"-1, 0, 0, 0, 0", -1},      // no submenu to go into
      {"-1, 7, -1, 0, 0", -1},     {"-1, -1, -1, 0, 0", -1},
  };
  for (const Case& c : cases) {
    std::vector<HostMsg> commands;
    run(std::string("WinMenu ") + c.args + "\n", 1, {}, [&](int) {
      HostMsg m;
      while (HOSTevents().poll(&m))
        if (m.message == WM_COMMAND) commands.push_back(m);
    });
    SCOPED_TRACE(c.args);
    if (c.posted < 0) {
      EXPECT_TRUE(commands.empty());
    } else {
      // Fatal, because the next lines index the first message.
      ASSERT_EQ(commands.size(), 1u);
      EXPECT_EQ(commands[0].wParam, static_cast<uint64_t>(c.posted));
      EXPECT_EQ(commands[0].lParam, 0);
      // The window has no menu commands: the message changes nothing.
      EXPECT_EQ(WINmainProc(MainWindow, commands[0].message, commands[0].wParam, 0), 0);
    }
  }
}

// Replaces the launcher with one that only records, and notes at each launch whether scripts were
// enabled. The recorder is shared by the process, so SetUp empties the list an earlier test may
// have filled.
class ShellExecCommand : public testing::Test {
 protected:
  void SetUp() override {
    HOSTsetLaunchBackend(LaunchBackend::Recording);
    rec().launches.clear();
    rec().onSpawn = [this](const LaunchRequest&) { enabledDuring.push_back(ScriptsEnabled); };
    namespace fs = std::filesystem;
    fs::create_directories(game.path() / "docs");
    std::ofstream(game.path() / "docs/readme.txt") << "read me";
    std::ofstream(game.path() / "tool.exe") << "#!/bin/true\n";
    fs::permissions(game.path() / "tool.exe", fs::perms::owner_all, fs::perm_options::add);
  }
  void TearDown() override {
    // The callback holds a pointer to this fixture and has to go before the fixture is destroyed.
    rec().onSpawn = nullptr;
    HOSTsetLaunchBackend(LaunchBackend::Automatic);
  }
  RecordingLauncher& rec() { return HOSTrecordingLauncher(); }

  TempDir game;
  std::vector<int32_t> enabledDuring;
};

// Codes 0x20 and 0x30 open or run, and 0x21 and 0x31 do the same but wait. Codes 0x10 and 7 fall
// back to a plain open, and a third argument given with 7 is dropped. A javascript address
// launches nothing, yet the script carries on with its next line.
TEST_F(ShellExecCommand, EachRoutine) {
  struct Case {
    const char* source;
    const char* routine;  // null: nothing launched
    bool wait;
    std::vector<std::string> args;  // after argv[0]
  } cases[] = {
      {"ShellExec 0x20, \"docs\\\\readme.txt\", \"\"", "SHELLopen", false, {}},
      {"ShellExec 0x21, \"http://example.com/a\", \"\"", "SHELLopenWait", true, {}},
      {"ShellExec 0x30, \"tool.exe\", \"a b\"", "SHELLrun", false, {"a", "b"}},
      {"ShellExec 0x31, \"tool.exe\", \"c\", 99", "SHELLrunWait", true, {"c"}},
      {"ShellExec 0x10, \"http://example.com/b c\"", "SHELLopen", false, {}},
      {"ShellExec 7, \"docs\\\\readme.txt\", \"dropped\"", "SHELLopen", false, {}},
      {"ShellExec 0x20, \"javascript:alert(1)\", \"\"", nullptr, false, {}},
      {"ShellExec 0x21, \"javascript:alert(1)\", \"\"", nullptr, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    rec().launches.clear();
    // One value is added per launch, so the list starts empty for each case.
    enabledDuring.clear();
    int32_t enabledAfter = -1;
    const ScriptRunResult r = run(std::string(c.source) + "\n@500 = 1\nWait 1000\n", 1, {},
                                  [&](int) { enabledAfter = ScriptsEnabled; }, game.str());
    EXPECT_EQ(r.reg(500), 1);
    EXPECT_EQ(enabledAfter, 1) << r.logText();
    EXPECT_EQ(r.reg(31), 0);  // a window stays a window
    if (!c.routine) {
      EXPECT_TRUE(rec().launches.empty());
      continue;
    }
    ASSERT_EQ(rec().launches.size(), 1u) << r.logText();
    const LaunchRequest& l = rec().launches[0];
    EXPECT_EQ(l.routine, c.routine);
    EXPECT_EQ(l.wait, c.wait);
    // For xdg-open the expected list is built from the launch's own last argument, so the check
    // there is that exactly one argument follows the program name. Other launches are compared
    // with the arguments of the case.
    EXPECT_EQ(std::vector<std::string>(l.argv.begin() + 1, l.argv.end()),
              l.program == "xdg-open" ? std::vector<std::string>{l.argv.back()} : c.args);
    // Exactly one launch took place, and scripts were disabled during it; enabledAfter shows that
    // they were enabled again afterwards.
    EXPECT_EQ(enabledDuring, std::vector<int32_t>{0});
  }
}

TEST_F(ShellExecCommand, FullScreenGoesToAWindowFirst) {
  // Both start as true, so a callback that never ran would fail the checks below.
  bool fullDuring = true, fullAfter = true;
  // Takes the place of the fixture's callback for this test. It reads the display flag at the
  // moment of launch, which proves that the switch to a window comes before the launch and not
  // after it.
  rec().onSpawn = [&](const LaunchRequest&) { fullDuring = (DisplayDevice.flags & 4u) != 0; };
  const ScriptRunResult r = run("ShellExec 0x21, \"http://example.com/\", \"\"\nWait 1000\n", 1, startFullScreen,
                                [&](int) { fullAfter = (DisplayDevice.flags & 4u) != 0; }, game.str());
  ASSERT_EQ(rec().launches.size(), 1u);
  EXPECT_FALSE(fullDuring);
  EXPECT_FALSE(fullAfter);
  EXPECT_EQ(r.reg(31), 1);
}

class MovieSCommand : public testing::Test {
 protected:
  void SetUp() override {
    // The movie is 64 by 48, the same size as the surface and the cell that the script makes for
    // it.
    bytes = TESTencodeMovie({64, 48, 50, true, false});
    ASSERT_FALSE(bytes.empty());
  }
  std::vector<uint8_t> bytes;
};

TEST_F(MovieSCommand, Codes) {
  // The -7 values show which reads write: 600 to 602 turn to 0 for a slot never opened, while 611
  // stays because slot 8 is not accepted. Code 128 reads whether a slot is playing, 129 reads what
  // code 3 set (25), and 130 what code 4 set (1, then 0). Code 16 opens a set without playing and
  // code 32 starts it. The last two calls name a register past the end and an unknown code.
  const std::string source = R"(@600 = -7
@601 = -7
@602 = -7
@611 = -7
SMake 20, 64, 48
CMake 5, 20, 0, 0, 64, 48, 0, 0, 0, 5
MovieS 128, 3, "", 600
MovieS 129, 3, "", 601
MovieS 130, 3, "", 602
MovieS 0, 2, "clip", 5, 0, 0, 64, 48, 1, 0
MovieS 128, 2, "", 603
MovieS 3, 2, "", 25
MovieS 129, 2, "", 604
MovieS 4, 2, "", 1
MovieS 130, 2, "", 605
MovieS 4, 2, "", 0
MovieS 130, 2, "", 606
MovieS 2, 2, "", 5, 8, 4, 32, 24, 1
Wait 1
MovieS 1, 2
MovieS 128, 2, "", 607
MovieS 16, 1, "clip", 5, 0, 0, 64, 48, 1, 7
MovieS 16, 1, "clip", 5, 0, 0, 32, 24, 1, 4
MovieS 128, 1, "", 608
MovieS 32, 1
MovieS 128, 1, "", 609
MovieS 129, 1, "", 610
MovieS 128, 8, "", 611
MovieS 129, 1, "", 5000
MovieS 99, 1
Wait 1000
)";
  TempDir game;
  std::filesystem::create_directories(game.path() / "Movie");
  std::ofstream(game.path() / "Movie/clip.mpg", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  MovieSlot slot2{}, slot1{};
  float alpha = 0;
  uint32_t shown = 0;
  const ScriptRunResult r = run(
      source, 6, [] { MOVinit(); },
      [&](int frame) {
        // Slot 2 has to be copied in the first frame, because the script closes it right after its
        // one-frame wait. Slot 1 is opened after that wait, so its copy is taken a frame later.
        if (frame == 0) slot2 = MovieSlotTable[2];
        if (frame == 1) {
          slot1 = MovieSlotTable[1];
          alpha = MovieSlotTable[1].alphas[1];
        }
        // Let the decoder deliver a picture into the cell's surface.
        HOSTclock().advance(16);
        MOVsync(1);
        // Read in the last of the six frames, to give the decoder the most time to deliver a
        // picture.
        if (frame == 5) {
          const SurfRec* s = SURFget(20);
          const uint8_t* p = DXGLlock(20, 1);
          ASSERT_TRUE(s && p);
          // The pixel at column 10 of row 10: ten rows of pitch, then ten pixels of 4 bytes.
          std::memcpy(&shown, p + 10 * s->pitch + 10 * 4, 4);
        }
      },
      game.str());
  // Comes before the first fatal check, so that the movie module is shut down even if the run
  // failed to start.
  MOVterm();
  ASSERT_TRUE(r.started);
  // A slot never opened reads zeros.
  EXPECT_EQ(r.reg(600), 0);
  EXPECT_EQ(r.reg(601), 0);
  EXPECT_EQ(r.reg(602), 0);
  EXPECT_EQ(r.reg(603), 1);
  EXPECT_EQ(r.reg(604), 25);
  EXPECT_EQ(r.reg(605), 1);
  EXPECT_EQ(r.reg(606), 0);
  // These are the cell and rectangle given by code 2, which replaced the 0, 0, 64, 48 the slot was
  // opened with.
  EXPECT_EQ(slot2.cell, 5);
  EXPECT_EQ(slot2.x, 8);
  EXPECT_EQ(slot2.y, 4);
  EXPECT_EQ(slot2.width, 32);
  EXPECT_EQ(slot2.height, 24);
  EXPECT_EQ(r.reg(607), 0);  // stopped and closed
  EXPECT_EQ(r.reg(608), 0);  // the second set opens without playing
  EXPECT_EQ(r.reg(609), 1);
  EXPECT_EQ(r.reg(610), 7);
  EXPECT_EQ(r.reg(611), -7);
  EXPECT_EQ(slot1.streamCount, 2);
  EXPECT_FLOAT_EQ(alpha, 0.25f);
  // The cell's surface shows one of the movie's first pictures.
  int frameShown = -1;
  // Which picture is showing depends on decoder timing, so any of the first ten colours will do.
  // The mask removes the top byte, which is not part of the colour.
  for (int k = 0; k < 10 && frameShown < 0; ++k)
    if (TESTcolourNear(shown & 0xFFFFFF, TESTmovieColour(k))) frameShown = k;
  EXPECT_GE(frameShown, 0) << std::hex << shown;
}

TEST(SystemCommands, WhileAPageIsRedisplayed) {
  // Launching, quitting and boxes act during a re-display; the movie, menu and
  // configuration commands do nothing.
  std::vector<HostMsg> commands;
  int32_t interval = -1;
  HOSTsetLaunchBackend(LaunchBackend::Recording);
  HOSTrecordingLauncher().launches.clear();
  const ScriptRunResult r = run(R"(@600 = -7
MovieS 129, 0, "", 600
WinMenu -1, 0, -1, 0, 0
CfgCtrl 0xFF00, 0x40, 5
MsgBox 0, 700, 601
ShellExec 0x20, "http://example.com/", ""
GameEnd 0
)",
                                1,
                                [] {
                                  // This flag together with a replay task number puts the run into
                                  // re-display before the first command is carried out.
                                  PlayModeFlags |= 2;
                                  ReplayTask = 1500;
                                  queueAnswer(IDOK);
                                },
                                [&](int) {
                                  interval = SkipPageInterval;
                                  HostMsg m;
                                  while (HOSTevents().poll(&m))
                                    if (m.message == WM_COMMAND) commands.push_back(m);
                                });
  HOSTsetLaunchBackend(LaunchBackend::Automatic);
  // The replay task is a global that outlives the run, so it is set back before a fatal check can
  // leave the test.
  ReplayTask = -1;
  ASSERT_TRUE(r.started) << r.logText();
  // Still the starting value, so the movie read was skipped and did not write a 0.
  EXPECT_EQ(r.reg(600), -7);
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(interval, 0);
  EXPECT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.reg(601), 0x1000000);
  EXPECT_EQ(HOSTrecordingLauncher().launches.size(), 1u);
  EXPECT_EQ(r.reg(10), 1);
}

}  // namespace
