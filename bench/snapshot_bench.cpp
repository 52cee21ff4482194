// What a page start's snapshot costs: the capture of a full scene (80
// listed cells with effect parameters, 80 listed surfaces each with four
// logged loads searched by name through a full registry, the thumbnail of
// an 800 x 600 surface), and a push into a full ring, which moves 47 blocks
// (11.2 MB) down by one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "compositor/ext_params.h"
#include "game/adventure/keep_lists.h"
#include "game/adventure/pages.h"
#include "game/adventure/snapshot_block.h"
#include "game/adventure/snapshot_ring.h"
#include "platform/display/display.h"
#include "platform/display/scenario_files.h"
#include "platform/display/surfaces.h"
#include "platform/host/headless.h"
#include "scene/cells/surface_cmds.h"
#include "scene/effects/snapshots.h"
#include "script/vm/cells.h"

namespace {

HeadlessVideo Screen;

void makeFullScene() {
  static bool ready = false;
  if (ready) return;
  Screen.create("bench", 800, 600);
  DXGLinit(&Screen, 800, 600, 32, 0x300);
  DXGLmakeSurf(309, 800, 600, 0);
  SnapSource = 309;
  // Registered names that all miss but for the last, so every search runs long.
  for (int i = 0; i < ScenarioFileCount; ++i) {
    ScenarioFileIds[i] = static_cast<uint32_t>(i + 1);
    std::snprintf(ScenarioFileNames[i], ScenarioNameSize, "pic%04d.FBX", i);
  }
  for (int e = 0; e < SurfKeepEntries; ++e) {
    SurfRestoreList[e] = 100 + e + 1;
    SurfRestoreCounts[e] = SurfRestoreDepth;
    for (int k = 0; k < SurfRestoreDepth; ++k) {
      SurfRestoreLog[e * SurfRestoreDepth + k] = {0, 0, 0, 0xFFFFFF, 0, 0};
      SCNsetPictureName(100 + e, k, "pic1023.fbx");
    }
    CellRestoreList[e] = e + 1;
    CellRecord* c = CELLcreate(e);
    c->effectRecord = DRAWallocExtParams(e);
  }
  ready = true;
}

void BM_SnapshotCapture(benchmark::State& state) {
  makeFullScene();
  for (auto _ : state) {
    // The search runs for operations without an id, as after each load.
    std::memset(SurfRestoreFileIds, 0, sizeof SurfRestoreFileIds);
    benchmark::DoNotOptimize(SAVtakeSnapshot());
  }
  state.counters["block_bytes"] = SnapshotBlockSize;
}
BENCHMARK(BM_SnapshotCapture)->Unit(benchmark::kMicrosecond);

void BM_SnapshotRingPushWhenFull(benchmark::State& state) {
  SnapshotRing.top = SnapshotRing.position = 0;
  for (int i = 0; i < SnapshotRingEntries; ++i) {
    RingPushLatch = 0;
    SAVpushRing();
  }
  for (auto _ : state) {
    RingPushLatch = 0;
    benchmark::DoNotOptimize(SAVpushRing());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{SnapshotRingEntries - 1} * SnapshotBlockSize);
}
BENCHMARK(BM_SnapshotRingPushWhenFull)->Unit(benchmark::kMicrosecond);

}  // namespace
