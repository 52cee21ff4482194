// The engine's fast random generator (the scripts' %Random( and the effects
// that shimmer), kept here so that the compositor's kernels draw from the
// same sequence as the scripts.
#pragma once
#include <cstdint>

extern uint32_t FastRandomState;

// One draw 0 ... n - 1 (n unsigned; above 65536 two steps are combined); 0 for n = 0.
uint32_t RNDfast(uint32_t n);
