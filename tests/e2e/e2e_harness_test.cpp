// The end-to-end harness itself, on a tiny game written here: the frame
// script's reader, a run with its input, checkpoints, sound record and
// row counts, the coverage check's verdicts; and one smoke run of the
// sample's title.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "e2e/e2e_coverage.h"
#include "e2e/e2e_game.h"
#include "e2e/e2e_golden.h"
#include "script/command_table.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"
#include "support/sample_copy.h"
#include "support/script_image.h"
#include "support/script_harness.h"
#include "support/sound_fixture.h"

namespace {

// Reads one script that holds each kind of event, then a series of scripts with one mistake each.
TEST(E2EframeScriptTest, EveryEventAndItsMistakes) {
  const E2Escript s = E2EparseFrameScript(
      "# a comment line\n"
      "\n"
      "10 key LCtrl down   # held\n"
      "12 key Return up\n"
      "3 tap Escape\n"
      "4 move 400 300\n"
      "5 click 10 20\n"
      "6 click 10 20 right\n"
      "7 wheel +2\n"
      "8 wheel -1\n"
      "9 compose \xE3\x81\x9F\xE3\x82\x8D 1\n"
      "9 compose \xE3\x81\x9F\n"
      "11 commit \xE3\x82\xBF\xE3\x83\xAD\n"
      "20 checkpoint title\n");
  ASSERT_EQ(s.error, "");
  // Fourteen lines give twelve events, as the comment and the blank line give none. They stay in
  // the order written, not sorted by frame: the indexes below count on frame 10 coming before
  // frame 3.
  ASSERT_EQ(s.events.size(), 12u);
  const E2Eevent& ctrl = s.events[0];
  EXPECT_EQ(ctrl.frame, 10);
  EXPECT_EQ(ctrl.kind, E2Eevent::Key);
  EXPECT_EQ(ctrl.scancode, 224);  // the left Ctrl's USB usage
  EXPECT_TRUE(ctrl.down);
  EXPECT_EQ(ctrl.line, 3);
  // SDL scancodes follow the USB usages here too: 40 is Return and 41, below, is Escape.
  EXPECT_EQ(s.events[1].scancode, 40);
  EXPECT_FALSE(s.events[1].down);
  EXPECT_EQ(s.events[2].kind, E2Eevent::Tap);
  EXPECT_EQ(s.events[2].scancode, 41);
  EXPECT_EQ(s.events[3].kind, E2Eevent::Move);
  EXPECT_EQ(s.events[3].x, 400);
  EXPECT_EQ(s.events[3].y, 300);
  // The first click names no button and falls back to left; the second names right, which is 3.
  EXPECT_EQ(s.events[4].button, 1);
  EXPECT_EQ(s.events[5].button, 3);
  EXPECT_EQ(s.events[6].notches, 2);
  EXPECT_EQ(s.events[7].notches, -1);
  EXPECT_EQ(s.events[8].kind, E2Eevent::Compose);
  // The cursor counts characters, not bytes: the text is two characters in six bytes, and 1 stands
  // between them.
  EXPECT_EQ(s.events[8].cursor, 1);
  EXPECT_EQ(s.events[9].cursor, -1);
  EXPECT_EQ(s.events[10].kind, E2Eevent::Commit);
  EXPECT_EQ(s.events[10].text, "\xE3\x82\xBF\xE3\x83\xAD");
  EXPECT_EQ(s.events[11].kind, E2Eevent::Checkpoint);
  EXPECT_EQ(s.events[11].text, "title");

  const struct {
    const char* line;
    const char* error;
  } bad[] = {
      {"x tap Return", "line 2: \"x\" is no frame number"},
      {"-1 tap Return", "line 2: \"-1\" is no frame number"},
      {"5", "line 2: a frame and an event are needed"},
      {"5 tap Nokey", "line 2: no key is named \"Nokey\""},
      {"5 key Return sideways", "line 2: key: down or up, not \"sideways\""},
      {"5 key Return", "line 2: key: wrong number of words"},
      {"5 click 1 2 thumb", "line 2: click: left, right or middle, not \"thumb\""},
      {"5 move 1", "line 2: move: wrong number of words"},
      {"5 move 1 y", "line 2: move: x and y are numbers"},
      {"5 wheel 2", "line 2: wheel: +n or -n notches"},
      {"5 wheel +0", "line 2: wheel: +n or -n notches"},
      {"5 compose a b", "line 2: compose: the cursor is a number"},
      {"5 checkpoint", "line 2: checkpoint: one name"},
      {"5 jump 3", "line 2: no event is called \"jump\""},
  };
  for (const auto& b : bad) {
    const E2Escript e = E2EparseFrameScript(std::string("1 tap Up\n") + b.line + "\n");
    EXPECT_EQ(e.error, b.error) << b.line;
    EXPECT_TRUE(e.events.empty()) << b.line;
  }
  EXPECT_EQ(E2EreadFrameScript("/nonexistent/x.input").error, "cannot read /nonexistent/x.input");
}

// A tiny game: a blue screen whose red square appears, with a tone, once
// Return is pressed; the pointer's position kept in @101/@102.
const char* const TinyGame =
    ":main\n"
    "SMake 1, 800, 600\n"
    "SFillR 1, 0, 0, -1, -1, 0xFF204060\n"
    "SMake 2, 100, 100\n"
    "SFillR 2, 0, 0, -1, -1, 0xFFFF0000\n"
    "CMake 0, 1, 0, 0, 800, 600, 0, 0, 0, 0\n"
    "CShow 0, 1\n"
    "CMake 1, 2, 0, 0, 100, 100, 50, 60, 0, 1\n"
    ":wait\n"
    "@101 = %MouseX\n"
    "@102 = %MouseY\n"
    "KeyJump 0x10, 0, \"pressed\"\n"
    "Wait 1\n"
    "Jump \"wait\"\n"
    ":pressed\n"
    "@100 = @100 + 1\n"
    "CShow 1, 1\n"
    "PcmPlay 20, \"tone\", -1, 0, 100, 100\n"
    "Wait 1\n"
    "Jump \"wait\"\n";

void writeTinyGame(const TempDir& game) {
  TESTwriteSources(game.str(), {{"_system.zjs", TinyGame}});
  std::filesystem::create_directories(game.path() / "Sound");
  TESTwriteSources(game.str(), {{"Sound/tone.wav", [] {
                                   const auto b = TESTwavFile(1, 16, 44100, TESTpcmBytes(TESTrampPcm(4410, 1)));
                                   // Built from the iterators, the string keeps the zero bytes of
                                   // the WAV data, which a C string would end at.
                                   return std::string(b.begin(), b.end());
                                 }()}});
}

// Follows one key press through the whole run: the register it changes, the picture, the sound and
// the row counts.
TEST(E2ErunTest, InputReachesTheGameAndCheckpointsSeeThePicture) {
  TempDir game;
  writeTinyGame(game);
  E2Eoptions o;
  o.gameFolder = game.str();
  // The start-up ignores keys for about a second (62 frames).
  o.input =
      "70 move 123 45\n"
      "75 checkpoint before\n"
      "80 tap Return\n"
      "81 checkpoint pressed\n"
      "82 checkpoint after\n"
      "90 checkpoint stop\n"
      "95 checkpoint never\n";
  // Well above what the script needs, so that the run is ended by the stop checkpoint and not by
  // this limit.
  o.frames = 200;
  o.countRows = true;
  std::map<std::string, E2Eimage> seen;
  std::map<std::string, int32_t> presses;
  o.checkpoint = [&](const std::string& name, const E2Eimage& image) {
    seen[name] = image;
    // Copied at the checkpoint because the script goes on running and the register file holds only
    // its present value.
    presses[name] = RegisterFile[100];
    // Returning false at frame 90 leaves the checkpoint of frame 95 unreached, and the error
    // expected below is the report of that.
    return name != "stop";
  };
  int64_t everyFrames = 0;
  o.everyFrame = [&](int64_t) { ++everyFrames; };
  const E2Eresult r = E2Erun(o);
  EXPECT_EQ(r.error, "checkpoint never at frame 95 was never reached");
  EXPECT_EQ(r.checkpoints, (std::vector<std::string>{"before", "pressed", "after", "stop"}));
  EXPECT_EQ(r.frames, 90);  // the stop ends the program before another frame
  EXPECT_EQ(everyFrames, 91);  // 0 to 90 frames run
  // The key goes down at frame 80 and up at 81, and the script's loop tests it in each frame, so a
  // count of 1 shows that one tap is taken once.
  EXPECT_EQ(r.reg(100), 1);
  EXPECT_EQ(r.reg(101), 123);
  EXPECT_EQ(r.reg(102), 45);
  // Frame 80 sees the key; the picture after 81 frames shows the square.
  EXPECT_EQ(presses["before"], 0);
  EXPECT_EQ(presses["pressed"], 1);
  ASSERT_EQ(seen["before"].size(), 800u * 600u);
  // The square covers x 50 to 149 and y 60 to 159. So (60, 70) lies in it and turns red, while
  // (200, 70) keeps the background. The expected values have no top byte, as E2Epixel gives
  // 0xRRGGBB.
  EXPECT_EQ(E2Epixel(seen["before"], 60, 70), 0x204060u);
  EXPECT_EQ(E2Epixel(seen["pressed"], 60, 70), 0xFF0000u);
  EXPECT_EQ(E2Epixel(seen["pressed"], 200, 70), 0x204060u);
  // Exactly the square's 10000 pixels change; one more would mean that something else was drawn
  // between the two checkpoints.
  EXPECT_EQ(E2EdifferingPixels(seen["before"], seen["pressed"]), 100u * 100u);
  // Nothing moves after the press, so the picture of the last frame is still that of frame 81.
  EXPECT_EQ(E2EdifferingPixels(seen["pressed"], r.lastImage), 0u);
  // The tone's one start, in the frame that pressed.
  ASSERT_EQ(r.sounds.size(), 1u) << r.logText();
  EXPECT_EQ(r.sounds[0].channel, 20);
  // The script says only "tone". The recorded source is the engine's own spelling, with a
  // backslash and a capital extension, although the file on disk is Sound/tone.wav.
  EXPECT_EQ(r.sounds[0].source, "Sound\\tone.WAV");
  EXPECT_EQ(r.sounds[0].frame, 80);
  // The rows ran as often as the script says.
  ASSERT_EQ(r.rowCounts.size(), static_cast<size_t>(CommandCount));
  EXPECT_EQ(r.rowCounts[static_cast<size_t>(TESTcommand("PcmPlay"))], 1u);
  EXPECT_EQ(r.rowCounts[static_cast<size_t>(TESTcommand("SMake"))], 2u);
  // The loop reaches KeyJump once in each of frames 0 to 89. Frame 80 is no exception: it jumps to
  // the pressed part, which waits a frame before going back.
  EXPECT_EQ(r.rowCounts[static_cast<size_t>(TESTcommand("KeyJump"))], 90u);
  EXPECT_EQ(r.rowCounts[static_cast<size_t>(TESTcommand("MsgBox"))], 0u);
}

// Two runs from the same options must agree.
TEST(E2ErunTest, TheSameRunGivesTheSamePicture) {
  TempDir game;
  writeTinyGame(game);
  E2Eoptions o;
  o.gameFolder = game.str();
  o.input = "80 tap Return\n";
  o.frames = 90;
  // Both runs share one process and one folder, so state left over from the first would show up in
  // the second.
  const E2Eresult a = E2Erun(o), b = E2Erun(o);
  EXPECT_EQ(a.exitCode, b.exitCode);
  EXPECT_EQ(E2EdifferingPixels(a.lastImage, b.lastImage), 0u);
  // Proves that the tap arrived; without it, two runs that both missed the key would agree just as
  // well.
  EXPECT_EQ(a.reg(100), 1);
  // A malformed script is reported through the result's error, with the parser's own message.
  o.input = "5 tap Nokey\n";
  EXPECT_EQ(E2Erun(o).error, "line 1: no key is named \"Nokey\"");
}

// The message boxes take the run's answers, the launches are the run's
// own, and nothing is left from a run before.
TEST(E2ErunTest, BoxesTakeTheRunsAnswersAndLaunchesAreRecorded) {
  TempDir game;
  TESTwriteSources(game.str(), {{"_system.zjs",
                                 ":main\n"
                                 "MsgBox 0x203, 700, 600\n"
                                 "ShellExec 0x20, \"docs\\\\readme.txt\", \"\"\n"
                                 ":idle\n"
                                 "Wait 1\n"
                                 "Jump \"idle\"\n"},
                                {"docs/readme.txt", "read me"}});
  // Planted before the run: if the recorder were not emptied at the start, two launches would be
  // counted below instead of one.
  HOSTrecordingLauncher().launches.push_back({"stale", "x", {"x"}, "", false});
  E2Eoptions o;
  o.gameFolder = game.str();
  o.frames = 5;
  o.boxAnswers = {2};  // Cancel
  const E2Eresult r = E2Erun(o);
  ASSERT_EQ(r.boxes.size(), 1u) << r.logText();
  EXPECT_EQ(r.boxes[0].answer, 2);
  // Register 600 is the one named by the last operand of MsgBox, so this shows that the answer got
  // back to the script.
  EXPECT_EQ(r.reg(600), 0x2000000);
  ASSERT_EQ(r.launches.size(), 1u) << r.logText();
  EXPECT_EQ(r.launches[0].routine, "SHELLopen");
  // The script gives a relative path with a backslash, doubled there as an escape; the launcher
  // must receive the full host path inside the game folder.
  EXPECT_EQ(r.launches[0].argv.back(), (game.path() / "docs" / "readme.txt").string());
}

TEST(E2EgoldenTest, TheFontsHash) {
  TempDir d;
  TESTwriteSources(d.str(), {{"Dat/abc.txt", "abc"}});
  // The well-known SHA-256 test value for the three bytes abc, so a newline added to the file
  // would fail here.
  EXPECT_EQ(E2Esha256((d.path() / "Dat" / "abc.txt").string()),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(E2Esha256((d.path() / "none").string()), "");
  EXPECT_NE(E2EfontFile(), "") << "IPAGothic (fonts-ipafont-gothic) is not installed";
}

// The counts come from a real run, so the report and the check are tried on what E2Erun delivers.
TEST(E2EcoverageTest, ListedRowsThatRanAndUnlistedRowsThatDidNotFail) {
  TempDir game;
  writeTinyGame(game);
  E2Eoptions o;
  o.gameFolder = game.str();
  // Three frames without input are enough: the rows before the loop run, and the pressed part is
  // never reached.
  o.frames = 3;
  o.countRows = true;
  const E2Eresult r = E2Erun(o);
  const std::vector<std::string> never = E2EcoverageReport(r.rowCounts);
  auto has = [&](const std::string& n) { return std::find(never.begin(), never.end(), n) != never.end(); };
  EXPECT_TRUE(has("MsgBox"));
  EXPECT_TRUE(has("+#19"));  // a name two rows share
  EXPECT_FALSE(has("SMake"));
  EXPECT_FALSE(has("EndIf"));  // a do-nothing row
  EXPECT_FALSE(has(")"));      // no handler

  // A list naming exactly the rows that never ran passes.
  std::string all;
  // A line of the list is the row's name, then spaces, then the reason.
  for (const std::string& n : never) all += n + "  not in the tiny game\n";
  // Called without a wrapper: a failure raised inside it would fail this test, which is how
  // passing is checked.
  E2EcheckCoverage(r.rowCounts, all);
  // Listed and ran; unlisted and never ran.
  EXPECT_NONFATAL_FAILURE(E2EcheckCoverage(r.rowCounts, all + "SMake  the screen\n"),
                          "SMake ran, but the exclusion list says: the screen");
  // The same list without MsgBox. The macro below accepts exactly one failure, so no other row may
  // be complained about.
  std::string less;
  for (const std::string& n : never)
    if (n != "MsgBox") less += n + "  not in the tiny game\n";
  EXPECT_NONFATAL_FAILURE(E2EcheckCoverage(r.rowCounts, less), "MsgBox never ran and is not in the exclusion list");

  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"MsgBox\n", "line 1: MsgBox has no reason"},
      {"# note\nNoSuchRow  why\n", "line 2: NoSuchRow is no command row"},
      {"EndIf  why\n", "line 1: EndIf never counts (no handler, or a do-nothing row)"},
      {"MsgBox  a\nMsgBox  b\n", "line 2: MsgBox is listed twice"},
  };
  for (const auto& b : bad) {
    // Fresh for each list, so that a message from the one before cannot pass for this one's.
    std::string error;
    E2EreadExclusions(b.text, &error);
    EXPECT_EQ(error, b.error) << b.text;
  }
  std::string error;
  // The real list is only read here, for its form and its names; the tiny game runs far too few
  // rows to be checked against it.
  const auto committed = E2EreadExclusions(
      TESTreadHostFile(std::string(QARN_SOURCE_DIR) + "/tests/e2e/coverage_exclusions.txt"), &error);
  EXPECT_EQ(error, "") << "the committed list";
  EXPECT_TRUE(committed.count("WinMenu"));
}

}  // namespace
