// Row functions of the halving kernel: each destination pixel the average
// of a 2 x 2 source block, key-coloured source pixels replaced by the
// destination pixel (a block of four keys leaves it as it is). The fast rows
// equal the scalar reference bit for bit.
#pragma once
#include <cstdint>

#include "compositor/kernels.h"

// Smoothing off for the text being drawn (set by the text drawing): the
// halving kernel then copies the top-left quarter plainly.
extern int32_t ActiveTextSmoothOff;

// n destination pixels from source pixels upper[0 .. 2n) and lower[0 .. 2n).
using HalveRowFn = void (*)(uint32_t* dst, const uint32_t* upper, const uint32_t* lower, int n, uint32_t key);

namespace halve {

// The upper pair, then the lower pair; each pixel counts with alpha 255 and
// is left out when it then equals the key; the destination fills the
// remaining 4 - n places.
inline void rowRef(uint32_t* dst, const uint32_t* upper, const uint32_t* lower, int n, uint32_t key) {
  for (int i = 0; i < n; ++i) {
    const uint32_t block[4] = {upper[2 * i], upper[2 * i + 1], lower[2 * i], lower[2 * i + 1]};
    uint16_t sum[4] = {0, 0, 0, 0};
    int count = 0;
    for (uint32_t v : block) {
      v |= 0xFF000000u;
      if (v == key) continue;
      for (int l = 0; l < 4; ++l) sum[l] = static_cast<uint16_t>(sum[l] + ((v >> (8 * l)) & 0xFF));
      ++count;
    }
    if (count == 0) continue;
    const uint32_t d = dst[i];
    for (int k = count; k < 4; ++k)
      for (int l = 0; l < 4; ++l) sum[l] = static_cast<uint16_t>(sum[l] + ((d >> (8 * l)) & 0xFF));
    uint32_t out = 0;
    for (int l = 0; l < 4; ++l) out |= static_cast<uint32_t>(sum[l] >> 2) << (8 * l);
    dst[i] = out;
  }
}

}  // namespace halve

// The row function of a path; null where the path has none here.
HalveRowFn DRAWhalveRowSse2();
HalveRowFn DRAWhalveRowAvx2();
