// AVX2 rows of the basic kernels: 8 pixels a step.
#include "compositor/pipeline.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define V __m256i
#define OP(x) _mm256_##x
#define SI(x) _mm256_##x##_si256
#define QARN_TARGET __attribute__((target("avx2")))
#include "compositor/basic_rows_impl.h"

DrawRowSet DRAWrowsAvx2() { return {kRows, kPixels}; }

#else

DrawRowSet DRAWrowsAvx2() { return {nullptr, 0}; }

#endif
