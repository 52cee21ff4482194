// One typical changed frame, composed and presented: an opaque 800 x 600
// background, three 400 x 600 stand pictures with per-pixel alpha (0 around
// the figure, 255 inside, a soft edge; the outer two half off the screen) and
// a 760 x 160 message window at alpha 160, drawn through the kernel table
// into the back buffer and presented into the headless screen image. pixman
// does the same work with the same operators in the same order (SRC, OVER,
// OVER through a solid mask, and a SRC of the frame into a screen image).
// The floor is the sum of memcpy times of the bytes each step touches. The
// three are timed in turn within each iteration.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "compositor/kernels.h"
#include "kernel_bench_support.h"
#include "platform/display/display.h"
#include "support/engine_fixture.h"

namespace {

constexpr int W = 800, H = 600;
constexpr int Background = 40, Stand = 41, Window = 44;
constexpr int StandW = 400, StandH = 600, WinW = 760, WinH = 160;
const int kStandX[3] = {-100, 200, 500};
constexpr int WinX = 20, WinY = 420;

uint32_t* pixels(int slot) { return reinterpret_cast<uint32_t*>(DXGLlock(slot, 1)); }
int pitchOf(int slot) { return SURFget(slot)->pitch; }

// A figure: an ellipse of alpha 255 with a 12-pixel soft edge, 0 around it.
uint32_t standPixel(int x, int y, uint32_t colour) {
  const double d = std::hypot((x - StandW / 2.0) / 170.0, (y - StandH / 2.0) / 290.0) * 170.0 - 170.0;
  const uint32_t a = d < 0 ? 255u : (d > 12 ? 0u : static_cast<uint32_t>(255 - d * 255 / 12));
  return (colour & 0xFFFFFFu) | a << 24;
}

void setUp() {
  // The screen: the headless window with its primary, back buffers and
  // bridge; the other benchmarks' surfaces survive as in a re-creation.
  TESTvideo().create("composition", W, H);
  DeviceRecreating = 1;
  DXGLinit(&TESTvideo(), W, H, 32, 0x300);
  DeviceRecreating = 0;
  DXGLmakeSurf(Background, W, H, 0x80000000u);
  for (int i = 0; i < 3; ++i) DXGLmakeSurf(Stand + i, StandW, StandH, 0x80000000u);
  DXGLmakeSurf(Window, WinW, WinH, 0x80000000u);
  std::mt19937 rng(9);
  uint32_t* b = pixels(Background);
  for (int i = 0; i < W * H; ++i) b[i] = static_cast<uint32_t>(rng()) | 0xFF000000u;
  for (int i = 0; i < 3; ++i) {
    uint32_t* s = pixels(Stand + i);
    for (int y = 0; y < StandH; ++y)
      for (int x = 0; x < StandW; ++x) s[y * StandW + x] = standPixel(x, y, static_cast<uint32_t>(rng()));
  }
  uint32_t* w = pixels(Window);
  for (int i = 0; i < WinW * WinH; ++i) w[i] = static_cast<uint32_t>(rng()) | 0xFF000000u;
}

void draw(int slot, int x, int y, int w, int h, uint32_t flags, int mode, int alpha) {
  static const int32_t zeros[4] = {0, 0, 0, 0};
  DrawParamBlock b = DefaultDrawParams;
  b.drawFlags = flags;
  b.alphaMode = mode;
  b.alpha = alpha;
  const Rect src{0, 0, w, h}, dst{x, y, x + w, y + h}, clip{0, 0, W, H};
  CurDrawParams = &b;
  DrawKernelTable[0](BackBufferSlot, &dst, &clip, nullptr, slot, &src, &src, nullptr, 0, 0, 0, nullptr, zeros, 0,
                     0xFFFFFF);
  CurDrawParams = nullptr;
}

void composeFrame() {
  draw(Background, 0, 0, W, H, 0x10003u, 0, 255);
  for (int i = 0; i < 3; ++i) draw(Stand + i, kStandX[i], 0, StandW, StandH, 0x10001u, 0, 255);
  draw(Window, WinX, WinY, WinW, WinH, 0x10003u, 1, 160);
  DXGLflip(0, nullptr, 1);
}

struct PixmanScene {
  pixman_image_t *bg, *stands[3], *win, *mask, *frame, *screen;
  std::vector<uint32_t> frameBits, screenBits;
};

void makeScene(PixmanScene* p) {
  p->frameBits.assign(static_cast<size_t>(W) * H, 0);
  p->screenBits.assign(static_cast<size_t>(W) * H, 0);
  p->bg = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, pixels(Background), pitchOf(Background));
  for (int i = 0; i < 3; ++i)
    p->stands[i] = pixman_image_create_bits(PIXMAN_a8r8g8b8, StandW, StandH, pixels(Stand + i), pitchOf(Stand + i));
  p->win = pixman_image_create_bits(PIXMAN_x8r8g8b8, WinW, WinH, pixels(Window), pitchOf(Window));
  pixman_color_t a{0, 0, 0, static_cast<uint16_t>(160 * 257)};
  p->mask = pixman_image_create_solid_fill(&a);
  p->frame = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, p->frameBits.data(), W * 4);
  p->screen = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, p->screenBits.data(), W * 4);
}

void composePixman(const PixmanScene& p) {
  pixman_image_composite32(PIXMAN_OP_SRC, p.bg, nullptr, p.frame, 0, 0, 0, 0, 0, 0, W, H);
  for (int i = 0; i < 3; ++i) {
    const int x0 = std::max(0, kStandX[i]), x1 = std::min(W, kStandX[i] + StandW);
    pixman_image_composite32(PIXMAN_OP_OVER, p.stands[i], nullptr, p.frame, x0 - kStandX[i], 0, 0, 0, x0, 0, x1 - x0,
                             StandH);
  }
  pixman_image_composite32(PIXMAN_OP_OVER, p.win, p.mask, p.frame, 0, 0, 0, 0, WinX, WinY, WinW, WinH);
  pixman_image_composite32(PIXMAN_OP_SRC, p.frame, nullptr, p.screen, 0, 0, 0, 0, 0, 0, W, H);
}

void freeScene(PixmanScene& p) {
  for (pixman_image_t* i : {p.bg, p.stands[0], p.stands[1], p.stands[2], p.win, p.mask, p.frame, p.screen})
    pixman_image_unref(i);
}

// The floor: a memcpy of each step's bytes between the same buffers the
// frame uses (the background, the visible part of each stand and the window
// into the back buffer, the back buffer into the screen image).
void copyFloor() {
  uint32_t* back = pixels(BackBufferSlot);
  const int backPitch = pitchOf(BackBufferSlot) / 4;
  auto rows = [&](const uint32_t* from, int fromPitch, uint32_t* to, int toPitch, int w, int h) {
    for (int y = 0; y < h; ++y) std::memcpy(to + y * toPitch, from + y * fromPitch, w * 4u);
  };
  rows(pixels(Background), W, back, backPitch, W, H);
  for (int i = 0; i < 3; ++i) {
    const int x0 = std::max(0, kStandX[i]), x1 = std::min(W, kStandX[i] + StandW);
    rows(pixels(Stand + i) + (x0 - kStandX[i]), StandW, back + x0, backPitch, x1 - x0, StandH);
  }
  rows(pixels(Window), WinW, back + WinY * backPitch + WinX, backPitch, WinW, WinH);
  rows(back, backPitch, TESTvideo().screenImage(), W, W, H);
}

// Each iteration composes ten frames with the engine, ten with pixman and
// copies the floor ten times, each batch after one untimed warm-up, so that
// all three see the same load on the machine and a warm cache; each reports
// the median of its batches per frame.
void frameBench(benchmark::State& state, DrawPath path) {
  setUp();
  if (!kbench::usePath(state, path)) return;
  PixmanScene scene;
  makeScene(&scene);
  composePixman(scene);
  std::vector<double> engine, pixman, floor;
  auto timed = [](std::vector<double>& out, auto&& f) {
    constexpr int kBatch = 10;
    f();  // untimed: the other two's work has left the cache to them
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i) f();
    out.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / kBatch);
  };
  for (auto _ : state) {
    timed(engine, composeFrame);
    timed(pixman, [&] { composePixman(scene); });
    timed(floor, copyFloor);
    benchmark::ClobberMemory();
  }
  freeScene(scene);
  auto median = [](std::vector<double>& v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  const double ms = median(engine), fl = median(floor);
  kbench::reportRatio(state, ms, median(pixman));
  state.counters["floor_ms"] = fl;
  state.counters["to_floor"] = fl > 0 ? ms / fl : 0.0;
  DRAWusePath(DrawPath::Reference);
}

const int kRegistered = [] {
  for (const auto& [path, name] : kbench::paths())
    benchmark::RegisterBenchmark((std::string("composition/typical_frame/") + name).c_str(),
                                 [path = path](benchmark::State& s) { frameBench(s, path); })
        ->Unit(benchmark::kMillisecond);
  return 0;
}();

}  // namespace
