// Throughput of the machine over long runs of register-arithmetic
// statements, reported as ops per second: @7 = @5 + 2 (a shape the machine
// runs in one step) and @7 = @5 * 3 + 2 (two operators, run op by op).
#include <benchmark/benchmark.h>

#include <vector>

#include "script/vm/cells.h"
#include "script/vm/vm.h"
#include "support/script_image.h"

namespace {

void yieldHandler(ArgFrame*) { ExecStatus = ExecYield; }

constexpr int Plus = 19, Times = 16, Assign = 34, End = 3;

void registerStatements(benchmark::State& state, bool twoOperators) {
  TESTresetScript();
  const int yield = TESTcommand("DebugT");
  SCRoverrideHandler(yield, yieldHandler);
  TestImage img;
  const int statements = 10000;
  for (int i = 0; i < statements; ++i) {
    const int r = 100 + i % 50;
    if (twoOperators)
      img.ops.insert(img.ops.end(), {TRef(r), TRef(r + 1), TInt(3), TCmd(Times, 1), TInt(i), TCmd(Plus, 1),
                                     TCmd(Assign, 1), TCmd(End)});
    else
      img.ops.insert(img.ops.end(), {TRef(r), TRef(r + 1), TInt(i), TCmd(Plus, 1), TCmd(Assign, 1), TCmd(End)});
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

void BM_RegisterArithmetic(benchmark::State& state) { registerStatements(state, false); }
void BM_RegisterExpression(benchmark::State& state) { registerStatements(state, true); }
BENCHMARK(BM_RegisterArithmetic);
BENCHMARK(BM_RegisterExpression);

}  // namespace
