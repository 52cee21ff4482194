// SSE2 row functions for the 32 pipeline variants: four pixels a step, two
// per register in int16 lanes. The end values of the weights need no branch:
// (x + 1) >> 1 is 0 for x = 0 and 128 for x = 255, and v * 128 >> 7 = v.
#include "compositor/pipeline.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

// Takes rows of pixels through the pipeline with one compiled instance for each variant. A row
// call prepares its constants once, then for each group of four pixels widens bytes to int16,
// applies tone, combines with the destination, packs with clamping and restores the pixels that
// hit the key. What is left over runs through pix::rowRef, so both parts of a row must agree bit
// for bit, and a change to the arithmetic here has to be made in the scalar code as well.
#define QARN_SSE2 __attribute__((target("sse2")))

namespace {

struct Consts {
  __m128i zero, c255, c256, one, key, toneMul, toneAdd, alpha, alpha1;
};

QARN_SSE2 inline Consts makeConsts(const PipeParams& p) {
  Consts c;
  c.zero = _mm_setzero_si128();
  c.c255 = _mm_set1_epi16(255);
  c.c256 = _mm_set1_epi16(256);
  c.one = _mm_set1_epi16(1);
  c.key = _mm_set1_epi32(static_cast<int>(p.key));
  const int16_t f = static_cast<int16_t>((p.tone + 1) >> 1);
  // Lane 3 is alpha; its factor 128 leaves the value unchanged after the shift by 7.
  c.toneMul = _mm_setr_epi16(f, f, f, 128, f, f, f, 128);
  c.toneAdd = _mm_setr_epi16(p.toneAdd[0], p.toneAdd[1], p.toneAdd[2], p.toneAdd[3], p.toneAdd[0], p.toneAdd[1],
                             p.toneAdd[2], p.toneAdd[3]);
  c.alpha = _mm_set1_epi16(static_cast<int16_t>(p.alpha));
  c.alpha1 = _mm_set1_epi16(static_cast<int16_t>(p.alpha + 1));
  return c;
}

// Two pixels in int16 lanes: s (source after tone) over d.
template <bool F, int M>
QARN_SSE2 inline __m128i combine(__m128i s, __m128i d, const Consts& c) {
  __m128i a;
  if (F) {
    a = c.alpha;
  } else {
    __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    if (M == 0) {
      a = sa;
    } else {
      // Scales the pixel's alpha by the constant one: 128 with alpha 127 gives 128 * 128 - 1 =
      // 16383, and 16383 >> 8 = 63.
      a = _mm_srli_epi16(_mm_subs_epu16(_mm_mullo_epi16(sa, c.alpha1), c.one), 8);
    }
  }
  // The factor is at most 128 and a lane at most 255, so the product stays within 32640 and the
  // signed shift sees no negative value.
  const __m128i fs = _mm_srli_epi16(_mm_add_epi16(a, c.one), 1);
  const __m128i ws = _mm_srai_epi16(_mm_mullo_epi16(s, fs), 7);
  // Sums up to 510 and differences down to -255 fit the lanes; the unsigned pack in row clamps
  // them to 0..255, so 200 + 100 ends as 255.
  if (M == 2) return _mm_adds_epi16(d, ws);
  if (M == 3) return _mm_subs_epi16(d, ws);
  const __m128i fd = _mm_srli_epi16(_mm_sub_epi16(c.c256, a), 1);
  const __m128i wd = _mm_srai_epi16(_mm_mullo_epi16(d, fd), 7);
  return _mm_adds_epi16(ws, wd);
}

template <bool T>
QARN_SSE2 inline __m128i toned(__m128i s, const Consts& c) {
  if (!T) return s;
  s = _mm_srai_epi16(_mm_mullo_epi16(s, c.toneMul), 7);
  s = _mm_adds_epi16(s, c.toneAdd);
  // combine relies on lanes in 0..255, so the clamp cannot wait for the final pack.
  return _mm_min_epi16(_mm_max_epi16(s, c.zero), c.c255);
}

template <bool K, bool F, int M, bool T>
QARN_SSE2 void row(uint32_t* dst, const uint32_t* src, int n, const PipeParams& p) {
  const Consts c = makeConsts(p);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i res;
    __m128i dp = c.zero;
    // Opaque with constant alpha: the toned source is the result, as in the early return of
    // pix::pixel.
    if (M == 0 && F) {
      if (T) {
        const __m128i lo = toned<T>(_mm_unpacklo_epi8(sp, c.zero), c);
        const __m128i hi = toned<T>(_mm_unpackhi_epi8(sp, c.zero), c);
        res = _mm_packus_epi16(lo, hi);
      } else {
        res = sp;
      }
      if (K) dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    } else {
      dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
      const __m128i slo = toned<T>(_mm_unpacklo_epi8(sp, c.zero), c);
      const __m128i shi = toned<T>(_mm_unpackhi_epi8(sp, c.zero), c);
      const __m128i dlo = _mm_unpacklo_epi8(dp, c.zero);
      const __m128i dhi = _mm_unpackhi_epi8(dp, c.zero);
      res = _mm_packus_epi16(combine<F, M>(slo, dlo, c), combine<F, M>(shi, dhi, c));
    }
    if (K) {
      const __m128i hit = _mm_cmpeq_epi32(sp, c.key);
      // Each lane of hit is all ones or all zeros, so this picks the old destination for keyed
      // pixels and the result for the others. Keyed pixels are thus rewritten with their own value
      // rather than skipped.
      res = _mm_or_si128(_mm_and_si128(hit, dp), _mm_andnot_si128(hit, res));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), res);
  }
  // Handles the last one to three pixels, and whole rows shorter than four.
  if (i < n) pix::rowRef(dst + i, src + i, n - i, p);
}

#define QARN_ROW(v) &row<((v) & 16) != 0, ((v) & 8) != 0, ((v) >> 1) & 3, ((v) & 1) != 0>
// Indexed by variant: entry 27 = 16 + 8 + 2 + 1 is keyed, constant alpha, mode 1, toned.
const DrawRowFn kRows[32] = {
    QARN_ROW(0),  QARN_ROW(1),  QARN_ROW(2),  QARN_ROW(3),  QARN_ROW(4),  QARN_ROW(5),  QARN_ROW(6),  QARN_ROW(7),
    QARN_ROW(8),  QARN_ROW(9),  QARN_ROW(10), QARN_ROW(11), QARN_ROW(12), QARN_ROW(13), QARN_ROW(14), QARN_ROW(15),
    QARN_ROW(16), QARN_ROW(17), QARN_ROW(18), QARN_ROW(19), QARN_ROW(20), QARN_ROW(21), QARN_ROW(22), QARN_ROW(23),
    QARN_ROW(24), QARN_ROW(25), QARN_ROW(26), QARN_ROW(27), QARN_ROW(28), QARN_ROW(29), QARN_ROW(30), QARN_ROW(31),
};
#undef QARN_ROW

}  // namespace

DrawRowSet DRAWrowsSse2() { return {kRows, 4}; }

#else

// Null rows make DRAWusePath refuse this path on other processors.
DrawRowSet DRAWrowsSse2() { return {nullptr, 0}; }

#endif
