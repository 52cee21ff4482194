// The palette-lookup kernel: each source pixel's masked, shifted and offset
// bits pick a palette entry, which is keyed and then combined with the
// destination through the argument weights and additions alone.
#include <vector>

#include "compositor/ext_tables.h"
#include "compositor/kernel_geometry.h"
#include "compositor/table_layouts.h"
#include "compositor/table_pipeline.h"

namespace {

using kgeo::Box;

// The low 16 bits as a signed value; a missing array counts as four zeros.
int16_t lane(const int32_t* words, int i) { return words ? static_cast<int16_t>(words[i] & 0xFFFF) : 0; }

}  // namespace

int DRAWextLookup(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t* dstWeights, int srcSurf,
                  const Rect* srcRect, const Rect* srcClip, const int32_t* srcMultipliers, int32_t, int32_t, int32_t,
                  int32_t* extParams, const int32_t* toneAdds, int32_t, uint32_t colourKey) {
  if (!dstRect || !srcRect) return 1;
  Box src = kgeo::boxOf(*srcRect);
  // Only the destination's top-left corner counts: the size comes from the source rectangle, so
  // nothing is scaled.
  Box dst{dstRect->left, dstRect->top, dstRect->left + src.width(), dstRect->top + src.height()};
  if (srcClip && !kgeo::clipPair(dst, src, kgeo::boxOf(*srcClip))) return 1;
  if (dstClip && !kgeo::clipPair(src, dst, kgeo::boxOf(*dstClip))) return 1;
  SurfRec *rs, *rd;
  if (int done = kgeo::lockSurfaces({{srcSurf, &rs}, {dstSurf, &rd}}); done >= 0) return done;
  // The surface limits come last because the records are known only after locking. The loops use
  // one width and height for both boxes, so they must be cut together.
  if (!kgeo::clipPair(dst, src, kgeo::bounds(rs)) || !kgeo::clipPair(src, dst, kgeo::bounds(rd))) return 1;

  const int32_t* p = kgeo::paramsOrZero(extParams);
  const TableSlot* slot = TBLslot(p[0]);
  const int64_t stored = tbl::paletteEntries(slot);
  // The caller's count may narrow the palette but not reach past the stored entries. The slot is
  // dereferenced only after count proved to be at least 1.
  const int64_t count = p[1] < stored ? p[1] : stored;
  if (count < 1) return 1;
  const uint8_t* palette = slot->block;
  const uint32_t mask = static_cast<uint32_t>(p[2]), shift = static_cast<uint32_t>(p[3]) & 31u;
  const uint32_t offset = static_cast<uint32_t>(p[4]);
  auto colourOf = [&](uint32_t px) {
    // Mask 0xFF00, shift 8 and offset 16 turn 0x00123456 into 0x34 + 16 = 68. The sum wraps
    // unsigned and is read back as signed, so a negative offset works: 3 with offset -5 gives -2,
    // which is held at entry 0.
    int64_t index = static_cast<int32_t>(((px & mask) >> shift) + offset);
    if (index < 0) index = 0;
    else if (index >= count) index = count - 1;
    return static_cast<uint32_t>(tbl::get32(palette + 4 * index));
  };

  LookupParams lp{};
  for (int i = 0; i < 4; ++i) {
    lp.ws[i] = pix::halfWeight(lane(srcMultipliers, i));
    lp.wd[i] = pix::halfWeight(lane(dstWeights, i));
    lp.add[i] = lane(toneAdds, i);
  }
  lp.key = colourKey;

  const int w = static_cast<int>(dst.width());
  const TableRowSet set = DRAWtableRowsFor(DRAWcurrentPath());
  const LookupRowFn row = set.lookup ? set.lookup : &pix::lookupRowRef;
  // A row read whole before it is written would miss the pixels it writes
  // further along the same row.
  const bool pixelOrder = rs == rd && src.top == dst.top && dst.left > src.left;
  // Kept per thread so that its storage is reused from one call to the next.
  static thread_local std::vector<uint32_t> colours;
  colours.resize(static_cast<size_t>(w));
  for (int64_t y = 0; y < dst.height(); ++y) {
    const uint32_t* s = kgeo::pixelAt(rs, src.left, src.top + y);
    uint32_t* d = kgeo::pixelAt(rd, dst.left, dst.top + y);
    if (pixelOrder) {
      // With the destination one pixel to the right, d[i] is s[i + 1], so each lookup has to see
      // the pixel just written.
      for (int i = 0; i < w; ++i) {
        const uint32_t c = colourOf(s[i]);
        // The key is compared with the palette colour, not with the source pixel.
        if (c != lp.key) d[i] = pix::lookupPixel(c, d[i], lp);
      }
      continue;
    }
    for (int i = 0; i < w; ++i) colours[i] = colourOf(s[i]);
    row(d, colours.data(), w, lp);
  }
  return 1;
}
