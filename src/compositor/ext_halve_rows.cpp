// SSE2 and AVX2 rows of the halving kernel. A key pixel left out and the
// destination counted 4 - n times is the same sum as each key pixel
// replaced by the destination pixel, so a whole block is one select and
// four 16-bit additions; a block of four keys sums to the destination itself.
#include "compositor/ext_halve.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

// Two destination pixels from four source pixels of each row, as 16-bit
// lane sums >> 2: the pair sums of each row added, then the two pixels of a
// pair.
__attribute__((target("sse2"))) inline __m128i halvePairs(__m128i up, __m128i lo, __m128i d, __m128i key,
                                                          __m128i alpha, __m128i zero) {
  const __m128i dd = d;  // destination duplicated onto its pair
  up = _mm_or_si128(up, alpha);
  lo = _mm_or_si128(lo, alpha);
  const __m128i ku = _mm_cmpeq_epi32(up, key), kl = _mm_cmpeq_epi32(lo, key);
  up = _mm_or_si128(_mm_and_si128(ku, dd), _mm_andnot_si128(ku, up));
  lo = _mm_or_si128(_mm_and_si128(kl, dd), _mm_andnot_si128(kl, lo));
  const __m128i a = _mm_add_epi16(_mm_unpacklo_epi8(up, zero), _mm_unpacklo_epi8(lo, zero));
  const __m128i b = _mm_add_epi16(_mm_unpackhi_epi8(up, zero), _mm_unpackhi_epi8(lo, zero));
  const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
  return _mm_srli_epi16(sum, 2);
}

__attribute__((target("sse2"))) void rowSse2(uint32_t* dst, const uint32_t* upper, const uint32_t* lower, int n,
                                             uint32_t key) {
  const __m128i zero = _mm_setzero_si128(), alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i k = _mm_set1_epi32(static_cast<int>(key));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i u0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + 2 * i));
    const __m128i u1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + 2 * i + 4));
    const __m128i l0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + 2 * i));
    const __m128i l1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + 2 * i + 4));
    const __m128i s01 = halvePairs(u0, l0, _mm_unpacklo_epi32(d, d), k, alpha, zero);
    const __m128i s23 = halvePairs(u1, l1, _mm_unpackhi_epi32(d, d), k, alpha, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(s01, s23));
  }
  if (i < n) halve::rowRef(dst + i, upper + 2 * i, lower + 2 * i, n - i, key);
}

// The same on 256-bit registers, whose unpacks work within 128-bit halves:
// eight destination pixels a step, the duplicated destination built by a
// cross-half permute and the packed result put back in order.
__attribute__((target("avx2"))) inline __m256i halveQuads(__m256i up, __m256i lo, __m256i dd, __m256i key,
                                                          __m256i alpha, __m256i zero) {
  up = _mm256_or_si256(up, alpha);
  lo = _mm256_or_si256(lo, alpha);
  const __m256i ku = _mm256_cmpeq_epi32(up, key), kl = _mm256_cmpeq_epi32(lo, key);
  up = _mm256_blendv_epi8(up, dd, ku);
  lo = _mm256_blendv_epi8(lo, dd, kl);
  const __m256i a = _mm256_add_epi16(_mm256_unpacklo_epi8(up, zero), _mm256_unpacklo_epi8(lo, zero));
  const __m256i b = _mm256_add_epi16(_mm256_unpackhi_epi8(up, zero), _mm256_unpackhi_epi8(lo, zero));
  const __m256i sum = _mm256_add_epi16(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b));
  return _mm256_srli_epi16(sum, 2);
}

__attribute__((target("avx2"))) void rowAvx2(uint32_t* dst, const uint32_t* upper, const uint32_t* lower, int n,
                                             uint32_t key) {
  const __m256i zero = _mm256_setzero_si256(), alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i k = _mm256_set1_epi32(static_cast<int>(key));
  const __m256i dupLo = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), dupHi = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    const __m256i u0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + 2 * i));
    const __m256i u1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + 2 * i + 8));
    const __m256i l0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + 2 * i));
    const __m256i l1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + 2 * i + 8));
    // Halves of s0: pixels 0, 1 | 2, 3; of s1: 4, 5 | 6, 7.
    const __m256i s0 = halveQuads(u0, l0, _mm256_permutevar8x32_epi32(d, dupLo), k, alpha, zero);
    const __m256i s1 = halveQuads(u1, l1, _mm256_permutevar8x32_epi32(d, dupHi), k, alpha, zero);
    // Packed: 0 1 4 5 | 2 3 6 7 in 64-bit pieces -> 0 1 2 3 4 5 6 7.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(s0, s1), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), packed);
  }
  if (i < n) halve::rowRef(dst + i, upper + 2 * i, lower + 2 * i, n - i, key);
}

}  // namespace

HalveRowFn DRAWhalveRowSse2() { return &rowSse2; }
HalveRowFn DRAWhalveRowAvx2() { return &rowAvx2; }

#else

HalveRowFn DRAWhalveRowSse2() { return nullptr; }
HalveRowFn DRAWhalveRowAvx2() { return nullptr; }

#endif
