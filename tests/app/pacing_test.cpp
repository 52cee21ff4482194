// Frame pacing: how many logical frames a turn runs for a given arrival time.
#include <gtest/gtest.h>

#include <vector>

#include "game/adventure/pages.h"
#include "shared/clock.h"
#include "shared/pacing.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"

namespace {

class PacingTest : public EngineTest {};

struct Turn {
  int32_t now;     // arrival time
  int frames;      // expected result (-1: early)
  int32_t slot;    // expected value in the ring slot just written (ignored when early)
};

void runTurns(const std::vector<Turn>& turns) {
  for (size_t i = 0; i < turns.size(); ++i) {
    int32_t before = FramePacing.ringIndex;
    int32_t wait = 0;
    int frames = SYSpaceTurn(turns[i].now, &wait);
    EXPECT_EQ(frames, turns[i].frames) << "turn " << i << " at " << turns[i].now;
    if (frames >= 0) {
      EXPECT_EQ(FramePacing.lagRing[before], turns[i].slot) << "turn " << i;
    }
  }
}

TEST_F(PacingTest, WorkedExampleFourLateTurnsCatchUpOnce) {
  FramePacing.lastTick = 0;
  // 20 ms apart: lateness 4 each; the fourth turn's sum reaches 16.
  runTurns({{20, 1, 4}, {40, 1, 4}, {60, 1, 4}, {80, 2, 0}});
  for (int32_t v : FramePacing.lagRing) EXPECT_EQ(v, 0);
}

TEST_F(PacingTest, ArrivalTable) {
  // An exact period runs one frame and writes 0; one ms short is early with wait 0.
  FramePacing.lastTick = 100;
  int32_t wait = -5;
  EXPECT_EQ(SYSpaceTurn(115, &wait), -1);
  EXPECT_EQ(wait, 0);
  EXPECT_EQ(SYSpaceTurn(110, &wait), -1);
  EXPECT_EQ(wait, 5);
  runTurns({{116, 1, 0}});
  // One period late: lateness 16 reaches the period at once: (16 + 8) / 16 + 1 = 2 frames.
  runTurns({{116 + 32, 2, 0}});
}

TEST_F(PacingTest, LongStallIsCappedAndKeepsOnlyTheRemainder) {
  for (int32_t late : {1000, 1003, 1009, 1015, 5000}) {
    TESTresetEngine();
    FramePacing.lastTick = 0;
    int32_t slot = FramePacing.ringIndex;
    EXPECT_EQ(SYSpaceTurn(16 + late, nullptr), 8) << late;
    int32_t rest = FramePacing.lagRing[slot];
    EXPECT_GE(rest, -8) << late;
    EXPECT_LE(rest, 7) << late;
  }
}

TEST_F(PacingTest, AheadByAPeriodRunsNoFrame) {
  FramePacing.lastTick = 0;
  FramePacing.lagRing[1] = -10;
  FramePacing.lagRing[2] = -6;
  FramePacing.ringIndex = 0;
  EXPECT_EQ(SYSpaceTurn(16, nullptr), 0);
  EXPECT_EQ(FramePacing.lagRing[1], -10);  // the ring keeps its entries
  EXPECT_EQ(FramePacing.lagSum, -16);
}

TEST_F(PacingTest, FastSkipHalvesThePeriodUnlessLocked) {
  struct Case {
    int32_t skipActive;
    uint32_t playMode;
    int32_t lock;
    bool fast;
  } cases[] = {{1, 0, 0, true}, {0, 0x400, 0, true}, {1, 0x400, 1, false}, {0, 0, 0, false}};
  for (const auto& c : cases) {
    TESTresetEngine();
    SkipActive = c.skipActive;
    PlayModeFlags = c.playMode;
    RegisterFile[150] = c.lock;
    FramePacing.lastTick = 0;
    EXPECT_EQ(SYSpaceTurn(8, nullptr), c.fast ? 1 : -1);
    EXPECT_EQ(FlipWaitVblank, c.fast ? 0 : 1);
    // A long stall: limit 32 in fast skip, 8 otherwise.
    EXPECT_EQ(SYSpaceTurn(10000, nullptr), c.fast ? 32 : 8);
  }
}

TEST_F(PacingTest, CatchUpLimitFollowsTheSetting) {
  for (int limit : {1, 4, 8, 16}) {
    TESTresetEngine();
    MaxCatchUpFrames = limit;
    FramePacing.lastTick = 0;
    EXPECT_EQ(SYSpaceTurn(5000, nullptr), limit);
  }
}

TEST_F(PacingTest, LogicBoundTurnRunsOneFrame) {
  FramePacing.lastTick = 0;
  FrameStats = {4, 40, 9};  // 10 ms of logic per frame, 9 ms of drawing
  EXPECT_EQ(SYSpaceTurn(5000, nullptr), 1);
  TESTresetEngine();
  FramePacing.lastTick = 0;
  FrameStats = {4, 40, 10};
  EXPECT_EQ(SYSpaceTurn(5000, nullptr), 8);
}

TEST_F(PacingTest, ClockCrossingTheSignAndTheWrap) {
  // 2^31 and 2^32 on the 32-bit millisecond clock: differences still hold.
  for (uint32_t base : {0x7FFFFFF8u, 0xFFFFFFF8u}) {
    TESTresetEngine();
    FramePacing.lastTick = static_cast<int32_t>(base);
    runTurns({{static_cast<int32_t>(base + 16u), 1, 0}, {static_cast<int32_t>(base + 36u), 1, 4}});
  }
}

TEST_F(PacingTest, NowMsWrapsWithTheHostCounter) {
  HOSTuseVirtualClock(0xFFFFFFFFull - 5);
  int32_t a = TIMERnowMs(&ClockState);
  HOSTclock().advance(10);
  int32_t b = TIMERnowMs(&ClockState);
  EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a)), 10);
  EXPECT_EQ(static_cast<uint32_t>(b), 4u);
}

TEST_F(PacingTest, RestartAndRebase) {
  HOSTuseVirtualClock(5000);
  FramePacing = {1, {1, 2, 3, 4, 5, 6, 7, 8}, 5, 36};
  SYSrebasePacing();
  EXPECT_EQ(FramePacing.lastTick, 5000);
  EXPECT_EQ(FramePacing.lagRing[0], 1);
  EXPECT_EQ(FramePacing.ringIndex, 5);
  HOSTclock().advance(7);
  SYSrestartPacing();
  EXPECT_EQ(FramePacing.lastTick, 5007);
  for (int32_t v : FramePacing.lagRing) EXPECT_EQ(v, 0);
  EXPECT_EQ(FramePacing.ringIndex, 0);
  EXPECT_EQ(FramePacing.lagSum, 0);
}

// The loop sleeps to a frame's deadline: the virtual clock jumps to it, the
// real one returns no earlier; a deadline already past costs no sleep.
TEST_F(PacingTest, SleepUntilReachesTheDeadlineOnEitherClock) {
  HOSTclock().sleepUntilMs(1016);
  EXPECT_EQ(HOSTclock().nowMs(), 1016u);
  HOSTclock().sleepUntilMs(1010);
  EXPECT_EQ(HOSTclock().nowMs(), 1016u);
  HOSTuseRealClock();
  const uint64_t deadline = HOSTclock().nowMs() + 3;
  HOSTclock().sleepUntilMs(deadline);
  EXPECT_GE(HOSTclock().nowMs(), deadline);
  HOSTuseVirtualClock(1000);
}

}  // namespace
