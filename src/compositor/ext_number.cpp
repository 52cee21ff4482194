// The number-display kernel: a signed value drawn as a row of glyphs cut
// from a strip in the cell's source surface, each glyph by the basic kernels.
#include "compositor/ext_tables.h"
#include "compositor/kernel_geometry.h"
#include "shared/arith.h"

namespace {

// Builds the number as a list of glyph indices, rightmost first, then draws it from the far end so
// that the leading glyph comes first. An index picks its picture by stepping the source right in
// whole cell widths, and a running offset moves the anchor to place it. Both go into the shared
// cell record before each blit, so every glyph is computed from the saved copy.
constexpr int MaxGlyphs = 20;

// Glyphs kept right to left; appends past the last entry are dropped.
struct GlyphList {
  int32_t g[MaxGlyphs];
  int n = 0;
  void add(int32_t v) {
    if (n < MaxGlyphs) g[n++] = v;
  }
};

}  // namespace

int DRAWextNumber(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t* dstWeights, int srcSurf,
                  const Rect* srcRect, const Rect* srcClip, const int32_t* srcMultipliers, int32_t extParam0,
                  int32_t spare9, int32_t spare10, int32_t* extParams, const int32_t* toneAdds, int32_t spare13,
                  uint32_t colourKey) {
  DrawParamBlock* cell = CurDrawParams;
  if (!cell) return 0;
  const int32_t* p = kgeo::paramsOrZero(extParams);  // p[k] is P(k + 1)
  const int32_t maxGlyphs = p[0], signMode = p[1], signPlace = p[2], align = p[3], pad = p[4], spacing = p[5];
  const int32_t value = p[6];

  int32_t sign = -1;
  uint32_t v = static_cast<uint32_t>(value);
  if (value < 0) {
    if (signMode != -1) sign = 10;
    v = 0u - v;  // -2147483648 shows 2147483648
  } else if ((signMode == 1 && value != 0) || signMode == 2) {
    sign = 11;
  }
  if (signPlace != 0 && signPlace != 1) sign = -1;

  GlyphList list;
  // The list is reversed, so p[10] ends up rightmost, with p[9] between it and the digits.
  if (p[10] >= 0) list.add(p[10]);
  if (p[9] >= 0) list.add(p[9]);
  // Testing after the first digit lets 0 still show one glyph; 305 adds 5, 0, 3.
  do {
    list.add(static_cast<int32_t>(v % 10));
    v /= 10;
  } while (v != 0);
  if (p[8] >= 0) list.add(p[8]);
  auto padTo = [&](int64_t target) {
    if (pad < 0) return;
    while (list.n < target && list.n < MaxGlyphs) list.add(pad);
  };
  // The sign sits against the digits here and outside the padding in the next branch. For -42 with
  // maxGlyphs 5, pad 0 and no extra glyphs, the row reads 0 0 sign 4 2 here and sign 0 0 4 2
  // there.
  if (sign >= 0 && signPlace == 0) {
    list.add(sign);
    padTo(maxGlyphs);
  } else if (sign >= 0) {
    padTo(int64_t{maxGlyphs} - 1);
    list.add(sign);
  } else {
    padTo(maxGlyphs);
  }
  if (p[7] >= 0) list.add(p[7]);
  // Cutting the count loses the leftmost glyphs: 1234 with maxGlyphs 3 shows 234.
  const int n = maxGlyphs < list.n ? (maxGlyphs < 0 ? 0 : maxGlyphs) : list.n;

  float offset = 0.0f;
  // Three glyphs spaced 10 apart start at -10 for align 1, at 0 for -1 and at -20 otherwise.
  if (align == 1) offset = -(static_cast<float>(int64_t{n - 1} * spacing) * 0.5f);
  else if (align != -1) offset = static_cast<float>(int64_t{1 - n} * spacing);

  const DrawParamBlock saved = *cell;
  Rect sr = srcRect ? *srcRect : Rect{};
  Rect dr = dstRect ? *dstRect : Rect{};
  for (int i = n - 1; i >= 0 && srcRect && dstRect; --i) {
    cell->srcX = ARIadd(saved.srcX, ARImul(list.g[i], saved.srcW));
    // A smaller anchor moves the glyph right; the scaled branches multiply the anchor by the zoom,
    // so spacing scales too.
    cell->anchorX = ARIsub(saved.anchorX, ARIftoi(offset));
    offset += static_cast<float>(spacing);
    const double zx = saved.zoomX;
    DrawKernel draw = &DRAWblitScaled;
    if (saved.zoomX == 1.0f && saved.zoomY == 1.0f) {
      sr.left = cell->srcX;
      sr.right = ARIadd(cell->srcX, saved.srcW);
      dr.left = ARIsub(saved.x, cell->anchorX);
      dr.right = ARIadd(dr.left, saved.srcW);
      draw = &DRAWblit;
    } else if (saved.zoomX >= 0.0f) {
      sr.left = cell->srcX;
      sr.right = ARIadd(cell->srcX, saved.srcW);
      dr.left = ARIsub(saved.x, ARIftoi(cell->anchorX * zx));
      dr.right = ARIadd(dr.left, ARIftoi(saved.srcW * zx));
    } else {
      // Mirrored: the source runs backwards while the destination still runs rightwards. With srcX
      // 32, width 16, zoom -1, anchor 0 and x 100, the source goes from 47 to 31 and the
      // destination from 83 to 99.
      sr.left = ARIsub(ARIadd(cell->srcX, saved.srcW), 1);
      sr.right = ARIsub(sr.left, saved.srcW);
      dr.left = ARIsub(ARIadd(ARIftoi(ARIsub(saved.srcW, cell->anchorX) * zx), saved.x), 1);
      dr.right = ARIsub(dr.left, ARIftoi(saved.srcW * zx));
    }
    draw(dstSurf, &dr, dstClip, dstWeights, srcSurf, &sr, srcClip, srcMultipliers, extParam0, spare9, spare10,
         extParams, toneAdds, spare13, colourKey);
  }
  *cell = saved;
  return 1;
}
