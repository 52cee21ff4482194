// The window procedure, the window/full-screen switches and window placement.
#include <gtest/gtest.h>

#include <cstring>

#include "game/adventure/cursor.h"
#include "game/adventure/excmd.h"
#include "game/adventure/globaldata.h"
#include "platform/input/input.h"
#include "shared/calllog.h"
#include "app/entry.h"
#include "app/runner.h"
#include "app/window.h"
#include "platform/display/display.h"
#include "shared/clock.h"
#include "platform/host/messages.h"
#include "platform/movie/movie.h"
#include "shared/registers.h"
#include "support/app_fixture.h"
#include "support/movie_play_fixture.h"

namespace {

// Splits message handling in two. send calls the window procedure directly, and pump then delivers
// what that call posted, so a test can look at the state between the two, such as a display switch
// that has begun but not finished.
class WindowTest : public RunningEngineTest {
 protected:
  int64_t send(uint32_t m, uint64_t w = 0, int64_t l = 0) { return WINmainProc(MainWindow, m, w, l); }
  void pump() { SYSdispatchMessages(); }
  // Matches the whole recorded string with its arguments, so a reset to full screen and one back
  // to the window are counted apart.
  int count(const std::string& call) {
    int n = 0;
    for (const auto& c : TESTcalls()) n += c == call;
    return n;
  }
};

TEST_F(WindowTest, AltEnterSwitchesInTwoHalvesAndIgnoresASecondRequest) {
  send(WM_SYSKEYDOWN, VK_RETURN);
  EXPECT_EQ(FullScreenFlag, 1);
  EXPECT_TRUE(TESTvideo().fullScreen());
  // Stays set until the finish message is handled in pump. During that time a further Alt+Enter is
  // dropped, which is why one reset is counted below.
  EXPECT_EQ(DisplaySwitching, 1);
  EXPECT_EQ(EdgeClearRearm, 1);
  EXPECT_EQ(ScriptsEnabled, 1);
  EXPECT_EQ(DisplayDevice.flags & 4u, 4u);
  send(WM_SYSKEYDOWN, VK_RETURN);  // ignored: the first switch has not finished
  EXPECT_EQ(FullScreenFlag, 1);
  EXPECT_EQ(count("DXGLreset(800,600,32,0x304)"), 1);
  pump();
  EXPECT_EQ(DisplaySwitching, 0);
  EXPECT_EQ(DisplayResetting, 0);
  EXPECT_TRUE(TESTvideo().visible());
  EXPECT_EQ(SAVgetGlobalFlag(21), 1);
  EXPECT_EQ(RegisterFile[31], 1);
  EXPECT_GE(count("DXGLflip(0,whole)"), 1);
  // And back.
  send(WM_SYSKEYDOWN, VK_RETURN);
  pump();
  EXPECT_EQ(FullScreenFlag, 0);
  EXPECT_FALSE(TESTvideo().fullScreen());
  EXPECT_EQ(SAVgetGlobalFlag(21), 0);
  // The same six steps each way; just the display flags differ. Movies are suspended and surfaces
  // saved before the reset, and the movies resume after it.
  EXPECT_EQ(TESTcallsMatching({"MOVsuspendAll", "DXGLsaveSurfaces", "DXGLreset", "MOVresumeAll", "INPrecreate",
                               "OGGrefresh"}),
            (std::vector<std::string>{"MOVsuspendAll", "DXGLsaveSurfaces", "DXGLreset(800,600,32,0x304)",
                                      "MOVresumeAll", "INPrecreate", "OGGrefresh", "MOVsuspendAll", "DXGLsaveSurfaces",
                                      "DXGLreset(800,600,32,0x300)", "MOVresumeAll", "INPrecreate", "OGGrefresh"}));
}

TEST_F(WindowTest, AMovieKeepsItsPlaceAcrossASwitch) {
  TestPlayingMovie movie;
  ASSERT_TRUE(movie.playing());
  HOSTclock().advance(200);
  const int64_t before = MovieSlotTable[0].player->position();
  // Positions are in units of 100 ns: 200 ms are 2,000,000, and the 100 ms further down add
  // 1,000,000.
  EXPECT_EQ(before, 2000000);
  send(WM_SYSKEYDOWN, VK_RETURN);
  // Checked before pump: the movie is suspended and resumed within the first half of the switch,
  // so nothing is left on the stack while the finish message waits.
  EXPECT_EQ(MovieSuspendStack.depth, 0);
  EXPECT_EQ(MovieSlotTable[0].player->position(), before);
  EXPECT_EQ(MovieSlotTable[0].paused, 0);
  pump();
  HOSTclock().advance(100);
  EXPECT_EQ(MovieSlotTable[0].player->position(), before + 1000000);
}

TEST_F(WindowTest, SwitchKeepsCursorAndMouse) {
  std::strcpy(CursorName, "arrow.cur");
  InputState.mouseX = 123;
  InputState.mouseY = 45;
  send(WM_SYSKEYDOWN, VK_RETURN);
  pump();
  // The cursor is unloaded first and later loaded again by its kept name. The mouse is put back to
  // its stored place after both steps.
  EXPECT_EQ(TESTcallsMatching({"INPloadCursor", "INPwarpCursor"}),
            (std::vector<std::string>{"INPloadCursor(null)", "INPwarpCursor(123,45)", "INPloadCursor(arrow.cur)",
                                      "INPwarpCursor(123,45)"}));
}

TEST_F(WindowTest, LosingActivationInFullScreenReturnsToTheWindow) {
  // Each flag marks a moment when losing activation must not start a switch back. The plain row
  // has none, hence the null pointer.
  struct Case {
    const char* what;
    int32_t* flag;
    bool leaves;
  } cases[] = {{"plain", nullptr, true},
               {"recreating", &DeviceRecreating, false},
               {"movie closing", &MovieClosing, false},
               {"quitting", &QuitPending, false}};
  for (const auto& c : cases) {
    // Rows that do not leave end in full screen. Without this reset the next Alt+Enter would go to
    // the window instead, and a switch still marked as running would make it ignored.
    FullScreenFlag = 0;
    DisplaySwitching = 0;
    send(WM_SYSKEYDOWN, VK_RETURN);
    pump();
    ASSERT_EQ(FullScreenFlag, 1) << c.what;
    // Set after the switch has finished, so that it bears on the loss of activation alone.
    if (c.flag) *c.flag = 1;
    send(WM_ACTIVATEAPP, 0);
    EXPECT_EQ(AppActive, 0);
    EXPECT_EQ(FullScreenFlag, c.leaves ? 0 : 1) << c.what;
    // Delivers the finish message of a switch back, so that it does not wait in the queue for the
    // next row.
    pump();
    if (c.flag) *c.flag = 0;
  }
  send(WM_ACTIVATEAPP, 1);
  EXPECT_EQ(AppActive, 1);
}

// The requests waiting in the system windows' queue.
std::vector<int32_t> queued() { return {ExCmdQueue.words, ExCmdQueue.words + ExCmdQueue.count}; }

TEST_F(WindowTest, CloseButtonAsksTheScripts) {
  send(WM_SYSCOMMAND, SC_CLOSE);
  // The button itself ends nothing: it queues a request for the scripts, and the engine is still
  // running afterwards.
  EXPECT_EQ(queued(), std::vector<int32_t>{0x101});
  EXPECT_EQ(EngineRunning, 1);
  // With the confirmation open, its exit request goes behind the open.
  ExCmdQueue = {};
  ExCmdTable[1][0] = 1 << 30;
  send(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_EQ(queued(), (std::vector<int32_t>{0x101, 0x1F1}));
  // A running movie is closed first; a pending quit asks nothing.
  {
    TestPlayingMovie movie;
    ASSERT_TRUE(movie.playing());
    CALLentries().clear();
    send(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_EQ(count("MOVclose(-1)"), 1);
    EXPECT_EQ(MOVanyPlaying(), 0);
  }
  ExCmdQueue = {};
  // The register that the frame runner quits on. Once it is set, there is no point in asking for
  // confirmation.
  RegisterFile[10] = 1;
  send(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_TRUE(queued().empty());
}

TEST_F(WindowTest, AltF4QuitsWithoutAsking) {
  send(WM_SYSKEYDOWN, VK_F4);
  // The key just sets the quit register. The window goes down when the frame runner next looks at
  // it, not inside this call.
  EXPECT_EQ(RegisterFile[10], 1);
  EXPECT_EQ(ExCmdQueue.count, 0);
  EXPECT_EQ(send(WM_SYSKEYDOWN, VK_MENU), 0);
  EXPECT_EQ(send(WM_SYSKEYDOWN, VK_F10), 0);
}

TEST_F(WindowTest, SizeAndMaximizeAreIgnored) {
  send(WM_SYSCOMMAND, SC_SIZE);
  send(WM_SYSCOMMAND, SC_MAXIMIZE);
  EXPECT_EQ(FullScreenFlag, 0);
  // Nothing at all may be recorded, which relies on the fixture handing over an empty log.
  EXPECT_TRUE(TESTcalls().empty());
}

TEST_F(WindowTest, CloseThenDestroyShutDownOnce) {
  send(WM_CLOSE);
  EXPECT_EQ(EngineRunning, 0);
  EXPECT_EQ(ScriptsEnabled, 0);
  EXPECT_EQ(QuitPending, 1);
  EXPECT_EQ(count("SCRterm"), 1);
  send(WM_CLOSE);  // nothing more
  // The shutdown is guarded against a second run, but a destroy posts a quit message even so. The
  // second close posts none, which makes two in total.
  send(WM_DESTROY);
  EXPECT_EQ(count("SCRterm"), 1);
  int quits = 0;
  HostMsg m;
  while (TESTevents().poll(&m)) quits += m.message == WM_QUIT;
  EXPECT_EQ(quits, 2);  // the close's and the later destroy's
}

TEST_F(WindowTest, QuittingFromFullScreenRemembersIt) {
  send(WM_SYSKEYDOWN, VK_RETURN);
  pump();
  CALLentries().clear();
  send(WM_DESTROY);
  EXPECT_EQ(FullScreenFlag, 0);
  // Shutdown goes back to the window before it ends, and that must not be saved as the player's
  // choice.
  EXPECT_EQ(SAVgetGlobalFlag(21), 1);
  EXPECT_EQ(CursorMode[0], 0);
  pump();  // the finish message of the switch back keeps flag 21
  EXPECT_EQ(SAVgetGlobalFlag(21), 1);
  // After a normal switch the finish message shows the window again; after a quit it must stay
  // hidden.
  EXPECT_FALSE(TESTvideo().visible());
}

TEST_F(WindowTest, WheelAccumulatesSignedHighWords) {
  // -240 as 16 bits is 0xFF10. It is widened to 64 bits before the shift, which would overflow an
  // int. Read back with its sign, -240 + 120 gives -120; read as unsigned, the total would be
  // 65416.
  send(WM_MOUSEWHEEL, static_cast<uint64_t>(static_cast<uint16_t>(-240)) << 16);
  send(WM_MOUSEWHEEL, 120u << 16);
  EXPECT_EQ(WheelAccum, -120);
}

TEST_F(WindowTest, MovesAreStoredOnlyInAWindowWhileScriptsRun) {
  // Packs two signed 16-bit coordinates as WM_MOVE carries them, so -5 travels as 0xFFFB and has
  // to be sign-extended on arrival.
  auto at = [](int x, int y) { return static_cast<int64_t>((x & 0xFFFF) | ((y & 0xFFFF) << 16)); };
  send(WM_MOVE, 0, at(30, -5));
  EXPECT_EQ(SAVgetGlobalValue(11), 30 + 0x10000);
  // Positions are stored with 0x10000 added, here 65531. That keeps a position of 0 or below apart
  // from a stored 0, which means no position.
  EXPECT_EQ(SAVgetGlobalValue(12), -5 + 0x10000);
  ScriptsEnabled = 0;
  send(WM_MOVE, 0, at(70, 70));
  EXPECT_EQ(SAVgetGlobalValue(11), 30 + 0x10000);
}

TEST_F(WindowTest, PaintPresentsWhileScriptsRun) {
  send(WM_PAINT);
  ScriptsEnabled = 0;
  send(WM_PAINT);
  EXPECT_EQ(count("DXGLflip(0,whole)"), 1);
  // An answer of 1 tells the system that the cursor has been set. The scripts are still off at
  // this point, so the cursor does not depend on them.
  EXPECT_EQ(send(WM_SETCURSOR), 1);
  EXPECT_EQ(count("INPupdateCursor(1)"), 1);
}

TEST_F(WindowTest, ActivationReachesTheInputDevices) {
  send(WM_ACTIVATE, 1);
  // The low word holds the activation state and the high word the minimised mark. Testing the
  // whole value for non-zero would wrongly take the devices here.
  send(WM_ACTIVATE, 0x10000);  // minimised, inactive
  EXPECT_EQ(TESTcallsMatching({"INPacquire"}), (std::vector<std::string>{"INPacquire(1)", "INPacquire(0)"}));
}

TEST_F(WindowTest, FitPositionTable) {
  // A 1280 x 1024 desktop with a 40-pixel panel at the bottom, 4-pixel frame
  // and a 24-pixel caption; the window's client area is 800 x 600.
  VideoGeometry g;
  g.screenWidth = 1280;
  g.screenHeight = 1024;
  g.workArea = {0, 0, 1280, 984};
  g.borderLeft = g.borderRight = g.borderBottom = 4;
  g.borderTop = 28;
  TESTvideo().geometry_ = g;
  // Positions are those of the client area; with its frame the window is 808 x 632. Centring uses
  // the whole screen: (1280 - 808) / 2 + 4 = 240 and (1024 - 632) / 2 + 28 = 224. The limits use
  // the work area: x from 4 to 1280 - 808 + 4 = 476, y from 28 to 984 - 632 + 28 = 380.
  struct Case {
    int32_t v11, v12;  // stored values (0: none)
    int x, y;          // the position in force afterwards
    bool stored;       // the values were rewritten
  } cases[] = {
      {0, 0, 240, 224, true},                               // first start: centred
      {100 + 0x10000, 50 + 0x10000, 100, 50, false},        // on screen: kept
      {-900 + 0x10000, 50 + 0x10000, 4, 50, true},          // far left: to the work area's left
      {3000 + 0x10000, 50 + 0x10000, 476, 50, true},        // far right
      {100 + 0x10000, -500 + 0x10000, 100, 28, true},       // caption above the top
      {100 + 0x10000, 2000 + 0x10000, 100, 380, true},      // below the panel
      {0x7FFFFFFF, 0x7FFFFFFF, 476, 380, true},             // damaged global save file
  };
  for (const auto& c : cases) {
    SAVsetGlobalValue(11, c.v11);
    SAVsetGlobalValue(12, c.v12);
    TESTvideo().setPosition(100, 100);
    // Must follow the two stores above, which would otherwise be taken for a rewrite by
    // WINfitPosition in the check below.
    CALLentries().clear();
    int x = -1, y = -1;
    EXPECT_EQ(WINfitPosition(&x, &y), 1);
    EXPECT_EQ(x, c.x) << c.v11 << "," << c.v12;
    EXPECT_EQ(y, c.y) << c.v11 << "," << c.v12;
    EXPECT_EQ(!TESTcallsMatching({"SAVsetGlobalValue"}).empty(), c.stored) << c.v11 << "," << c.v12;
    // Holds for kept and corrected rows alike: afterwards the stored value and the returned
    // position agree, so the next start finds a position that fits.
    EXPECT_EQ(SAVgetGlobalValue(11), x + 0x10000);
  }
}

TEST_F(WindowTest, ScreenSaverSwitchAnswersOne) {
  // Switching on and switching off give the same answer, so the result does not tell which state
  // was in force.
  EXPECT_EQ(SYSsetMessageHook(MainWindow, 1, 1), 1);
  EXPECT_EQ(SYSsetMessageHook(MainWindow, 1, 0), 1);
}

TEST_F(WindowTest, MessageBoxesAnswerFromTheQueueThenUnattended) {
  HOSTheadlessBoxAnswers().push_back(IDRETRY);
  EXPECT_EQ(SYSmessageBox(MainWindow, "Cannot open file 'x'", "Qarn", MB_RETRYCANCEL), IDRETRY);
  // With the queue empty, each kind of box gets its declining answer, cancel or no, and a box with
  // one button gets that button, so an unattended run never waits.
  EXPECT_EQ(SYSmessageBox(MainWindow, "a", "b", MB_RETRYCANCEL), IDCANCEL);
  EXPECT_EQ(SYSmessageBox(MainWindow, "a", "b", MB_YESNO), IDNO);
  EXPECT_EQ(SYSmessageBox(MainWindow, "a", "b", MB_OK), IDOK);
  // Boxes answered from the queue are recorded as well as the unattended ones. The check is an
  // ASSERT because the next line reads entry 0.
  ASSERT_EQ(HOSTheadlessBoxesShown().size(), 4u);
  EXPECT_EQ(HOSTheadlessBoxesShown()[0].text, "Cannot open file 'x'");
}

}  // namespace
