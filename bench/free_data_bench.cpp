// The text-table loader on a generated 100 000-row table of sixteen integer
// columns (the character-position table's shape), rows per second, beside a
// plain strtol loop over the same text as the baseline a hand-written
// reader would reach.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compositor/table_store.h"
#include "game/simulation/free_data.h"

namespace {

constexpr int Rows = 100000, Columns = 16;

// The text is generated once and shared, so both benchmarks parse identical bytes and generation
// stays out of the timing.
const std::string& tableText() {
  static const std::string text = [] {
    std::string t;
    uint32_t x = 12345;
    for (int r = 0; r < Rows; ++r) {
      for (int c = 0; c < Columns; ++c) {
        x = x * 1103515245u + 12345u;
        // The shift leaves 20 bits, 0 to 1048575, so values run from -262144 to 786431 and the
        // parsers meet signs and varying lengths.
        t += std::to_string(static_cast<int32_t>(x >> 12) - 262144);
        t += c + 1 < Columns ? ", " : "\n";
      }
    }
    return t;
  }();
  return text;
}

void BM_FreeDataLoadText(benchmark::State& state) {
  const std::string& text = tableText();
  std::string format;
  // One conversion for each column of a row.
  for (int c = 0; c < Columns; ++c) format += "%d ";
  for (auto _ : state) {
    // Reset on every pass, since the call writes the row count it found into dims[1], checked
    // below.
    int32_t dims[2] = {1, 0};
    uint8_t* block = FDBreadText(0, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0, format.c_str(), 2,
                                 dims);
    benchmark::DoNotOptimize(block);
    if (dims[1] != Rows) state.SkipWithError("row count");
  }
  // The table read last stays in slot 0 after the loop and is released here.
  TBLfreeSlot(0);
  state.SetItemsProcessed(state.iterations() * Rows);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FreeDataLoadText)->Unit(benchmark::kMillisecond);

void BM_FreeDataStrtolBaseline(benchmark::State& state) {
  const std::string& text = tableText();
  std::vector<int32_t> words;
  for (auto _ : state) {
    // clear() keeps the capacity, so passes after the first don't pay for growing the vector.
    words.clear();
    const char* p = text.c_str();
    char* end;
    for (;;) {
      const long v = std::strtol(p, &end, 0);
      // No progress means no number is left, which happens at the terminating null.
      if (end == p) break;
      words.push_back(static_cast<int32_t>(v));
      p = end;
      // strtol skips spaces and newlines itself but stops at a comma, which has to be stepped
      // over.
      if (*p == ',') ++p;
    }
    benchmark::DoNotOptimize(words.data());
  }
  state.SetItemsProcessed(state.iterations() * Rows);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FreeDataStrtolBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
