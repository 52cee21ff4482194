// The masked kernels. A pixel whose mask position lies outside the mask
// surface is not drawn, and every rectangle is finally cut to its surface.
#include "compositor/ext_mask.h"

#include "compositor/kernel_geometry.h"
#include "compositor/fill_mask_pipeline.h"

using kgeo::Box;

namespace {

// Alpha and Cut lay the mask over the source at equal coordinates; AlphaAt places it by parameters
// and then uses the same rows as Alpha.
enum class MaskKind { Alpha, Cut, AlphaAt };

// Shared body of the three entry points: cuts source and destination together by the clips, the
// surfaces and the mask, collects the row parameters, then picks a row function for each line.
int maskDraw(MaskKind kind, int dstSurf, const Rect* dstRect, const Rect* dstClip, int srcSurf, const Rect* srcRect,
             const Rect* srcClip, int32_t maskSurf, const int32_t* extParams, const int32_t* toneAdds,
             uint32_t colourKey) {
  if (!dstRect || !srcRect) return 1;
  Box src = kgeo::boxOf(*srcRect);
  Box dst{dstRect->left, dstRect->top, dstRect->left + src.width(), dstRect->top + src.height()};
  if (srcClip && !kgeo::clipPair(dst, src, kgeo::boxOf(*srcClip))) return 1;
  if (dstClip && !kgeo::clipPair(src, dst, kgeo::boxOf(*dstClip))) return 1;
  SurfRec *rs, *rd, *rm;
  if (int done = kgeo::lockSurfaces({{srcSurf, &rs}, {dstSurf, &rd}, {maskSurf, &rm}}); done >= 0) return done;
  if (src.empty() || !kgeo::clipPair(dst, src, kgeo::bounds(rs)) || !kgeo::clipPair(src, dst, kgeo::bounds(rd))) return 1;

  const int32_t* P = kgeo::paramsOrZero(extParams);
  // Mask position = source position + offset; the offset is fixed by the
  // caller's rectangle, so clipping never shifts the mask.
  int64_t ox = 0, oy = 0;
  if (kind == MaskKind::AlphaAt) {
    // The mask point P[4], P[5] belongs to the unclipped top-left corner of the source rectangle.
    // With P[4] 10 and left 50, ox is -40; if clipping moves the source start to 60, the mask is
    // read from 20.
    ox = static_cast<int64_t>(P[4]) - srcRect->left;
    oy = static_cast<int64_t>(P[5]) - srcRect->top;
  }
  // The mask's bounds in source coordinates: ox -40 and a width of 64 give 40 to 104. Cutting the
  // source to them keeps every mask read below inside its surface.
  const Box maskInSource{-ox, -oy, rm->width - ox, rm->height - oy};
  if (!kgeo::clipPair(dst, src, maskInSource)) return 1;

  MaskParams m;
  m.pipe = DRAWnormalise(CurDrawParams, toneAdds, colourKey);
  for (int i = 0; i < 4; ++i) m.weights[i] = static_cast<int16_t>(P[i] & 0xFFFF);
  m.low = P[4];
  m.high = P[5];
  m.threshold = P[6];
  // Has to follow the weights and precede the table lookup, which uses m.weightForm.
  DRAWchooseMaskWeightForm(m);
  const FillMaskRowSet set = DRAWfillMaskRowsFor(DRAWcurrentPath());
  const bool cut = kind == MaskKind::Cut;
  MaskRowFn fast = cut ? &pix::maskCutRowRef : &pix::maskAlphaRowRef;
  // Kept beside fast, since single rows may have to fall back to it.
  const MaskRowFn ref = fast;
  int vw = 1;
  if (set.maskAlpha) {
    // Each weight form owns 32 consecutive entries, one per pipeline variant: form 2 with variant
    // 5 is entry 69. The test on maskAlpha stands for both tables, so a row set has to fill them
    // together.
    fast = (cut ? set.maskCut : set.maskAlpha)[m.weightForm * 32 + m.pipe.variant];
    vw = set.vectorWidth;
  }
  const int w = static_cast<int>(dst.width());
  for (int64_t j = 0; j < dst.height(); ++j) {
    uint32_t* d = kgeo::pixelAt(rd, dst.left, dst.top + j);
    const uint32_t* s = kgeo::pixelAt(rs, src.left, src.top + j);
    const uint32_t* mk = kgeo::pixelAt(rm, src.left + ox, src.top + oy + j);
    // Decided for each row, as it depends on the row's own pointers and on the vector width. If
    // the destination shares a surface with the source or the mask and a vector would load pixels
    // that the same row still has to write, the scalar reference takes the row.
    const bool hazard = (rs == rd && kgeo::readsOwnWrites(s, d, vw)) || (rm == rd && kgeo::readsOwnWrites(mk, d, vw));
    (hazard ? ref : fast)(d, s, mk, w, m);
  }
  return 1;
}

}  // namespace

// The mask surface arrives in extParam0; the weight and multiplier arrays are ignored, the weights
// being taken from the first four parameters.
int DRAWextMaskAlpha(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t*, int srcSurf,
                     const Rect* srcRect, const Rect* srcClip, const int32_t*, int32_t extParam0, int32_t, int32_t,
                     int32_t* extParams, const int32_t* toneAdds, int32_t, uint32_t colourKey) {
  return maskDraw(MaskKind::Alpha, dstSurf, dstRect, dstClip, srcSurf, srcRect, srcClip, extParam0, extParams,
                  toneAdds, colourKey);
}

// Differs from DRAWextMaskAlpha only in the row functions chosen.
int DRAWextMaskCut(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t*, int srcSurf,
                   const Rect* srcRect, const Rect* srcClip, const int32_t*, int32_t extParam0, int32_t, int32_t,
                   int32_t* extParams, const int32_t* toneAdds, int32_t, uint32_t colourKey) {
  return maskDraw(MaskKind::Cut, dstSurf, dstRect, dstClip, srcSurf, srcRect, srcClip, extParam0, extParams,
                  toneAdds, colourKey);
}

// Here parameters P[4] and P[5] name the mask pixel that falls on the source rectangle's top-left
// corner, so one mask surface can hold several masks.
int DRAWextMaskAlphaAt(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t*, int srcSurf,
                       const Rect* srcRect, const Rect* srcClip, const int32_t*, int32_t extParam0, int32_t, int32_t,
                       int32_t* extParams, const int32_t* toneAdds, int32_t, uint32_t colourKey) {
  return maskDraw(MaskKind::AlphaAt, dstSurf, dstRect, dstClip, srcSurf, srcRect, srcClip, extParam0, extParams,
                  toneAdds, colourKey);
}
