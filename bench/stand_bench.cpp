// The stand animator's frame: 20 active slots each moving a cell to a goal
// with the eased, arc and linear curves, looping so that every frame
// computes a move. Reported in microseconds per frame.
#include <benchmark/benchmark.h>

#include "scene/cells/composition.h"
#include "scene/stand/stand.h"
#include "script/vm/cells.h"

namespace {

constexpr int FirstCell = 100;

void setUpSlots(int32_t curve) {
  STANDclear();
  int32_t goal[16] = {0, 100, 60, -40, 150, 5};
  STANDsetKey(100, 0x2010, goal);
  int32_t move[16] = {static_cast<int32_t>(StandLoops | StandWraps), curve, 1, 2, 30, 0};
  STANDsetKey(101, 0x2011, move);
  for (int s = 0; s < StandSlotCount; ++s) {
    CellRecord* c = CELLcreate(FirstCell + s);
    c->x = 10 * s;
    c->y = 300;
    c->z = 100;
    c->zoomX = c->zoomY = 1.0f;
    c->work[0] = 400;
    c->work[1] = 300;
    STANDsetBinding(s, 0x10, FirstCell + s);
    const int32_t keys[8] = {100, 101, -1, -1, -1, -1, -1, -1}, durations[8] = {0, 60};
    STANDstart(s, keys, durations);
  }
}

void BM_StandUpdate20Moves(benchmark::State& state) {
  setUpSlots(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(STANDupdate(1, -1));
  state.SetLabel(state.range(0) == 1 ? "eased" : state.range(0) == 0x10 ? "arc" : "linear");
  STANDclear();
  for (int s = 0; s < StandSlotCount; ++s) CELLdelete(FirstCell + s);
}
BENCHMARK(BM_StandUpdate20Moves)->Arg(1)->Arg(0x10)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
