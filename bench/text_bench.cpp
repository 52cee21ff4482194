// Text drawing as a typing window does it: a line of 40 full-width units at
// text scale 2 with a one-pixel outline (8 shadow passes), with every glyph
// rendered for the first time (cold) and from the glyph cache (warm); and
// the build of 4 face slots x 8 sizes. The drawing reports its time per
// unit and the line's share of the 16 ms frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "compositor/ext_halve.h"
#include "platform/display/display.h"
#include "platform/host/fonts.h"
#include "scene/text/fonts.h"
#include "scene/text/message_window.h"
#include "scene/text/text_draw.h"
#include "script/vm/cells.h"

namespace {

constexpr int Units = 40;

void configure(int slots, int sizes) {
  HOSTfontsUsePrivate({"IPAGothic", "VL Gothic"});
  for (int s = 0; s < slots; ++s) {
    FaceSlotTable[s] = FaceSlot{};
    FaceSlotTable[s].enabled = 1;
    std::strcpy(FaceSlotTable[s].include[0], s % 2 ? "VL Gothic" : "IPAGothic");
  }
  for (int z = 0; z < sizes; ++z) {
    FontSizeTable[z] = FontSizeRec{12 + 4 * z, 6 + 2 * z, {}};
    for (int32_t& w : FontSizeTable[z].weights) w = 400;
  }
  FontStyleTable[0] = FontStyle{0, 2};  // 20 x 10
}

// 40 different kanji, so a cold line renders 40 glyphs.
std::string line() {
  std::string s;
  for (int i = 0; i < Units; ++i) {
    s.push_back(static_cast<char>(0x88 + i / 20));
    s.push_back(static_cast<char>(0x9F + i % 20));
  }
  return s;
}

MessageWindow Window;

void prepareWindow() {
  SURFmake(5, 40 * 20 * 2 + 16, 64, 0);
  CellRecord* c = CELLcreate(10);
  c->srcSurface = 5;
  c->colourKey = 0xFF00FF00u;
  c->effectKind = 18;
  ActiveTextSmoothOff = 0;
  TextPalettes[0][1] = 0xFFFFFF;
  Window = MessageWindow{};
  Window.cellId = 10;
  Window.pitch = 20;
  Window.lineHeight = 20;
  Window.textColour = 1;
  Window.backColour = -1;
  Window.flags = 1;
  Window.shadowFirst = 0;
  Window.shadowLast = 7;
  CurrentMsgWindow = &Window;
  CurrentMsgCell = 10;
}

void drawLine(benchmark::State& state, bool cold) {
  configure(1, 4);
  FNTcreateAll();
  prepareWindow();
  const std::string text = line();
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      FontDesc d{};
      FNTfindFace(&d, 0, 2);
      FNTcreateFont(&d, 0, 2);  // a fresh font: an empty glyph cache
      state.ResumeTiming();
    }
    Window.penX = 8;
    Window.column = 0;
    TXTdrawText(text.c_str());
    benchmark::ClobberMemory();
  }
  // Seconds per unit, and the line's time over the frame's 16 ms.
  const auto perIteration = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
  state.counters["per_unit"] = benchmark::Counter(Units, perIteration);
  state.counters["frame_share"] = benchmark::Counter(0.016, perIteration);
  FNTdeleteAll();
  HOSTfontsUseSystem();
}

void BM_TextLineOutlinedSmoothCold(benchmark::State& state) { drawLine(state, true); }
void BM_TextLineOutlinedSmoothWarm(benchmark::State& state) { drawLine(state, false); }

void BM_FontBuildFourSlotsEightSizes(benchmark::State& state) {
  configure(4, 8);
  for (auto _ : state) FNTcreateAll();
  FNTdeleteAll();
  HOSTfontsUseSystem();
}

}  // namespace

BENCHMARK(BM_TextLineOutlinedSmoothCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextLineOutlinedSmoothWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FontBuildFourSlotsEightSizes)->Unit(benchmark::kMillisecond);
