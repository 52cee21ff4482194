// The table commands: each fetches its arguments, stops there during a
// replay, and hands the work to the table operations.
#include "scene/tables/table_cmds.h"

#include <algorithm>

#include "compositor/table_layouts.h"
#include "scene/tables/tables.h"
#include "script/vm/vm.h"
#include "shared/environment.h"
#include "shared/registers.h"

namespace {

// Fetches n integer arguments into v (left as they are when omitted);
// false during a replay.
template <size_t N>
bool fetch(ArgFrame* frame, int32_t (&v)[N]) {
  for (int32_t& x : v) frame = SCRgetInt(frame, &x);
  ArgCursor = frame->cursor;
  return !SCRreplayGuard();
}

// slot, name, reg: loads the file into the slot and writes the count it
// reports; a bad slot number does nothing and writes nothing.
void runLoader(ArgFrame* frame, uint8_t* (*load)(int32_t slot, const char* name, int32_t* count)) {
  int32_t slot = -1, reg = -1;
  char name[PathSize] = "";
  frame = SCRgetInt(SCRgetStr(SCRgetInt(frame, &slot), name, sizeof name), &reg);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard() || !TBLslot(slot)) return;
  int32_t count = 0;
  load(slot, name, &count);
  if (reg >= 0) REGset(reg, count);
}

uint8_t* rasterRow(int32_t slot, int32_t row) {
  const TableSlot* s = TBLslot(slot);
  if (row < 0 || static_cast<uint32_t>(row) >= tbl::rasterRows(s)) return nullptr;
  return s->block + 6 * static_cast<size_t>(row);
}

}  // namespace

void EXEPalAlloc(ArgFrame* frame) {
  int32_t v[2] = {-1, 0};  // slot, count
  if (fetch(frame, v)) TBLallocPalette(v[0], v[1]);
}

void EXEPalLoad(ArgFrame* frame) { runLoader(frame, TBLloadPalette); }

void EXEPalGet(ArgFrame* frame) {
  int32_t v[4] = {-1, 0, 0, -1};  // slot, first entry, count, first register
  if (!fetch(frame, v)) return;
  const TableSlot* s = TBLslot(v[0]);
  const int64_t entries = tbl::paletteEntries(s);
  // Only the entries that lie in the palette and reach a register.
  const int64_t from = std::max<int64_t>({0, -int64_t{v[1]}, -int64_t{v[3]}});
  const int64_t to = std::min<int64_t>({v[2], entries - v[1], RegisterCount - int64_t{v[3]}});
  for (int64_t k = from; k < to; ++k) REGset(static_cast<int>(v[3] + k), tbl::get32(s->block + 4 * (v[1] + k)));
}

void EXEPalSet(ArgFrame* frame) {
  int32_t v[5] = {-1, 0, 0, 0, 0};  // slot, index, colour, operation, level
  if (fetch(frame, v)) TBLsetPaletteEntry(v[0], v[1], static_cast<uint32_t>(v[2]), v[3], v[4]);
}

void EXEPalSetGroup(ArgFrame* frame) {
  int32_t v[7] = {-1, 0, 0, 0, 0, 0, 0};  // slot, mask, or-bits, match, colour, operation, level
  if (fetch(frame, v))
    TBLsetPaletteGroup(v[0], static_cast<uint32_t>(v[1]), static_cast<uint32_t>(v[2]), static_cast<uint32_t>(v[3]),
                       static_cast<uint32_t>(v[4]), v[5], v[6]);
}

void EXEPalFree(ArgFrame* frame) {
  int32_t v[1] = {-1};
  if (fetch(frame, v)) TBLfreeSlot(v[0]);
}

void EXELTblAlloc(ArgFrame* frame) {
  int32_t v[2] = {-1, 0};  // slot, rows
  if (fetch(frame, v)) TBLallocLineTable(v[0], v[1]);
}

void EXELTblLoad(ArgFrame* frame) { runLoader(frame, TBLloadLineTable); }

void EXELTblSet(ArgFrame* frame) {
  int32_t v[3] = {-1, 0, -1};  // slot, row, first register
  if (!fetch(frame, v)) return;
  const TableSlot* s = TBLslot(v[0]);
  if (v[1] < 0 || static_cast<uint32_t>(v[1]) >= tbl::lineRows(s)) return;
  for (int c = 0; c < 8; ++c) {
    const int64_t r = int64_t{v[2]} + c;
    tbl::put32(s->block + 32 * static_cast<size_t>(v[1]) + 4 * c, REGget(r < RegisterCount ? static_cast<int>(r) : -1));
  }
}

void EXELTblSet2(ArgFrame* frame) {
  int32_t v[5] = {-1, 0, 0, 0, 0};  // slot, first row, count, column, value
  if (!fetch(frame, v)) return;
  const TableSlot* s = TBLslot(v[0]);
  const int64_t rows = tbl::lineRows(s);
  if (v[2] <= 0 || v[3] < 0 || v[3] > 7) return;
  const int64_t from = v[1] < 0 ? 0 : v[1], to = std::min<int64_t>(int64_t{v[1]} + v[2], rows);
  for (int64_t r = from; r < to; ++r) tbl::put32(s->block + 32 * r + 4 * v[3], v[4]);
}

void EXEPDiv16Alloc(ArgFrame* frame) {
  int32_t v[3] = {-1, 0, 0};  // slot, w, h
  if (fetch(frame, v)) TBLallocDivGrid(v[0], v[1], v[2]);
}

void EXEPDiv16Get(ArgFrame* frame) {
  int32_t v[5] = {-1, 0, 0, -1, -1};  // slot, x, y, reg dx, reg dy
  if (!fetch(frame, v)) return;
  const TableSlot* s = TBLslot(v[0]);
  uint32_t w, h;
  if (!tbl::gridOf(s, &w, &h) || v[1] < 0 || v[2] < 0 || static_cast<uint32_t>(v[1]) >= w ||
      static_cast<uint32_t>(v[2]) >= h)
    return;
  const uint8_t* p = tbl::gridPoint(s, w, v[1], v[2]);
  REGset(v[3], tbl::get16(p));
  REGset(v[4], tbl::get16(p + 2));
}

void EXEPDiv16Set(ArgFrame* frame) {
  int32_t v[8] = {-1, 0, 0, 0, 0, 0, 0, 0};  // slot, x, y, mode, a, b, c, d
  if (fetch(frame, v)) TBLsetDivPoint(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

void EXEPDiv16Auto(ArgFrame* frame) {
  int32_t v[14] = {-1};  // slot, code, p1 ... p12
  if (fetch(frame, v)) TBLfillDivGrid(v[0], v[1], v + 2);
}

void EXERstExAlloc(ArgFrame* frame) {
  int32_t v[3] = {-1, 0, 1};  // slot, rows, renew
  if (fetch(frame, v)) TBLallocRaster(v[0], v[1], v[2]);
}

void EXERstExGet(ArgFrame* frame) {
  int32_t v[5] = {-1, 0, -1, -1, -1};  // slot, row, reg dx, reg dy, reg key
  if (!fetch(frame, v)) return;
  const uint8_t* row = rasterRow(v[0], v[1]);
  if (!row) return;
  for (int i = 0; i < 3; ++i)
    if (v[2 + i] >= 0) REGset(v[2 + i], tbl::get16(row + 2 * i));
}

void EXERstExSet(ArgFrame* frame) {
  int32_t v[5] = {-1, 0, -1, -1, -1};  // slot, row, reg dx, reg dy, reg key
  if (!fetch(frame, v)) return;
  uint8_t* row = rasterRow(v[0], v[1]);
  if (!row) return;
  for (int i = 0; i < 3; ++i) tbl::put16(row + 2 * i, REGget(v[2 + i]));
}

void EXERstExAuto(ArgFrame* frame) {
  int32_t v[10] = {-1};  // slot, codes, from, to, p1 ... p6
  if (fetch(frame, v)) TBLfillRaster(v[0], static_cast<uint32_t>(v[1]), v[2], v[3], v + 4);
}

void EXEAxisMapCtrl(ArgFrame* frame) {
  int32_t v[6] = {-1, -1};  // code, slot, a, b, c, d
  if (!fetch(frame, v)) return;
  switch (v[0]) {
    case 0: TBLbuildPolarMap(v[1], v[2], v[3], v[4], v[5]); break;
    case 1: TBLbuildInversePolarMap(v[1], v[2], v[3], v[4], v[5]); break;
    case 16: TBLbuildTunnelMap(v[1], v[2], v[3], v[4], v[5]); break;
    default: TBLshapeAxisTable(v[1], v[0], v[2], v[3], v[4], v[5]); break;
  }
}

void EXEPrmMapCtrl(ArgFrame* frame) {
  int32_t v[6] = {-1, -1};  // code, slot, a, b, c, d
  if (!fetch(frame, v)) return;
  if (v[0] == 0) TBLbuildPrmMap(v[1], v[2], v[3], v[4], v[5]);
  else if (v[0] == 255) TBLfreeSlot(v[1]);
}

const CommandHandlerRow TableCommandRows[] = {
    {"PalAlloc", EXEPalAlloc},       {"PalLoad", EXEPalLoad},       {"PalGet", EXEPalGet},
    {"PalSet", EXEPalSet},           {"PalSetGroup", EXEPalSetGroup}, {"PalFree", EXEPalFree},
    {"LTblAlloc", EXELTblAlloc},     {"LTblLoad", EXELTblLoad},     {"LTblSet", EXELTblSet},
    {"LTblSet2", EXELTblSet2},       {"LTblFree", EXEPalFree},      {"PDiv16Alloc", EXEPDiv16Alloc},
    {"PDiv16Get", EXEPDiv16Get},     {"PDiv16Set", EXEPDiv16Set},   {"PDiv16Auto", EXEPDiv16Auto},
    {"PDiv16Free", EXEPalFree},      {"RstExAlloc", EXERstExAlloc}, {"RstExGet", EXERstExGet},
    {"RstExSet", EXERstExSet},       {"RstExAuto", EXERstExAuto},   {"RstExFree", EXEPalFree},
    {"AxisMapCtrl", EXEAxisMapCtrl}, {"PrmMapCtrl", EXEPrmMapCtrl},
};
const int TableCommandRowCount = static_cast<int>(sizeof TableCommandRows / sizeof TableCommandRows[0]);
