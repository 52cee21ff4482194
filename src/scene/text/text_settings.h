// Text settings taken from the global values at start-up.
#pragma once
#include <cstdint>

#include "compositor/ext_halve.h"  // ActiveTextSmoothOff, which the halving kernel reads

extern int32_t TextSizeMode;         // copied into the text mode when styles reset
extern int32_t TextSmoothOff;        // 1 when smooth text is off
