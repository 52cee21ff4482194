// The basic kernels on 800 x 600 surfaces, per path, against the nearest
// pixman operation on the same buffers (pixman's a8r8g8b8 is the engine's
// byte order). Each kernel case reports its time per frame, bytes per second
// and the ratio kernel / pixman; outputs are not compared (pixman
// premultiplies and rounds a division by 255).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "compositor/kernels.h"
#include "kernel_bench_support.h"
#include "platform/display/display.h"

namespace {

// The drawn frame is W x H. Slots 1 to 3 are used by number in every helper below, and the same
// surfaces serve every benchmark in the file.
constexpr int W = 800, H = 600;
constexpr int Src = 1, Dst = 2, Small = 3;

// The order matters: a value indexes kCaseNames, and registration counts from PlainCopy to
// ScaledCopy. A new case needs its name at the same position and must lie between those two to be
// registered.
enum Case { PlainCopy, KeyedCopy, ConstantBlend, PixelBlend, ScaledCopy };
const char* kCaseNames[] = {"plain_copy", "keyed_copy", "constant_alpha_blend", "per_pixel_alpha_blend",
                            "scaled_copy"};
// The alpha byte of the key is 0, while prepareSource gives unkeyed pixels alpha 255, so as a
// 32-bit value no unkeyed pixel can equal it.
constexpr uint32_t kKey = 0x00FF00FF;

uint32_t* pixels(int slot) { return reinterpret_cast<uint32_t*>(DXGLlock(slot, 1)); }

// Runs its body once per process. Later benchmarks reuse the surfaces, and only Src is refilled,
// by prepareSource.
void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  // Both one pixel wider than drawn, so that a 1-pixel offset stays inside.
  DXGLmakeSurf(Src, W + 1, H, 0x80000000u);
  DXGLmakeSurf(Dst, W + 1, H, 0x80000000u);
  DXGLmakeSurf(Small, 533, 400, 0x80000000u);
  std::mt19937 rng(1);
  for (int slot : {Src, Dst, Small}) {
    SurfRec* r = SURFget(slot);
    uint32_t* p = pixels(slot);
    // Indexes the surface as one run of width * height pixels, which relies on rows having no
    // padding.
    for (int i = 0; i < r->width * r->height; ++i) p[i] = static_cast<uint32_t>(rng());
  }
}

// The key on about a third of the source's pixels, in runs; varied alpha elsewhere.
void prepareSource(Case c) {
  SurfRec* r = SURFget(Src);
  uint32_t* p = pixels(Src);
  // The fixed seed gives each path, and pixman, the same picture for a case.
  std::mt19937 rng(2);
  for (int y = 0; y < r->height; ++y)
    for (int x = 0; x < r->width; ++x) {
      uint32_t v = static_cast<uint32_t>(rng());
      // Keyed runs are 16 pixels long and shift by one block per row: in row 0, x 0-15 and 48-63
      // are keyed, in row 1, x 32-47. The other cases keep all 32 random bits, so their alpha
      // varies.
      if (c == KeyedCopy) v = ((x / 16 + y) % 3 == 0) ? kKey : (v | 0xFF000000u);
      p[y * r->width + x] = v;
    }
}

// Starts from a zeroed block. The per-pixel case differs from the plain copy only in drawFlags,
// where bit 0x2 is clear; the constant case keeps the flags and sets alphaMode and alpha instead.
DrawParamBlock paramsFor(Case c) {
  DrawParamBlock b{};
  b.drawFlags = 0x10003u;
  b.tone = 255;
  b.alpha = 255;
  if (c == ConstantBlend) {
    b.alphaMode = 1;
    b.alpha = 180;
  }
  if (c == PixelBlend) b.drawFlags = 0x10001u;
  return b;
}

// Draws one frame through the kernel table. An offset of 1 shifts the source rectangle in the
// unscaled cases and the destination in the scaled one, so one side starts a pixel off the row
// start.
void runKernel(Case c, int offset) {
  static const int32_t zeros[4] = {0, 0, 0, 0};
  DrawParamBlock b = paramsFor(c);
  CurDrawParams = &b;
  // Right edges are exclusive. With offset 1 the source spans 1 to 801, which is why the surfaces
  // and the clip are W + 1 wide.
  const Rect src{offset, 0, offset + W, H}, dst{0, 0, W, H}, clip{0, 0, W + 1, H};
  if (c == ScaledCopy) {
    const Rect s{0, 0, 533, 400}, d{offset, 0, offset + W, H};
    DrawKernelTable[8](Dst, &d, &clip, nullptr, Small, &s, nullptr, nullptr, 0, 0, 0, nullptr, zeros, 0, 0xFFFFFF);
  } else {
    // Plain copy and per-pixel blend share entry 0; the parameter block alone tells them apart.
    const int slot = c == KeyedCopy ? 1 : (c == ConstantBlend ? 6 : 0);
    DrawKernelTable[slot](Dst, &dst, &clip, nullptr, Src, &src, &clip, nullptr, 0, 0, 0, nullptr, zeros, 0,
                          c == KeyedCopy ? kKey : 0xFFFFFF);
  }
  // The block is a local, so the global pointer must not outlive this call.
  CurDrawParams = nullptr;
}

struct PixmanCase {
  pixman_image_t *src = nullptr, *mask = nullptr, *dst = nullptr;
  pixman_op_t op = PIXMAN_OP_SRC;
  int srcX = 0;
};

// Builds the pixman images over the engine's own buffers. pixman does not copy the bits, so the
// vector behind keyed must stay alive and unresized until freePixman. Call prepareSource first, as
// the keyed case converts the current contents of Src.
PixmanCase pixmanFor(Case c, int offset, std::vector<uint32_t>* keyed) {
  PixmanCase p;
  SurfRec* rs = SURFget(Src);
  SurfRec* rd = SURFget(Dst);
  p.dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, W + 1, H, pixels(Dst), rd->pitch);
  p.srcX = offset;
  switch (c) {
    case PlainCopy:
      p.src = pixman_image_create_bits(PIXMAN_a8r8g8b8, W + 1, H, pixels(Src), rs->pitch);
      break;
    case KeyedCopy: {
      // The same picture with alpha 0 on keyed pixels and 255 elsewhere.
      keyed->assign(pixels(Src), pixels(Src) + (W + 1) * H);
      // Keyed pixels become 0 in colour as well as alpha: OVER adds premultiplied source colour,
      // so leftover colour would show even at alpha 0.
      for (uint32_t& v : *keyed) v = v == kKey ? 0 : (v | 0xFF000000u);
      p.src = pixman_image_create_bits(PIXMAN_a8r8g8b8, W + 1, H, keyed->data(), rs->pitch);
      p.op = PIXMAN_OP_OVER;
      break;
    }
    case ConstantBlend: {
      // The x8 format ignores the random top byte, leaving the mask as the only alpha.
      p.src = pixman_image_create_bits(PIXMAN_x8r8g8b8, W + 1, H, pixels(Src), rs->pitch);
      // Multiplying by 257 widens 8 bits to 16 exactly: 180 becomes 46260, and 255 would become
      // 65535.
      pixman_color_t a{0, 0, 0, static_cast<uint16_t>(180 * 257)};
      p.mask = pixman_image_create_solid_fill(&a);
      p.op = PIXMAN_OP_OVER;
      break;
    }
    case PixelBlend:
      p.src = pixman_image_create_bits(PIXMAN_a8r8g8b8, W + 1, H, pixels(Src), rs->pitch);
      p.op = PIXMAN_OP_OVER;
      break;
    case ScaledCopy: {
      SurfRec* sm = SURFget(Small);
      p.src = pixman_image_create_bits(PIXMAN_a8r8g8b8, 533, 400, pixels(Small), sm->pitch);
      pixman_transform_t t;
      // The transform maps destination to source, so the factors are below 1: each output pixel
      // advances 533 / 800 = 0.66625 source pixels, and 800 of them cover the 533 columns.
      pixman_transform_init_scale(&t, pixman_double_to_fixed(533.0 / 800.0), pixman_double_to_fixed(400.0 / 600.0));
      pixman_image_set_transform(p.src, &t);
      pixman_image_set_filter(p.src, PIXMAN_FILTER_NEAREST, nullptr, 0);
      // The scaled case takes its offset on the destination side, in runPixman, as runKernel does.
      p.srcX = 0;
      break;
    }
  }
  return p;
}

void runPixman(const PixmanCase& p, Case c, int offset) {
  const int dstX = c == ScaledCopy ? offset : 0;
  pixman_image_composite32(p.op, p.src, p.mask, p.dst, p.srcX, 0, 0, 0, dstX, 0, W, H);
}

void freePixman(PixmanCase& p) {
  // The mask is null except in the constant blend.
  if (p.src) pixman_image_unref(p.src);
  if (p.mask) pixman_image_unref(p.mask);
  if (p.dst) pixman_image_unref(p.dst);
}

// Milliseconds per frame of pixman's operation, measured once per case.
double pixmanMs(Case c, int offset) {
  // Keyed by case and offset, so all kernel paths of a case are compared with a single pixman
  // measurement.
  static std::map<std::pair<int, int>, double> cache;
  auto key = std::make_pair(static_cast<int>(c), offset);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::vector<uint32_t> keyed;
  PixmanCase p = pixmanFor(c, offset, &keyed);
  const double best = kbench::bestMs([&] { runPixman(p, c, offset); });
  freePixman(p);
  return cache[key] = best;
}

// The pixman time is taken before the kernel loop starts, so it never counts towards the kernel's
// own time. If the path cannot be used, the function returns before measuring anything.
void kernelBench(benchmark::State& state, Case c, DrawPath path, int offset) {
  setUp();
  prepareSource(c);
  if (!kbench::usePath(state, path)) return;
  const double pix = pixmanMs(c, offset);
  kbench::reportRatio(state, kbench::loop(state, [&] { runKernel(c, offset); }), pix);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 4);
  state.SetLabel(std::string(kCaseNames[c]));
  // The path is global state; it is put back so that later benchmarks do not inherit this one.
  DRAWusePath(DrawPath::Reference);
}

void pixmanBench(benchmark::State& state, Case c, int offset) {
  setUp();
  prepareSource(c);
  std::vector<uint32_t> keyed;
  PixmanCase p = pixmanFor(c, offset, &keyed);
  state.counters["frame_ms"] = kbench::loop(state, [&] { runPixman(p, c, offset); });
  freePixman(p);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 4);
}

void memcpyBench(benchmark::State& state) {
  setUp();
  SurfRec* r = SURFget(Src);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // Copies W pixels per row and steps by the full width, skipping the spare column as the
    // kernels do.
    for (int y = 0; y < H; ++y)
      std::memcpy(pixels(Dst) + y * r->width, pixels(Src) + y * r->width, static_cast<size_t>(W) * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 4);
  state.counters["frame_ms"] = kbench::msPerFrame(t0, state);
}

// The initializer registers the benchmarks before main runs. The lambdas capture by value because
// they are called long after the loop variables are gone.
const int kRegistered = [] {
  benchmark::RegisterBenchmark("memcpy/roofline", memcpyBench)->Unit(benchmark::kMillisecond);
  for (int c = PlainCopy; c <= ScaledCopy; ++c) {
    for (int offset : {0, 1}) {
      const std::string start = offset ? "offset1" : "aligned";
      benchmark::RegisterBenchmark(("pixman/" + std::string(kCaseNames[c]) + "/" + start).c_str(),
                                   [c, offset](benchmark::State& s) { pixmanBench(s, static_cast<Case>(c), offset); })
          ->Unit(benchmark::kMillisecond);
      for (const auto& [path, name] : kbench::paths()) {
        benchmark::RegisterBenchmark(
            ("kernel/" + std::string(kCaseNames[c]) + "/" + name + "/" + start).c_str(),
            [c, offset, path = path](benchmark::State& s) { kernelBench(s, static_cast<Case>(c), path, offset); })
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  return 0;
}();

}  // namespace
