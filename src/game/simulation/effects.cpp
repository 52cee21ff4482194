// The effects of a written record on the actor: inputs, current values,
// reserve, extras and points, and the done, blocked and state marks.
#include <algorithm>

#include "game/simulation/params.h"
#include "shared/arith.h"

namespace {

int64_t clampTo(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The protection bit of the state flags that keeps input j from losses.
uint32_t protectionOf(int j) {
  static constexpr uint32_t Bits[8] = {0x100, 0x100, 0x200, 0x200, 0x400, 0x800, 0x200, 0x800};
  return Bits[j];
}

struct Outcome {
  int32_t hits, score;
  bool halving;  // the record's B2 asks for it and slot 2 holds a result
};

// A gain counts in full for each hit and a quarter (a half under the
// halving rule with a low score) for each miss; a loss counts ten times.
int32_t scaled(int32_t e, const Outcome& o) {
  if (e <= 0) return ARImul(e, 10);
  const int32_t q = o.halving && o.score <= 10 ? e / 2 + (e % 2 != 0) : e / 4 + (e % 4 != 0);
  return ARIadd(ARImul(q, 10 - o.hits), ARImul(e, o.hits));
}

// A current value moved by the scaled effect or its share of the bound.
void moveCurrent(int32_t l, bool proportional, int32_t inputs, int current, int bound,
                 const Outcome& o) {
  const int32_t w = SLGget(inputs, bound);
  int64_t d;
  if (proportional) {
    // The ceiling of -10 l w / 10000, exactly.
    const int64_t num = -int64_t{l} * w;
    d = num / 1000 + (num % 1000 > 0);
  } else if (l > 0) {
    d = scaled(l, o);
  } else if (o.halving && o.score >= 40) {
    d = ARImul(l / 2, 10);
  } else if (o.halving && o.score <= 10) {
    d = ARImul(l, 20);
  } else {
    d = ARImul(l, 10);
  }
  SLGset(inputs, current, static_cast<int32_t>(clampTo(SLGget(inputs, current) + d, 0, w)));
}

// Rescales a current value after its bound changed from old by d.
void followBound(int32_t inputs, int current, int32_t old, int32_t d, int32_t now) {
  if (old == 0) return;
  const int32_t v = ARIdiv(ARImul(ARIadd(old, d), SLGget(inputs, current)), old);
  SLGset(inputs, current, static_cast<int32_t>(clampTo(v, 0, now)));
}

}  // namespace

void SLGapplyEffects(int32_t slot, uint32_t g) {
  if (slot < 0 || slot > 7) return;
  const int32_t o = SlgSlots[slot][0];
  const int32_t index = SLGget(o, 0), kind = SLGget(o, 5);
  if (!SLGinTable(index)) return;
  const SlgRecord& r = SlgRecordTable[index];
  const int32_t* actor = SlgSlots[SlgActorSlot];
  Outcome out{10, 50, false};
  if (g & 0x80000000u) {
    const int32_t word = SLGget(o, 9);
    out.hits = word & 0xF;
    out.score = (word >> 4) & 0xFF;
  }
  out.halving = (r.B[2] & 3) && SLGget(actor[0], 2) != 0 && SLGget(actor[0], 7) >= 0;
  const int32_t m = actor[1];
  const uint32_t guard = static_cast<uint32_t>(SLGget(SlgContextRegs[2], 0));
  for (int j = 0; j < 8; ++j) {
    if (!(g & (1u << j)) || r.K[j] == 0) continue;
    int32_t d = scaled(r.K[j], out);
    if (d < 0 && (guard & protectionOf(j))) d = 0;
    const int32_t old = SLGget(m, j);
    const int32_t now = static_cast<int32_t>(clampTo(ARIadd(old, d), 1, 10000));
    SLGset(m, j, now);
    if (j == 1 && (g & 0x2000)) followBound(m, 8, old, d, now);
    if (j == 3 && (g & 0x4000)) followBound(m, 9, old, d, now);
  }
  const auto direct = [&out](int32_t l) { return l < 1 ? ARImul(l, 10) : ARImul(l, out.hits); };
  if (g & 0x100) SLGset(actor[2], 0, static_cast<int32_t>(clampTo(ARIadd(SLGget(actor[2], 0), direct(r.L[0])), 0, 10000)));
  for (int k = 0; k < 4; ++k)
    if (g & (0x200u << k))
      SLGset(actor[3], k, static_cast<int32_t>(clampTo(ARIadd(SLGget(actor[3], k), scaled(r.L[1 + k], out)), 0, 10000)));
  const int32_t inputs = kind >= 0 && kind <= 7 ? SlgSlots[kind][1] : 0;
  if (g & 0x2000) moveCurrent(r.L[5], r.A[1] & 0x1, inputs, 8, 1, out);
  if (g & 0x4000) moveCurrent(r.L[6], r.A[1] & 0x2, inputs, 9, 3, out);
  if ((g & 0x8000) && !(r.A[1] & 0x4)) {
    const int32_t p = SlgContextRegs[1];
    SLGset(p, 0, static_cast<int32_t>(clampTo(ARIadd(SLGget(p, 0), direct(r.L[7])), 0, 999999)));
  }
  if (g & 0x10000) SLGsetBit(SlgSysRegs[2], index);
  if (g & 0x20000) SLGsetBit(SlgSysRegs[3], index);
  const int32_t mreg = SlgSysRegs[1];
  if (g & 0x40000) SLGset(mreg, 0, SLGget(mreg, 0) | SLGget(SlgSysRegs[4], 0));
  if (g & 0x80000) SLGset(mreg, 0, SLGget(mreg, 0) | static_cast<int32_t>(g & 0x7F000000u));
}
