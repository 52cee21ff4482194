// The compositor layer: the draw-kernel table, the kernels and what they read.
// The basic kernels: the unscaled copy and the nearest-neighbour scaled and
// mirrored copy, both through the pixel pipeline. Every rectangle is finally
// clipped to the surfaces' bounds, so no argument reaches outside a surface.
#include <cstdint>
#include <cstring>
#include <vector>

#include "compositor/kernel_geometry.h"
#include "compositor/kernels.h"
#include "compositor/pipeline.h"
#include "compositor/scaled_gather.h"
#include "platform/display/display.h"

namespace {

using kgeo::bounds;
using kgeo::Box;
using kgeo::boxOf;
using kgeo::clipPair;

DrawRowFn rowFor(const PipeParams& p, int* vectorWidth) {
  DrawRowSet set = DRAWrowsFor(DRAWcurrentPath());
  if (!set.rows) {
    *vectorWidth = 1;
    return &pix::rowRef;
  }
  *vectorWidth = set.vectorWidth;
  return set.rows[p.variant];
}

inline uint32_t* pixelAt(const SurfRec* r, int64_t x, int64_t y) {
  return reinterpret_cast<uint32_t*>(r->pixels + y * r->pitch + x * 4);
}

// Source coordinate shown at destination offset i: first + sign * floor(i * |R| / 65536).
inline int64_t sourceAt(int64_t first, int64_t ratio, int64_t i) {
  const uint64_t m = static_cast<uint64_t>(ratio < 0 ? -ratio : ratio);
  const int64_t step = static_cast<int64_t>((static_cast<uint64_t>(i) * m) >> 16);
  return ratio < 0 ? first - step : first + step;
}

// The offsets [lo, hi) of [from, to) whose source coordinate lies in
// [0, size); the coordinates are monotonic in the offset, so they form one run.
void validRun(int64_t from, int64_t to, int64_t first, int64_t ratio, int64_t size, int64_t origin, int64_t* lo,
              int64_t* hi) {
  auto inside = [&](int64_t d) {
    int64_t s = sourceAt(first, ratio, d - origin);
    return s >= 0 && s < size;
  };
  *lo = to;
  *hi = to;
  int64_t d = from;
  while (d < to && !inside(d)) ++d;
  *lo = d;
  while (d < to && inside(d)) ++d;
  *hi = d;
}

}  // namespace

int DRAWblit(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t*, int srcSurf,
             const Rect* srcRect, const Rect* srcClip, const int32_t*, int32_t, int32_t, int32_t, int32_t*,
             const int32_t* toneAdds, int32_t, uint32_t colourKey) {
  if (!dstRect || !srcRect) return 1;
  Box src = boxOf(*srcRect);
  Box dst{dstRect->left, dstRect->top, dstRect->left + (src.right - src.left),
          dstRect->top + (src.bottom - src.top)};
  if (srcClip && !clipPair(dst, src, boxOf(*srcClip))) return 1;
  if (dstClip && !clipPair(src, dst, boxOf(*dstClip))) return 1;
  SurfRec *rs, *rd;
  if (int done = kgeo::lockSurfaces({{srcSurf, &rs}, {dstSurf, &rd}}); done >= 0) return done;
  if (!clipPair(dst, src, bounds(rs)) || !clipPair(src, dst, bounds(rd))) return 1;

  const PipeParams p = DRAWnormalise(CurDrawParams, toneAdds, colourKey);
  int vw = 1;
  DrawRowFn row = rowFor(p, &vw);
  // Within one row of one surface the pixel order shows: a step that reads
  // more pixels than the shift would see its own writes too late.
  const int64_t shift = dst.left - src.left;
  if (rs == rd && src.top == dst.top && shift > 0 && shift < vw) row = &pix::rowRef;
  const int w = static_cast<int>(dst.right - dst.left);
  // A plain copy between rows that share no memory is a row copy.
  if (p.variant == 8 && row != &pix::rowRef && !(rs == rd && src.top == dst.top)) {
    for (int64_t y = 0; y < dst.bottom - dst.top; ++y)
      std::memcpy(pixelAt(rd, dst.left, dst.top + y), pixelAt(rs, src.left, src.top + y), static_cast<size_t>(w) * 4);
    return 1;
  }
  for (int64_t y = 0; y < dst.bottom - dst.top; ++y)
    row(pixelAt(rd, dst.left, dst.top + y), pixelAt(rs, src.left, src.top + y), w, p);
  return 1;
}

int DRAWblitScaled(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t*, int srcSurf,
                   const Rect* srcRect, const Rect*, const int32_t*, int32_t, int32_t, int32_t, int32_t*,
                   const int32_t* toneAdds, int32_t, uint32_t colourKey) {
  if (!dstRect || !srcRect) return 1;
  const Box dr = boxOf(*dstRect);
  if (dr.empty()) return 1;
  SurfRec *rs, *rd;
  if (int done = kgeo::lockSurfaces({{srcSurf, &rs}, {dstSurf, &rd}}); done >= 0) return done;

  const int64_t rx = (static_cast<int64_t>(srcRect->right) - srcRect->left) * 65536 / (dr.right - dr.left);
  const int64_t ry = (static_cast<int64_t>(srcRect->bottom) - srcRect->top) * 65536 / (dr.bottom - dr.top);
  if (rx < INT32_MIN || rx > INT32_MAX || ry < INT32_MIN || ry > INT32_MAX) return 1;

  // Only the visible part is visited, with each source index in closed form.
  Box vis = dr;
  const Box clip = dstClip ? boxOf(*dstClip) : bounds(rd);
  Box unused = vis;
  if (!clipPair(unused, vis, clip) || !clipPair(unused, vis, bounds(rd))) return 1;
  int64_t x0, x1, y0, y1;
  validRun(vis.left, vis.right, srcRect->left, rx, rs->width, dr.left, &x0, &x1);
  validRun(vis.top, vis.bottom, srcRect->top, ry, rs->height, dr.top, &y0, &y1);
  if (x0 >= x1 || y0 >= y1) return 1;

  const PipeParams p = DRAWnormalise(CurDrawParams, toneAdds, colourKey);
  const int n = static_cast<int>(x1 - x0);
  static thread_local GatherPlan plan;
  static thread_local std::vector<uint32_t> gathered;
  std::vector<int32_t>& cols = plan.cols;
  cols.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) cols[i] = static_cast<int32_t>(sourceAt(srcRect->left, rx, x0 + i - dr.left));

  // One surface as both source and destination, with the read and written
  // areas meeting: pixel by pixel, so that each read sees earlier writes.
  bool overlap = false;
  if (rs == rd) {
    const int64_t sx0 = cols[0] < cols[n - 1] ? cols[0] : cols[n - 1];
    const int64_t sx1 = (cols[0] < cols[n - 1] ? cols[n - 1] : cols[0]) + 1;
    const int64_t ya = sourceAt(srcRect->top, ry, y0 - dr.top), yb = sourceAt(srcRect->top, ry, y1 - 1 - dr.top);
    const int64_t sy0 = ya < yb ? ya : yb, sy1 = (ya < yb ? yb : ya) + 1;
    overlap = sx0 < x1 && x0 < sx1 && sy0 < y1 && y0 < sy1;
  }
  int vw = 1;
  DrawRowFn row = rowFor(p, &vw);
  if (overlap || row == &pix::rowRef) {
    for (int64_t y = y0; y < y1; ++y) {
      const uint32_t* srow = pixelAt(rs, 0, sourceAt(srcRect->top, ry, y - dr.top));
      uint32_t* d = pixelAt(rd, x0, y);
      for (int i = 0; i < n; ++i) {
        const uint32_t s = srow[cols[i]];
        if (p.keyed && s == p.key) continue;
        d[i] = pix::pixel(s, d[i], p);
      }
    }
    return 1;
  }
  const GatherFn gather = DRAWcurrentPath() == DrawPath::Avx2 ? DRAWgatherAvx2() : nullptr;
  if (gather) DRAWplanGather(plan, rs->width);
  auto gatherRow = [&](uint32_t* out, const uint32_t* srow) {
    if (gather) {
      gather(out, srow, plan);
    } else {
      for (int i = 0; i < n; ++i) out[i] = srow[cols[i]];
    }
  };
  // A destination row showing the same source row as the one above it
  // reuses that row's gather: a plain copy copies the row above.
  const bool plainCopy = p.variant == 8;  // constant alpha, mode 0, no tone, no key
  if (!plainCopy) gathered.resize(static_cast<size_t>(n));
  const uint32_t* lastRow = nullptr;
  for (int64_t y = y0; y < y1; ++y) {
    const uint32_t* srow = pixelAt(rs, 0, sourceAt(srcRect->top, ry, y - dr.top));
    uint32_t* d = pixelAt(rd, x0, y);
    if (plainCopy) {
      if (srow == lastRow)
        std::memcpy(d, pixelAt(rd, x0, y - 1), static_cast<size_t>(n) * 4);
      else
        gatherRow(d, srow);
    } else {
      if (srow != lastRow) gatherRow(gathered.data(), srow);
      row(d, gathered.data(), n, p);
    }
    lastRow = srow;
  }
  return 1;
}
