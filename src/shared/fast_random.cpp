/*
 * Draws come from one shared 32-bit state, so every caller's draw shifts the sequence for the
 * others.
 */
#include "shared/fast_random.h"

uint32_t FastRandomState;

namespace {

uint32_t fastStep() {
  uint32_t s = FastRandomState * 1103515245u + 12345u;
  s ^= s >> 11;
  s ^= (s << 7) & 0x9D2C5680u;
  s ^= (s << 15) & 0xEFC60000u;
  s ^= s >> 18;
  FastRandomState = s;
  return s;
}

}  // namespace

uint32_t RNDfast(uint32_t n) {
  if (n == 0) return 0;
  const uint32_t s = fastStep();
  if (n <= 65536u) return (s >> 16) % n;
  // Large ranges advance the state twice per draw.
  const uint32_t s2 = fastStep();
  return ((s & 0xFFFF0000u) + (s2 >> 16)) % n;
}
