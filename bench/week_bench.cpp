// The week's town map headless on a copy of the sample: the calendar view
// with ten pins (every event of the week on one day), the header, bars and
// panels, and a chip emitter of petals (kind 0, as the ending uses), while
// the pointer moves from place to place so that the place pictures grow
// and shrink. One iteration is one whole frame (script, view, chips,
// composition); 600 of them, in milliseconds against the 16 ms frame, with
// the fastest rows that the engine's start-up picks (argument 1) and with
// the reference rows that the tests' engine runs (argument 0).
#include <benchmark/benchmark.h>

#include <string>

#include "app/runner.h"
#include "compositor/kernels.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "script/vm/cells.h"
#include "script/vm/vm.h"
#include "support/engine_fixture.h"
#include "support/sample_copy.h"
#include "support/script_harness.h"

namespace {

// The week's own set-up, then all ten events into the day's list, the
// petals, and the map taking the pointer for ever.
const char* const StartScript = R"(:main
ExtCall "week", "weektables"
ExtCall "week", "weeksetup"
ExtCall "week", "weekmorning"
EvtCtrl 0x10, 2
@1016 = 101
:fill
EvtCtrl 0x19, 2, @1016
@1016 = @1016 + 1
If @1016 <= 110, "fill"
SMake 360, 16, 16
SFillR 360, 0, 0, -1, -1, 0xFFF8B8C8
ChipAlloc -1, 0, 740, 1, 800, 360, 32768
EvtCtrl 0xf0
@1006 = 0x2000000
@1007 = 0x100
:loop
EvtCtrl 0xf2, 1007, 1008, 1009, 1010, 1011, 1012
EvtCtrl 0xf1, 1006, 0, 0, 0, -1
@1016 = 520
:show
CShow @1016, 1
@1016 = @1016 + 1
If @1016 < 536, "show"
Wait 1
Jump "loop"
)";

int pinCount() {
  int n = 0;
  for (int c = 520; c < 536; ++c) n += CELLget(c) != nullptr;
  return n;
}

void BM_WeekMapFrame(benchmark::State& state) {
  TempDir game;
  SAMPLEcopy(game);
  TESTwriteSources(game.str(), {{"weekbench.zjs", StartScript}});
  TESTstartQuietGame(game.str());
  if (state.range(0)) DRAWselectKernels();
  else DRAWusePath(DrawPath::Reference);
  if (SCRstartMain("weekbench.zjs") != 1) state.SkipWithError("the week did not start");
  InputLive.focused = true;
  SYSrunFrames(30);  // the set-up and the first frames of the petals
  const int pins = pinCount();
  if (pins != 10) state.SkipWithError(("ten pins expected, " + std::to_string(pins) + " made").c_str());
  int frame = 0;
  for (auto _ : state) {
    // A new place every 20 frames, along the two rows of the map.
    const int place = (frame / 20) % 10;
    INPsetCursorPos(88 + (place % 5) * 156, place < 5 ? 154 : 362);
    SYSrunFrames(1);
    ++frame;
  }
  state.counters["pins"] = pins;
  // Seconds per frame (CPU time) as a share of the 16 ms budget.
  state.counters["budget_share"] =
      benchmark::Counter(0.016, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(state.range(0) ? "fastest rows" : "reference rows");
  TESTendGame();
  DRAWusePath(DrawPath::Reference);
}
BENCHMARK(BM_WeekMapFrame)->Arg(1)->Arg(0)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
