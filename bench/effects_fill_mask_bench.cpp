// The fill and mask kernels on 800 x 600 surfaces, per path, against the
// nearest pixman operation on the same buffers: a whole-screen fade (fill at
// alpha 128 against OVER with a solid source) and a soft wipe (MaskAlpha
// with a gray mask against OVER of an x8r8g8b8 source through an a8 mask).
// Each kernel case reports its time per frame and the ratio kernel / pixman;
// outputs are not compared (pixman premultiplies and divides by 255).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "compositor/ext_fill_wave.h"
#include "compositor/ext_mask.h"
#include "compositor/kernels.h"
#include "kernel_bench_support.h"
#include "platform/display/display.h"

namespace {

constexpr int W = 800, H = 600;
constexpr int Src = 11, Dst = 12, Mask = 13;

enum Case { Fade, MaskWipe };
const char* kCaseNames[] = {"fill_fade_alpha128", "mask_alpha_gray"};

uint32_t* pixels(int slot) { return reinterpret_cast<uint32_t*>(DXGLlock(slot, 1)); }

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int slot : {Src, Dst, Mask}) DXGLmakeSurf(slot, W, H, 0x80000000u);
  std::mt19937 rng(1);
  for (int slot : {Src, Dst}) {
    uint32_t* p = pixels(slot);
    for (int i = 0; i < W * H; ++i) p[i] = static_cast<uint32_t>(rng());
  }
  // A gray ramp: the weight rises across the screen.
  uint32_t* m = pixels(Mask);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint32_t g = static_cast<uint32_t>((x + y) * 255 / (W + H));
      m[y * W + x] = 0xFF000000u | g << 16 | g << 8 | g;
    }
}

void runKernel(Case c) {
  static const int32_t zeros[4] = {0, 0, 0, 0};
  DrawParamBlock b{};
  b.drawFlags = 0x10003u;
  b.tone = 255;
  b.alpha = 255;
  const Rect r{0, 0, W, H};
  if (c == Fade) {
    b.alphaMode = 1;
    b.alpha = 128;
    int32_t p[18] = {static_cast<int32_t>(0xFF000000u)};
    CurDrawParams = &b;
    DRAWextFill(Dst, &r, &r, nullptr, -1, &r, nullptr, nullptr, 0, 0, 0, p, zeros, 0, 0xFFFFFF);
  } else {
    int32_t p[18] = {1, 0, 0, 0};  // w = blue
    CurDrawParams = &b;
    DRAWextMaskAlpha(Dst, &r, &r, nullptr, Src, &r, &r, nullptr, Mask, 0, 0, p, zeros, 0, 0xFFFFFF);
  }
  CurDrawParams = nullptr;
}

struct PixmanCase {
  pixman_image_t *src = nullptr, *mask = nullptr, *dst = nullptr;
  std::vector<uint8_t> a8;
};

void makePixman(Case c, PixmanCase* p) {
  p->dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, pixels(Dst), SURFget(Dst)->pitch);
  if (c == Fade) {
    pixman_color_t black{0, 0, 0, static_cast<uint16_t>(128 * 257)};
    p->src = pixman_image_create_solid_fill(&black);
  } else {
    p->src = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, pixels(Src), SURFget(Src)->pitch);
    p->a8.resize(static_cast<size_t>(W) * H);
    const uint32_t* m = pixels(Mask);
    for (int i = 0; i < W * H; ++i) p->a8[i] = static_cast<uint8_t>(m[i] & 0xFF);
    p->mask = pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(p->a8.data()), W);
  }
}

void runPixman(const PixmanCase& p) {
  pixman_image_composite32(PIXMAN_OP_OVER, p.src, p.mask, p.dst, 0, 0, 0, 0, 0, 0, W, H);
}

void freePixman(PixmanCase& p) { kbench::unref({p.src, p.mask, p.dst}); }

double pixmanMs(Case c) {
  static std::map<int, double> cache;
  return kbench::pixmanBestMs<PixmanCase>(cache, c, [c](PixmanCase* p) { makePixman(c, p); }, runPixman, freePixman);
}

void kernelBench(benchmark::State& state, Case c, DrawPath path) {
  setUp();
  if (!kbench::usePath(state, path)) return;
  const double pix = pixmanMs(c);
  kbench::reportRatio(state, kbench::loop(state, [&] { runKernel(c); }), pix);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 4);
  state.SetLabel(kCaseNames[c]);
  DRAWusePath(DrawPath::Reference);
}

void pixmanBench(benchmark::State& state, Case c) {
  setUp();
  PixmanCase p;
  makePixman(c, &p);
  state.counters["frame_ms"] = kbench::loop(state, [&] { runPixman(p); });
  freePixman(p);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 4);
}

const int kRegistered = [] {
  kbench::registerCases(
      Fade, MaskWipe, kCaseNames, [](benchmark::State& s, int c) { pixmanBench(s, static_cast<Case>(c)); },
      [](benchmark::State& s, int c, DrawPath path) { kernelBench(s, static_cast<Case>(c), path); });
  return 0;
}();

}  // namespace
