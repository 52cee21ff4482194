// The raster-offset kernel: the source drawn one destination row at a time,
// each row shifted, taken from another source row or left out by its entry
// of a raster table, the pixels through the basic pipeline's rows.
#include <algorithm>

#include "compositor/ext_tables.h"
#include "compositor/kernel_geometry.h"
#include "compositor/pipeline.h"
#include "compositor/table_layouts.h"

namespace {

using kgeo::Box;

}  // namespace

int DRAWextRaster(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t*, int srcSurf,
                  const Rect* srcRect, const Rect* srcClip, const int32_t*, int32_t, int32_t, int32_t,
                  int32_t* extParams, const int32_t* toneAdds, int32_t, uint32_t colourKey) {
  if (!dstRect || !srcRect) return 1;
  SurfRec *rs, *rd;
  if (int done = kgeo::lockSurfaces({{srcSurf, &rs}, {dstSurf, &rd}}); done >= 0) return done;
  const Box src = kgeo::boxOf(*srcRect);
  const Box dst{dstRect->left, dstRect->top, dstRect->left + src.width(), dstRect->top + src.height()};
  const Box sclip = kgeo::intersect(srcClip ? kgeo::boxOf(*srcClip) : src, kgeo::bounds(rs));
  const Box clip = kgeo::intersect(dstClip ? kgeo::boxOf(*dstClip) : kgeo::bounds(rd), kgeo::bounds(rd));
  if (sclip.empty() || clip.empty() || src.width() <= 0) return 1;

  const int32_t* p = kgeo::paramsOrZero(extParams);  // p[k] is P(k + 1)
  const TableSlot* slot = TBLslot(p[0]);
  const int64_t tableRows = tbl::rasterRows(slot);
  const PipeParams pp = DRAWnormalise(CurDrawParams, toneAdds, colourKey);
  const DrawRowSet set = DRAWrowsFor(DRAWcurrentPath());
  const DrawRowFn fast = set.rows ? set.rows[pp.variant] : &pix::rowRef;
  const int vw = set.rows ? set.vectorWidth : 1;

  const int64_t yEnd = std::min(dst.bottom, clip.bottom);
  for (int64_t y = std::max(dst.top, clip.top); y < yEnd; ++y) {
    const int64_t j = y - dst.top, r = p[1] + j;
    int64_t dx = 0, dy = 0;
    // A row without a table row is drawn in place.
    if (r >= 0 && r < tableRows) {
      const uint8_t* e = slot->block + 6 * r;
      const int32_t key = tbl::get16(e + 4);
      if (key < p[2] || key > p[3]) continue;
      if (key >= p[4] && key <= p[5]) {
        dx = tbl::get16(e);
        dy = tbl::get16(e + 2);
      }
    }
    const int64_t sy = std::clamp(src.top + j - dy, sclip.top, sclip.bottom - 1);
    int64_t x0 = dst.left + dx, sx = src.left, w = src.width();
    if (x0 + w > clip.right) w = clip.right - x0;
    if (x0 < clip.left) {
      const int64_t n = clip.left - x0;
      x0 += n;
      sx += n;
      w -= n;
    }
    // Columns outside the source surface are not read; their pixels stay.
    if (sx < 0) {
      x0 -= sx;
      w += sx;
      sx = 0;
    }
    if (sx + w > rs->width) w = rs->width - sx;
    if (w <= 0) continue;
    DrawRowFn row = fast;
    if (rs == rd && sy == y && x0 > sx && x0 - sx < vw) row = &pix::rowRef;
    row(kgeo::pixelAt(rd, x0, y), kgeo::pixelAt(rs, sx, sy), static_cast<int>(w), pp);
  }
  return 1;
}
