// The table-driven kernels on 800 x 600 surfaces, per path: the two-way and
// one-way blur, the palette lookup blended at alpha 128, and the raster
// kernel over a sine table. The roofline is kernel slot 0's plain copy of
// the same picture on the same path; each case reports its time per frame,
// its share of a 16 ms frame and the ratio kernel / copy. The blur and the
// lookup have no pixman counterpart; the copy is what any of them must read
// and write at least.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "compositor/ext_tables.h"
#include "compositor/kernels.h"
#include "compositor/table_store.h"
#include "platform/display/display.h"

namespace {

constexpr int W = 800, H = 600;
constexpr int Src = 11, Dst = 12, PalSlot = 30, RasterSlot = 31;

enum Case { Copy, BlurTwoWay, BlurOneWay, LookupBlend, RasterSine };
const char* kCaseNames[] = {"copy_slot0", "blur_2047_2047", "blur_2047_0", "lookup_mode1", "raster_sine"};

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int slot : {Src, Dst}) DXGLmakeSurf(slot, W, H, 0x80000000u);
  std::mt19937 rng(1);
  for (int slot : {Src, Dst}) {
    uint32_t* p = reinterpret_cast<uint32_t*>(DXGLlock(slot, 1));
    for (int i = 0; i < W * H; ++i) p[i] = static_cast<uint32_t>(rng());
  }
  uint8_t* pal = TBLallocSlot(PalSlot, 256 * 4);
  for (int i = 0; i < 256; ++i) {
    const uint32_t c = static_cast<uint32_t>(i * 0x010101);
    std::memcpy(pal + 4 * i, &c, 4);
  }
  uint8_t* rows = TBLallocSlot(RasterSlot, 6 * H);
  for (int y = 0; y < H; ++y) {
    const int16_t e[3] = {static_cast<int16_t>(std::lround(12 * std::sin(y / 9.0))), 0, 0};
    std::memcpy(rows + 6 * y, e, 6);
  }
}

void runKernel(Case c) {
  static const int32_t zeros[4] = {0, 0, 0, 0};
  DrawParamBlock b{};
  b.drawFlags = 0x10003u;
  b.tone = 255;
  b.alpha = 255;
  const Rect r{0, 0, W, H};
  int32_t p[18] = {};
  CurDrawParams = &b;
  switch (c) {
    case Copy: DRAWblit(Dst, &r, &r, nullptr, Src, &r, &r, nullptr, 0, 0, 0, p, zeros, 0, 0xFFFFFF); break;
    case BlurTwoWay:
    case BlurOneWay:
      p[1] = 2047;
      p[2] = c == BlurTwoWay ? 2047 : 0;
      DRAWextBlur(Dst, &r, &r, nullptr, Src, &r, &r, nullptr, 0, 0, 0, p, zeros, 0, 0xFFFFFF);
      break;
    case LookupBlend: {
      // What cell drawing passes for a blend at alpha 128.
      const int32_t mult[4] = {128, 128, 128, 128}, dw[4] = {127, 127, 127, 127};
      p[0] = PalSlot;
      p[1] = 256;
      p[2] = 0xFF00;
      p[3] = 8;
      DRAWextLookup(Dst, &r, &r, dw, Src, &r, &r, mult, 0, 0, 0, p, zeros, 0, 0xFFFFFF);
      break;
    }
    case RasterSine:
      p[0] = RasterSlot;
      p[3] = 0;  // every key drawn and displaced
      DRAWextRaster(Dst, &r, &r, nullptr, Src, &r, &r, nullptr, 0, 0, 0, p, zeros, 0, 0xFFFFFF);
      break;
  }
  CurDrawParams = nullptr;
}

double timeMs(Case c, int rounds) {
  runKernel(c);
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) runKernel(c);
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / rounds);
  }
  return best;
}

double copyMs(DrawPath path) {
  static std::map<DrawPath, double> cache;
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  return cache[path] = timeMs(Copy, 20);
}

void kernelBench(benchmark::State& state, Case c, DrawPath path) {
  setUp();
  if (!DRAWusePath(path)) {
    state.SkipWithError("path not available on this processor");
    return;
  }
  const double roof = copyMs(path);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    runKernel(c);
    benchmark::ClobberMemory();
  }
  const double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  const double ms = state.iterations() ? total / static_cast<double>(state.iterations()) : 0.0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 4);
  state.counters["frame_ms"] = ms;
  state.counters["share_of_16ms"] = ms / 16.0;
  state.counters["copy_ms"] = roof;
  state.counters["ratio"] = roof > 0 ? ms / roof : 0.0;
  state.SetLabel(kCaseNames[c]);
  DRAWusePath(DrawPath::Reference);
}

const int kRegistered = [] {
  const std::pair<DrawPath, const char*> paths[] = {
      {DrawPath::Reference, "scalar"}, {DrawPath::Sse2, "sse2"}, {DrawPath::Avx2, "avx2"}};
  for (int c = Copy; c <= RasterSine; ++c)
    for (const auto& [path, name] : paths)
      benchmark::RegisterBenchmark(("tables/" + std::string(kCaseNames[c]) + "/" + name).c_str(),
                                   [c, path = path](benchmark::State& s) { kernelBench(s, static_cast<Case>(c), path); })
          ->Unit(benchmark::kMillisecond);
  return 0;
}();

}  // namespace
