// Free data tables: creation, release, element addresses and curve fills.
#include "game/simulation/free_data.h"

#include <cmath>

#include "compositor/table_layouts.h"
#include "compositor/table_store.h"
#include "script/vm/cells.h"

namespace {

// Products of dimensions saturate here, well above any block that fits.
constexpr uint64_t ProductCap = uint64_t{1} << 40;

// Dividing first keeps the product from overflowing, and the result never passes the cap. A zero
// dimension gives 0 even after saturation.
uint64_t timesDim(uint64_t product, uint32_t d) {
  if (d != 0 && product > ProductCap / d) return ProductCap;
  return product * d;
}

}  // namespace

// Rebuilds the header from the block on each call and writes *out only on success. The pointers
// lead into the block, so they must not be kept once the slot is freed or created anew.
bool FDBheaderOf(int32_t slot, FdbHeader* out) {
  const TableSlot* s = TBLslot(slot);
  if (!s || !s->block || s->size < 12) return false;
  const uint32_t esize = static_cast<uint32_t>(tbl::get32(s->block + 4));
  const int32_t n = tbl::get32(s->block + 8);
  if (esize % 4 != 0 || n < 0 || n > FdbMaxDims) return false;
  const uint64_t head = 12 + 4 * static_cast<uint64_t>(n);
  if (head > s->size) return false;
  uint64_t count = 1;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t d = tbl::get32(s->block + 12 + 4 * k);
    if (d < 0) return false;
    count = timesDim(count, static_cast<uint32_t>(d));
  }
  // Divides rather than multiplies, so a large count cannot overflow. Dimensions 3 and 4 with
  // 8-byte elements give a head of 20 and a count of 12, so the block needs at least 116 bytes.
  if (esize != 0 && count > (s->size - head) / esize) return false;
  *out = {esize, n, s->block + 12, s->block + head};
  return true;
}

// Because the size outlives the block, a nonzero size alone does not mean a table: the block
// pointer has to be tested too.
void FDBfree(int32_t slot) {
  TableSlot* s = TBLslot(slot);
  if (!s || s->size == 0 || !s->block) return;
  const uint32_t size = s->size;
  TBLfreeSlot(slot);
  s->size = size;
}

uint8_t* FDBcreate(int32_t slot, int32_t type, int32_t elementSize, int32_t n, const int32_t* dims) {
  TableSlot* s = TBLslot(slot);
  if (!s) return nullptr;
  FDBfree(slot);
  if (elementSize < 0 || n < 0 || n > FdbMaxDims) return nullptr;
  const uint64_t esize = (static_cast<uint64_t>(elementSize) + 3) & ~uint64_t{3};
  uint64_t count = 1;
  for (int32_t k = 0; k < n; ++k) {
    if (dims[k] < 0) return nullptr;
    count = timesDim(count, static_cast<uint32_t>(dims[k]));
  }
  const uint64_t head = 12 + 4 * static_cast<uint64_t>(n);
  // The head is at most 8204 bytes, so the subtraction cannot go below zero.
  if (esize != 0 && count > (static_cast<uint64_t>(FdbMaxBytes) - head) / esize) return nullptr;
  const int64_t bytes = static_cast<int64_t>(esize * count + head);
  uint8_t* block = TBLallocSlot(slot, bytes);
  if (!block) {
    s->size = static_cast<uint32_t>(bytes);  // as a failed allocation records it
    return nullptr;
  }
  tbl::put32(block, type);
  tbl::put32(block + 4, static_cast<int32_t>(esize));
  tbl::put32(block + 8, n);
  for (int32_t k = 0; k < n; ++k) tbl::put32(block + 12 + 4 * k, dims[k]);
  return block;
}

uint8_t* FDBelementAddress(int32_t slot, const int32_t* indices) {
  FdbHeader h;
  if (!FDBheaderOf(slot, &h)) return nullptr;
  // Each index is below its dimension, so the element number stays below
  // the element count the header check held against the block.
  uint64_t at = 0;
  // Works from the last dimension to the first. With dimensions 3 and 4 and indices 2 and 1, at
  // becomes 1, then 1 * 3 + 2 = 5. A dimension of 0 refuses any index.
  for (int32_t k = h.n - 1; k >= 0; --k) {
    const int32_t d = tbl::get32(h.dims + 4 * k);
    if (indices[k] < 0 || indices[k] >= d) return nullptr;
    at = at * static_cast<uint64_t>(d) + static_cast<uint64_t>(indices[k]);
  }
  return h.elements + at * h.elementSize;
}

namespace {

// The clamp mode's scale: percent, unless the cell's largest anchor distance
// would pass max or its smallest fall short of min.
bool clampScale(int32_t cell, int32_t percent, int32_t min, int32_t max, float* out) {
  const CellRecord* c = CELLget(cell);
  if (!c) return false;
  float s = static_cast<float>(percent) * 0.01f;
  const int64_t dist[4] = {c->anchorX, c->anchorY, int64_t{c->srcW} - c->anchorX, int64_t{c->srcH} - c->anchorY};
  int64_t big = dist[0], small = dist[0];
  for (int64_t d : dist) {
    if (d > big) big = d;
    if (d < small) small = d;
  }
  // With percent 200, a largest distance of 100 and max 150, the scale 2.0 would reach 200, so it
  // drops to 1.5. Min is looked at only when max holds.
  if (s * static_cast<float>(big) > static_cast<float>(max)) {
    if (big != 0) s = static_cast<float>(max) / static_cast<float>(big);
  } else if (s * static_cast<float>(small) < static_cast<float>(min)) {
    if (small != 0) s = static_cast<float>(min) / static_cast<float>(small);
  }
  *out = s;
  return true;
}

}  // namespace

void FDBfillCurve(int32_t slot, int32_t mode, int32_t first, int32_t count, const int32_t* args) {
  FdbHeader h;
  if (!FDBheaderOf(slot, &h) || first < 0 || count < 4) return;
  const TableSlot* s = TBLslot(slot);
  const uint8_t* end = s->block + s->size;
  const int64_t q = count / 4;
  const float pi2 = 1.5707964f;
  float flat = 0.0f;
  // This scale needs the cell, so without one nothing is written; modes 16 and 32 never look it
  // up.
  if (mode != 16 && mode != 32 && !clampScale(args[0], args[1], args[2], args[3], &flat)) return;
  const float sc = static_cast<float>(args[1]) * 0.01f;
  for (int64_t quarter = 0; quarter < 4; ++quarter) {
    for (int64_t j = 0; j < q; ++j) {
      const uint64_t at = static_cast<uint64_t>(first + quarter * q + j) * 8;
      // Offsets count 8 bytes per element whatever size the table's header gives. At the block's
      // end the fill stops and keeps what it has written.
      if (at + 8 > static_cast<uint64_t>(end - h.elements)) return;
      float v = flat;
      if (mode == 16) {
        const int64_t b = args[2];
        // The factor climbs from k to 1 over the first b elements of a quarter and falls back over
        // the last b. Percent 100 gives k of about 0.414. With b at 0 neither branch is entered,
        // so nothing divides by it.
        const float k = 1.0f / (sc + 1.4142135f);
        float f = 1.0f;
        if (j < b) f = k + (1.0f - k) * std::sin(static_cast<float>(j) * pi2 / static_cast<float>(b));
        else if (j >= q - b) f = k + (1.0f - k) * std::sin(static_cast<float>(q - j) * pi2 / static_cast<float>(b));
        v = sc * f;
      } else if (mode == 32) {
        // Each quarter starts at sc, as the cosine of 45 degrees cancels the root of 2. The bulge
        // u is strongest in the middle: percent 100 with u at 0 runs from 1 up to about 1.83.
        const float u = static_cast<float>(args[2]) * 0.01f;
        const float theta = static_cast<float>(j) * pi2 / static_cast<float>(q);
        v = ((1.0f - std::cos(4.0f * theta)) * u * 0.5f + 1.0f) * (sc + 1.0f) * 1.4142135f *
                std::cos(theta - 0.7853982f) -
            1.0f;
      }
      std::memcpy(h.elements + at, &v, 4);
      tbl::put32(h.elements + at + 4, 0);
    }
  }
}
