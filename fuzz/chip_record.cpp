// A chip record from a saved game: an emitter's 102 fields taken from the
// input as a load re-creates it, then a few frames of the chip update. The
// fields index tables, cells and the chip table, so whatever they hold the
// update must stay inside them: the main task's cell is never touched and
// deleting every chip leaves none live.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/display/surfaces.h"
#include "scene/effects/chips.h"
#include "script/vm/cells.h"
#include "script/vm/random.h"

namespace {

constexpr size_t RecordBytes = sizeof(ChipRecord);

// A picture with a tile table for the sprites' tiles, made once.
void picture() {
  static const bool made = [] {
    if (!SURFmake(5, 16, 16, SurfHeapKind)) return false;
    const CellTile tiles[] = {{0, 0, 8, 8, 4, 4}, {8, 8, 8, 8, 4, 4}, {0, 0, 0, 0, 0, 0}};
    return DXGLsetCellRects(5, tiles, 1) != 0;
  }();
  (void)made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > RecordBytes + 5) return 0;
  picture();
  ChipRecord loaded{};
  std::memcpy(loaded.f, data, size < RecordBytes ? size : RecordBytes);
  const int frames = size > RecordBytes ? data[RecordBytes] % 8 + 1 : 4;
  FastRandomState = 1;
  if (size >= RecordBytes + 5) std::memcpy(&FastRandomState, data + RecordBytes + 1, 4);

  CHIPresetTable();
  for (int c = 0; c < CellCount; ++c) CELLdelete(c);
  const CellRecord* mainTask = CELLcreate(MainTaskId);
  const int32_t n = CHIPalloc(0);
  ChipTable.records[n] = loaded;
  ChipTable.records[n].f[0] = ChipTable.records[n].f[1] = n;
  CHIPresetCamera(&ChipTable.records[n]);
  for (int i = 0; i < frames; ++i) CHIPupdateAll();
  if (CellTable[MainTaskId] != mainTask) __builtin_trap();
  if (ChipTable.liveCount < 0 || ChipTable.liveCount >= ChipCount) __builtin_trap();
  CHIPdelete(0);
  for (int i = 1; i < ChipCount; ++i)
    if (ChipTable.records[i].f[1] > 0) __builtin_trap();
  for (int c = 0; c < CellCount; ++c) CELLdelete(c);
  return 0;
}

// The three presets with cell ranges and surface 5, and the same with
// fields a script or a damaged save could set.
void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  auto seed = [&](int32_t kind, std::initializer_list<std::pair<int, int32_t>> fields, uint8_t frames) {
    ChipRecord r{};
    CHIPwritePreset(&r, kind);
    r.f[10] = -1;
    r.f[11] = 100 * (kind + 1);
    r.f[12] = 1;
    r.f[13] = r.f[11] + 90;
    r.f[95] = 5;
    r.f[101] = 65536;
    for (const auto& [field, value] : fields) r.f[field] = value;
    std::vector<uint8_t> s(RecordBytes + 5);
    std::memcpy(s.data(), r.f, RecordBytes);
    s[RecordBytes] = frames;
    const uint32_t state = 12345u + static_cast<uint32_t>(out.size());
    std::memcpy(&s[RecordBytes + 1], &state, 4);
    out.push_back(s);
  };
  for (int32_t kind = 0; kind < 3; ++kind) {
    seed(kind, {}, 7);
    seed(kind, {{8, 99}, {9, -1}, {7, 1}}, 3);
    seed(kind, {{12, 0}, {13, 2000}}, 3);
    seed(kind, {{11, 1495}, {13, 1510}, {96, 999}, {5, 2000000000}}, 7);
    seed(kind, {{11, INT32_MIN}, {12, 7}, {13, INT32_MAX}, {10, 1500}}, 5);
    seed(kind, {{49, INT32_MIN}, {46, 16384}, {57, INT32_MIN}, {62, INT32_MAX}, {55, 0xFCFCFC}}, 7);
  }
}
