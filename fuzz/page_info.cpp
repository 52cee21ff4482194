// The page index file over arbitrary bytes: only an image of exactly the
// file's size replaces the tables, and whatever offsets it holds, the checked
// start of a page is a whole op inside its module or missing.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/adventure/page_index.h"
#include "support/page_info_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > PageInfoSize + 64) return 0;
  std::memset(PageScriptIds, 0x5A, sizeof PageScriptIds);
  const bool taken = PAGEreadIndex(data, static_cast<uint32_t>(size));
  if (taken != (size == PageInfoSize)) __builtin_trap();
  if (!taken) {
    for (uint32_t v : PageScriptIds)
      if (v != 0x5A5A5A5A) __builtin_trap();
    return 0;
  }
  if (std::memcmp(PageCodeOffsets, data + PageInfoOffsetsAt, sizeof PageCodeOffsets) != 0) __builtin_trap();
  ScriptOp ops[5] = {};
  ScriptSlot slot{};
  slot.ops = ops;
  slot.opCount = 5;
  for (uint32_t page = 0; page <= static_cast<uint32_t>(PageCount); ++page) {
    const int64_t op = PAGEstartOp(&slot, page);
    if (op < -1 || op >= slot.opCount) __builtin_trap();
    if (op >= 0 && PageCodeOffsets[page] != static_cast<uint32_t>(op) * sizeof(ScriptOp)) __builtin_trap();
  }
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  const std::vector<PageTEntry> entries{{0, 1, 0, 0x102}, {1, 1, 8, 0}, {2, 2, 4, 1}, {23999, 3, 0xFFFFFFF8u, 0}};
  out.push_back(PAGETencode(entries));
  out.push_back(PAGETencode(entries, PageInfoSize - 1));
  out.push_back(PAGETencode(entries, PageInfoSize + 1));
}
