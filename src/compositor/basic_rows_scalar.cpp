// The portable rows of the basic kernels, one per variant, for processors
// without the vector paths: the variant's choices are constants, and the
// blend weighs blue with red and alpha with green in one 32-bit multiply each
// (every channel's product W(x)(v) = (v * f) >> 7 stays below 2^15, so the
// two never meet). W needs no branch for v and x in 0..255.
//
// GCC vectorises these loops only at -O3; clang does at -O2.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif
#include "compositor/pipeline.h"

namespace {

constexpr uint32_t kPairs = 0x00FF00FFu;

// W(x) of blue and red (or green and alpha, shifted down) at once.
inline uint32_t weighPair(uint32_t pair, uint32_t f) { return ((pair * f) >> 7) & kPairs; }

// The source after the tone step, packed: lanes B, G, R times f >> 7, the
// alpha lane as it is, then the additions, each held to 0..255.
inline uint32_t tonedPixel(uint32_t s, const PipeParams& p, int32_t f) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    int32_t v = static_cast<int32_t>((s >> (8 * i)) & 0xFF);
    if (i < 3) v = (v * f) >> 7;
    v += p.toneAdd[i];
    out |= static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)) << (8 * i);
  }
  return out;
}

// One pixel; no branch on the pixel's values, so that the compiler may run
// several pixels at once.
template <bool F, int M, bool T>
inline uint32_t blend(uint32_t raw, uint32_t d, const PipeParams& p, int32_t toneF, uint32_t alpha1) {
  const uint32_t s = T ? tonedPixel(raw, p, toneF) : raw;
  if (M == 0 && F) return s;
  uint32_t a = F ? static_cast<uint32_t>(p.alpha) : s >> 24;
  if (!F && M != 0) {
    const uint32_t prod = (a * alpha1) & 0xFFFF;
    a = (prod - (prod != 0)) >> 8;
  }
  const uint32_t fs = (a + 1) >> 1;
  if (M == 0 || M == 1) {
    const uint32_t fd = 128 - fs;
    // W(a)(s) + W(255 - a)(d) <= 255 in every channel: no carry.
    return (weighPair(s & kPairs, fs) + weighPair(d & kPairs, fd)) |
           (weighPair((s >> 8) & kPairs, fs) + weighPair((d >> 8) & kPairs, fd)) << 8;
  }
  const uint32_t ws = weighPair(s & kPairs, fs) | weighPair((s >> 8) & kPairs, fs) << 8;
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    const int32_t dv = static_cast<int32_t>((d >> (8 * k)) & 0xFF), wv = static_cast<int32_t>((ws >> (8 * k)) & 0xFF);
    const int32_t r = M == 2 ? dv + wv : dv - wv;
    out |= static_cast<uint32_t>(r < 0 ? 0 : (r > 255 ? 255 : r)) << (8 * k);
  }
  return out;
}

template <bool K, bool F, int M, bool T>
void row(uint32_t* dst, const uint32_t* src, int n, const PipeParams& p) {
  const int32_t toneF = (p.tone + 1) >> 1;
  const uint32_t alpha1 = static_cast<uint32_t>(p.alpha + 1);
  for (int i = 0; i < n; ++i) {
    const uint32_t raw = src[i];
    const uint32_t out = blend<F, M, T>(raw, dst[i], p, toneF, alpha1);
    dst[i] = K && raw == p.key ? dst[i] : out;
  }
}

const DrawRowFn kRows[32] = {QARN_VARIANTS(row)};

}  // namespace

DrawRowSet DRAWrowsScalar() { return {kRows, 1}; }
