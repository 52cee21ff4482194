// The halving kernel: the source rectangle drawn at half size, each
// destination pixel the average of a 2 x 2 block, for the message windows'
// smoothed text (drawn at double size). While smoothing is off for the text
// being drawn, the top-left quarter is drawn plainly instead.
#include <algorithm>
#include <cstdint>

#include "compositor/ext_geometry.h"
#include "compositor/ext_halve.h"
#include "compositor/kernel_geometry.h"
#include "platform/display/display.h"
#include "shared/arith.h"

int32_t ActiveTextSmoothOff;

namespace {

HalveRowFn rowFor(bool sameSurface) {
  if (sameSurface) return &halve::rowRef;  // each read must see the writes before it
  switch (DRAWcurrentPath()) {
    case DrawPath::Sse2: return DRAWhalveRowSse2() ? DRAWhalveRowSse2() : &halve::rowRef;
    case DrawPath::Avx2: return DRAWhalveRowAvx2() ? DRAWhalveRowAvx2() : &halve::rowRef;
    default: return &halve::rowRef;
  }
}

// Offsets i in [0, n) whose pair base + 2i, base + 2i + 1 lies in [0, size).
void pairsInside(int64_t base, int64_t n, int64_t size, int64_t* lo, int64_t* hi) {
  *lo = base >= 0 ? 0 : (-base + 1) / 2;
  const int64_t last = size - 2 - base;  // base + 2i + 1 <= size - 1
  *hi = last < 0 ? 0 : std::min<int64_t>(n, last / 2 + 1);
}

}  // namespace

int DRAWextHalve(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t* dstWeights, int srcSurf,
                 const Rect* srcRect, const Rect* srcClip, const int32_t* srcMultipliers, int32_t extParam0,
                 int32_t spare9, int32_t spare10, int32_t* extParams, const int32_t* toneAdds, int32_t spare13,
                 uint32_t colourKey) {
  if (!dstRect || !srcRect) return 1;
  const Rect sr = *srcRect;
  const int32_t hw = static_cast<int32_t>((static_cast<int64_t>(sr.right) - sr.left) / 2);
  const int32_t hh = static_cast<int32_t>((static_cast<int64_t>(sr.bottom) - sr.top) / 2);
  Rect d{dstRect->left, dstRect->top, ARIadd(dstRect->left, hw), ARIadd(dstRect->top, hh)};
  if (ActiveTextSmoothOff) {
    const Rect quarter{sr.left, sr.top, ARIadd(sr.left, hw), ARIadd(sr.top, hh)};
    return DRAWblit(dstSurf, &d, dstClip, dstWeights, srcSurf, &quarter, srcClip, srcMultipliers, extParam0, spare9,
                    spare10, extParams, toneAdds, spare13, colourKey);
  }
  // Narrower or lower than two pixels, or mirrored: nothing to average.
  if (hw <= 0 || hh <= 0) return 1;
  Rect h{0, 0, hw, hh};  // half-size pixels from the source rectangle's top-left
  if (srcClip && !DXGLclipRect(&d, &h, srcClip)) return 1;
  if (dstClip && !DXGLclipRect(&h, &d, dstClip)) return 1;
  SurfRec *rs, *rd;
  if (int done = kgeo::lockSurfaces({{srcSurf, &rs}, {dstSurf, &rd}}); done >= 0) return done;
  const Rect dstBounds{0, 0, rd->width, rd->height};
  if (!DXGLclipRect(&h, &d, &dstBounds)) return 1;

  // Destination pixels whose block would reach outside the source surface
  // stay as they are.
  const int64_t w = static_cast<int64_t>(d.right) - d.left, ht = static_cast<int64_t>(d.bottom) - d.top;
  const int64_t baseX = sr.left + 2 * static_cast<int64_t>(h.left), baseY = sr.top + 2 * static_cast<int64_t>(h.top);
  int64_t i0, i1, j0, j1;
  pairsInside(baseX, w, rs->width, &i0, &i1);
  pairsInside(baseY, ht, rs->height, &j0, &j1);
  if (i0 >= i1 || j0 >= j1) return 1;

  const HalveRowFn row = rowFor(rs == rd);
  const int n = static_cast<int>(i1 - i0);
  for (int64_t j = j0; j < j1; ++j) {
    const int64_t sy = baseY + 2 * j;
    const uint32_t* upper = reinterpret_cast<const uint32_t*>(rs->pixels + sy * rs->pitch) + baseX + 2 * i0;
    const uint32_t* lower = reinterpret_cast<const uint32_t*>(rs->pixels + (sy + 1) * rs->pitch) + baseX + 2 * i0;
    uint32_t* out = reinterpret_cast<uint32_t*>(rd->pixels + (d.top + j) * static_cast<int64_t>(rd->pitch)) + d.left + i0;
    row(out, upper, lower, n, colourKey);
  }
  return 1;
}
