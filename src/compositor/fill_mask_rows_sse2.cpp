// SSE2 rows of the fill and mask kernels: four pixels a step.
#include "compositor/fill_mask_pipeline.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

#define V __m128i
#define OP(x) _mm_##x
#define SI(x) _mm_##x##_si128
#define QARN_TARGET __attribute__((target("sse2")))
#include "compositor/fill_mask_rows_impl.h"

FillMaskRowSet DRAWfillMaskRowsSse2() { return {kAlphaRows, kCutRows, kFillRows, kPixels, kWeightedRows}; }

#else

FillMaskRowSet DRAWfillMaskRowsSse2() { return {nullptr, nullptr, nullptr, 0, nullptr}; }

#endif
