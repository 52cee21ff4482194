// Compile speed over a large generated script, in source bytes per second.
#include <benchmark/benchmark.h>

#include <string>

#include "script/command_table.h"
#include "script/compiler/compiler.h"

namespace {

// Each round appends one block until the text reaches 1 MiB (1048576 bytes). The size is tested
// only before a block, so the result ends slightly past that. The round number is part of the
// label name, so labels stay unique and each Jump names the label its own block opened with.
std::string largeScript() {
  std::string s;
  for (int i = 0; s.size() < (1u << 20); ++i) {
    const std::string n = std::to_string(i);
    s += ":L" + n + "\n";
    s += "@" + std::to_string(100 + i % 50) + " = @" + std::to_string(200 + i % 30) + " * 3 + " + n + " // step\n";
    s += "RegSet 300 1 2 3, (4 + 5) * 6, %BitSHL(1, 3)\n";
    s += "If2 @1 == " + n + "\nDebugS \"text " + n + "\\n\"\nElse\nWait 1\nEndIf\n";
    s += "{1\nLine of message text \\n with a break.\n}\n";
    s += "Jump \"L" + n + "\"\n";
  }
  return s;
}

void BM_CompileLargeScript(benchmark::State& state) {
  SCRinitCompiler();
  const std::string source = largeScript();
  // Static, so one context serves every iteration and stays off the stack.
  static CompilerContext context;
  for (auto _ : state) {
    const int ok = SCRcompile(&context, 0, source.data(), static_cast<uint32_t>(source.size()));
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("the generated script did not compile");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_CompileLargeScript)->Unit(benchmark::kMillisecond);

}  // namespace
