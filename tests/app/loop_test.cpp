// One turn of the main loop: messages first, in order, then pacing.
#include <gtest/gtest.h>

#include "shared/calllog.h"
#include "app/entry.h"
#include "shared/clock.h"
#include "shared/pacing.h"
#include "app/runner.h"
#include "app/window.h"
#include "platform/display/display.h"
#include "platform/host/messages.h"
#include "support/app_fixture.h"

namespace {

using LoopTest = RunningEngineTest;

TEST_F(LoopTest, EveryWaitingMessageIsHandledBeforePacing) {
  // A switch in progress whose finish message waits behind input events.
  FullScreenFlag = 1;
  DisplaySwitching = 1;
  TESTevents().post({WM_MOUSEMOVE, 0, 10 | (20 << 16)});
  TESTevents().post({WM_KEYDOWN, 'A', 30});
  TESTevents().post({WM_SWITCH_FINISHED, 1, 0});
  TESTevents().post({WM_ACTIVATE, 1, 0});
  HOSTclock().advance(16);
  EXPECT_TRUE(SYSloopTurn());
  EXPECT_TRUE(TESTevents().queue().empty());  // the repaint the finish asked for too
  EXPECT_EQ(DisplaySwitching, 0);
  auto calls = TESTcallsMatching({"INPacquire", "IMEsync"});
  EXPECT_EQ(calls, (std::vector<std::string>{"INPacquire(1)", "IMEsync"}));
}

// The test hook runs at the start of each turn, before its messages.
int hookTurns;
size_t queuedAtHook;
void turnHook() {
  ++hookTurns;
  queuedAtHook = TESTevents().queue().size();
}

TEST_F(LoopTest, TheTurnHookRunsBeforeTheMessages) {
  hookTurns = 0;
  SYSturnHook = turnHook;
  TESTevents().post({WM_MOUSEMOVE, 0, 10 | (20 << 16)});
  EXPECT_TRUE(SYSloopTurn());
  EXPECT_TRUE(SYSloopTurn());
  SYSturnHook = nullptr;
  EXPECT_TRUE(SYSloopTurn());
  EXPECT_EQ(hookTurns, 2);
  EXPECT_EQ(queuedAtHook, 0u);  // the second turn's: the first took the message
  EXPECT_TRUE(TESTevents().queue().empty());
}

TEST_F(LoopTest, VirtualClockMovesOnTurnsThatWouldNotSleep) {
  HOSTclock().advance(15);  // one ms short of the period: no sleep
  uint64_t before = HOSTclock().nowMs();
  EXPECT_TRUE(SYSloopTurn());
  EXPECT_EQ(HOSTclock().nowMs(), before + 1);
  EXPECT_TRUE(TESTcallsMatching({"IMEsync"}).empty());
  EXPECT_TRUE(SYSloopTurn());  // now a whole period has passed
  EXPECT_EQ(TESTcallsMatching({"IMEsync"}).size(), 1u);
  // An early turn sleeps the rest of the period less one millisecond.
  before = HOSTclock().nowMs();
  EXPECT_TRUE(SYSloopTurn());
  EXPECT_EQ(HOSTclock().nowMs(), before + 15);
}

// On the real clock an early turn sleeps through the last millisecond too,
// so the turn after it always finds the period over and runs frames.
TEST_F(LoopTest, RealClockEarlyTurnSleepsToTheFrameDeadline) {
  HOSTuseRealClock();  // nothing in this fixture reads the clock from another thread
  FramePacing.lastTick = TIMERnowMs(&ClockState);
  int frameTurns = 0, earlyTurns = 0;
  bool lastWasEarly = false;
  for (int turn = 0; turn < 40 && frameTurns < 4; ++turn) {
    const int32_t ring = FramePacing.ringIndex;
    const int32_t lastTick = FramePacing.lastTick;
    EXPECT_TRUE(SYSloopTurn());
    const bool ranFrames = FramePacing.ringIndex != ring;
    if (ranFrames) {
      ++frameTurns;
    } else {
      EXPECT_FALSE(lastWasEarly) << "two early turns in a row at turn " << turn;
      EXPECT_GE(static_cast<int32_t>(static_cast<uint32_t>(TIMERnowMs(&ClockState)) - static_cast<uint32_t>(lastTick)),
                FramePeriodMs)
          << "turn " << turn << " woke before the deadline";
      ++earlyTurns;
    }
    lastWasEarly = !ranFrames;
  }
  EXPECT_EQ(frameTurns, 4);
  EXPECT_GE(earlyTurns, 1);
  HOSTuseVirtualClock(1000);
}

// A scene that does not change runs its frames but presents none of them.
TEST_F(LoopTest, StillSceneRunsFramesAndPresentsNothing) {
  for (int i = 0; i < 4; ++i) {
    HOSTclock().advance(16);
    EXPECT_TRUE(SYSloopTurn());
  }
  CALLentries().clear();
  for (int i = 0; i < 60; ++i) {
    HOSTclock().advance(16);
    EXPECT_TRUE(SYSloopTurn());
  }
  EXPECT_EQ(TESTcallsMatching({"IMEsync"}).size(), 60u);
  EXPECT_TRUE(TESTcallsMatching({"DXGLflip"}).empty());
}

TEST_F(LoopTest, QuitMessageEndsTheLoop) {
  TESTevents().post({WM_QUIT, 1, 0});
  TESTevents().post({WM_PAINT, 0, 0});
  EXPECT_FALSE(SYSloopTurn());
  EXPECT_TRUE(TESTcallsMatching({"DXGLflip"}).empty());
}

}  // namespace
