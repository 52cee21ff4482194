/*
 * Produces MT19937 numbers in blocks of 624 and derives time-based seeds for both generators.
 * RNDmtNext hands out the tempered block and calls mtFill when it is used up; seeding marks the
 * block as used up, so the next draw starts the new sequence.
 */
#include "script/vm/random.h"

#include <ctime>

#include "shared/calllog.h"
#include "shared/clock.h"
#include "shared/settings.h"

namespace {

// Applied to the output copy only; the recurrence needs the untempered state words.
uint32_t temper(uint32_t s) {
  s ^= s >> 11;
  s ^= (s << 7) & 0x9D2C5680u;
  s ^= (s << 15) & 0xEFC60000u;
  s ^= s >> 18;
  return s;
}

constexpr int MtWords = 624;
struct MtState {
  uint32_t state[MtWords];
  uint32_t out[MtWords];
  int index = MtWords;  // next output; MtWords: a new block is due
  bool seeded = false;
} Mt;

// Renews the state in place, in ascending order: from i = 227 on, (i + 397) % 624 picks words
// already renewed in this pass, as the recurrence requires. Without a seed it uses MT19937's
// default, 5489.
void mtFill() {
  if (!Mt.seeded) RNDmtSeed(5489u);
  uint32_t* s = Mt.state;
  for (int i = 0; i < MtWords; ++i) {
    const uint32_t y = (s[i] & 0x80000000u) | (s[(i + 1) % MtWords] & 0x7FFFFFFFu);
    s[i] = s[(i + 397) % MtWords] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
  }
  for (int i = 0; i < MtWords; ++i) Mt.out[i] = temper(s[i]);
  // Set last, since RNDmtSeed above may have put the index at MtWords.
  Mt.index = 0;
}

}  // namespace

// A configured seed wins over the clock. The sum is unsigned, so subtracting up to 59 * 59 = 3481
// may wrap.
uint32_t RNDtimeSeed() {
  const HostSettings& settings = HOSTsettings();
  if (settings.seed) return *settings.seed;
  HostClock& clock = HOSTclock();
  const time_t secs = static_cast<time_t>(clock.wallMs() / 1000);
  std::tm t{};
  gmtime_r(&secs, &t);
  const uint32_t year = static_cast<uint32_t>(t.tm_year + 1900);
  const uint32_t month = static_cast<uint32_t>(t.tm_mon + 1);
  const uint32_t ms = static_cast<uint32_t>(clock.nowMs());
  return year + month * static_cast<uint32_t>(t.tm_mday) + ms +
         static_cast<uint32_t>(t.tm_hour) * static_cast<uint32_t>(t.tm_wday) -
         static_cast<uint32_t>(t.tm_min) * static_cast<uint32_t>(t.tm_sec);
}

void RNDseedFast() {
  CALLrecord("RNDseedFast");
  FastRandomState = RNDtimeSeed();
}

void RNDmtSeed(uint32_t seed) {
  Mt.state[0] = seed;
  for (int i = 1; i < MtWords; ++i)
    Mt.state[i] = 1812433253u * (Mt.state[i - 1] ^ (Mt.state[i - 1] >> 30)) + static_cast<uint32_t>(i);
  Mt.index = MtWords;
  Mt.seeded = true;
}

uint32_t RNDmtNext() {
  if (Mt.index >= MtWords) mtFill();
  return Mt.out[Mt.index++];
}

void RNDmtSetSeed(uint32_t seed) { RNDmtSeed(seed); }

void RNDmtSeedFromTime() {
  CALLrecord("RNDmtSeedFromTime");
  RNDmtSeed(RNDtimeSeed());
}

// Testing for 0 first avoids the division and draws nothing from the sequence.
uint32_t RNDmtRandom(uint32_t n) { return n == 0 ? 0 : RNDmtNext() % n; }

// The index is reset as well, because only mtFill looks at seeded; otherwise the rest of the old
// block would still be handed out.
void RNDmtReset() {
  Mt.seeded = false;
  Mt.index = MtWords;
}
