// Palettes and line tables: allocation, the two file readers and the entry
// operations.
#include <algorithm>
#include <cstring>

#include "compositor/table_layouts.h"
#include "platform/files/fileio.h"
#include "platform/files/resolve.h"
#include "scene/tables/tables.h"
#include "shared/arith.h"
#include "shared/debuglog.h"
#include "shared/environment.h"

namespace {

constexpr uint32_t DataResolveFlags = ResolveArchives | ResolveAlternate | 0x10000;

// The whole file of `name` in resource kind `kind`, or null.
void* loadResource(const char* name, const char* kind, uint32_t* size) {
  char path[PathSize] = "";
  uint32_t flags = 0;
  *size = 0;
  if (!name || !FILEresolve(path, sizeof path, &flags, name, kind, DataResolveFlags)) return nullptr;
  // The caller owns the returned bytes and gives them back with FILEfree.
  return FILEload(path, 1, 1, 0, size, 0, 0);
}

uint32_t channel(uint32_t v, int shift) { return (v >> shift) & 255u; }

uint32_t applyColour(uint32_t old, uint32_t colour, int32_t operation, int32_t level) {
  // Any other operation passes the colour through whole, top byte included, while operations 1 to
  // 3 rebuild only the three low bytes and leave the top byte 0.
  if (operation < 1 || operation > 3) return colour;
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const int32_t o = static_cast<int32_t>(channel(old, shift)), c = static_cast<int32_t>(channel(colour, shift));
    int32_t x;
    if (operation == 1) {
      // Level 0 keeps the old channel and 255 takes the new one: old 100, new 200 at level 51
      // gives (20400 + 10200) / 255 = 120.
      x = ARIdiv(ARIadd(ARImul(ARIsub(255, level), o), ARImul(level, c)), 255);
    } else {
      // The colour is scaled by the level first, then added or subtracted with a stop at 255 or 0:
      // 200 and 100 at level 255 give 255 when added and 100 when subtracted.
      const int32_t part = ARIdiv(ARImul(c, level), 255);
      x = operation == 2 ? std::min(255, ARIadd(o, part)) : std::max(0, ARIsub(o, part));
    }
    // The sum needs x within 0 to 255, which a level of 0 to 255 ensures; a larger value would
    // carry into the next channel.
    out += static_cast<uint32_t>(x) << shift;
  }
  return out;
}

}  // namespace

void TBLallocPalette(int32_t slot, int32_t count) { TBLallocSlot(slot, 4 * static_cast<int64_t>(count)); }

uint8_t* TBLreadPalette(int32_t slot, const uint8_t* bytes, size_t size, int32_t* count) {
  *count = 0;
  // One to three bytes left over at the end are dropped: a 10-byte file gives 2 entries.
  const size_t entries = size / 4;
  // The limit is tested before the casts to 32 bits below, so the reported count is exact.
  if (!TBLslot(slot) || entries > static_cast<size_t>(TableMaxBytes / 4)) return nullptr;
  uint8_t* block = TBLallocSlot(slot, 4 * static_cast<int64_t>(entries));
  if (!block) return nullptr;
  std::memcpy(block, bytes, entries * 4);
  *count = static_cast<int32_t>(entries);
  return block;
}

uint8_t* TBLloadPalette(int32_t slot, const char* name, int32_t* count) {
  *count = 0;
  uint32_t size = 0;
  void* file = loadResource(name, "Graph", &size);
  uint8_t* block = nullptr;
  if (file && size > 0) block = TBLreadPalette(slot, static_cast<const uint8_t*>(file), size, count);
  else SYSdebugLog(-1, 0x1000, "Palette Load Error:[%s]\n", name ? name : "");
  // The slot has its own copy, so the file goes whether or not the read succeeded. The log line
  // above is for a missing or empty file only.
  if (file) FILEfree(file);
  return block;
}

void TBLsetPaletteEntry(int32_t slot, int32_t index, uint32_t colour, int32_t operation, int32_t level) {
  const TableSlot* s = TBLslot(slot);
  if (index < 0 || static_cast<uint32_t>(index) >= tbl::paletteEntries(s)) return;
  uint8_t* e = s->block + 4 * static_cast<size_t>(index);
  tbl::put32(e, static_cast<int32_t>(applyColour(static_cast<uint32_t>(tbl::get32(e)), colour, operation, level)));
}

void TBLsetPaletteGroup(int32_t slot, uint32_t mask, uint32_t orBits, uint32_t match, uint32_t colour,
                        int32_t operation, int32_t level) {
  const TableSlot* s = TBLslot(slot);
  const uint32_t n = tbl::paletteEntries(s);
  for (uint32_t i = 0; i < n; ++i) {
    // Picks entries by the bits of their index: mask 15, orBits 0 and match 3 change entries 3,
    // 19, 35 and so on. A bit set in orBits must also be set in match, or no entry fits.
    if (((i & mask) | orBits) != match) continue;
    uint8_t* e = s->block + 4 * static_cast<size_t>(i);
    tbl::put32(e, static_cast<int32_t>(applyColour(static_cast<uint32_t>(tbl::get32(e)), colour, operation, level)));
  }
}

// A row is eight 4-byte words.
void TBLallocLineTable(int32_t slot, int32_t rows) { TBLallocSlot(slot, 32 * static_cast<int64_t>(rows)); }

uint8_t* TBLreadLineTable(int32_t slot, const uint8_t* bytes, size_t size, int32_t* rows) {
  *rows = 0;
  if (!TBLslot(slot)) return nullptr;
  std::vector<int32_t> words;
  const size_t n = TBLparseLineTable(bytes, size, &words);
  uint8_t* block = TBLallocSlot(slot, 32 * static_cast<int64_t>(n));
  if (!block) return nullptr;
  // The parser leaves exactly eight words for each row it counts, so the copy stays inside words.
  std::memcpy(block, words.data(), n * 32);
  *rows = static_cast<int32_t>(n);
  return block;
}

uint8_t* TBLloadLineTable(int32_t slot, const char* name, int32_t* rows) {
  uint32_t size = 0;
  void* file = loadResource(name, "Dat", &size);
  // Unlike the palette loader, a file that cannot be loaded is still read, as null with size 0: it
  // parses to 0 rows, and a valid slot is passed to TBLallocSlot with size 0.
  uint8_t* block = TBLreadLineTable(slot, static_cast<const uint8_t*>(file), file ? size : 0, rows);
  if (file) FILEfree(file);
  return block;
}
