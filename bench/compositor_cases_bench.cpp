// The effect kernels that other benchmarks leave out, per path, against the
// nearest pixman operation on the same area: the parameter map with one
// entry (weight 180) still and displaced against an OVER through an a8 mask
// of 180; the rotation of a 400 x 600 picture by 30 degrees at alpha 180
// against pixman's nearest rotation through a solid mask over the turned
// picture's bounding box; the cut mask against an OVER through the 0/255 a8
// mask it draws; the wave with per-pixel alpha against a per-pixel OVER.
// Each kernel case reports its time per frame and the ratio kernel / pixman.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "compositor/ext_mask.h"
#include "compositor/kernels.h"
#include "kernel_bench_support.h"
#include "compositor/table_store.h"
#include "platform/display/display.h"

namespace {

constexpr int W = 800, H = 600;
// Slots of their own, apart from the other benchmarks'.
constexpr int Src = 30, Dst = 31, Guide = 32, Mask = 33, Turn = 34;
constexpr int MapSlot = 31;  // the effect-table slot of the map

uint32_t* pixels(int slot) { return reinterpret_cast<uint32_t*>(DXGLlock(slot, 1)); }
int pitchOf(int slot) { return SURFget(slot)->pitch; }

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int slot : {Src, Dst, Guide, Mask}) DXGLmakeSurf(slot, W, H, 0x80000000u);
  DXGLmakeSurf(Turn, 400, 600, 0x80000000u);
  std::mt19937 rng(7);
  for (int slot : {Src, Dst, Guide, Turn}) {
    uint32_t* p = pixels(slot);
    for (int i = 0; i < (pitchOf(slot) / 4) * SURFget(slot)->height; ++i) p[i] = static_cast<uint32_t>(rng());
  }
  // Realistic alpha in the source: 0 around, 255 inside, a soft edge.
  uint32_t* s = pixels(Src);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double d = std::hypot(x - W / 2.0, y - H / 2.0) - 250.0;
      const uint32_t a = d < 0 ? 255u : (d > 24 ? 0u : static_cast<uint32_t>(255 - d * 255 / 24));
      s[y * W + x] = (s[y * W + x] & 0xFFFFFFu) | a << 24;
    }
  uint32_t* m = pixels(Mask);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint32_t g = static_cast<uint32_t>((x + y) * 255 / (W + H));
      m[y * W + x] = 0xFF000000u | g << 16 | g << 8 | g;
    }
}

// One map entry: bytes 3 weight, 4-5 dx, 6-7 dy.
void setMap(int dx, int dy) {
  std::free(TableStore[MapSlot].block);
  auto* b = static_cast<uint8_t*>(std::calloc(8, 1));
  b[3] = 180;
  b[4] = static_cast<uint8_t>(dx);
  b[5] = static_cast<uint8_t>(dx >> 8);
  b[6] = static_cast<uint8_t>(dy);
  b[7] = static_cast<uint8_t>(dy >> 8);
  TableStore[MapSlot] = {b, 8};
}

enum Case { MapStill, MapMoved, Rotate, MaskCut, WavePixel };
const char* kCaseNames[] = {"parammap_still_w180", "parammap_moved_w180", "rotate_30deg_blend", "mask_cut_gray",
                            "wave_pixel_alpha"};

void runKernel(Case c) {
  static const int32_t zeros[4] = {0, 0, 0, 0};
  DrawParamBlock b = DefaultDrawParams;
  const Rect all{0, 0, W, H};
  CurDrawParams = &b;
  switch (c) {
    case MapStill:
    case MapMoved: {
      int32_t p[18] = {MapSlot, 0, 0, 0, 0, 0, 0};
      DrawKernelTable[50](Dst, &all, &all, nullptr, Src, &all, nullptr, nullptr, Guide, 0, 0, p, zeros, 0, 0xFFFFFF);
      break;
    }
    case Rotate: {
      b.alphaMode = 1;
      b.alpha = 180;
      int32_t ext[18] = {5461, 200, 300};
      const Rect src{0, 0, 400, 600}, dst{200, 0, 600, 600};
      DrawKernelTable[35](Dst, &dst, &all, zeros, Turn, &src, &src, zeros, 0, 0, 0, ext, zeros, 0, 0xFFFFFF);
      break;
    }
    case MaskCut: {
      int32_t p[18] = {1, 0, 0, 0, 0, 128, 256};  // blue below 128 draws
      DRAWextMaskCut(Dst, &all, &all, nullptr, Src, &all, &all, nullptr, Mask, 0, 0, p, zeros, 0, 0xFFFFFF);
      break;
    }
    case WavePixel: {
      b.drawFlags = 0x10001u;
      int32_t p[18] = {6, 0, 700, 0, 0, 0};  // 6 pixels sideways, one turn per 94 rows
      const Rect src{0, 0, W - 16, H}, dst{8, 0, W - 8, H};
      DrawKernelTable[33](Dst, &dst, &all, nullptr, Src, &src, &all, nullptr, 0, 0, 0, p, zeros, 0, 0xFFFFFF);
      break;
    }
  }
  CurDrawParams = nullptr;
}

struct PixmanCase {
  pixman_image_t *src = nullptr, *mask = nullptr, *dst = nullptr;
  std::vector<uint8_t> a8;
  int x = 0, w = W;
};

void makePixman(Case c, PixmanCase* p) {
  p->dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, pixels(Dst), pitchOf(Dst));
  switch (c) {
    case MapStill:
    case MapMoved:
      p->src = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, pixels(Src), pitchOf(Src));
      p->a8.assign(static_cast<size_t>(W) * H, 180);
      p->mask = pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(p->a8.data()), W);
      break;
    case Rotate: {
      p->src = pixman_image_create_bits(PIXMAN_x8r8g8b8, 400, 600, pixels(Turn), pitchOf(Turn));
      // Destination to source: about the picture's centre at (400, 300).
      pixman_transform_t t;
      pixman_transform_init_identity(&t);
      pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(-400), pixman_int_to_fixed(-300));
      pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(M_PI / 6)),
                              pixman_double_to_fixed(-std::sin(M_PI / 6)));
      pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(200), pixman_int_to_fixed(300));
      pixman_image_set_transform(p->src, &t);
      pixman_image_set_filter(p->src, PIXMAN_FILTER_NEAREST, nullptr, 0);
      pixman_color_t a{0, 0, 0, static_cast<uint16_t>(180 * 257)};
      p->mask = pixman_image_create_solid_fill(&a);
      p->x = 77;  // the turned picture is 646 wide
      p->w = 646;
      break;
    }
    case MaskCut: {
      p->src = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, pixels(Src), pitchOf(Src));
      p->a8.resize(static_cast<size_t>(W) * H);
      const uint32_t* m = pixels(Mask);
      for (int i = 0; i < W * H; ++i) p->a8[i] = (m[i] & 0xFF) < 128 ? 255 : 0;
      p->mask = pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(p->a8.data()), W);
      break;
    }
    case WavePixel:
      p->src = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, pixels(Src), pitchOf(Src));
      p->w = W - 16;
      p->x = 8;
      break;
  }
}

void runPixman(const PixmanCase& p) {
  pixman_image_composite32(PIXMAN_OP_OVER, p.src, p.mask, p.dst, p.x, 0, p.x, 0, p.x, 0, p.w, H);
}

void freePixman(PixmanCase& p) { kbench::unref({p.src, p.mask, p.dst}); }

double pixmanMs(Case c) {
  static std::map<int, double> cache;
  return kbench::pixmanBestMs<PixmanCase>(cache, c, [c](PixmanCase* p) { makePixman(c, p); }, runPixman, freePixman);
}

void kernelBench(benchmark::State& state, Case c, DrawPath path) {
  setUp();
  if (!kbench::usePath(state, path)) return;
  setMap(c == MapMoved ? 3 : 0, c == MapMoved ? 2 : 0);
  const double pix = pixmanMs(c);
  kbench::reportRatio(state, kbench::loop(state, [&] { runKernel(c); }), pix);
  state.SetLabel(kCaseNames[c]);
  DRAWusePath(DrawPath::Reference);
}

void pixmanBench(benchmark::State& state, Case c) {
  setUp();
  PixmanCase p;
  makePixman(c, &p);
  state.counters["frame_ms"] = kbench::loop(state, [&] { runPixman(p); });
  freePixman(p);
}

const int kRegistered = [] {
  kbench::registerCases(
      MapStill, WavePixel, kCaseNames, [](benchmark::State& s, int c) { pixmanBench(s, static_cast<Case>(c)); },
      [](benchmark::State& s, int c, DrawPath path) { kernelBench(s, static_cast<Case>(c), path); });
  return 0;
}();

}  // namespace
