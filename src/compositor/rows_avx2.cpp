// AVX2 row functions for the 32 pipeline variants: eight pixels a step, four
// per register in int16 lanes (unpack and pack work within 128-bit halves, so
// the order survives the round trip). The end values of the weights need no branch:
// (x + 1) >> 1 is 0 for x = 0 and 128 for x = 255, and v * 128 >> 7 = v.
#include "compositor/pipeline.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// Runs rows of pixels through the key test, tone step and combine modes with one template instance
// per variant, so the loop carries no per-pixel mode tests. Each row call spreads the parameters
// over registers once, widens the pixels to int16, tones and combines them, packs them back and
// puts keyed pixels back last. The leftover pixels go to the scalar reference, which reads mode,
// key and tone from the parameters, so the chosen instance must match PipeParams::variant. The
// target attribute enables AVX2 for these functions alone, hence the processor test must come
// before any call.
#define QARN_AVX2 __attribute__((target("avx2")))

namespace {

struct Consts {
  __m256i zero, c255, c256, one, key, toneMul, toneAdd, alpha, alpha1;
};

QARN_AVX2 inline Consts makeConsts(const PipeParams& p) {
  Consts c;
  c.zero = _mm256_setzero_si256();
  c.c255 = _mm256_set1_epi16(255);
  c.c256 = _mm256_set1_epi16(256);
  c.one = _mm256_set1_epi16(1);
  c.key = _mm256_set1_epi32(static_cast<int>(p.key));
  const int16_t f = static_cast<int16_t>((p.tone + 1) >> 1);
  // The alpha lane gets 128, which the shift by 7 turns into a factor of one: tone scales B, G and
  // R but only adds to A.
  c.toneMul = _mm256_setr_epi16(f, f, f, 128, f, f, f, 128, f, f, f, 128, f, f, f, 128);
  const int16_t* t = p.toneAdd;
  c.toneAdd = _mm256_setr_epi16(t[0], t[1], t[2], t[3], t[0], t[1], t[2], t[3], t[0], t[1], t[2], t[3], t[0], t[1],
                                t[2], t[3]);
  c.alpha = _mm256_set1_epi16(static_cast<int16_t>(p.alpha));
  c.alpha1 = _mm256_set1_epi16(static_cast<int16_t>(p.alpha + 1));
  return c;
}

// Two pixels in int16 lanes: s (source after tone) over d.
template <bool F, int M>
QARN_AVX2 inline __m256i combine(__m256i s, __m256i d, const Consts& c) {
  __m256i a;
  if (F) {
    a = c.alpha;
  } else {
    // Copies each pixel's alpha, lane 3 of its four, over all four lanes.
    __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    if (M == 0) {
      a = sa;
    } else {
      // The product reaches 255 * 256 = 65280, past int16 but within 16 unsigned bits, so the
      // subtraction and shift are unsigned. Saturation keeps a zero product at 0, where wrapping
      // would give weight 255.
      a = _mm256_srli_epi16(_mm256_subs_epu16(_mm256_mullo_epi16(sa, c.alpha1), c.one), 8);
    }
  }
  const __m256i fs = _mm256_srli_epi16(_mm256_add_epi16(a, c.one), 1);
  const __m256i ws = _mm256_srai_epi16(_mm256_mullo_epi16(s, fs), 7);
  if (M == 2) return _mm256_adds_epi16(d, ws);
  if (M == 3) return _mm256_subs_epi16(d, ws);
  // 256 - a is (255 - a) + 1, the rounding of the opposite weight. The two factors add up to 128
  // for every a in 0..255: a = 100 gives 50 and 78.
  const __m256i fd = _mm256_srli_epi16(_mm256_sub_epi16(c.c256, a), 1);
  const __m256i wd = _mm256_srai_epi16(_mm256_mullo_epi16(d, fd), 7);
  return _mm256_adds_epi16(ws, wd);
}

template <bool T>
QARN_AVX2 inline __m256i toned(__m256i s, const Consts& c) {
  if (!T) return s;
  s = _mm256_srai_epi16(_mm256_mullo_epi16(s, c.toneMul), 7);
  // The saturating add keeps a large toneAdd from wrapping to a negative value, which the clamp
  // would turn into 0 instead of 255.
  s = _mm256_adds_epi16(s, c.toneAdd);
  return _mm256_min_epi16(_mm256_max_epi16(s, c.zero), c.c255);
}

template <bool K, bool F, int M, bool T>
QARN_AVX2 void row(uint32_t* dst, const uint32_t* src, int n, const PipeParams& p) {
  const Consts c = makeConsts(p);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i res;
    __m256i dp = c.zero;
    if (M == 0 && F) {
      if (T) {
        const __m256i lo = toned<T>(_mm256_unpacklo_epi8(sp, c.zero), c);
        const __m256i hi = toned<T>(_mm256_unpackhi_epi8(sp, c.zero), c);
        res = _mm256_packus_epi16(lo, hi);
      } else {
        res = sp;
      }
      // An opaque copy needs the old destination only to restore keyed pixels.
      if (K) dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    } else {
      dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
      const __m256i slo = toned<T>(_mm256_unpacklo_epi8(sp, c.zero), c);
      const __m256i shi = toned<T>(_mm256_unpackhi_epi8(sp, c.zero), c);
      const __m256i dlo = _mm256_unpacklo_epi8(dp, c.zero);
      const __m256i dhi = _mm256_unpackhi_epi8(dp, c.zero);
      res = _mm256_packus_epi16(combine<F, M>(slo, dlo, c), combine<F, M>(shi, dhi, c));
    }
    if (K) {
      // The key is compared with all 32 bits of the source as loaded, before tone changes it.
      const __m256i hit = _mm256_cmpeq_epi32(sp, c.key);
      res = _mm256_or_si256(_mm256_and_si256(hit, dp), _mm256_andnot_si256(hit, res));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), res);
  }
  // At most seven pixels remain: n = 19 takes two steps and leaves 3.
  if (i < n) pix::rowRef(dst + i, src + i, n - i, p);
}

#define QARN_ROW(v) &row<((v) & 16) != 0, ((v) & 8) != 0, ((v) >> 1) & 3, ((v) & 1) != 0>
// The position is the variant number, so the order must follow the bits of PipeParams::variant.
const DrawRowFn kRows[32] = {
    QARN_ROW(0),  QARN_ROW(1),  QARN_ROW(2),  QARN_ROW(3),  QARN_ROW(4),  QARN_ROW(5),  QARN_ROW(6),  QARN_ROW(7),
    QARN_ROW(8),  QARN_ROW(9),  QARN_ROW(10), QARN_ROW(11), QARN_ROW(12), QARN_ROW(13), QARN_ROW(14), QARN_ROW(15),
    QARN_ROW(16), QARN_ROW(17), QARN_ROW(18), QARN_ROW(19), QARN_ROW(20), QARN_ROW(21), QARN_ROW(22), QARN_ROW(23),
    QARN_ROW(24), QARN_ROW(25), QARN_ROW(26), QARN_ROW(27), QARN_ROW(28), QARN_ROW(29), QARN_ROW(30), QARN_ROW(31),
};
#undef QARN_ROW

}  // namespace

// The 8 tells callers that eight source pixels are read before any is written, which matters when
// source and destination overlap.
DrawRowSet DRAWrowsAvx2() { return {kRows, 8}; }

#else

DrawRowSet DRAWrowsAvx2() { return {nullptr, 0}; }

#endif
