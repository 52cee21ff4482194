// The mosaic kernel: the cell's area tiled, each tile filled with one
// sample picked at random from a window around its grid point, the cell's
// own picture serving as a stencil.
#include <algorithm>

#include "compositor/ext_tables.h"
#include "compositor/kernel_geometry.h"
#include "shared/arith.h"
#include "shared/fast_random.h"

namespace {

using kgeo::Box;

constexpr int MaxSamples = 256;

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

// The grid offset of phase `phase` for tiles of `size`.
int64_t gridOffset(int32_t phase, int32_t size) {
  const int32_t half = size / 2;
  const int32_t r = ARImod(ARIsub(phase, half), size);
  return r > 0 ? int64_t{r} - half : int64_t{r} + half;
}

// The tiles i (0 <= i < count) whose span [base + i size, + size) meets [lo, hi).
void visibleTiles(int64_t base, int64_t size, int64_t count, int64_t lo, int64_t hi, int64_t* first, int64_t* end) {
  *first = std::max<int64_t>(0, floorDiv(lo - base - size, size) + 1);
  *end = std::min<int64_t>(count, ceilDiv(hi - base, size));
}

struct Sampler {
  const SurfRec* surf;
  Box bounds;  // already inside the surface
  uint32_t ignore;
  int32_t stepX, stepY;
  uint32_t kept[MaxSamples];
  int n = 0;

  uint32_t at(int64_t x, int64_t y) const {
    x = std::clamp(x, bounds.left, bounds.right - 1);
    y = std::clamp(y, bounds.top, bounds.bottom - 1);
    return *kgeo::pixelAt(surf, x, y);
  }

  // Samples of [x0, x0 + w) x [y0, y0 + h). Beyond the bounds a sample
  // repeats the edge, so a run there that keeps nothing is skipped whole.
  void collect(int64_t x0, int64_t y0, int64_t w, int64_t h) {
    n = 0;
    if (bounds.empty()) return;
    for (int64_t sy = y0; sy < y0 + h && n < MaxSamples;) {
      const int before = n;
      for (int64_t sx = x0; sx < x0 + w && n < MaxSamples;) {
        const uint32_t v = at(sx, sy);
        if (v != ignore) {
          kept[n++] = v;
        } else if (sx < bounds.left) {
          sx += std::max<int64_t>(1, ceilDiv(bounds.left - sx, stepX)) * stepX;
          continue;
        } else if (sx >= bounds.right) {
          break;
        }
        sx += stepX;
      }
      if (n == before && sy < bounds.top) {
        sy += std::max<int64_t>(1, ceilDiv(bounds.top - sy, stepY)) * stepY;
        continue;
      }
      if (n == before && sy >= bounds.bottom) break;
      sy += stepY;
    }
  }
};

}  // namespace

int DRAWextMosaic(int dstSurf, const Rect*, const Rect* dstClip, const int32_t*, int srcSurf, const Rect*,
                  const Rect*, const int32_t*, int32_t extParam0, int32_t, int32_t, int32_t* extParams,
                  const int32_t*, int32_t, uint32_t colourKey) {
  const int32_t* p = kgeo::paramsOrZero(extParams);  // p[k] is P(k + 1)
  const int32_t tw = p[2], th = p[3], gate5 = p[4], stepX = p[10], stepY = p[11];
  if (tw < 1 || th < 1 || stepX < 1 || stepY < 1) return 1;
  SurfRec* sampled;
  if (int done = kgeo::lockSurfaces({{extParam0, &sampled}}); done >= 0) return done;
  SurfRec* rd = SURFget(dstSurf);
  if (!rd || !DXGLlockRec(rd, 1) || rd->bytesPerPixel != 4) return 1;
  SurfRec* stencil = srcSurf >= 0 ? SURFget(srcSurf) : nullptr;
  if (stencil && (!DXGLlockRec(stencil, 1) || stencil->bytesPerPixel != 4)) stencil = nullptr;

  const DrawParamBlock zero{};
  const DrawParamBlock& b = CurDrawParams ? *CurDrawParams : zero;
  const int64_t L = b.srcX, T = b.srcY, W = b.srcW, H = b.srcH, X = b.x, Y = b.y;
  const int64_t hw = tw / 2, hh = th / 2;
  const int64_t ox = gridOffset(p[0], tw), oy = gridOffset(p[1], th);
  const int64_t columns = (W - ox + hw + tw - 1) / tw + 1, rows = (H - oy + hh + th - 1) / th + 1;
  const Box clip = dstClip ? kgeo::boxOf(*dstClip) : kgeo::bounds(rd);
  const Box visible = kgeo::intersect(clip, kgeo::bounds(rd));

  Sampler smp;
  smp.surf = sampled;
  smp.ignore = static_cast<uint32_t>(p[5]);
  smp.stepX = stepX;
  smp.stepY = stepY;
  int64_t offX = 0, offY = 0;
  // The destination sampled (by any of its numbers) reads where the tiles go.
  if (sampled == rd) {
    offX = X - L;
    offY = Y - T;
    smp.bounds = clip;
  } else {
    smp.bounds = {L, T, L + W, T + H};
  }
  smp.bounds = kgeo::intersect(smp.bounds, kgeo::bounds(sampled));

  // Tiles that cannot reach the visible part of the destination are passed over.
  int64_t i0, i1, j0, j1;
  visibleTiles(X + ox - hw, tw, columns, visible.left, visible.right, &i0, &i1);
  visibleTiles(Y + oy - hh, th, rows, visible.top, visible.bottom, &j0, &j1);
  for (int64_t j = j0; j < j1; ++j) {
    const int64_t py = T + oy + j * th;
    for (int64_t i = i0; i < i1; ++i) {
      const int64_t px = L + ox + i * tw;
      const int32_t gate = (L <= px && px < L + W && T <= py && py < T + H) ? -1 : gate5;
      if (stencil) {
        if (gate == 0) continue;
        if (gate < 0 && px >= 0 && py >= 0 && px < stencil->width && py < stencil->height &&
            *kgeo::pixelAt(stencil, px, py) == colourKey)
          continue;
      }
      smp.collect(px + offX + p[6], py + offY + p[7], p[8], p[9]);
      if (smp.n < 1) continue;
      const uint32_t v = smp.kept[RNDfast(static_cast<uint32_t>(smp.n))];
      Box tile{X + (px - L) - hw, Y + (py - T) - hh, 0, 0};
      tile.right = tile.left + tw;
      tile.bottom = tile.top + th;
      tile = kgeo::intersect(tile, visible);
      for (int64_t y = tile.top; y < tile.bottom; ++y)
        std::fill_n(kgeo::pixelAt(rd, tile.left, y), std::max<int64_t>(0, tile.width()), v);
    }
  }
  return 1;
}
