/*
 * Turns clock readings into the number of logic frames each turn of the main loop runs.
 * SYSpaceTurn measures the time since the last accepted tick, keeps each turn's lateness in a
 * ring, and asks for extra frames once the summed lateness reaches a period. SYSrestartPacing
 * clears that history, while SYSrebasePacing moves only the tick, so a pause before it does not
 * count as lag.
 */
#include "shared/pacing.h"

#include "shared/play_mode.h"
#include "shared/clock.h"
#include "shared/registers.h"
#include "shared/arith.h"

Clock ClockState = {2, 0.001, 0, 0};
int32_t clockRefs;
FramePacingRec FramePacing;
const int32_t FramePeriodMs = 16;
int32_t MaxCatchUpFrames = 8;
FrameStatsRec FrameStats;
int32_t FlipWaitVblank = 1;
int32_t RequestedFrames;

void TIMERinit(Clock* clock) {
  clock->clockKind = 2;
  clock->clockUnit = 0.001;
  clock->lastCounter = static_cast<int64_t>(HOSTclock().nowMs());
  clock->lastMs = static_cast<uint32_t>(clock->lastCounter);
  ++clockRefs;
}

void TIMERterm(Clock*) { --clockRefs; }

double TIMERlap(Clock* clock, double unit) {
  int64_t now = static_cast<int64_t>(HOSTclock().nowMs());
  double ms = static_cast<double>(now - clock->lastCounter);
  clock->lastCounter = now;
  clock->lastMs = static_cast<uint32_t>(now);
  return ms / (unit * 1000.0);
}

int32_t TIMERnowMs(const Clock*) { return static_cast<int32_t>(static_cast<uint32_t>(HOSTclock().nowMs())); }

void SYSrestartPacing() {
  FramePacing.lastTick = TIMERnowMs(&ClockState);
  for (auto& v : FramePacing.lagRing) v = 0;
  FramePacing.ringIndex = 0;
  FramePacing.lagSum = 0;
}

void SYSrebasePacing() { FramePacing.lastTick = TIMERnowMs(&ClockState); }

int SYSpaceTurn(int32_t now, int32_t* waitMs) {
  FramePacingRec& p = FramePacing;
  int32_t period, limit;
  bool fastSkip = (SkipActive != 0 || (PlayModeFlags & 0x400) != 0) && RegisterFile[150] == 0;
  if (fastSkip) {
    period = FramePeriodMs / 2;
    limit = ARImul(MaxCatchUpFrames, 4);
    FlipWaitVblank = 0;
  } else {
    period = FramePeriodMs;
    limit = MaxCatchUpFrames;
    FlipWaitVblank = 1;
  }
  int32_t elapsed = ARIdiff(static_cast<uint32_t>(now), static_cast<uint32_t>(p.lastTick));
  if (elapsed < period) {
    // lastTick stays put on an early turn, so elapsed keeps growing over repeated calls. With a
    // period of 16 and 10 ms elapsed the wait is 5.
    if (waitMs) *waitMs = ARIsub(ARIsub(period, elapsed), 1);
    return -1;
  }
  p.lastTick = now;
  p.lagRing[p.ringIndex] = ARIsub(elapsed, period);
  int frames = 1;
  int32_t sum = 0;
  for (int32_t v : p.lagRing) sum = ARIadd(sum, v);
  p.lagSum = sum;
  if (sum >= period) {
    for (auto& v : p.lagRing) v = 0;
    frames = ARIadd(ARIdiv(ARIadd(sum, FramePeriodMs / 2), period), 1);
    // The rounding error carries over: at period 16 a sum of 40 gives 48 / 16 + 1 = 4 frames and
    // leaves 40 - 48 = -8.
    p.lagRing[p.ringIndex] = ARIsub(sum, ARImul(frames - 1, period));
  } else if (sum <= -period) {
    frames = 0;
  }
  p.ringIndex = (p.ringIndex + 1) % 8;
  if (frames > limit) frames = limit;
  // When a logic frame costs more than the draw, catching up would add lag.
  if (FrameStats.framesRun > 0 && ARIdiv(FrameStats.logicMs, FrameStats.framesRun) > FrameStats.drawMs) frames = 1;
  return frames;
}
