// The fill and mask row functions, written once over a vector type: the
// including file defines V (the register), OP(x) (the intrinsic prefix for
// x), SI(x) (the whole-register form of x) and QARN_TARGET. Pixels are
// unpacked two (SSE2) or four (AVX2) per register into int16 lanes; unpack
// and pack keep the order within each 128-bit half. The end values of W need
// no branch for lanes 0..255: (x + 1) >> 1 is 0 for x = 0 and 128 for 255.
#include <cstring>

namespace {

#include "compositor/vector_pixels_impl.h"

constexpr int kPixels = static_cast<int>(sizeof(V) / 4);

struct Consts : PipeConsts {
  V weights, rgb, constOne, low, high, threshold, byteMask, low32, high32, threshold32;
  __m128i byteShift;
};

inline int16_t clampCut(int32_t v) { return static_cast<int16_t>(v < 0 ? 0 : (v > 256 ? 256 : v)); }

QARN_TARGET inline Consts makeConsts(const MaskParams& m) {
  Consts c;
  setPipeConsts(c, m.pipe);
  c.weights = lanes(m.weights[0], m.weights[1], m.weights[2], m.weights[3]);
  c.rgb = lanes(-1, -1, -1, 0);
  c.constOne = lanes(0, 0, 0, 1);
  // w is 0..255, so the bounds compare the same once held to 0..256.
  c.low = OP(set1_epi16)(clampCut(m.low));
  c.high = OP(set1_epi16)(clampCut(m.high));
  c.threshold = OP(set1_epi16)(clampCut(m.threshold));
  c.byteMask = OP(set1_epi32)(0xFF);
  c.low32 = OP(set1_epi32)(clampCut(m.low));
  c.high32 = OP(set1_epi32)(clampCut(m.high));
  c.threshold32 = OP(set1_epi32)(clampCut(m.threshold));
  c.byteShift = _mm_cvtsi32_si128(m.byteShift);
  return c;
}

template <bool T>
QARN_TARGET inline V toned(V s, const Consts& c) {
  return T ? tonedLanes(s, c) : s;
}

// The mask weight of each pixel of an unpacked pair, in all four of its lanes.
template <int WF>
QARN_TARGET inline V maskWeight(V m, const Consts& c) {
  m = SI(or)(SI(and)(m, c.rgb), c.constOne);
  if (WF == MaskWeightExact) {
    V t = OP(madd_epi16)(m, c.weights);
    t = OP(add_epi32)(t, OP(shuffle_epi32)(t, 0xB1));
    t = OP(packs_epi32)(t, t);
    t = OP(unpacklo_epi16)(t, t);
    return OP(min_epi16)(OP(max_epi16)(t, c.zero), c.c255);
  }
  const V p = OP(mullo_epi16)(m, c.weights);
  V t = OP(adds_epi16)(p, SHUF(p, 0x55));
  t = OP(adds_epi16)(t, SHUF(p, 0xAA));
  t = OP(adds_epi16)(t, SHUF(p, 0xFF));
  t = OP(min_epi16)(OP(max_epi16)(t, c.zero), c.c255);
  return SHUF(t, 0x00);
}

// The weights of the low and high pixel pairs of packed mask pixels mp.
template <int WF>
QARN_TARGET inline void maskWeights(V mp, const Consts& c, V* lo, V* hi) {
  if (WF == MaskWeightByte) {
    V x = SI(and)(OP(srl_epi32)(mp, c.byteShift), c.byteMask);
    x = SI(or)(x, OP(slli_epi32)(x, 16));
    *lo = OP(unpacklo_epi32)(x, x);
    *hi = OP(unpackhi_epi32)(x, x);
    return;
  }
  *lo = maskWeight<WF>(OP(unpacklo_epi8)(mp, c.zero), c);
  *hi = maskWeight<WF>(OP(unpackhi_epi8)(mp, c.zero), c);
}

// subus(x * y, 1) >> 8 on unsigned 16-bit products.
QARN_TARGET inline V mulDown(V x, V y, const Consts& c) {
  return OP(srli_epi16)(OP(subs_epu16)(OP(mullo_epi16)(x, y), c.one), 8);
}

// The pixel weight of mask or map weight w for a source of alpha sa (both
// in every lane of a pixel).
template <bool F>
QARN_TARGET inline V weightFrom(V w, V sa, const Consts& c) {
  if (!F) w = mulDown(sa, w, c);
  return mulDown(w, c.alpha1, c);
}

// One half of the source as v << 8 (toned with T) and its alpha.
template <bool Hi, bool T>
QARN_TARGET inline V sourceHalf(V sp, const Consts& c, V* sa) {
  if (T) {
    const V s = toned<T>(plain<Hi>(sp, c.zero), c);
    *sa = SHUF(s, 0xFF);
    return OP(slli_epi16)(s, 8);
  }
  const V s8 = shifted<Hi>(sp, c.zero);
  *sa = OP(srli_epi16)(SHUF(s8, 0xFF), 8);
  return s8;
}

// One half of the destination in the form combineShifted takes for mode M.
template <bool Hi, int M>
QARN_TARGET inline V destHalf(V dp, const Consts& c) {
  return M >= 2 ? plain<Hi>(dp, c.zero) : shifted<Hi>(dp, c.zero);
}

// s over d (plain lanes) with weight a in every lane.
template <int M>
QARN_TARGET inline V combine(V s, V d, V a, const Consts& c) {
  return combineShifted<M>(OP(slli_epi16)(s, 8), M >= 2 ? d : OP(slli_epi16)(d, 8), twice(a, c.one, c.even), c.c256);
}

// The basic pipeline's weight.
template <bool F, int M>
QARN_TARGET inline V basicWeight(V s, const Consts& c) {
  if (F) return c.alpha;
  const V sa = SHUF(s, 0xFF);
  if (M == 0) return sa;
  return mulDown(sa, c.alpha1, c);
}

template <int WF, bool K, bool F, int M, bool T>
QARN_TARGET void maskAlphaRow(uint32_t* dst, const uint32_t* src, const uint32_t* mask, int n, const MaskParams& m) {
  const Consts c = makeConsts(m);
  int i = 0;
  for (; i + kPixels <= n; i += kPixels) {
    const V sp = load(src + i), dp = load(dst + i), mp = load(mask + i);
    V salo, sahi, wlo, whi;
    const V slo = sourceHalf<false, T>(sp, c, &salo), shi = sourceHalf<true, T>(sp, c, &sahi);
    maskWeights<WF>(mp, c, &wlo, &whi);
    const V flo = twice(weightFrom<F>(wlo, salo, c), c.one, c.even);
    const V fhi = twice(weightFrom<F>(whi, sahi, c), c.one, c.even);
    V res = OP(packus_epi16)(combineShifted<M>(slo, destHalf<false, M>(dp, c), flo, c.c256),
                             combineShifted<M>(shi, destHalf<true, M>(dp, c), fhi, c.c256));
    if (K) res = select(OP(cmpeq_epi32)(sp, c.key), dp, res);
    store(dst + i, res);
  }
  if (i < n) pix::maskAlphaRowRef(dst + i, src + i, mask + i, n - i, m);
}

// A run whose pixels all have weight w (0..255); with the constant-alpha
// flag the pixel weight is one value for the whole run.
template <bool K, bool F, int M, bool T>
QARN_TARGET void weightedRow(uint32_t* dst, const uint32_t* src, int n, int32_t w, const MaskParams& m) {
  const Consts c = makeConsts(m);
  const V wv = OP(set1_epi16)(static_cast<int16_t>(w));
  const V fixed = twice(weightFrom<true>(wv, c.zero, c), c.one, c.even);
  int i = 0;
  for (; i + kPixels <= n; i += kPixels) {
    const V sp = load(src + i), dp = load(dst + i);
    V salo, sahi;
    const V slo = sourceHalf<false, T>(sp, c, &salo), shi = sourceHalf<true, T>(sp, c, &sahi);
    const V flo = F ? fixed : twice(weightFrom<false>(wv, salo, c), c.one, c.even);
    const V fhi = F ? fixed : twice(weightFrom<false>(wv, sahi, c), c.one, c.even);
    V res = OP(packus_epi16)(combineShifted<M>(slo, destHalf<false, M>(dp, c), flo, c.c256),
                             combineShifted<M>(shi, destHalf<true, M>(dp, c), fhi, c.c256));
    if (K) res = select(OP(cmpeq_epi32)(sp, c.key), dp, res);
    store(dst + i, res);
  }
  if (i < n) pix::weightedRowRef(dst + i, src + i, n - i, w, m);
}

// All ones in the lanes of pixels whose weight passes the cut test.
QARN_TARGET inline V cutDraws(V w, const Consts& c) {
  const V window = SI(andnot)(OP(cmpgt_epi16)(c.low, w), OP(cmpgt_epi16)(c.high, w));
  return SI(or)(window, SI(andnot)(OP(cmpgt_epi16)(c.threshold, w), c.ones));
}

template <int WF, bool K, bool F, int M, bool T>
QARN_TARGET void maskCutRow(uint32_t* dst, const uint32_t* src, const uint32_t* mask, int n, const MaskParams& m) {
  const Consts c = makeConsts(m);
  int i = 0;
  for (; i + kPixels <= n; i += kPixels) {
    const V sp = load(src + i), dp = load(dst + i), mp = load(mask + i);
    V skip;
    if (WF == MaskWeightByte) {
      // One weight per 32-bit pixel: the test needs no unpacking.
      const V w = SI(and)(OP(srl_epi32)(mp, c.byteShift), c.byteMask);
      const V window = SI(andnot)(OP(cmpgt_epi32)(c.low32, w), OP(cmpgt_epi32)(c.high32, w));
      skip = SI(andnot)(SI(or)(window, SI(andnot)(OP(cmpgt_epi32)(c.threshold32, w), c.ones)), c.ones);
    } else {
      V wlo, whi;
      maskWeights<WF>(mp, c, &wlo, &whi);
      skip = SI(andnot)(OP(packs_epi16)(cutDraws(wlo, c), cutDraws(whi, c)), c.ones);
    }
    V res;
    const V slo = toned<T>(OP(unpacklo_epi8)(sp, c.zero), c), shi = toned<T>(OP(unpackhi_epi8)(sp, c.zero), c);
    if (M == 0 && F) {
      res = T ? OP(packus_epi16)(slo, shi) : sp;
    } else {
      const V dlo = OP(unpacklo_epi8)(dp, c.zero), dhi = OP(unpackhi_epi8)(dp, c.zero);
      res = OP(packus_epi16)(combine<M>(slo, dlo, basicWeight<F, M>(slo, c), c),
                             combine<M>(shi, dhi, basicWeight<F, M>(shi, c), c));
    }
    if (K) skip = SI(or)(skip, OP(cmpeq_epi32)(sp, c.key));
    store(dst + i, select(skip, dp, res));
  }
  if (i < n) pix::maskCutRowRef(dst + i, src + i, mask + i, n - i, m);
}

template <int M>
QARN_TARGET inline V fillOne(V d, V ws, V fd) {
  if (M == 2) return OP(adds_epi16)(d, ws);
  if (M == 3) return OP(subs_epi16)(d, ws);
  return OP(adds_epi16)(ws, OP(srai_epi16)(OP(mullo_epi16)(d, fd), 7));
}

template <int M>
QARN_TARGET void fillRow(uint32_t* dst, int n, const FillParams& f) {
  const V zero = SI(setzero)();
  const V ws = lanes(f.weighed[0], f.weighed[1], f.weighed[2], f.weighed[3]);
  const V fd = OP(set1_epi16)(static_cast<int16_t>((256 - f.a) >> 1));
  int i = 0;
  for (; i + kPixels <= n; i += kPixels) {
    const V dp = load(dst + i);
    store(dst + i, OP(packus_epi16)(fillOne<M>(OP(unpacklo_epi8)(dp, zero), ws, fd),
                                    fillOne<M>(OP(unpackhi_epi8)(dp, zero), ws, fd)));
  }
  if (i < n) pix::fillRowRef(dst + i, n - i, f);
}

#define QARN_ALPHA_ROW(w, v) \
  &maskAlphaRow<w, ((v) & 16) != 0, ((v) & 8) != 0, (((v) >> 1) & 3) == 0 ? 1 : (((v) >> 1) & 3), ((v) & 1) != 0>
#define QARN_WEIGHTED_ROW(w, v) \
  &weightedRow<((v) & 16) != 0, ((v) & 8) != 0, (((v) >> 1) & 3) == 0 ? 1 : (((v) >> 1) & 3), ((v) & 1) != 0>
#define QARN_CUT_ROW(w, v) &maskCutRow<w, ((v) & 16) != 0, ((v) & 8) != 0, ((v) >> 1) & 3, ((v) & 1) != 0>
#define QARN_EIGHT(R, w, b) R(w, b), R(w, b + 1), R(w, b + 2), R(w, b + 3), R(w, b + 4), R(w, b + 5), R(w, b + 6), R(w, b + 7)
#define QARN_32(R, w) QARN_EIGHT(R, w, 0), QARN_EIGHT(R, w, 8), QARN_EIGHT(R, w, 16), QARN_EIGHT(R, w, 24)
const MaskRowFn kAlphaRows[MaskWeightForms * 32] = {QARN_32(QARN_ALPHA_ROW, MaskWeightSaturating),
                                                    QARN_32(QARN_ALPHA_ROW, MaskWeightExact),
                                                    QARN_32(QARN_ALPHA_ROW, MaskWeightByte)};
const MaskRowFn kCutRows[MaskWeightForms * 32] = {QARN_32(QARN_CUT_ROW, MaskWeightSaturating),
                                                  QARN_32(QARN_CUT_ROW, MaskWeightExact),
                                                  QARN_32(QARN_CUT_ROW, MaskWeightByte)};
const WeightedRowFn kWeightedRows[32] = {QARN_32(QARN_WEIGHTED_ROW, 0)};
const FillRowFn kFillRows[4] = {&fillRow<1>, &fillRow<1>, &fillRow<2>, &fillRow<3>};
#undef QARN_EIGHT
#undef QARN_32
#undef QARN_CUT_ROW
#undef QARN_WEIGHTED_ROW
#undef QARN_ALPHA_ROW
#undef SHUF

}  // namespace
