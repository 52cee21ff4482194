// The parameter-map kernel. It scatters: a later source pixel may land on a
// target an earlier one drew, so the blends keep scan order. Reads stay
// inside the source, the guide, the destination clip and the map.
#include "compositor/ext_parammap.h"

#include <algorithm>

#include "compositor/kernel_geometry.h"
#include "compositor/fill_mask_pipeline.h"
#include "compositor/table_store.h"

using kgeo::Box;

int DRAWextParamMap(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t*, int srcSurf,
                    const Rect* srcRect, const Rect*, const int32_t*, int32_t extParam0, int32_t, int32_t,
                    int32_t* extParams, const int32_t* toneAdds, int32_t, uint32_t colourKey) {
  if (!dstRect || !srcRect) return 1;
  Box src = kgeo::boxOf(*srcRect);
  Box dst{dstRect->left, dstRect->top, dstRect->left + src.width(), dstRect->top + src.height()};
  SurfRec *rs, *rd, *rg;
  if (int done = kgeo::lockSurfaces({{srcSurf, &rs}, {dstSurf, &rd}, {extParam0, &rg}}); done >= 0) return done;

  // A map that cannot cover every index draws nothing.
  const int32_t* P = kgeo::paramsOrZero(extParams);
  const int32_t slot = P[0], bitsB = P[1], bitsG = P[2], bitsR = P[3];
  if (slot < 0 || slot >= TableSlotCount) return 1;
  for (int32_t b : {bitsB, bitsG, bitsR})
    if (b < 0 || b > 8) return 1;
  const TableSlot& table = TableStore[slot];
  const uint64_t need = uint64_t{8} << (bitsB + bitsG + bitsR);
  if (!table.block || table.size < need) return 1;

  const Box clip = kgeo::intersect(dstClip ? kgeo::boxOf(*dstClip) : kgeo::bounds(rd), kgeo::bounds(rd));
  if (clip.empty() || src.empty()) return 1;
  if (!kgeo::clipPair(dst, src, kgeo::bounds(rs)) || !kgeo::clipPair(dst, src, kgeo::bounds(rg))) return 1;

  MaskParams m{};
  m.pipe = DRAWnormalise(CurDrawParams, toneAdds, colourKey);
  const PipeParams& p = m.pipe;
  const int16_t offB = static_cast<int16_t>(P[4] & 0xFFFF), offG = static_cast<int16_t>(P[5] & 0xFFFF),
                offR = static_cast<int16_t>(P[6] & 0xFFFF);
  const int shiftG = bitsB, shiftR = bitsB + bitsG;
  auto channel = [](uint32_t byte, int16_t off, int bits) {
    const int32_t v = pix::clampByte(static_cast<int16_t>(static_cast<uint16_t>(byte + static_cast<uint16_t>(off))));
    return static_cast<uint32_t>(v) >> (8 - bits);
  };
  auto indexOf = [&](uint32_t gp) {
    return channel(gp & 0xFF, offB, bitsB) + (channel((gp >> 8) & 0xFF, offG, bitsG) << shiftG) +
           (channel((gp >> 16) & 0xFF, offR, bitsR) << shiftR);
  };
  auto entryOf = [&](uint32_t index) { return table.block + static_cast<size_t>(index) * 8; };

  // A destination that is also the source or the guide may be read after an
  // earlier pixel wrote it: pixel by pixel, in scan order.
  if (rd == rs || rd == rg) {
    for (int64_t j = 0; j < dst.height(); ++j) {
      const uint32_t* s = kgeo::pixelAt(rs, src.left, src.top + j);
      const uint32_t* g = kgeo::pixelAt(rg, src.left, src.top + j);
      const int64_t y = dst.top + j;
      for (int64_t i = 0; i < dst.width(); ++i) {
        const uint8_t* e = entryOf(indexOf(g[i]));
        const uint8_t weight = e[3];
        if (!weight) continue;
        const int16_t dx = static_cast<int16_t>(e[4] | (e[5] << 8)), dy = static_cast<int16_t>(e[6] | (e[7] << 8));
        const int64_t tx = dst.left + i + dx, ty = y + dy;
        if (tx < clip.left || tx >= clip.right || ty < clip.top || ty >= clip.bottom) continue;
        const uint32_t sp = s[i];
        if (p.keyed && sp == p.key) continue;
        uint32_t* t = kgeo::pixelAt(rd, tx, ty);
        *t = pix::weightedPixel(sp, *t, weight, p);
      }
    }
    return 1;
  }

  // Otherwise the source and guide never change, and the pixels of a run
  // that shares one entry land on distinct targets of one row: each run is
  // one row call, the runs in scan order.
  const FillMaskRowSet set = DRAWfillMaskRowsFor(DRAWcurrentPath());
  const WeightedRowFn row = set.weighted ? set.weighted[p.variant] : &pix::weightedRowRef;
  const bool oneEntry = bitsB + bitsG + bitsR == 0;
  const int64_t w = dst.width();
  for (int64_t j = 0; j < dst.height(); ++j) {
    const uint32_t* s = kgeo::pixelAt(rs, src.left, src.top + j);
    const uint32_t* g = kgeo::pixelAt(rg, src.left, src.top + j);
    const int64_t y = dst.top + j;
    for (int64_t i = 0, k; i < w; i = k) {
      const uint32_t index = oneEntry ? 0 : indexOf(g[i]);
      k = i + 1;
      if (oneEntry)
        k = w;
      else
        while (k < w && indexOf(g[k]) == index) ++k;
      const uint8_t* e = entryOf(index);
      const uint8_t weight = e[3];
      if (!weight) continue;
      const int16_t dx = static_cast<int16_t>(e[4] | (e[5] << 8)), dy = static_cast<int16_t>(e[6] | (e[7] << 8));
      const int64_t ty = y + dy;
      if (ty < clip.top || ty >= clip.bottom) continue;
      const int64_t x = dst.left + dx;
      const int64_t lo = std::max(i, clip.left - x), hi = std::min(k, clip.right - x);
      if (lo < hi) row(kgeo::pixelAt(rd, x + lo, ty), s + lo, static_cast<int>(hi - lo), weight, m);
    }
  }
  return 1;
}
