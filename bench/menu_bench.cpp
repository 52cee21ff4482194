// The control menus' frame at full load: 64 interactive menus of 64 defined
// items, each hit-tested against a small picture (the mouse over some),
// hovered, keyed through two slots and animated. Reports microseconds per
// frame and their share of the 16 ms frame budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "game/adventure/control_menu.h"
#include "game/adventure/syscmd.h"
#include "platform/display/display.h"
#include "platform/display/surfaces.h"
#include "platform/host/headless.h"
#include "platform/input/input.h"
#include "shared/calllog.h"
#include "script/vm/cells.h"

namespace {

HeadlessVideo Screen;

// Google Benchmark may enter a benchmark function several times to settle its iteration count, so
// the display is set up once while the surface, cells and menus are rebuilt on each call.
void makeMenus() {
  static bool ready = false;
  if (!ready) {
    Screen.create("bench", 800, 600);
    DXGLinit(&Screen, 800, 600, 32, 0x300);
    ready = true;
  }
  CALLsetRecording(false);
  DXGLmakeSurf(1, 64, 32, 0);
  auto* p = reinterpret_cast<uint32_t*>(DXGLlock(1, 1));
  for (int i = 0; i < 64 * 32; ++i) p[i] = 0xFF000000u | static_cast<uint32_t>(i);
  DXGLlock(1, 0);
  const CellTile tiles[] = {{0, 0, 32, 32, 0, 0}, {32, 0, 32, 32, 0, 0}, {0, 0, 0, 0, 0, 0}};
  DXGLsetCellRects(1, tiles, 1);
  std::memset(ControlMenuTable, 0, sizeof ControlMenuTable);
  for (int c = 1; c < MainTaskId; ++c) {
    CellRecord* r = CELLcreate(c);
    r->srcSurface = 1;
    r->srcW = r->srcH = 32;
    // Cells sit 40 pixels apart in 20 columns and 15 rows, then start again from the top: cell 21
    // lands at (40, 40), and cell 321, if there is one, on the same spot.
    r->x = 40 * (c % 20);
    r->y = 40 * ((c / 20) % 15);
    r->shown = 1;
  }
  for (int m = 0; m < ControlMenuCount; ++m) {
    int32_t* h = MENUheader(m);
    h[MenuFlagsWord] = static_cast<int32_t>(MenuDefined | MenuInteractive | MenuStatesOn);
    for (int i = 0; i < ControlItemCount; ++i) {
      int32_t* it = MENUitem(m, i);
      it[0] = i;
      it[ItemKindWord] = 2;
      it[ItemFlagsWord] = static_cast<int32_t>(MenuDefined | MenuInteractive | MenuStatesOn | (7u << 8));
      // The modulo keeps the cell number within 1 to MainTaskId - 1, the cells created above; once
      // the items outnumber them, items share cells.
      it[ItemCellWord] = 1 + (m * ControlItemCount + i) % (MainTaskId - 1);
      it[ItemTileSurfaceWord] = 1;
      for (int v = 0; v < 8; ++v) {
        // Each v has a block of 32 words, of which the first eight are filled. Even v puts 0 then
        // 1 in words 0 and 4, odd v the reverse.
        int32_t* e = &it[ItemAnimWord + 4 * 8 * v];
        e[0] = v & 1;
        e[2] = 3;
        e[4] = 1 - (v & 1);
        e[6] = 2;
        e[7] = -2;
      }
      it[ItemKeySlotWord + 4 * 4] = static_cast<int32_t>((1u << 24) | 0x01);
      it[ItemKeySlotWord + 4 * 1] = static_cast<int32_t>((1u << 26) | (1u << 16) | 0x12);
      it[ItemKeySlotWord + 4 * 1 + 1] = 100;
    }
  }
  // This point lies inside cell 21, which covers 40 to 71 on both axes.
  InputState.mouseX = 45;
  InputState.mouseY = 45;
}

using Clock = std::chrono::steady_clock;

void BM_MenuFrameFullLoad(benchmark::State& state) {
  makeMenus();
  int frame = 0;
  // Started after makeMenus, so the setup stays out of the figure.
  const auto start = Clock::now();
  for (auto _ : state) {
    // Bit 4 is set on frames 0, 10, 20 and bit 1 on frames 0, 3, 6, matching the numbers of the
    // key slots filled in makeMenus; both coincide every 30 frames.
    InputState.buttonsPressed = (frame % 10 == 0) ? 1u << 4 : 0;
    InputState.buttonsRepeatA = (frame % 3 == 0) ? 1u << 1 : 0;
    ++frame;
    MENUupdate();
  }
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                    static_cast<double>(state.iterations() ? state.iterations() : 1);
  state.counters["us_per_frame"] = us;
  state.counters["budget_share"] = us / 16000.0;
}
BENCHMARK(BM_MenuFrameFullLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
