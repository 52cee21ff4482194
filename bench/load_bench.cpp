// What a slot save and a load cost in a typical scene: an 800 x 600
// background, two 300 x 500 pictures blended onto it, a message window
// surface, twelve listed cells of which four run scripts. The save
// writes the block into a slot file; the load reads and checks it, loads its
// modules, tears the scene down and rebuilds it. Each is also given as a
// share of the 16 ms frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/runner.h"
#include "game/adventure/page_index.h"
#include "game/adventure/pages.h"
#include "game/adventure/slot_files.h"
#include "game/adventure/snapshot_block.h"
#include "platform/files/scramble.h"
#include "platform/files/scramble_settings.h"
#include "script/modules.h"
#include "script/vm/flow.h"
#include "script/vm/page_words.h"
#include "script/vm/vm.h"
#include "support/engine_fixture.h"
#include "support/picture_writer.h"
#include "support/script_harness.h"

namespace {

std::string picture(int w, int h, uint32_t seed) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint32_t>(i * 2654435761u + seed);
  const std::vector<uint8_t> b = BMPTencode(w, h, 32, px);
  return std::string(b.begin(), b.end());
}

std::string sceneScript() {
  std::string s =
      ":main\nIFileSet 10, \"_system.zjs\"\nIFileSet 1, \"Graph\\\\bg.bmp\"\nIFileSet 2, \"Graph\\\\ch1.bmp\"\n"
      "IFileSet 3, \"Graph\\\\ch2.bmp\"\nIFileSet 4, \"Sound\\\\bgm\"\nIPageInit\n"
      "ISurfSet 20\nISurfSet 21\nLoadPic 20, \"bg.bmp\"\nLoadPicAdd 20, 50, 100, \"ch1.bmp\"\n"
      "LoadPicAdd 20, 450, 100, \"ch2.bmp\"\nSMake 21, 640, 160\n";
  for (int c = 0; c < 12; ++c) {
    s += "IChrSet " + std::to_string(c) + "\nCMake " + std::to_string(c) + ", " + (c == 0 ? "20" : "21") +
         ", 0, 0, 64, 64, " + std::to_string(c * 10) + ", 400\n";
    if (c % 3 == 0) s += "CAnime " + std::to_string(c) + ", \"t\"\n";
  }
  return s + ":page\nIPageStart 1\nWait 1\nJump \"page\"\n:t\nWait 1\nJump \"t\"\n";
}

// The engine with the scene on page 1 and its snapshot taken.
class Scene {
 public:
  Scene() {
    TESTwriteSources(dir_.str(), {{"_system.zjs", sceneScript()},
                                  {"Graph/bg.bmp", picture(800, 600, 1)},
                                  {"Graph/ch1.bmp", picture(300, 500, 2)},
                                  {"Graph/ch2.bmp", picture(300, 500, 3)}});
    TESTstartQuietGame(dir_.str());
    FILEsetKeyMode(0);
    FILEsetKey(ScrambleStartKey);
    FILEsetStampMode(0);
    ok_ = SCRstartMain("_system.zjs") == 1;
    SYSrunFrames(1);
    CurrentPage = 1;
    PageStartOffset = static_cast<int32_t>(
        PAGEstartOp(SCRslotRecord(CellTable[MainTaskId]->taskModule), 1) * static_cast<int64_t>(sizeof(ScriptOp)));
    ok_ = ok_ && SAVtakeSnapshot() == 1 && SAVwriteSlot(0) == 1;
  }
  ~Scene() { TESTendGame(); }
  bool ok() const { return ok_; }

 private:
  TempDir dir_;
  bool ok_ = false;
};

void frameShare(benchmark::State& state) {
  // Seconds per iteration over the 16 ms frame.
  state.counters["frames"] =
      benchmark::Counter(0.016, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ISave(benchmark::State& state) {
  Scene scene;
  if (!scene.ok()) state.SkipWithError("the scene did not start");
  for (auto _ : state) benchmark::DoNotOptimize(SAVwriteSlot(0));
  frameShare(state);
}
BENCHMARK(BM_ISave)->Unit(benchmark::kMillisecond);

void BM_SAVload(benchmark::State& state) {
  Scene scene;
  if (!scene.ok()) state.SkipWithError("the scene did not start");
  for (auto _ : state) {
    ForcedJumpMask = ForcedLoadRequest;
    if (SAVload() != 1) state.SkipWithError("the load was refused");
  }
  frameShare(state);
}
BENCHMARK(BM_SAVload)->Unit(benchmark::kMillisecond);

}  // namespace
