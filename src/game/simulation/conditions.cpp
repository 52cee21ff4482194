// The condition evaluator: one failure bit per condition of a record that
// the game's state in registers does not meet.
#include "game/simulation/params.h"
#include "shared/arith.h"

namespace {

int32_t output(int slot, int k) { return SLGget(SlgSlots[slot][0], k); }

// Some record with that id is marked done.
bool doneWithId(int32_t id) {
  for (int i = 0; i < SlgRecordCount; ++i)
    if (SlgRecordTable[i].id == id && SLGbit(SlgSysRegs[2], i)) return true;
  return false;
}

// Flag 0x10000 decides alone: both groups must be positive and equal, and match A[6] if that is
// positive. Under 0x20000 an actor with a positive group unlike the other's passes at once, unless
// A[6] is positive and differs from the actor's group; 0x40000 is then not looked at. With groups
// 3 and 2, A[6] of 0 passes and 4 fails.
bool groupsFail(const SlgRecord& r) {
  const int32_t flags = r.A[1], group = r.A[6];
  const int32_t g1 = output(SlgOtherSlot, 6), g2 = output(SlgActorSlot, 6);
  if (flags & 0x10000) return !(g1 >= 1 && g2 >= 1 && g1 == g2) || (group > 0 && g1 != group);
  bool fail = false;
  if (flags & 0x20000) {
    if (g2 > 0 && g1 != g2) return group > 0 && g2 != group;
    fail = true;
  }
  if ((flags & 0x40000) && (g1 < 1 || g1 == g2)) fail = true;
  return fail;
}

// The sign of the first entry chooses the rule and a 0 ends the list: {5, 7, 0} needs both records
// done, {-5, -7, 0} needs either, and a leading 0 asks for nothing.
bool requiredRecordsFail(const SlgRecord& r) {
  if (r.C[0] >= 1) {
    for (int32_t id : r.C) {
      if (id == 0) break;
      if (!doneWithId(id)) return true;
    }
    return false;
  }
  if (r.C[0] < 0) {
    for (int32_t id : r.C) {
      if (id == 0) break;
      if (doneWithId(ARIneg(id))) return false;
    }
    return true;
  }
  return false;
}

// Follows the sign rule of requiredRecordsFail, but with state bits numbered from 1, so 3 and -3
// both test bit 2. The 64-bit negation keeps the smallest int from overflowing.
bool stateBitsFail(const SlgRecord& r) {
  const int32_t s = SlgContextRegs[2];
  if (r.D[0] >= 1) {
    for (int32_t n : r.D) {
      if (n == 0) break;
      if (!SLGbit(s, int64_t{n} - 1)) return true;
    }
    return false;
  }
  if (r.D[0] < 0) {
    for (int32_t n : r.D) {
      if (n == 0) break;
      if (SLGbit(s, -int64_t{n} - 1)) return false;
    }
    return true;
  }
  return false;
}

// The result rules read the draw score of slot 2 with the id and sum of
// slot 2 (flags 20, 21) or slot 1 (flags 22, 23).
bool resultRulesFail(int32_t flags) {
  // The score lies in bits 4 to 11 of the word. Scores 11 to 39 satisfy neither the high nor the
  // low rule, and the first flag set below decides alone.
  const int32_t score = (output(SlgActorSlot, 9) >> 4) & 0xFF;
  const auto test = [score](int slot, bool high) {
    const bool ok = output(slot, 2) != 0 && output(slot, 7) >= 0;
    return !(ok && (high ? score >= 40 : score <= 10));
  };
  if (flags & 0x100000) return test(SlgActorSlot, true);
  if (flags & 0x200000) return test(SlgActorSlot, false);
  if (flags & 0x400000) return test(SlgOtherSlot, true);
  if (flags & 0x800000) return test(SlgOtherSlot, false);
  return false;
}

// Roster entries whose penalty would take the points below 0.
int32_t rosterPenalties() {
  // Each entry is held against the full points, not against what earlier entries would leave. With
  // 50 points an L[7] of -6 counts (50 - 60 is below 0), while -5 reaches exactly 0 and does not.
  const int32_t points = SLGget(SlgContextRegs[1], 0);
  int32_t count = 0;
  for (int k = 0; k < 32; ++k) {
    const int32_t e = SLGget(SlgSysRegs[6], k);
    if (!SLGinTable(e)) continue;
    const int32_t l7 = SlgRecordTable[e].L[7];
    if (l7 < 0 && ARIadd(points, ARImul(l7, 10)) < 0) ++count;
  }
  return count;
}

// (w - v) * 10000 / w of the slot's inputs, or v itself without the ratio flag.
int32_t currentMeasure(int32_t inputs, int wOffset, int vOffset, bool ratio) {
  // With w 200 and v 150 the ratio is 50 * 10000 / 200 = 2500. A w of 0 or less gives 10000, which
  // also avoids the division by zero.
  const int32_t w = SLGget(inputs, wOffset), v = SLGget(inputs, vOffset);
  if (!ratio) return v;
  return w <= 0 ? 10000 : ARIdiv(ARImul(ARIsub(w, v), 10000), w);
}

// The kind matters only for k of 13 and 14, but it indexes SlgSlots on every call, so it must
// already be within 0 to 7.
int32_t measured(const SlgRecord& r, int k, int32_t kind) {
  const int32_t flags = r.A[1];
  const int32_t* actor = SlgSlots[SlgActorSlot];
  const int32_t inputs = SlgSlots[kind][1];
  if (k < 8) return SLGget(actor[1], k);
  if (k == 8) return SLGget(actor[2], flags & 0x8 ? 4 : 0);
  if (k < 13) return SLGget(actor[3], k - 9);
  if (k == 13) return currentMeasure(inputs, 1, 8, flags & 0x1);
  if (k == 14) return currentMeasure(inputs, 3, 9, flags & 0x2);
  return flags & 0x4 ? rosterPenalties() : SLGget(SlgContextRegs[1], 0);
}

}  // namespace

// Weights are in ten-thousandths: an input of 300 with a weight of 5000 adds 150. Each product is
// divided before it is added, so fractions are not carried between terms.
int32_t SLGweightedSum(const SlgRecord& r, int32_t inputs) {
  int32_t sum = 0;
  for (int j = 0; j < 8; ++j) sum = ARIadd(sum, ARIdiv(ARImul(SLGget(inputs, j), r.E[j]), 10000));
  return sum;
}

// The kind goes in and out. A positive incoming kind switches on the A[4] test, which must run
// before the switch replaces it; the default branch keeps a kind within 0 to 7 and turns others
// into 0.
uint32_t SLGevalRecord(int32_t index, int32_t kindBit, int32_t* kind) {
  if (!SLGinTable(index)) return 0x10000000;
  const SlgRecord& rec = SlgRecordTable[index];
  const uint32_t flags = static_cast<uint32_t>(rec.A[1]);
  uint32_t r = 0;
  if ((rec.A[0] & SLGget(SlgSysRegs[4], 0)) == 0) r |= 0x1;
  const int32_t m = SLGget(SlgSysRegs[1], 0);
  // With the flag one shared bit is enough; without it every bit of A[2] must be present.
  if (flags & 0x10000000 ? (rec.A[2] & m) == 0 : (rec.A[2] & m) != rec.A[2]) r |= 0x2;
  if (rec.A[3] & m) r |= 0x4;
  if (!(flags & 0x400) && SLGbit(SlgSysRegs[2], index)) r |= 0x8;
  const int64_t bit = int64_t{kindBit} - 1;
  if (*kind > 0 && !(bit >= 0 && bit < 32 && (static_cast<uint32_t>(rec.A[4]) >> bit) & 1u)) r |= 0x10;
  switch (rec.A[5]) {
    case 1: case 2: *kind = rec.A[5]; break;
    case 4: *kind = 3; break;
    case 8: *kind = 4; break;
    case 16: *kind = 5; break;
    case 32: *kind = 6; break;
    case 64: *kind = 7; break;
    default: if (*kind < 0 || *kind > 7) *kind = 0;
  }
  if (groupsFail(rec)) r |= 0x20;
  if (requiredRecordsFail(rec)) r |= 0x40;
  if (stateBitsFail(rec)) r |= 0x80;
  const int32_t today = SLGtoday();
  // The first day is included, the last is not.
  if (today < rec.firstDay || today >= rec.lastDay) r |= 0x100;
  if (resultRulesFail(rec.A[1])) r |= 0x1000;
  for (int k = 0; k < 16; ++k) {
    const int32_t v = measured(rec, k, *kind);
    // A bound of 0 means no bound. The bits run from 15 to 30, which leaves bit 31 free for the
    // verdict below.
    if ((rec.low[k] != 0 && v < rec.low[k]) || (rec.high[k] != 0 && v > rec.high[k])) r |= 0x8000u << k;
  }
  if (rec.F[0] != rec.F[2]) {
    const int32_t sum = SLGweightedSum(rec, SlgSlots[*kind][1]);
    if (sum < rec.F[0] || sum > rec.F[2]) r |= 0x200;
  }
  // The flag turns the meaning of bit 31 round. With failure bits 0x4 the result is 0x4 under the
  // flag and 0x80000004 without it; with none it is 0x80000000 and 0.
  if (flags & 0x80000000u) return r == 0 ? 0x80000000u : r & 0x7FFFFFFFu;
  return r ? r | 0x80000000u : 0;
}
