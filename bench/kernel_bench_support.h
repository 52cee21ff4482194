// What the compositor's benchmarks share: the draw paths they run, the time
// per frame of a benchmark loop, the best time of a few rounds (for the
// pixman side, measured once per case), and a kernel case's counters.
#pragma once
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "compositor/kernels.h"

namespace kbench {

// "scalar" is the literal reference, "portable" the path of processors
// without SSE2 or AVX2.
inline const std::vector<std::pair<DrawPath, const char*>>& paths() {
  static const std::vector<std::pair<DrawPath, const char*>> all = {
      {DrawPath::Reference, "scalar"}, {DrawPath::Portable, "portable"}, {DrawPath::Sse2, "sse2"},
      {DrawPath::Avx2, "avx2"}};
  return all;
}

inline double msPerFrame(std::chrono::steady_clock::time_point t0, const benchmark::State& state) {
  const double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return state.iterations() ? total / static_cast<double>(state.iterations()) : 0.0;
}

// Milliseconds per call of f: the best of `rounds` rounds of `calls` calls,
// after one call to warm up.
template <typename F>
double bestMs(F&& f, int rounds = 5, int calls = 20) {
  f();
  double best = 1e30;
  for (int round = 0; round < rounds; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, ms / calls);
  }
  return best;
}

// measure()'s result for key, measured on the first call only.
template <typename F>
double once(std::map<int, double>& cache, int key, F&& measure) {
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  return cache[key] = measure();
}

inline void unref(std::initializer_list<pixman_image_t*> images) {
  for (pixman_image_t* i : images)
    if (i) pixman_image_unref(i);
}

// pixman's best time for case `key`, measured on the first call only: make
// sets a case up, run composes it, release frees it.
template <typename Case, typename Make, typename Run, typename Release>
double pixmanBestMs(std::map<int, double>& cache, int key, Make&& make, Run&& run, Release&& release) {
  return once(cache, key, [&] {
    Case p;
    make(&p);
    const double best = bestMs([&] { run(p); });
    release(p);
    return best;
  });
}

// Chooses the path of a kernel case; false, with the case skipped, where it
// cannot run here.
inline bool usePath(benchmark::State& state, DrawPath path) {
  if (DRAWusePath(path)) return true;
  state.SkipWithError("path not available on this processor");
  return false;
}

// The benchmark loop over f; milliseconds per call.
template <typename F>
double loop(benchmark::State& state, F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    f();
    benchmark::ClobberMemory();
  }
  return msPerFrame(t0, state);
}

// A kernel case's time per frame, pixman's and their ratio.
inline void reportRatio(benchmark::State& state, double ms, double pixmanMs) {
  state.counters["frame_ms"] = ms;
  state.counters["pixman_ms"] = pixmanMs;
  state.counters["ratio"] = pixmanMs > 0 ? ms / pixmanMs : 0.0;
}

// Registers "pixman/<case>" and "kernel/<case>/<path>" for cases first to
// last, named by names[case].
template <typename PixmanFn, typename KernelFn>
void registerCases(int first, int last, const char* const* names, PixmanFn pixman, KernelFn kernel) {
  for (int c = first; c <= last; ++c) {
    benchmark::RegisterBenchmark(("pixman/" + std::string(names[c])).c_str(),
                                 [=](benchmark::State& s) { pixman(s, c); })
        ->Unit(benchmark::kMillisecond);
    for (const auto& [path, name] : paths())
      benchmark::RegisterBenchmark(("kernel/" + std::string(names[c]) + "/" + name).c_str(),
                                   [=, path = path](benchmark::State& s) { kernel(s, c, path); })
          ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace kbench
