// The effects that run on command or once a frame: the chip update with a
// full table, the colour filter, the box blur (summed-area table and blur of
// radius 8) against pixman's convolution filter with a 17 x 17 box kernel,
// and a 120 x 90 snapshot of an 800 x 600 surface. The blur case reports
// its time and the ratio blur / pixman, measured in the same run.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <random>
#include <vector>

#include "platform/display/surfaces.h"
#include "scene/effects/chips.h"
#include "scene/effects/filters.h"
#include "scene/effects/snapshots.h"
#include "script/vm/cells.h"
#include "script/vm/random.h"

namespace {

constexpr int W = 800, H = 600;
// Picture is the common input, Out receives filtered results, and Table holds the blur's
// intermediate sums.
constexpr int Picture = 21, Table = 22, Out = 23;

uint32_t* pixels(int slot) { return reinterpret_cast<uint32_t*>(DXGLlock(slot, 1)); }

void setUpSurfaces() {
  static bool done = false;
  if (done) return;
  done = true;
  DXGLmakeSurf(Picture, W, H, SurfHeapKind);
  // Four surface pixels for each cell of an 801 x 601 grid, one column and one row more than the
  // picture.
  DXGLmakeSurf(Table, 4 * W + 4, H + 1, SurfHeapKind);
  DXGLmakeSurf(Out, W, H, SurfHeapKind);
  std::mt19937 rng(1);
  uint32_t* p = pixels(Picture);
  for (int i = 0; i < W * H; ++i) p[i] = static_cast<uint32_t>(rng()) | 0xFF000000u;
}

// One emitter that no longer emits and 4095 sprites stepping on the 1500
// cells (several share a cell), inside boxes they never leave.
void setUpChips() {
  CHIPresetTable();
  for (int c = 0; c < MainTaskId; ++c) CELLcreate(c);
  CHIPresetCamera(nullptr);
  // A fixed state makes the random sequence the same on each run.
  FastRandomState = 1;
  const int32_t e = CHIPalloc(0);
  ChipTable.records[e].f[3] = 1 << 30;
  int32_t n;
  // CHIPalloc returns 0 once the table has no free record, which ends the fill.
  while ((n = CHIPalloc(e)) != 0) {
    int32_t* f = ChipTable.records[n].f;
    // The remainder spreads the records over the cells created above, wrapping round so that
    // several share one.
    const int32_t cell = n % MainTaskId;
    f[9] = 2;
    f[10] = f[11] = cell;
    f[12] = 1;
    f[13] = cell + 1;
    f[15] = 70;
    f[18] = 45;
    f[21] = 95;
    f[22] = f[24] = -100000;
    f[23] = f[25] = 100000;
    // Three lower and upper bound pairs, at 26-27, 28-29 and 30-31.
    for (int k = 26; k < 32; k += 2) {
      f[k] = -(1 << 30);
      f[k + 1] = 1 << 30;
    }
    // Spreads the values in steps of 64: this field runs from -2048 to 1984, field 45 from 0 to
    // 2304. As 64 and 37 share no factor, a pair of values repeats only after 2368 records.
    f[43] = (n % 64) * 64 - 2048;
    f[45] = (n % 37) * 64;
    f[49] = 768;
    f[55] = 0x880048;
    f[57] = 6;
    f[62] = 4;
    f[64] = 6;
    f[79] = 256;
    f[86] = 256;
    f[101] = 65536;
  }
}

// The library may call this function several times while it settles the iteration count, so each
// call builds the table and cells anew and tears them down at the end.
void BM_ChipUpdateFullTable(benchmark::State& state) {
  setUpChips();
  for (auto _ : state) benchmark::DoNotOptimize(CHIPupdateAll());
  // Must be read before the reset below empties the table.
  state.counters["live"] = ChipTable.liveCount;
  CHIPresetTable();
  for (int c = 0; c < MainTaskId; ++c) CELLdelete(c);
}
BENCHMARK(BM_ChipUpdateFullTable)->Unit(benchmark::kMillisecond);

void BM_ColFilter(benchmark::State& state) {
  setUpSurfaces();
  // Twelve values in three groups of four. The argument selects the mode, and both modes get the
  // same curves.
  const int32_t curves[12] = {128, 0, 160, 255, 128, 0, 105, 255, 128, 0, 90, 255};
  const int32_t mode = static_cast<int32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(DRAWcolFilter(Out, Picture, 200, mode, curves));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 4);
  state.SetLabel(mode == 0 ? "curves" : "grey");
}
BENCHMARK(BM_ColFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A radius of 8 gives a side of 17, so the box covers 289 pixels.
constexpr int Radius = 8, Side = 2 * Radius + 1;

// Wraps the Picture and Out surfaces without copying, so setUpSurfaces must run first. The object
// holds one reference to each image and drops it in the destructor; do not copy it.
struct PixmanBlur {
  pixman_image_t *src = nullptr, *dst = nullptr;
  std::vector<pixman_fixed_t> kernel;
  PixmanBlur() {
    src = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, pixels(Picture), SURFget(Picture)->pitch);
    dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, pixels(Out), SURFget(Out)->pitch);
    // Each weight is 1 / 289 in 16.16 fixed point, cut to 226 / 65536. The 289 weights sum to
    // 65314 / 65536, a little under 1, so pixman's result is very slightly darker than a true
    // mean.
    kernel.assign(2 + Side * Side, pixman_double_to_fixed(1.0 / (Side * Side)));
    // The first two entries are the kernel's width and height, not weights.
    kernel[0] = kernel[1] = pixman_int_to_fixed(Side);
    pixman_image_set_filter(src, PIXMAN_FILTER_CONVOLUTION, kernel.data(), static_cast<int>(kernel.size()));
    // Samples beyond the border repeat the nearest edge pixel; without this they would read as
    // transparent black and darken the rim.
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  }
  ~PixmanBlur() {
    pixman_image_unref(src);
    pixman_image_unref(dst);
  }
  void run() const { pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, W, H); }
};

// The first call fills Table from Picture, the second reads Table to write Out, so the order is
// fixed. Both run every time, and the measured cost includes building the table.
void runBlur() {
  static const int32_t none[BlurParamCount] = {};
  static const int32_t radius[BlurParamCount] = {Radius, Radius};
  DRAWblurFilter(1, Table, Picture, none);
  DRAWblurFilter(2, Out, Table, radius);
}

// Measured once per process; -1 marks that no time is stored yet. One untimed run warms the cache,
// then the best of three rounds, each averaging three runs, limits the effect of interruptions.
double pixmanBlurMs() {
  static double cached = -1;
  if (cached >= 0) return cached;
  PixmanBlur p;
  p.run();
  double best = 1e30;
  for (int round = 0; round < 3; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) p.run();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 3);
  }
  return cached = best;
}

void BM_BlurFilterTableAndRadius8(benchmark::State& state) {
  setUpSurfaces();
  // An untimed pass before any measurement, so first-use costs stay out of the loop.
  runBlur();
  const double pix = pixmanBlurMs();
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    runBlur();
    benchmark::ClobberMemory();
  }
  // This is the mean over all iterations, whereas the pixman figure is a best of three, so the
  // ratio leans slightly against the blur.
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
                    static_cast<double>(state.iterations());
  state.counters["frame_ms"] = ms;
  state.counters["pixman_ms"] = pix;
  state.counters["ratio"] = pix > 0 ? ms / pix : 0.0;
}
BENCHMARK(BM_BlurFilterTableAndRadius8)->Unit(benchmark::kMillisecond);

void BM_PixmanConvolution17(benchmark::State& state) {
  setUpSurfaces();
  PixmanBlur p;
  for (auto _ : state) {
    p.run();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PixmanConvolution17)->Unit(benchmark::kMillisecond);

void BM_SnapCopyScreen(benchmark::State& state) {
  setUpSurfaces();
  // Static storage keeps the buffer off the stack; every iteration writes to it again.
  static uint8_t buffer[SnapBufferSize];
  const uint32_t ops[SnapOverlayCount] = {};
  static const char names[SnapOverlayCount][SnapNameSize] = {};
  for (auto _ : state) benchmark::DoNotOptimize(SNAPcopyScreen(buffer, Picture, SnapWidth, SnapHeight, 2, 2, ops, names));
}
BENCHMARK(BM_SnapCopyScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
