// The multi-draw kernel: the cell's picture drawn once per record of a table
// slot, each time with the record's position and zoom written into the cell
// record for that draw; the cell record is restored afterwards.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "compositor/ext_geometry.h"
#include "platform/display/display.h"
#include "compositor/table_store.h"
#include "shared/arith.h"

namespace {

// Decodes each fixed-size entry into floats, stores its placement in the shared cell record as
// 16.16 fixed point, and derives a destination rectangle from the stored values. The rectangle
// goes to the blitter as an argument while the cell record carries the same position and zoom, so
// the two must be kept in agreement. Entries are drawn in table order.
constexpr int kRecordBytes = 44;

struct MultiRecord {
  uint32_t flags;  // sign bit set: skipped
  float x, y, z, order, zoomX, zoomY, zoomZ;
};

// Copying with memcpy means an entry needs no particular alignment. Bytes 0 to 31 are read; the
// remaining 12 of the 44 are ignored.
MultiRecord readRecord(const uint8_t* at) {
  MultiRecord r;
  std::memcpy(&r.flags, at, 4);
  float* const fields[] = {&r.x, &r.y, &r.z, &r.order, &r.zoomX, &r.zoomY, &r.zoomZ};
  for (int i = 0; i < 7; ++i) std::memcpy(fields[i], at + 4 + 4 * i, 4);
  return r;
}

}  // namespace

int DRAWextMulti(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t* dstWeights, int srcSurf,
                 const Rect* srcRect, const Rect* srcClip, const int32_t* srcMultipliers, int32_t extParam0,
                 int32_t spare9, int32_t spare10, int32_t* extParams, const int32_t* toneAdds, int32_t spare13,
                 uint32_t colourKey) {
  (void)dstRect;
  DrawParamBlock* cell = CurDrawParams;
  if (!cell) return 0;
  const int32_t slot = DRAWparam(extParams, 1), first = DRAWparam(extParams, 2), count = DRAWparam(extParams, 3);
  const uint8_t* records = nullptr;
  int64_t stored = 0;
  // An unusable slot leaves records null, so the loop never runs and the call still returns 1.
  if (slot >= 0 && slot < TableSlotCount && TableStore[slot].block) {
    records = static_cast<const uint8_t*>(TableStore[slot].block);
    // Whole entries only: a 100-byte block counts as 2, and its last 12 bytes are not read.
    stored = TableStore[slot].size / kRecordBytes;
  }
  if (!SURFget(srcSurf)) return 0;

  const DrawParamBlock saved = *cell;
  const float ratio = std::bit_cast<float>(0x37800000u);  // 1 / 65536
  // Records outside the slot's block draw nothing.
  const int64_t from = std::max<int64_t>(first, 0);
  // The sum is 64-bit so that a large first plus count cannot wrap. A negative first uses up part
  // of the count: first -2, count 5 and 10 stored entries draw entries 0 to 2.
  const int64_t to = count > 0 ? std::min<int64_t>(static_cast<int64_t>(first) + count, stored) : 0;
  for (int64_t i = from; records && i < to; ++i) {
    const MultiRecord r = readRecord(records + kRecordBytes * i);
    if (r.flags & 0x80000000u) continue;
    // A position of 1.5 is stored as 98304.
    cell->x = ARIftoi(static_cast<double>(r.x) * 65536.0);
    cell->y = ARIftoi(static_cast<double>(r.y) * 65536.0);
    cell->z = ARIftoi(static_cast<double>(r.z) * 65536.0);
    cell->order = ARIftoi(static_cast<double>(r.order) * 65536.0);
    cell->ratio = ratio;
    cell->zoomX = r.zoomX;
    cell->zoomY = r.zoomY;
    cell->zoomZ = r.zoomZ;
    const double zx = cell->zoomX, zy = cell->zoomY, q = cell->ratio;
    Rect d;
    if (cell->zoomX == 1.0f && cell->zoomY == 1.0f) {
      // Unscaled: the fraction is dropped before the anchor is taken off.
      d.left = ARIsub(ARIftoi(cell->x * q), cell->anchorX);
      d.top = ARIsub(ARIftoi(cell->y * q), cell->anchorY);
      d.right = ARIadd(d.left, cell->srcW);
      d.bottom = ARIadd(d.top, cell->srcH);
      DRAWblit(dstSurf, &d, dstClip, dstWeights, srcSurf, srcRect, srcClip, srcMultipliers, extParam0, spare9,
               spare10, extParams, toneAdds, spare13, colourKey);
    } else {
      // Here the scaled anchor is taken off before the conversion, so the position's fraction
      // still counts: x 10.5, anchor 3 and zoom 2 convert 4.5.
      d.left = ARIftoi(cell->x * q - cell->anchorX * zx);
      d.top = ARIftoi(cell->y * q - cell->anchorY * zy);
      d.right = ARIadd(d.left, ARIftoi(cell->srcW * zx));
      d.bottom = ARIadd(d.top, ARIftoi(cell->srcH * zy));
      DRAWblitScaled(dstSurf, &d, dstClip, dstWeights, srcSurf, srcRect, srcClip, srcMultipliers, extParam0,
                     spare9, spare10, extParams, toneAdds, spare13, colourKey);
    }
  }
  *cell = saved;
  return 1;
}
