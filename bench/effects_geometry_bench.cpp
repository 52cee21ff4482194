// The halving kernel per path against pixman's half-size downscale (a scale-2
// transform with the bilinear filter, which at exactly half size averages
// the same 2 x 2 blocks), on a message window's double-size text and on a
// whole double-size screen; and the rotation of a 400 x 600 picture by 30
// degrees, for information. Each kernel case reports its time per frame and
// the ratio kernel / pixman.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <map>
#include <random>
#include <string>

#include "compositor/kernels.h"
#include "kernel_bench_support.h"
#include "platform/display/display.h"
#include "scene/text/text_settings.h"

namespace {

// Slots of their own, apart from the other benchmarks'.
constexpr int HalfSrc = 20, HalfDst = 21, TurnSrc = 22, TurnDst = 23;
// The alpha byte is zero while every text pixel gets alpha 255, so a random colour in the source
// can't equal the key by accident.
constexpr uint32_t kKey = 0x00FF00FF;

struct Size {
  const char* name;
  int w, h;  // the source; the destination is half of it
};
const Size kSizes[] = {{"text_1600x360", 1600, 360}, {"screen_1600x1200", 1600, 1200}};

uint32_t* pixels(int slot) { return reinterpret_cast<uint32_t*>(DXGLlock(slot, 1)); }

// Text-like source: runs of the key between runs of opaque colour.
void makeHalving(const Size& s) {
  // Both benchmark sides and both sizes share these two slots, so the surfaces are made anew for
  // the size about to run. The fixed seed gives each run of a size the same picture.
  DXGLmakeSurf(HalfSrc, s.w, s.h, 0x80000000u);
  DXGLmakeSurf(HalfDst, s.w / 2, s.h / 2, 0x80000000u);
  std::mt19937 rng(4);
  uint32_t* p = pixels(HalfSrc);
  // The pitch is in bytes and p steps in 32-bit pixels, hence the division by 4.
  const int pitch = SURFget(HalfSrc)->pitch / 4;
  // The pattern is made of cells 7 wide and 5 high, one in three opaque along each row of cells.
  // On row 0, x = 0 to 6 gives 0 and is opaque, x = 7 to 20 gives 1 and 2 and is key, and x = 21
  // is opaque again. Cells of odd size make some 2 x 2 blocks mix key and colour.
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x)
      p[y * pitch + x] = ((x / 7 + y / 5) % 3 == 0) ? static_cast<uint32_t>(rng()) | 0xFF000000u : kKey;
  uint32_t* d = pixels(HalfDst);
  for (int i = 0; i < (SURFget(HalfDst)->pitch / 4) * (s.h / 2); ++i) d[i] = static_cast<uint32_t>(rng());
}

// Image set-up happens once per call and the composite `rounds` times, so a caller that times ten
// rounds spreads the set-up cost over them.
void runPixmanHalf(const Size& s, int rounds) {
  SurfRec* rs = SURFget(HalfSrc);
  SurfRec* rd = SURFget(HalfDst);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, s.w, s.h, pixels(HalfSrc), rs->pitch);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, s.w / 2, s.h / 2, pixels(HalfDst), rd->pitch);
  pixman_transform_t t;
  // The transform maps destination to source, so shrinking by half takes a scale of 2. The centre
  // of destination pixel 0, at 0.5, lands at 1.0, midway between the centres of source pixels 0
  // and 1, which weights both equally.
  pixman_transform_init_scale(&t, pixman_int_to_fixed(2), pixman_int_to_fixed(2));
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  for (int i = 0; i < rounds; ++i) pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, s.w / 2, s.h / 2);
  // This releases just the image headers; the pixels belong to the surface slots.
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

// The result is cached by size name, so every draw path of one size is compared with the same
// pixman figure. One untimed call warms up, then the best of five rounds of ten composites counts,
// which leaves out rounds slowed by other work.
double pixmanHalfMs(const Size& s) {
  static std::map<std::string, double> cache;
  if (auto it = cache.find(s.name); it != cache.end()) return it->second;
  makeHalving(s);
  runPixmanHalf(s, 1);
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    runPixmanHalf(s, 10);
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 10);
  }
  return cache[s.name] = best;
}

void halveBench(benchmark::State& state, const Size& s, DrawPath path) {
  if (!kbench::usePath(state, path)) return;
  const double pix = pixmanHalfMs(s);
  // The surfaces must be rebuilt here even after a measurement: pixman has then overwritten the
  // destination, and on a cached result the slots may still hold the other size.
  makeHalving(s);
  ActiveTextSmoothOff = 0;
  static const int32_t zeros[4] = {0, 0, 0, 0};
  DrawParamBlock b = DefaultDrawParams;
  const Rect src{0, 0, s.w, s.h}, dst{0, 0, 0, 0}, clip{0, 0, s.w / 2, s.h / 2}, srcClip{0, 0, s.w, s.h};
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    CurDrawParams = &b;
    DrawKernelTable[49](HalfDst, &dst, &clip, zeros, HalfSrc, &src, &srcClip, zeros, 0, 0, 0, nullptr, zeros, 0, kKey);
    CurDrawParams = nullptr;
    benchmark::ClobberMemory();
  }
  const double ms = kbench::msPerFrame(t0, state);
  // Bytes are those of the source, four times the destination's, here and in the pixman case
  // alike, so the two throughputs compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.w * s.h * 4);
  state.counters["frame_ms"] = ms;
  state.counters["pixman_ms"] = pix;
  state.counters["ratio"] = pix > 0 ? ms / pix : 0.0;
  // Puts the reference path back, since the rotation cases choose no path themselves and run on
  // the one in force.
  DRAWusePath(DrawPath::Reference);
}

void pixmanHalveBench(benchmark::State& state, const Size& s) {
  makeHalving(s);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    runPixmanHalf(s, 1);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.w * s.h * 4);
  state.counters["frame_ms"] = kbench::msPerFrame(t0, state);
}

// A 400 x 600 picture turned by 30 degrees about its centre onto the screen.
void rotateBench(benchmark::State& state, int mode) {
  DXGLmakeSurf(TurnSrc, 400, 600, 0x80000000u);
  DXGLmakeSurf(TurnDst, 800, 600, 0x80000000u);
  std::mt19937 rng(6);
  uint32_t* p = pixels(TurnSrc);
  for (int i = 0; i < (SURFget(TurnSrc)->pitch / 4) * 600; ++i) p[i] = static_cast<uint32_t>(rng());
  static const int32_t zeros[4] = {0, 0, 0, 0};
  DrawParamBlock b = DefaultDrawParams;
  b.alphaMode = mode;
  // Mode 0 is the copy case at full alpha; mode 1 blends at 180.
  b.alpha = mode ? 180 : 255;
  // 5461 is 65536 / 12 rounded down, a twelfth of a full turn; 200, 300 is the middle of the 400 x
  // 600 picture.
  int32_t ext[18] = {5461, 200, 300};  // 30 degrees, the centre
  const Rect src{0, 0, 400, 600}, dst{200, 0, 600, 600}, clip{0, 0, 800, 600};
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    CurDrawParams = &b;
    DrawKernelTable[35](TurnDst, &dst, &clip, zeros, TurnSrc, &src, &src, zeros, 0, 0, 0, ext, zeros, 0, 0xFFFFFF);
    CurDrawParams = nullptr;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 400 * 600);
  state.counters["frame_ms"] = kbench::msPerFrame(t0, state);
}

// Registration runs during static initialisation, before main, and the 0 merely gives the lambda a
// value to store. The closures keep references to elements of kSizes, which must therefore have
// static storage.
const int kRegistered = [] {
  for (const Size& s : kSizes) {
    benchmark::RegisterBenchmark(("pixman/halve/" + std::string(s.name)).c_str(),
                                 [&s](benchmark::State& st) { pixmanHalveBench(st, s); })
        ->Unit(benchmark::kMillisecond);
    for (const auto& [path, name] : kbench::paths())
      benchmark::RegisterBenchmark(("kernel/halve/" + std::string(s.name) + "/" + name).c_str(),
                                   [&s, path = path](benchmark::State& st) { halveBench(st, s, path); })
          ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("kernel/rotate_30deg/400x600/copy", [](benchmark::State& st) { rotateBench(st, 0); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("kernel/rotate_30deg/400x600/blend", [](benchmark::State& st) { rotateBench(st, 1); })
      ->Unit(benchmark::kMillisecond);
  return 0;
}();

}  // namespace
