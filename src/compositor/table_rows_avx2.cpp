// AVX2 rows of the lookup and blur kernels: eight pixels a step.
#include "compositor/table_pipeline.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define V __m256i
#define OP(x) _mm256_##x
#define SI(x) _mm256_##x##_si256
#define QARN_TARGET __attribute__((target("avx2")))
#include "compositor/table_rows_impl.h"

TableRowSet DRAWtableRowsAvx2() { return {&lookupRow, kBlurRows, kPixels}; }

#else

TableRowSet DRAWtableRowsAvx2() { return {nullptr, nullptr, 0}; }

#endif
