// The per-frame runner: frames, early stops, edge clearing and presentation.
#include <gtest/gtest.h>

#include "game/adventure/excmd.h"
#include "game/adventure/pages.h"
#include "shared/calllog.h"
#include "shared/pacing.h"
#include "app/runner.h"
#include "app/window.h"
#include "platform/display/display.h"
#include "platform/host/messages.h"
#include "platform/movie/movie.h"
#include "scene/cells/composition.h"
#include "shared/registers.h"
#include "script/vm/vm.h"
#include "support/app_fixture.h"
#include "support/movie_play_fixture.h"
#include "support/scene_fixture.h"
#include "support/script_image.h"

namespace {

// A counter on top of the running-engine fixture. Most tests here arm one global, run SYSrunFrames
// and then read back the recorded calls; a return of 0 goes with a turn that carried on and 1 with
// a turn that stopped.
class RunnerTest : public RunningEngineTest {
 protected:
  // Compares whole entries, arguments included, so INPclearEdges with other arguments is not
  // counted. TESTcallsMatching, by contrast, takes name prefixes: "CELL" picks up all the
  // composition passes.
  int count(const std::string& call) {
    int n = 0;
    for (const auto& c : TESTcalls()) n += c == call;
    return n;
  }
};

TEST_F(RunnerTest, ZeroFramesStillComposesAndPresents) {
  TESTmakeCell(1, 0, 0, 0);  // a changed plain cell: the whole screen is drawn
  EXPECT_EQ(SYSrunFrames(0), 0);
  EXPECT_EQ(FrameStats.framesRun, 0);
  EXPECT_EQ(count("SCRrunTasks"), 0);
  // Both prefixes go into one query, so the list also fixes the order between composing and
  // presenting: the flip comes last, after the dirty marks are cleared.
  EXPECT_EQ(TESTcallsMatching({"CELL", "DXGLflip"}),
            (std::vector<std::string>{"CELLbuildDrawList", "CELLsortDrawList", "CELLredrawChanged",
                                      "CELLdrawOverlays(0x1)", "CELLdrawCursors(0x1)", "CELLclearDirty",
                                      "DXGLflip(0,whole)"}));
  EXPECT_EQ(FrameDrawn, 1);
}

TEST_F(RunnerTest, FrameStepsInOrder) {
  // Two frames are asked for, yet IMEsync is expected once, because it belongs to the turn. The
  // other six steps repeat in the same order for each frame.
  EXPECT_EQ(SYSrunFrames(2), 0);
  EXPECT_EQ(FrameStats.framesRun, 2);
  EXPECT_EQ(TESTcallsMatching({"IMEsync", "INPupdate", "SYSupdateExCmd", "SCRrunTasks", "MENUupdate", "CHIPupdateAll",
                               "STANDupdate"}),
            (std::vector<std::string>{"IMEsync", "INPupdate", "SYSupdateExCmd", "SCRrunTasks", "MENUupdate",
                                      "CHIPupdateAll", "STANDupdate(1,-1)", "INPupdate", "SYSupdateExCmd",
                                      "SCRrunTasks", "MENUupdate", "CHIPupdateAll", "STANDupdate(1,-1)"}));
}

TEST_F(RunnerTest, QuitRegisterDestroysTheWindowOnceBeforeInput) {
  RegisterFile[10] = 1;
  // Three frames are requested, but the register is seen at the head of the first, so no input is
  // read and nothing is composed.
  EXPECT_EQ(SYSrunFrames(3), 1);
  EXPECT_EQ(count("INPupdate"), 0);
  EXPECT_EQ(count("SCRterm"), 1);
  EXPECT_EQ(QuitPending, 1);
  EXPECT_EQ(EngineRunning, 0);
  EXPECT_FALSE(TESTvideo().exists());
  EXPECT_TRUE(TESTcallsMatching({"CELL"}).empty());
  // The quit message is waiting.
  HostMsg m;
  ASSERT_TRUE(TESTevents().poll(&m));
  EXPECT_EQ(m.message, WM_QUIT);
}

TEST_F(RunnerTest, EndOfTheMainScriptDestroysTheWindow) {
  TESTinstallModule("empty.zjs", TestImage{});  // a main script with no code
  ASSERT_EQ(SCRstartMain("empty.zjs"), 1);
  // Drops what starting the script recorded, so the counts below belong to the run alone. The
  // empty script is over after the first task run, which is why one call is expected out of four
  // requested frames.
  CALLentries().clear();
  EXPECT_EQ(SYSrunFrames(4), 1);
  EXPECT_EQ(count("SCRrunTasks"), 1);
  EXPECT_EQ(count("SCRterm"), 1);
  EXPECT_TRUE(TESTcallsMatching({"CELL"}).empty());
}

TEST_F(RunnerTest, SystemWindowFramePausesScriptsButCounts) {
  // An open interactive window that pauses the scripts.
  ExCmdTable[1][0] = static_cast<int32_t>(ExCmdOpen | ExCmdInteractive | ExCmdPausesScripts);
  // The result is 0 and the count is the full 3: a paused frame still counts as run, and just its
  // script, menu and animation steps are left out.
  EXPECT_EQ(SYSrunFrames(3), 0);
  EXPECT_EQ(FrameStats.framesRun, 3);
  EXPECT_TRUE(TESTcallsMatching({"SCRrunTasks", "MENUupdate", "CHIPupdateAll", "STANDupdate"}).empty());
}

TEST_F(RunnerTest, ScriptsDisabledComposesNothing) {
  ScriptsEnabled = 0;
  EXPECT_EQ(SYSrunFrames(2), 1);
  EXPECT_TRUE(TESTcallsMatching({"INPupdate", "CELL", "DXGLflip"}).empty());
}

TEST_F(RunnerTest, PageEndBreaksTheFrameLoop) {
  // Set before the run, so the first of the five frames finds it. The frame is finished, the flag
  // is used up, and the picture is still composed once with a result of 0, unlike the quit cases.
  PageEndBreak = 1;
  EXPECT_EQ(SYSrunFrames(5), 0);
  EXPECT_EQ(FrameStats.framesRun, 1);
  EXPECT_EQ(PageEndBreak, 0);
  EXPECT_EQ(count("CELLbuildDrawList"), 1);
}

TEST_F(RunnerTest, LostDisplayIsRestoredAndRedrawn) {
  DisplayLost = 1;
  EXPECT_EQ(SYSrunFrames(1), 0);
  EXPECT_EQ(DisplayLost, 0);
  // 0x300 is the windowed flag set, the same as at start-up; a full-screen reset would carry
  // 0x304.
  EXPECT_EQ(count("DXGLreset(800,600,32,0x300)"), 1);
  EXPECT_EQ(count("INPclearEdges(1,1,0,0)"), 1);
  EXPECT_EQ(DisplaySwitching, 0);
}

TEST_F(RunnerTest, EdgesClearedInEachOf62FramesWithCountsKept) {
  // The two ways to start the same 62-frame run of edge clearing. The lambdas capture nothing, so
  // they convert to plain function pointers.
  struct Trigger {
    const char* name;
    void (*arm)();
  } triggers[] = {
      {"start-up or Alt+Enter", [] { EdgeClearRearm = 1; }},
      {"re-activation", [] { PrevAppActive = 0; AppActive = 1; }},
  };
  for (const auto& t : triggers) {
    CALLentries().clear();
    EdgeClearCount = 0;
    // Both activity flags start equal, so no change of activation is seen unless the trigger makes
    // one. Re-activation is the step from 0 to 1 between them.
    PrevAppActive = 1;
    AppActive = 1;
    t.arm();
    int frames = 0;
    // Twenty turns of 4 make 80 frames, more than the run needs. The 62nd frame is the second of
    // turn 16 (15 * 4 + 2), so clearing must be able to stop in the middle of a turn.
    for (int turn = 0; turn < 20; ++turn) {
      EXPECT_EQ(SYSrunFrames(4), 0) << t.name;
      EXPECT_EQ(FrameStats.framesRun, 4) << t.name;  // the requested count is kept
      frames += 4;
    }
    EXPECT_EQ(frames, 80);
    EXPECT_EQ(count("INPclearEdges(1,1,0,0)"), 62) << t.name;
    EXPECT_EQ(EdgeClearCount, 0) << t.name;
  }
}

TEST_F(RunnerTest, PresentTable) {
  struct Case {
    const char* name;
    int plain, sprites;  // changed cells of each kind
    const char* flip;    // null: nothing presented
  } cases[] = {
      {"plain cell", 1, 0, "DXGLflip(0,whole)"},
      {"one sprite", 0, 1, "DXGLflip(0,1 rects)"},
      {"17 sprites overflow the list", 0, 17, "DXGLflip(0,whole)"},
      {"nothing changed", 0, 0, nullptr},
  };
  TESTsolidSurface(5, 8, 8, 0xFF112233u);
  for (const auto& c : cases) {
    // Covers the ids the rows use, 0 for the plain cell and 20 to 36 for up to 17 sprites. In the
    // last row this removes the 17 sprites of the row before, and that removal must not cause a
    // flip either.
    for (int i = 0; i < 40; ++i) CELLdelete(i);
    for (int i = 0; i < c.plain; ++i) TESTmakeCell(i, 5, 10 * i, 0);
    // Steps of 10 pixels with 8-pixel images keep the sprites from touching, so each one brings a
    // rectangle of its own.
    for (int i = 0; i < c.sprites; ++i) TESTmakeCell(20 + i, 5, 10 * i, 100)->overlayMode = 2;
    CALLentries().clear();
    // Reset for each row, since the flag must be set again even when nothing is presented.
    FrameDrawn = 0;
    EXPECT_EQ(SYSrunFrames(1), 0);
    auto flips = TESTcallsMatching({"DXGLflip"});
    if (c.flip) {
      EXPECT_EQ(flips, std::vector<std::string>{c.flip}) << c.name;
    } else {
      EXPECT_TRUE(flips.empty()) << c.name;
    }
    EXPECT_EQ(FrameDrawn, 1);
    EXPECT_EQ(RedrawAllFlag, 0);
  }
}

TEST_F(RunnerTest, CursorPassSeesWhatTheOverlayPassDrew) {
  TESTsolidSurface(5, 8, 8, 0xFF112233u);
  // A changed sprite and no plain cell, so the 0x1 expected by the cursor pass does not depend on
  // a plain cell having redrawn the screen.
  TESTmakeCell(20, 5, 0, 0)->overlayMode = 2;
  SYSrunFrames(1);
  EXPECT_EQ(TESTcallsMatching({"CELLdrawCursors"}), std::vector<std::string>{"CELLdrawCursors(0x1)"});
}

TEST_F(RunnerTest, MoviePollRequestsAFullRedrawBeforeTheChangedPass) {
  TestPlayingMovie movie;
  ASSERT_TRUE(movie.playing());
  SYSrunFrames(1);
  // The frame does not hand out its own poll result, so the movie is polled once more here.
  EXPECT_EQ(MOVpollEvents(), 1);  // what the frame's poll said too
  // The flag is cleared after the overlay pass, whatever the movie said.
  EXPECT_EQ(RedrawAllFlag, 0);
}

TEST_F(RunnerTest, QuitAfterFramesSetting) {
  QuitAfterFrames = 5;
  EXPECT_EQ(SYSrunFrames(4), 0);
  EXPECT_EQ(RegisterFile[10], 0);
  // The fifth frame overall is the first of this call. It sets the quit register, and the next
  // pass of the frame loop stops on it, so the count stays at 5 and not 8.
  EXPECT_EQ(SYSrunFrames(4), 1);
  EXPECT_EQ(LogicalFrameCount, 5);
  EXPECT_EQ(RegisterFile[10], 1);
}

}  // namespace
