// The planned gather on AVX2: a block is one unaligned load of eight source
// pixels and one lane permutation.
#include "compositor/scaled_gather.h"

#include <algorithm>

// Picks source pixels by column, eight at a time where the columns lie close together.
// DRAWplanGather must run again after any change to the columns; the gather then reuses its blocks
// for row after row. Blocks that do not qualify, and the columns after the last full block, are
// copied one by one.
void DRAWplanGather(GatherPlan& plan, int64_t rowWidth) {
  const size_t n = plan.cols.size(), blocks = n / GatherBlock;
  plan.base.resize(blocks);
  plan.offsets.resize(blocks * GatherBlock);
  for (size_t b = 0; b < blocks; ++b) {
    const int32_t* c = plan.cols.data() + b * GatherBlock;
    const auto [lo, hi] = std::minmax_element(c, c + GatherBlock);
    // The second test keeps the load inside the row: columns 10 to 16 fit one load from 10 only if
    // the row has at least 18 pixels. Order within the block is free, so mirrored columns qualify
    // too.
    const bool one = *hi - *lo < GatherBlock && *lo + GatherBlock <= rowWidth;
    plan.base[b] = one ? *lo : -1;
    for (int k = 0; k < GatherBlock; ++k) plan.offsets[b * GatherBlock + k] = one ? c[k] - *lo : 0;
  }
}

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

__attribute__((target("avx2"))) void gather(uint32_t* out, const uint32_t* srow, const GatherPlan& plan) {
  const int32_t* cols = plan.cols.data();
  const size_t n = plan.cols.size(), blocks = plan.base.size();
  for (size_t b = 0; b < blocks; ++b) {
    const size_t i = b * GatherBlock;
    if (plan.base[b] >= 0) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(srow + plan.base[b]));
      const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.offsets.data() + i));
      // The offsets are 0 to 7, each naming the loaded pixel that its output lane takes.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permutevar8x32_epi32(v, idx));
    } else {
      for (int k = 0; k < GatherBlock; ++k) out[i + k] = srow[cols[i + k]];
    }
  }
  for (size_t i = blocks * GatherBlock; i < n; ++i) out[i] = srow[cols[i]];
}

}  // namespace

GatherFn DRAWgatherAvx2() { return &gather; }

#else

GatherFn DRAWgatherAvx2() { return nullptr; }

#endif
