// The condition evaluator: one record per row, each failing one condition
// (or passing), against a game state in registers.
#include <functional>
#include <vector>

#include "params_fixture.h"

namespace {

using namespace slgtest;

// The setup spoils a record that would otherwise pass, and expect is the evaluator's whole result.
// Only the kind-mask rows give the last two values; elsewhere both are 0.
struct Case {
  const char* what;
  std::function<void(SlgRecord&)> setup;
  uint32_t expect;
  int32_t kindIn = 0, kindBit = 0;
};

// The summary bit joins any failure bits. The record's own flag 31 inverts it: a pass then returns
// this bit alone, and a failure returns its condition bits without it.
constexpr uint32_t Fail = 0x80000000u;

// Bounded value n fails with 0x8000 << n, so value 13 gives 0x10000000 and value 15 gives
// 0x40000000. Rows at a limit come in pairs: a score of 40 passes flag 20 and 39 fails, 10 passes
// flag 21 and 11 fails. The ratio of 1000 and 250 is (1000 - 250) * 10000 / 1000 = 7500, which
// meets a lower bound of 7500 but not 7501.
TEST_F(ParamsTest, EachConditionFailsOnItsOwn) {
  // Done bits are packed 32 to a register and go by position in the table, not by id: ids 7 and 9
  // are done(1) and done(2).
  const auto done = [](int index) { RegisterFile[U + index / 32] |= 1 << (index % 32); };
  // The first argument is the other side's group and the second the actor's. 0 stands for no
  // group, so two zeros do not count as the same group.
  const auto groups = [](int32_t g1, int32_t g2) {
    RegisterFile[Out1 + 6] = g1;
    RegisterFile[Out2 + 6] = g2;
  };
  // Record 0 is the one evaluated; records 1 and 2 (ids 7 and 9) are others.
  const std::vector<Case> cases = {
      {"passes", [](SlgRecord&) {}, 0},
      {"flag 31 turns a pass into the summary bit", [](SlgRecord& r) { r.A[1] = int32_t(0x80000000); }, Fail},
      {"flag 31 keeps a failure without it", [](SlgRecord& r) { r.A[1] = int32_t(0x80000000), r.A[0] = 2; }, 0x1},
      {"any-mask against N", [](SlgRecord& r) { r.A[0] = 2; }, Fail | 0x1},
      {"need-mask: all bits", [](SlgRecord& r) { r.A[2] = 3, RegisterFile[M] = 1; }, Fail | 0x2},
      {"need-mask: all bits there", [](SlgRecord& r) { r.A[2] = 3, RegisterFile[M] = 7; }, 0},
      {"need-mask with flag 28: any bit", [](SlgRecord& r) { r.A[2] = 3, r.A[1] = 0x10000000, RegisterFile[M] = 1; }, 0},
      {"need-mask with flag 28: none", [](SlgRecord& r) { r.A[2] = 3, r.A[1] = 0x10000000, RegisterFile[M] = 4; },
       Fail | 0x2},
      {"ban-mask", [](SlgRecord& r) { r.A[3] = 4, RegisterFile[M] = 6; }, Fail | 0x4},
      {"done", [&](SlgRecord&) { done(0); }, Fail | 0x8},
      {"done not tested with flag 10", [&](SlgRecord& r) { done(0), r.A[1] = 0x400; }, 0},
      {"kind-mask lacks the kind bit", [](SlgRecord& r) { r.A[4] = 1; }, Fail | 0x10, 1, 2},
      {"kind-mask has it", [](SlgRecord& r) { r.A[4] = 2; }, 0, 1, 2},
      {"flag 16: same group", [&](SlgRecord& r) { r.A[1] = 0x10000, groups(3, 3); }, 0},
      {"flag 16: groups differ", [&](SlgRecord& r) { r.A[1] = 0x10000, groups(3, 4); }, Fail | 0x20},
      {"flag 16: no groups", [&](SlgRecord& r) { r.A[1] = 0x10000, groups(0, 0); }, Fail | 0x20},
      {"flag 16: not the record's group", [&](SlgRecord& r) { r.A[1] = 0x10000, r.A[6] = 2, groups(3, 3); },
       Fail | 0x20},
      {"flag 17: other groups", [&](SlgRecord& r) { r.A[1] = 0x20000, groups(3, 4); }, 0},
      {"flag 17: the actor's group is the record's", [&](SlgRecord& r) { r.A[1] = 0x20000, r.A[6] = 4, groups(3, 4); },
       0},
      {"flag 17: the actor's group is not", [&](SlgRecord& r) { r.A[1] = 0x20000, r.A[6] = 5, groups(3, 4); },
       Fail | 0x20},
      {"flag 17: same group fails whatever 18 says",
       [&](SlgRecord& r) { r.A[1] = 0x20000 | 0x40000, groups(3, 3); }, Fail | 0x20},
      {"flag 18: no group of the other", [&](SlgRecord& r) { r.A[1] = 0x40000, groups(0, 4); }, Fail | 0x20},
      {"flag 18: same group", [&](SlgRecord& r) { r.A[1] = 0x40000, groups(3, 3); }, Fail | 0x20},
      {"flag 18: different groups", [&](SlgRecord& r) { r.A[1] = 0x40000, groups(3, 4); }, 0},
      {"C: a required record is not done", [](SlgRecord& r) { r.C[0] = 7, r.C[1] = 9; }, Fail | 0x40},
      {"C: both done", [&](SlgRecord& r) { r.C[0] = 7, r.C[1] = 9, done(1), done(2); }, 0},
      {"C: the list ends at 0", [&](SlgRecord& r) { r.C[0] = 7, r.C[2] = 9, done(1); }, 0},
      {"C negative: one of them done", [&](SlgRecord& r) { r.C[0] = -7, r.C[1] = -9, done(2); }, 0},
      {"C negative: none done", [](SlgRecord& r) { r.C[0] = -7, r.C[1] = -9; }, Fail | 0x40},
      {"D: a state bit clear", [](SlgRecord& r) { r.D[0] = 3, r.D[1] = 33, RegisterFile[S] = 4; }, Fail | 0x80},
      {"D: both set", [](SlgRecord& r) { r.D[0] = 3, r.D[1] = 33, RegisterFile[S] = 4, RegisterFile[S + 1] = 1; }, 0},
      {"D negative: one set", [](SlgRecord& r) { r.D[0] = -3, r.D[1] = -5, RegisterFile[S] = 16; }, 0},
      {"D negative: none set", [](SlgRecord& r) { r.D[0] = -3, r.D[1] = -5, RegisterFile[S] = 3; }, Fail | 0x80},
      {"before the first day", [](SlgRecord& r) { r.firstDay = 391; }, Fail | 0x100},
      {"on the last day", [](SlgRecord& r) { r.lastDay = 390; }, Fail | 0x100},
      {"flag 20: high score", [](SlgRecord& r) { r.A[1] = 0x100000, RegisterFile[Out2 + 2] = 5, RegisterFile[Out2 + 9] = 40 << 4; }, 0},
      {"flag 20: score below 40",
       [](SlgRecord& r) { r.A[1] = 0x100000, RegisterFile[Out2 + 2] = 5, RegisterFile[Out2 + 9] = 39 << 4; },
       Fail | 0x1000},
      {"flag 20: no sum", [](SlgRecord& r) { r.A[1] = 0x100000, RegisterFile[Out2 + 2] = 5, RegisterFile[Out2 + 7] = -1, RegisterFile[Out2 + 9] = 40 << 4; },
       Fail | 0x1000},
      {"flag 21: low score", [](SlgRecord& r) { r.A[1] = 0x200000, RegisterFile[Out2 + 2] = -5, RegisterFile[Out2 + 9] = 10 << 4; }, 0},
      {"flag 21: score above 10",
       [](SlgRecord& r) { r.A[1] = 0x200000, RegisterFile[Out2 + 2] = -5, RegisterFile[Out2 + 9] = 11 << 4; },
       Fail | 0x1000},
      {"flag 22: slot 1's id with slot 2's score",
       [](SlgRecord& r) { r.A[1] = 0x400000, RegisterFile[Out1 + 2] = 5, RegisterFile[Out2 + 9] = 50 << 4; }, 0},
      {"flag 22: slot 1 holds none",
       [](SlgRecord& r) { r.A[1] = 0x400000, RegisterFile[Out2 + 2] = 5, RegisterFile[Out2 + 9] = 50 << 4; },
       Fail | 0x1000},
      {"flag 23: slot 1's id, high score", [](SlgRecord& r) { r.A[1] = 0x800000, RegisterFile[Out1 + 2] = 5, RegisterFile[Out2 + 9] = 12 << 4; },
       Fail | 0x1000},
      {"input 0 below its bound", [](SlgRecord& r) { r.low[0] = 100, RegisterFile[In2] = 50; }, Fail | 0x8000},
      {"input 7 above its bound", [](SlgRecord& r) { r.high[7] = 100, RegisterFile[In2 + 7] = 101; }, Fail | 0x8000 << 7},
      {"the reserve + 4 with flag 3", [](SlgRecord& r) { r.A[1] = 0x8, r.low[8] = 5, RegisterFile[Reserve] = 9; },
       Fail | 0x8000 << 8},
      {"extra value 3", [](SlgRecord& r) { r.high[12] = 5, RegisterFile[Extras + 3] = 6; }, Fail | 0x8000 << 12},
      {"value 13 plain", [](SlgRecord& r) { r.high[13] = 100, RegisterFile[In0 + 8] = 101; }, Fail | 0x10000000},
      {"value 13 as a ratio with w <= 0 is 10000",
       [](SlgRecord& r) { r.A[1] = 0x1, r.high[13] = 9999, RegisterFile[In0 + 1] = -5; }, Fail | 0x10000000},
      {"value 14 as a ratio", [](SlgRecord& r) { r.A[1] = 0x2, r.low[14] = 7501, RegisterFile[In0 + 3] = 1000, RegisterFile[In0 + 9] = 250; },
       Fail | 0x20000000},
      {"value 14 as a ratio, inside", [](SlgRecord& r) { r.A[1] = 0x2, r.low[14] = 7500, RegisterFile[In0 + 3] = 1000, RegisterFile[In0 + 9] = 250; },
       0},
      {"value 15: the points", [](SlgRecord& r) { r.low[15] = 31, RegisterFile[Points] = 30; }, Fail | 0x40000000},
      {"value 15 with flag 2: roster penalties that pass the points",
       [](SlgRecord& r) {
         // The upper bound of 1 is on the number of roster entries whose penalty passes the
         // points. Record 1 is listed twice and counts each time, which makes 2 and fails.
         r.A[1] = 0x4, r.high[15] = 1, RegisterFile[Points] = 30;
         SlgRecordTable[1].L[7] = -5;  // 30 - 50 < 0: counts
         SlgRecordTable[2].L[7] = -2;  // 30 - 20: does not
         // Besides the two records the roster holds -1 and 5000, which are no table positions and
         // must be skipped rather than looked up.
         const int32_t roster[5] = {1, -1, 2, 1, 5000};
         // The entries go in from register 31 down to 27, so the two for record 1 sit at 31 and
         // 28, and a count that stopped before the last register would find just one.
         for (int k = 0; k < 5; ++k) RegisterFile[Roster + 31 - k] = roster[k];
       },
       Fail | 0x40000000},
      {"the score window", [](SlgRecord& r) { r.F[2] = 100, r.E[0] = 10000, RegisterFile[In0] = 101; }, Fail | 0x200},
      {"the score window, inside", [](SlgRecord& r) { r.F[2] = 100, r.E[0] = 10000, r.E[1] = 5000, RegisterFile[In0] = 99, RegisterFile[In0 + 1] = 3; },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The setups write straight into the registers and the record table, so a done bit or group
    // left from the row before would fail a second condition.
    freshState();
    SlgRecord& r = passing(1, 0);
    // The order of these calls fixes the positions: id 7 becomes record 1 and id 9 record 2, as
    // the rows with done(1) and done(2) expect.
    passing(7, 0);
    passing(9, 0);
    c.setup(r);
    // The evaluator may replace the kind through the pointer, so it gets a copy and not the row's
    // own value.
    int32_t kind = c.kindIn;
    // The whole word is compared, so a row also fails when a condition it did not mean to touch
    // reports a bit.
    EXPECT_EQ(SLGevalRecord(0, c.kindBit, &kind), c.expect);
  }
}

// A record that has only been addressed fails two conditions: 0x80000101 is the summary bit, 0x1
// for the any-mask and 0x100 for the day window.
TEST_F(ParamsTest, TheBareRecordFailsItsMaskAndWindowAndTheKindMayBeOverridden) {
  SLGaddress(1, 0);
  int32_t kind = 0;
  EXPECT_EQ(SLGevalRecord(0, 0, &kind), 0x80000101u);
  // This is the same bit that value 13 uses for its failure, but here it comes without the summary
  // bit.
  EXPECT_EQ(SLGevalRecord(1, 0, &kind), 0x10000000u);  // outside the table
  EXPECT_EQ(SLGevalRecord(-1, 0, &kind), 0x10000000u);
  struct Override {
    int32_t a5, in, out;
  };
  // A single set bit k in the first number makes the kind k + 1, so 4 gives 3 and 64 gives 7,
  // whatever came in. With two bits set, as in 3, the incoming 6 stays. With none, the kinds 9 and
  // -1 are out of range and become 0.
  for (const Override& o : {Override{1, 0, 1}, {2, 7, 2}, {4, 0, 3}, {8, 0, 4}, {16, 0, 5}, {32, 0, 6}, {64, 0, 7},
                            {3, 6, 6}, {0, 9, 0}, {0, -1, 0}}) {
    SlgRecordTable[0].A[5] = o.a5;
    // Set again for every row, since the call before has overwritten it.
    kind = o.in;
    // The result is not needed: the kind is replaced even though this record still fails its mask
    // and day window.
    SLGevalRecord(0, 0, &kind);
    EXPECT_EQ(kind, o.out) << o.a5 << " " << o.in;
  }
  // The override chooses the slot the measured values 13 and 14 read.
  SlgRecordTable[0].A[5] = 1;
  // The kind goes in as 0 and the override makes it 1, so value 13 is read from the In1 registers,
  // where 11 is over the bound of 10. Under kind 0 it would come from In0, which this test leaves
  // alone.
  SlgRecordTable[0].high[13] = 10;
  RegisterFile[In1 + 8] = 11;
  kind = 0;
  // Only the bit of value 13 is compared, because the bare record fails other conditions as well.
  EXPECT_EQ(SLGevalRecord(0, 0, &kind) & 0x10000000u, 0x10000000u);
}

}  // namespace
