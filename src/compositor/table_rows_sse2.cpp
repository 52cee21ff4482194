// SSE2 rows of the lookup and blur kernels: four pixels a step.
#include "compositor/table_pipeline.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

#define V __m128i
#define OP(x) _mm_##x
#define SI(x) _mm_##x##_si128
#define QARN_TARGET __attribute__((target("sse2")))
#include "compositor/table_rows_impl.h"

TableRowSet DRAWtableRowsSse2() { return {&lookupRow, kBlurRows, kPixels}; }

#else

TableRowSet DRAWtableRowsSse2() { return {nullptr, nullptr, 0}; }

#endif
