// Throughput of the machine over a long run of register-arithmetic
// statements (@7 = @5 + 2 ... ;), reported as ops per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "script/vm/cells.h"
#include "script/vm/vm.h"
#include "support/script_image.h"

namespace {

void yieldHandler(ArgFrame*) { ExecStatus = ExecYield; }

void BM_RegisterArithmetic(benchmark::State& state) {
  TESTresetScript();
  const int yield = TESTcommand("DebugT");
  SCRoverrideHandler(yield, yieldHandler);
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
BENCHMARK(BM_RegisterArithmetic);

}  // namespace
