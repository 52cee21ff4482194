// The result writer and the selection sub-codes: which record, its score
// mapped to a chance, ten draws against it, the pick, the list and the
// lineup penalty.
#include <algorithm>
#include <cmath>

#include "game/simulation/params.h"
#include "shared/arith.h"
#include "shared/fast_random.h"
#include "shared/registers.h"

namespace {

// The current value b against three quarters of its bound a, cubed: a loss
// below, a gain above.
int32_t currentBonus(int32_t a, int32_t b) {
  // A zero bound would make both divisions below divide by zero, so it counts as neither loss nor
  // gain.
  if (a == 0) return 0;
  const float fa = 0.75f * static_cast<float>(a), fb = static_cast<float>(b);
  if (fb < fa) {
    const float t = (fa - fb) / fa;
    // With a = 100 the turning point is 75: b = 0 gives t = 1 and the full loss of 6000, b = 75
    // gives 0, and b = 100 gives the gain of 1500 below.
    return ARIneg(ARIftoi(6000.0f * (t * t * t)));
  }
  const float t = (fb - fa) / (0.25f * static_cast<float>(a));
  return ARIftoi(1500.0f * (t * t * t));
}

}  // namespace

// Returns 0 with nothing written for a bad slot or index. Fields go to the slot's output base o;
// field 9 is written only when `draw` is set or the record has no score range.
int SLGwriteRecord(int32_t slot, int32_t index, int32_t kind, uint32_t result, int32_t draw) {
  if (slot < 0 || slot > 7 || !SLGinTable(index)) return 0;
  const SlgRecord& r = SlgRecordTable[index];
  const int32_t o = SlgSlots[slot][0];
  const int32_t inputs = kind >= 0 && kind <= 7 ? SlgSlots[kind][1] : 0;
  SLGset(o, 0, index);
  SLGset(o, 1, static_cast<int32_t>(result));
  SLGset(o, 2, r.A[1] & 0x100 ? r.id : ARIneg(r.id));
  SLGset(o, 3, r.subId);
  SLGset(o, 4, r.A[1]);
  SLGset(o, 5, kind);
  SLGset(o, 6, r.A[6]);
  // Equal range ends would divide by zero in the mapping below, so the score, chance and draws are
  // marked -1 and the write still succeeds.
  if (r.F[0] == r.F[2]) {
    for (int k = 7; k <= 9; ++k) SLGset(o, k, -1);
    return 1;
  }
  const int32_t sum = SLGweightedSum(r, inputs);
  SLGset(o, 7, sum);
  // Maps the sum linearly from F[0]..F[2] onto F[1]..F[3], multiplying before dividing to keep
  // precision. With F = {0, 1000, 100, 9000} and sum 50, the chance is 8000 * 50 / 100 + 1000 =
  // 5000.
  int32_t chance = ARIadd(ARIdiv(ARImul(ARIsub(r.F[3], r.F[1]), ARIsub(sum, r.F[0])), ARIsub(r.F[2], r.F[0])), r.F[1]);
  if (kind == 1 || kind == 2) chance = ARIadd(chance, currentBonus(SLGget(inputs, 1), SLGget(inputs, 8)));
  if (kind == 2) {
    const int32_t m = SlgSlots[SlgActorSlot][1];
    chance = ARIadd(chance, currentBonus(SLGget(m, 3), SLGget(m, 9)));
  }
  if (SlgContextRegs[2] > 0 && kind == 2) {
    const uint32_t f = static_cast<uint32_t>(SLGget(SlgContextRegs[2], 0));
    const int32_t today = SLGtoday();
    const bool sameGroup = SLGget(SlgSlots[SlgOtherSlot][0], 6) == SLGget(SlgSlots[SlgActorSlot][0], 6);
    const auto bonus = [&](bool applies, int32_t add) {
      // The cap at F[3] applies only with a bonus, and then also pulls down a chance that was
      // already above it.
      if (applies) chance = std::min(ARIadd(chance, add), r.F[3]);
    };
    bonus((f & 0x10000) && (SlgContextRegs[0] <= 0 || today < 360), 1000);
    bonus((f & 0x20000) && today >= 360, 1000);
    bonus((f & 0x40000) && !sameGroup, 2500);
    bonus((f & 0x80000) && sameGroup, 4000);
  }
  SLGset(o, 8, chance);
  if (!draw) return 1;
  static constexpr uint32_t Score[4] = {0, 1, 4, 5};
  uint32_t draws = 0, score = 0, hits = 0;
  for (int i = 0; i < 10; ++i) {
    // The widening keeps the compare signed, so a negative chance never hits.
    const bool hit = static_cast<int64_t>(RNDfast(10000)) < chance;
    const uint32_t d = RNDfast(2) + (hit ? 2 : 0);
    score += Score[d];
    hits += hit;
    draws |= d << (2 * i);
  }
  // Hits (up to 10) take bits 0-3, the score (up to 50) bits 4-11 and the ten two-bit draws bits
  // 12-31. Ten draws of 3 give 0xFFFFF32A.
  SLGset(o, 9, static_cast<int32_t>(draws << 12 | score << 4 | hits));
  return 1;
}

int SLGpickRecord(int32_t slot, int32_t kindBit, int32_t kind, uint32_t mask, int32_t draw) {
  const int32_t want = SLGget(SlgSysRegs[5], 0);
  int32_t count = 0;
  for (int i = 0; i < SlgRecordCount; ++i) {
    int32_t k = kind;
    const uint32_t e = SLGevalRecord(i, kindBit, &k);
    if (e & mask) continue;
    // A record whose bit is set still takes up its position in the count, so one standing at
    // `want` leaves the pick empty.
    if (!SLGbit(SlgSysRegs[3], i) && count == want) return SLGwriteRecord(slot, i, k, e, draw);
    ++count;
  }
  return 0;
}

int32_t SLGlistRecords(int32_t first, int32_t room, int32_t kindBit, int32_t kind, uint32_t mask) {
  int32_t passing = 0;
  int64_t written = 0;
  for (int i = 0; i < SlgRecordCount; ++i) {
    int32_t k = kind;
    if (SLGevalRecord(i, kindBit, &k) & mask) continue;
    ++passing;
    if (written < room) {
      // Positions outside the register file use up room without being stored; the 64-bit sum
      // cannot overflow.
      const int64_t r = int64_t{first} + written++;
      if (r >= 0 && r < RegisterCount) RegisterFile[r] = i;
    }
  }
  // The rest of the room, as far as the register file reaches.
  if (written < room && int64_t{first} + written < 0) written = std::min<int64_t>(room, -int64_t{first});
  for (; written < room && int64_t{first} + written < RegisterCount; ++written) RegisterFile[first + written] = -1;
  return passing;
}

int32_t SLGlineupPenalty(int32_t which, int32_t self, int32_t id, int32_t subId) {
  const int x = SLGfind(id, subId);
  const auto pen = [](int64_t i) {
    // Only a negative L[7] counts, so penalties are zero or below: -3 gives -30.
    if (!SLGinTable(i) || SlgRecordTable[i].L[7] >= 0) return 0;
    return ARImul(SlgRecordTable[i].L[7], 10);
  };
  const int32_t lineup = SlgSysRegs[7];
  const auto member = [&](int m) { return m == self ? x : (lineup > 0 ? SLGget(lineup, m) : 0); };
  if (which >= 0) return which < 6 ? pen(member(which)) : 0;
  int32_t sum = 0;
  for (int m = 0; m < 6; ++m) sum = ARIadd(sum, pen(member(m)));
  return sum;
}
