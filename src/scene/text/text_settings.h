// Text settings taken from the global values at start-up.
#pragma once
#include <cstdint>

extern int32_t TextSizeMode;         // copied into the text mode when styles reset
extern int32_t TextSmoothOff;        // 1 when smooth text is off
extern int32_t ActiveTextSmoothOff;  // smoothing off for the text being drawn
