// The engine's millisecond clock and the frame pacing of the main loop.
#pragma once
#include <cstdint>

// A clock: every reader takes whole milliseconds from the host's monotonic
// counter. Instances only count references; the global one is ClockState.
struct Clock {
  int32_t clockKind;  // 2: the monotonic counter (the only source here)
  double clockUnit;   // 0.001
  uint32_t lastMs;    // reading at the previous lap
  int64_t lastCounter;
};
extern Clock ClockState;
extern int32_t clockRefs;

void TIMERinit(Clock* clock);
void TIMERterm(Clock* clock);
double TIMERlap(Clock* clock, double unit);
// The low 32 bits of the monotonic millisecond count; users take differences.
int32_t TIMERnowMs(const Clock* clock);

struct FramePacingRec {
  int32_t lastTick;
  int32_t lagRing[8];
  int32_t ringIndex;
  int32_t lagSum;
};
extern FramePacingRec FramePacing;

extern const int32_t FramePeriodMs;  // 16
extern int32_t MaxCatchUpFrames;     // 8 at start; 1, 4, 8 or 16

struct FrameStatsRec {
  int32_t framesRun, logicMs, drawMs;
};
extern FrameStatsRec FrameStats;

extern int32_t FlipWaitVblank;  // 0 in fast skip
// The logical frames the frame runner was asked for in this turn.
extern int32_t RequestedFrames;

void SYSrestartPacing();
void SYSrebasePacing();

// One pacing decision at time `now`: returns the frames the turn runs, or -1
// when the turn is early (then *waitMs is the time to sleep, perhaps <= 0).
int SYSpaceTurn(int32_t now, int32_t* waitMs);
