// The fill and wave kernels. Both finally keep every rectangle inside its
// surface: the fill clips to the destination, the wave cuts the source clip
// to the source surface and skips columns outside either surface.
#include "compositor/ext_fill_wave.h"

#include "compositor/kernel_geometry.h"
#include "compositor/fill_mask_pipeline.h"
#include "shared/maths.h"
#include "shared/arith.h"

using kgeo::Box;

// Paints a solid colour, or draws a picture whose rows are displaced by two sine waves. The fill
// tones and weighs its colour once, then has a row function combine it with each destination row;
// the wave works out a shift and a source row for each destination row and passes the visible
// columns to the basic pipeline's rows. Both take the fastest rows the current path offers and
// fall back to the reference row where there are none, which is why the default here returns null
// tables.
FillMaskRowSet DRAWfillMaskRowsFor(DrawPath path) {
  switch (path) {
    case DrawPath::Sse2: return DRAWfillMaskRowsSse2();
    case DrawPath::Avx2: return DRAWfillMaskRowsAvx2();
    default: return {nullptr, nullptr, nullptr, 0, nullptr};
  }
}

int DRAWextFill(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t*, int, const Rect* srcRect,
                const Rect*, const int32_t*, int32_t, int32_t, int32_t, int32_t* extParams, const int32_t* toneAdds,
                int32_t, uint32_t) {
  if (!dstRect || !srcRect) return 1;
  // The source rectangle gives only the size; no source surface is read.
  Box dst{dstRect->left, dstRect->top, dstRect->left + (static_cast<int64_t>(srcRect->right) - srcRect->left),
          dstRect->top + (static_cast<int64_t>(srcRect->bottom) - srcRect->top)};
  // clipPair moves two boxes together, and a fill has no source box, so a copy takes that place.
  Box unused = dst;
  if (dstClip && !kgeo::clipPair(unused, dst, kgeo::boxOf(*dstClip))) return 1;
  SurfRec* rd = SURFget(dstSurf);
  if (!rd || !DXGLlockRec(rd, 1)) return 0;
  if (rd->bytesPerPixel != 4) return 1;
  dst = kgeo::intersect(dst, kgeo::bounds(rd));
  if (dst.empty()) return 1;

  // The colour goes through the tone step unpacked; its weight has no -1.
  const PipeParams p = DRAWnormalise(CurDrawParams, toneAdds, NoColourKey);
  int16_t s[4];
  pix::unpack(static_cast<uint32_t>(kgeo::paramsOrZero(extParams)[0]), s);
  if (p.tone < 255) {
    const int16_t f = static_cast<int16_t>((p.tone + 1) >> 1);
    for (int i = 0; i < 3; ++i) s[i] = pix::sra(pix::mul_lo(s[i], f), 7);
    for (int i = 0; i < 4; ++i) s[i] = pix::adds(s[i], p.toneAdd[i]);
  }
  FillParams fp;
  fp.mode = p.mode;
  // Without the -1 an opaque colour at full alpha keeps its whole weight: 255 * 256 >> 8 = 255,
  // where 65279 >> 8 would give 254.
  fp.a = static_cast<uint16_t>(static_cast<uint32_t>(static_cast<uint16_t>(s[3])) * static_cast<uint32_t>(p.alpha + 1)) >> 8;
  // The source term is the same for every pixel, so it is worked out once here.
  for (int i = 0; i < 4; ++i) fp.weighed[i] = pix::weigh(fp.a, s[i]);

  const FillMaskRowSet set = DRAWfillMaskRowsFor(DRAWcurrentPath());
  const FillRowFn row = set.fill ? set.fill[fp.mode] : &pix::fillRowRef;
  const int w = static_cast<int>(dst.width());
  for (int64_t y = dst.top; y < dst.bottom; ++y) row(kgeo::pixelAt(rd, dst.left, y), w, fp);
  return 1;
}

int DRAWextWave(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t*, int srcSurf,
                const Rect* srcRect, const Rect* srcClip, const int32_t*, int32_t, int32_t, int32_t,
                int32_t* extParams, const int32_t* toneAdds, int32_t, uint32_t colourKey) {
  if (!dstRect || !srcRect) return 1;
  const Box src = kgeo::boxOf(*srcRect);
  const Box dst{dstRect->left, dstRect->top, dstRect->left + src.width(), dstRect->top + src.height()};
  Box sc = srcClip ? kgeo::boxOf(*srcClip) : src;
  SurfRec *rs, *rd;
  if (int done = kgeo::lockSurfaces({{srcSurf, &rs}, {dstSurf, &rd}}); done >= 0) return done;
  sc = kgeo::intersect(sc, kgeo::bounds(rs));
  const Box clip = kgeo::intersect(dstClip ? kgeo::boxOf(*dstClip) : kgeo::bounds(rd), kgeo::bounds(rd));
  if (sc.empty() || clip.empty() || src.width() <= 0) return 1;

  const int32_t* P = kgeo::paramsOrZero(extParams);
  const PipeParams p = DRAWnormalise(CurDrawParams, toneAdds, colourKey);
  const DrawRowSet set = DRAWrowsFor(DRAWcurrentPath());
  const DrawRowFn fast = set.rows ? set.rows[p.variant] : &pix::rowRef;
  const int vw = set.rows ? set.vectorWidth : 1;

  // Rows above the clip only advance the phases, so start at the clip with
  // the phases those rows would have left.
  const int64_t y0 = dst.top > clip.top ? dst.top : clip.top;
  const int64_t y1 = dst.bottom < clip.bottom ? dst.bottom : clip.bottom;
  for (int64_t y = y0; y < y1; ++y) {
    // Counted from the top of the unclipped destination, so clipping does not move the wave: with
    // dst.top = -10 and clip.top = 0 the first row drawn has k = 10.
    const int32_t k = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(y - dst.top)));
    const int32_t phaseX = ARIadd(P[1], ARImul(k, P[2]));
    const int32_t phaseY = ARIadd(P[4], ARImul(k, P[5]));
    // The sine is scaled by 65536: a value of 32768 with P[0] = 20 shifts the row 10 pixels to the
    // right. A positive dy takes an earlier source row, which moves the picture down.
    const int32_t dx = ARImul(MTHsin(phaseX), P[0]) >> 16;
    const int32_t dy = ARImul(MTHsin(phaseY), P[3]) >> 16;
    int64_t r = src.top + (y - dst.top) - dy;
    // A row pushed outside the source clip repeats its first or last row; sc is not empty here, so
    // one exists.
    if (r < sc.top) r = sc.top;
    if (r >= sc.bottom) r = sc.bottom - 1;
    // Columns i of the source row: x = start + i inside the clip, source
    // column src.left + i inside the source surface.
    const int64_t start = dst.left + dx;
    // Example: dst.left = 10, dx = -15 and clip.left = 0 give start = -5 and lo = 5, so drawing
    // begins at x = 0 with source column src.left + 5.
    int64_t lo = 0, hi = src.width();
    if (clip.left - start > lo) lo = clip.left - start;
    if (-src.left > lo) lo = -src.left;
    if (clip.right - start < hi) hi = clip.right - start;
    if (rs->width - src.left < hi) hi = rs->width - src.left;
    // Only this row is out of sight; the next may be shifted back into view.
    if (lo >= hi) continue;
    uint32_t* d = kgeo::pixelAt(rd, start + lo, y);
    const uint32_t* s = kgeo::pixelAt(rs, src.left + lo, r);
    // Decided for each row, because dx and dy change the distance between the pixels read and
    // those written.
    const DrawRowFn row = rs == rd && kgeo::readsOwnWrites(s, d, vw) ? &pix::rowRef : fast;
    row(d, s, static_cast<int>(hi - lo), p);
  }
  return 1;
}
