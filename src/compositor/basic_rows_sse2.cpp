// SSE2 rows of the basic kernels: 4 pixels a step.
#include "compositor/pipeline.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

#define V __m128i
#define OP(x) _mm_##x
#define SI(x) _mm_##x##_si128
#define QARN_TARGET __attribute__((target("sse2")))
#include "compositor/basic_rows_impl.h"

DrawRowSet DRAWrowsSse2() { return {kRows, kPixels}; }

#else

DrawRowSet DRAWrowsSse2() { return {nullptr, 0}; }

#endif
