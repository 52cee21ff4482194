// The basic pipeline's row functions for the 32 variants, written once over a
// vector type: the including file defines V, OP(x), SI(x) and QARN_TARGET as
// for the fill and mask rows. Pixels are unpacked two (SSE2) or four (AVX2)
// per register into 16-bit lanes; unpack and pack keep the order within each
// 128-bit half.
#include <cstring>

namespace {

#include "compositor/vector_pixels_impl.h"

constexpr int kPixels = static_cast<int>(sizeof(V) / 4);
// The alpha bytes' bits in a byte mask of one register.
constexpr uint32_t kAlphaBits = static_cast<uint32_t>(0x8888888888888888ull & ((1ull << sizeof(V)) - 1));

struct Consts : PipeConsts {
  V one32, even32, twiceF;
};

QARN_TARGET inline Consts makeConsts(const PipeParams& p) {
  Consts c;
  setPipeConsts(c, p);
  c.one32 = OP(set1_epi32)(1);
  c.even32 = OP(set1_epi32)(0xFFFE);
  c.twiceF = OP(set1_epi16)(static_cast<int16_t>((p.alpha + 1) & ~1));
  return c;
}

// The pixel weight a from the source alpha sa: sa itself in mode 0, else
// (sa * (alpha + 1) - 1, floored at 0) >> 8. Each 32-bit lane holds sa in
// its low half and 0 in its high half, which stays 0.
template <int M>
QARN_TARGET inline V weightOf(V sa, const Consts& c) {
  if (M == 0) return sa;
  return OP(srli_epi16)(OP(subs_epu16)(OP(mullo_epi16)(sa, c.alpha1), c.one), 8);
}

// 2f of the pixel weight for the two halves of a register, in every lane of
// each pixel; slo and shi are the toned halves as v << 8.
template <bool F, int M, bool T>
QARN_TARGET inline void twiceFactors(V sp, V slo, V shi, const Consts& c, V* flo, V* fhi) {
  if (F) {
    *flo = *fhi = c.twiceF;
  } else if (T) {
    // The toned alpha is only in the unpacked halves.
    *flo = twice(weightOf<M>(OP(srli_epi16)(SHUF(slo, 0xFF), 8), c), c.one, c.even);
    *fhi = twice(weightOf<M>(OP(srli_epi16)(SHUF(shi, 0xFF), 8), c), c.one, c.even);
  } else {
    // One weight per 32-bit pixel, then spread over its four lanes.
    V f = weightOf<M>(OP(srli_epi32)(sp, 24), c);
    f = SI(and)(OP(add_epi32)(f, c.one32), c.even32);
    f = SI(or)(f, OP(slli_epi32)(f, 16));
    *flo = OP(unpacklo_epi32)(f, f);
    *fhi = OP(unpackhi_epi32)(f, f);
  }
}

// One register of pixels: the result to store over dp.
template <bool K, bool F, int M, bool T>
QARN_TARGET inline V step(V sp, V dp, const Consts& c) {
  V res;
  if (M == 0 && F) {
    res = T ? OP(packus_epi16)(tonedLanes(plain<false>(sp, c.zero), c), tonedLanes(plain<true>(sp, c.zero), c)) : sp;
  } else {
    V slo, shi;
    if (T) {
      slo = OP(slli_epi16)(tonedLanes(plain<false>(sp, c.zero), c), 8);
      shi = OP(slli_epi16)(tonedLanes(plain<true>(sp, c.zero), c), 8);
    } else {
      slo = shifted<false>(sp, c.zero);
      shi = shifted<true>(sp, c.zero);
    }
    const V dlo = M >= 2 ? plain<false>(dp, c.zero) : shifted<false>(dp, c.zero);
    const V dhi = M >= 2 ? plain<true>(dp, c.zero) : shifted<true>(dp, c.zero);
    V flo, fhi;
    twiceFactors<F, M, T>(sp, slo, shi, c, &flo, &fhi);
    res = OP(packus_epi16)(combineShifted<M>(slo, dlo, flo, c.c256), combineShifted<M>(shi, dhi, fhi, c.c256));
  }
  if (K) res = select(OP(cmpeq_epi32)(sp, c.key), dp, res);
  return res;
}

template <bool K, bool F, int M, bool T>
QARN_TARGET void row(uint32_t* dst, const uint32_t* src, int n, const PipeParams& p) {
  const Consts c = makeConsts(p);
  // With the source's own alpha in mode 0, a block all 255 is the source and
  // a block all 0 the destination.
  constexpr bool blocks = !F && M == 0 && !T;
  int i = 0;
  for (; i + kPixels <= n; i += kPixels) {
    const V sp = load(src + i);
    if (blocks) {
      // Tested exactly: a cheaper first test on the top bits mispredicts on
      // mixed alpha.
      const uint32_t opaque = static_cast<uint32_t>(OP(movemask_epi8)(OP(cmpeq_epi8)(sp, c.ones))) & kAlphaBits;
      if (opaque == kAlphaBits && !K) {
        store(dst + i, sp);
        continue;
      }
      const uint32_t clear = static_cast<uint32_t>(OP(movemask_epi8)(OP(cmpeq_epi8)(sp, c.zero))) & kAlphaBits;
      if (clear == kAlphaBits) continue;
    }
    const V dp = (M == 0 && F && !K) ? c.zero : load(dst + i);
    store(dst + i, step<K, F, M, T>(sp, dp, c));
  }
  // The last pixels as one step on copies, so that no pixel beyond n is read
  // or written.
  if (i < n) {
    uint32_t s[kPixels] = {}, d[kPixels] = {};
    const size_t bytes = static_cast<size_t>(n - i) * 4;
    std::memcpy(s, src + i, bytes);
    std::memcpy(d, dst + i, bytes);
    store(d, step<K, F, M, T>(load(s), load(d), c));
    std::memcpy(dst + i, d, bytes);
  }
}

const DrawRowFn kRows[32] = {QARN_VARIANTS(row)};
#undef SHUF

}  // namespace
