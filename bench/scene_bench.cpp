// The frame composition of typical scenes: a background, three stand
// pictures with per-pixel alpha and a constant-alpha message window, all
// changed; and a frame in which only an overlay sprite moves. Each reports
// its time per frame and that time's share of the 16 ms frame budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "compositor/kernels.h"
#include "platform/display/display.h"
#include "platform/host/headless.h"
#include "scene/cells/composition.h"
#include "script/vm/cells.h"

namespace {

void fillSeeded(int slot, uint32_t seed, bool opaque) {
  SurfRec* r = SURFget(slot);
  auto* p = reinterpret_cast<uint32_t*>(DXGLlock(slot, 1));
  std::mt19937 rng(seed);
  for (int i = 0; i < r->width * r->height; ++i) {
    uint32_t v = static_cast<uint32_t>(rng());
    if (opaque) v |= 0xFF000000u;
    p[i] = v;
  }
}

// A shown, changed cell drawing the whole of a surface.
CellRecord* makeCell(int cell, int surface, int x, int y, int order) {
  CellRecord* c = CELLcreate(cell);
  const SurfRec* r = SURFget(surface);
  c->srcSurface = surface;
  c->srcW = r->width;
  c->srcH = r->height;
  c->x = x;
  c->y = y;
  c->order = order;
  c->shown = 1;
  c->changed = 1;
  return c;
}

HeadlessVideo Screen;

// A headless display and the scene's cells, made once per benchmark.
void makeScene() {
  static bool ready = false;
  if (!ready) {
    Screen.create("bench", 800, 600);
    DXGLinit(&Screen, 800, 600, 32, 0x300);
    DRAWselectKernels();  // the fastest rows, as the engine's start-up picks
    ready = true;
  }
  for (int c = 0; c < CellCount - 1; ++c) CELLdelete(c);
  DXGLmakeSurf(1, 800, 600, 0);
  fillSeeded(1, 1, true);
  makeCell(0, 1, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    DXGLmakeSurf(2 + i, 400, 600, 0);
    fillSeeded(2 + i, 10 + i, false);
    CellRecord* c = makeCell(10 + i, 2 + i, -100 + 250 * i, 0, 10 + i);
    c->drawFlags &= ~2u;  // the picture's own alpha
  }
  DXGLmakeSurf(5, 760, 160, 0);
  fillSeeded(5, 20, true);
  CellRecord* w = makeCell(20, 5, 20, 420, 50);
  w->alphaMode = 1;
  w->alpha = 160;
  DXGLmakeSurf(6, 32, 32, 0);
  fillSeeded(6, 30, false);
  CellRecord* s = makeCell(30, 6, 400, 300, 60);
  s->drawFlags &= ~2u;
  s->overlayMode = 2;
  s->anchorX = s->anchorY = 16;
  DXGLmakeSurf(7, 32, 32, 0);
  CellRecord* k = CELLcreate(31);
  k->srcSurface = 7;
  k->srcW = k->srcH = 32;
  k->anchorX = k->anchorY = 16;
  k->overlayMode = 3;
  k->partner = 30;
  CELLcompose();
}

using Clock = std::chrono::steady_clock;

// Milliseconds per composed frame, and their share of the 16 ms budget.
void report(benchmark::State& state, Clock::time_point start) {
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() /
                    static_cast<double>(state.iterations() ? state.iterations() : 1);
  state.counters["ms_per_frame"] = ms;
  state.counters["budget_share"] = ms / 16.0;
}

void BM_ComposeChangedScene(benchmark::State& state) {
  makeScene();
  const auto start = Clock::now();
  for (auto _ : state) {
    for (int c : {0, 10, 11, 12, 20}) CellTable[c]->changed = 1;
    CELLcompose();
  }
  report(state, start);
}
BENCHMARK(BM_ComposeChangedScene)->Unit(benchmark::kMillisecond);

void BM_ComposeMovingSprite(benchmark::State& state) {
  makeScene();
  int step = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    CellRecord* s = CellTable[30];
    s->x = 300 + (step++ % 200);
    s->changed = 1;
    CELLcompose();
  }
  report(state, start);
}
BENCHMARK(BM_ComposeMovingSprite)->Unit(benchmark::kMicrosecond);

}  // namespace
