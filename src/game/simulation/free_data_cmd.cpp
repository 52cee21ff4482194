// FreeDBCtrl: creates, loads, copies, fills and frees the free data tables.
#include <algorithm>
#include <vector>

#include "compositor/table_layouts.h"
#include "game/simulation/commands.h"
#include "game/simulation/free_data.h"
#include "script/vm/vm.h"
#include "shared/arith.h"
#include "shared/environment.h"
#include "shared/registers.h"

namespace {

// Runs one script command over the free data tables: a result register, a slot and a code come
// first, and the code decides which arguments follow. Each branch reads its arguments, stores the
// cursor, asks SCRreplayGuard and only then acts. The register receives the element count after a
// create or load (0 on failure), the number of words copied after a read or write, and -1
// otherwise.
constexpr int32_t CodeCreate = 0, CodeLoad = 1, CodeRead = 0x100, CodeWrite = 0x101, CodeCurve = 0x8000,
                  CodeFree = 0xffff;

ArgFrame* fetchInts(ArgFrame* frame, int32_t* v, int32_t count) {
  for (int32_t k = 0; k < count; ++k) frame = SCRgetInt(frame, &v[k]);
  return frame;
}

// The dimensions a script gives: none for a count the tables refuse.
ArgFrame* fetchDims(ArgFrame* frame, int32_t n, std::vector<int32_t>* dims) {
  // With a refused n the vector stays empty while the caller still passes n on; FDBcreate turns
  // such an n down before it reads a dimension.
  dims->assign(n >= 0 && n <= FdbMaxDims ? static_cast<size_t>(n) : 0, 0);
  return fetchInts(frame, dims->data(), static_cast<int32_t>(dims->size()));
}

int32_t productOf(const std::vector<int32_t>& dims) {
  int32_t p = 1;
  for (int32_t d : dims) p = ARImul(p, d);
  return p;
}

// Copies words between the element and registers; the number copied.
int32_t copyWords(int32_t slot, const int32_t* indices, int32_t first, int32_t word, int32_t count, bool toRegisters) {
  FdbHeader h;
  uint8_t* e = FDBheaderOf(slot, &h) ? FDBelementAddress(slot, indices) : nullptr;
  if (!e) return 0;
  const int64_t words = h.elementSize / 4;
  int32_t copied = 0;
  // Skips the leading words that would fall before register 0 or word 0. With first -2, word 0 and
  // count 5 the copy starts at k = 2, pairing register 0 with word 2.
  for (int64_t k = std::max<int64_t>({0, -int64_t{first}, -int64_t{word}}); k < count; ++k) {
    const int64_t r = first + k, w = word + k;
    // Both positions grow with k, so once one is past its end no later word can fit.
    if (r >= RegisterCount || w >= words) break;
    if (toRegisters) RegisterFile[r] = tbl::get32(e + 4 * w);
    else tbl::put32(e + 4 * w, RegisterFile[r]);
    ++copied;
  }
  return copied;
}

}  // namespace

void EXEFreeDBCtrl(ArgFrame* frame) {
  int32_t reg = -1, slot = -1, code = -1;
  frame = SCRgetInt(SCRgetInt(SCRgetInt(frame, &reg), &slot), &code);
  int32_t result = -1;
  std::vector<int32_t> dims;
  if (code == CodeCreate) {
    int32_t v[3] = {0, 0, 0};  // type, element size, n
    frame = fetchInts(frame, v, 3);
    frame = fetchDims(frame, v[2], &dims);
    // Stored before the guard, so the cursor is past the arguments even when the command returns
    // early.
    ArgCursor = frame->cursor;
    if (SCRreplayGuard()) return;
    result = FDBcreate(slot, v[0], v[1], v[2], dims.data()) ? productOf(dims) : 0;
  } else if (code == CodeLoad) {
    char name[PathSize] = "", format[8192] = "";
    int32_t type = 0, n = 0;
    frame = SCRgetInt(SCRgetStr(frame, name, sizeof name), &type);
    frame = SCRgetInt(SCRgetStr(frame, format, sizeof format), &n);
    frame = fetchDims(frame, n, &dims);
    ArgCursor = frame->cursor;
    if (SCRreplayGuard()) return;
    // The product is taken after the load, which sets the last dimension from the rows read.
    result = FDBloadText(slot, name, type, format, n, dims.data()) ? productOf(dims) : 0;
  } else if (code == CodeRead || code == CodeWrite) {
    int32_t v[3] = {0, 0, 0};  // first register, first word, word count
    FdbHeader h;
    // The table's own n says how many indices to read; a slot without a valid table reads none.
    frame = fetchDims(fetchInts(frame, v, 3), FDBheaderOf(slot, &h) ? h.n : 0, &dims);
    ArgCursor = frame->cursor;
    if (SCRreplayGuard()) return;
    result = copyWords(slot, dims.data(), v[0], v[1], v[2], code == CodeRead);
  } else if (code == CodeCurve) {
    int32_t v[7] = {0, 0, 0, -1, 0, 0, 0};  // mode, first, count, cell, percent, two by mode
    frame = fetchInts(frame, v, 7);
    ArgCursor = frame->cursor;
    if (SCRreplayGuard()) return;
    FDBfillCurve(slot, v[0], v[1], v[2], v + 3);
  } else {
    ArgCursor = frame->cursor;
    if (SCRreplayGuard()) return;
    if (code == CodeFree) FDBfree(slot);
  }
  REGset(reg, result);
}
