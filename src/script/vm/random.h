// The engine's random generators: the fast generator behind %Random( and an
// MT19937 generator behind %Random2(.
#pragma once
#include <cstdint>

#include "shared/fast_random.h"

// Seeds the fast generator from the UTC time and the engine clock (or QARN_SEED).
void RNDseedFast();

void RNDmtSeed(uint32_t seed);
uint32_t RNDmtNext();
void RNDmtSetSeed(uint32_t seed);
// Seeds MT19937 with the same time formula (or QARN_SEED).
void RNDmtSeedFromTime();
// RNDmtNext() mod n; 0 for n = 0.
uint32_t RNDmtRandom(uint32_t n);
// Back to the never-seeded state (for tests and restarts).
void RNDmtReset();

// The time formula: year + month * day + ms + hour * weekday - minute * second.
uint32_t RNDtimeSeed();
