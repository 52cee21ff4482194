// The snapshot block check over damaged blocks: a block of the block's size
// is taken as it is, anything shorter is a list of word patches to a real
// capture. Whatever the bytes, the check returns, and a block it accepts
// holds the indexes a restore uses within their tables.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/adventure/keep_lists.h"
#include "game/adventure/snapshot_block.h"
#include "script/vm/cells.h"
#include "script/vm/flow.h"
#include "script/vm/page_words.h"

namespace {

// A capture of a small scene: two listed cells, one hole.
const std::vector<uint8_t>& captured() {
  static const std::vector<uint8_t> block = [] {
    CELLcreate(3)->msgWindow = 2;
    CELLcreate(4)->overlayMode = 2;
    CellRestoreList[0] = 4;
    CellRestoreList[2] = 5;
    HistoryCount = 2;
    SAVtakeSnapshot();
    return std::vector<uint8_t>(SnapshotBlock, SnapshotBlock + SnapshotBlockSize);
  }();
  return block;
}

int32_t word(const uint8_t* b, size_t at) {
  int32_t v;
  std::memcpy(&v, b + at, 4);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(SnapshotBlockSize)) return 0;
  std::vector<uint8_t> block;
  if (size == static_cast<size_t>(SnapshotBlockSize)) {
    block.assign(data, data + size);
  } else {
    block = captured();
    // Patches of 8 bytes: a word index, then the word.
    for (size_t i = 0; i + 8 <= size; i += 8) {
      uint32_t at;
      std::memcpy(&at, data + i, 4);
      std::memcpy(block.data() + (at % (SnapshotBlockSize / 4)) * 4, data + i + 4, 4);
    }
  }
  if (SAVcheckBlock(block.data()) != nullptr) return 0;
  const uint8_t* b = block.data();
  const int32_t history = word(b, SnapshotHistoryCountAt), hidden = word(b, SnapshotHideCountAt);
  if (history < 0 || history > PageHistorySize || hidden < 0 || hidden > 32) __builtin_trap();
  for (int s = 0; s < CallStackCount; ++s) {
    const int32_t d = word(b, SnapshotCallDepthsAt + 4 * s);
    if (d < 0 || d > CallStackDepth) __builtin_trap();
  }
  for (int e = 0; e < SnapshotCellEntries; ++e) {
    SnapCellEntry entry;
    std::memcpy(&entry, b + SnapshotCellsAt + e * sizeof entry, sizeof entry);
    if (entry.cell.msgWindow < 0 || entry.cell.msgWindow > 31 || entry.cell.clipIndex < 0 ||
        entry.cell.clipIndex > 15 || entry.cell.showDepth < 0 || entry.cell.showDepth > 3)
      __builtin_trap();
  }
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  out.push_back(captured());
  const auto patch = [](uint32_t at, int32_t value) {
    std::vector<uint8_t> p(8);
    const uint32_t index = at / 4;
    std::memcpy(p.data(), &index, 4);
    std::memcpy(p.data() + 4, &value, 4);
    return p;
  };
  out.push_back(patch(SnapshotHistoryCountAt, 8001));
  out.push_back(patch(SnapshotCellsAt + 204, 40));  // entry 0's message window
  out.push_back(patch(SnapshotHideCountAt, 3));
  out.push_back(patch(SnapshotCallDepthsAt + 4 * OutsideListStack, 0));
}
