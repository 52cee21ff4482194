// AVX2 rows of the fill and mask kernels: eight pixels a step.
#include "compositor/fill_mask_pipeline.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define V __m256i
#define OP(x) _mm256_##x
#define SI(x) _mm256_##x##_si256
#define QARN_TARGET __attribute__((target("avx2")))
#include "compositor/fill_mask_rows_impl.h"

FillMaskRowSet DRAWfillMaskRowsAvx2() { return {kAlphaRows, kCutRows, kFillRows, kPixels, kWeightedRows}; }

#else

FillMaskRowSet DRAWfillMaskRowsAvx2() { return {nullptr, nullptr, nullptr, 0, nullptr}; }

#endif
