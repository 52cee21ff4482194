// Throughput of the machine over a long run of register-arithmetic
// statements (@7 = @5 + 2 ... ;), reported as ops per second: as the machine
// runs them (fused, one step each), and op by op, the way statements of
// other shapes run.
#include <benchmark/benchmark.h>

#include <vector>

#include "script/vm/cells.h"
#include "script/vm/operators.h"
#include "script/vm/vm.h"
#include "support/script_image.h"

namespace {

void yieldHandler(ArgFrame*) { ExecStatus = ExecYield; }
// ";" through a handler: the same effect, but no statement is fused.
void endHandler(ArgFrame* f) { SCRopEnd(f); }

void registerArithmetic(benchmark::State& state, bool opByOp) {
  TESTresetScript();
  const int yield = TESTcommand("DebugT");
  SCRoverrideHandler(yield, yieldHandler);
  if (opByOp) SCRoverrideHandler(3, endHandler);
  TestImage img;
  const int statements = 10000;
  for (int i = 0; i < statements; ++i) {
    const int r = 100 + i % 50;
    img.ops.insert(img.ops.end(),
                   {TRef(r), TRef(r + 1), TInt(i), TCmd(19, 1), TCmd(34, 1), TCmd(3)});
  }
  img.ops.push_back(TCmd(yield));
  const int slot = TESTinstallModule("bench", img);
  SCRstartMain("bench");
  for (auto _ : state) {
    CurrentModule = slot;
    uint32_t status = 0;
    benchmark::DoNotOptimize(SCRrun(TPos(0), &status));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(img.ops.size()));
  TESTendScript();
}

void BM_RegisterArithmetic(benchmark::State& state) { registerArithmetic(state, false); }
void BM_RegisterArithmeticOpByOp(benchmark::State& state) { registerArithmetic(state, true); }
BENCHMARK(BM_RegisterArithmetic);
BENCHMARK(BM_RegisterArithmeticOpByOp);

}  // namespace
