// The result writer, the selection sub-codes and the effects over a game
// state in registers.
#include <vector>

#include "params_fixture.h"
#include "shared/fast_random.h"

namespace {

using namespace slgtest;

// A record scored by input 0 alone: chance = F1 + (F3 - F1) * sum / F2.
SlgRecord& scored(int32_t id = 1) {
  SlgRecord& r = ParamsTest::passing(id, 0);
  // F[1] stays 0, and an E[0] of 10000 counts input 0 at its full value, so the chance is 100
  // times the input: 50 gives 5000.
  r.F[2] = 100;
  r.F[3] = 10000;
  r.E[0] = 10000;
  return r;
}

TEST_F(ParamsTest, TheWriterMapsTheSumToAChance) {
  SlgRecord& r = scored(42);
  r.A[1] = 0x100;
  r.A[6] = 3;
  r.subId = 0;
  struct Case {
    int32_t input, chance;
  };
  // The 150 case shows that the plain chance is not held at F3; it goes on to 15000.
  for (const Case& c : {Case{50, 5000}, {150, 15000}, {0, 0}}) {
    reg(In0) = c.input;
    ASSERT_EQ(SLGwriteRecord(0, 0, 0, 0x1234, 0), 1);
    EXPECT_EQ(reg(Out0 + 7), c.input);
    EXPECT_EQ(reg(Out0 + 8), c.chance);
  }
  EXPECT_EQ(reg(Out0 + 0), 0);
  EXPECT_EQ(reg(Out0 + 1), 0x1234);
  EXPECT_EQ(reg(Out0 + 2), 42);  // positive with flag 8
  r.A[1] = 0;
  SLGwriteRecord(0, 0, 0, 0, 0);
  EXPECT_EQ(reg(Out0 + 2), -42);
  EXPECT_EQ(reg(Out0 + 5), 0);
  EXPECT_EQ(reg(Out0 + 6), 3);
  EXPECT_EQ(reg(Out0 + 9), 0);  // no draws asked
  // An empty window writes -1 three times.
  r.F[2] = 0;
  SLGwriteRecord(0, 0, 0, 0, 1);
  for (int k = 7; k <= 9; ++k) EXPECT_EQ(reg(Out0 + k), -1);
  // Slot 8 is past the slot table and record 1 past the single record made here; both are refused
  // with 0.
  EXPECT_EQ(SLGwriteRecord(8, 0, 0, 0, 0), 0);
  EXPECT_EQ(SLGwriteRecord(0, 1, 0, 0, 0), 0);
}

TEST_F(ParamsTest, CurrentValuesMoveTheChanceCubicallyAndBonusesStopAtF3) {
  scored();
  reg(In1) = 50;  // sum 50: chance 5000
  reg(In1 + 1) = 1000;
  struct Case {
    const char* what;
    int32_t b, chance;
  };
  // Three quarters of the bound is the neutral point. Below it the loss is 6000 times the cube of
  // the shortfall's share: 500 of 1000 is 250 short of 750, a third, so 6000 / 27 = 222. At the
  // bound itself 1500 is added.
  for (const Case& c : {Case{"below three quarters", 500, 5000 - 222}, {"at the bound", 1000, 5000 + 1500},
                        {"at three quarters", 750, 5000}}) {
    reg(In1 + 8) = c.b;
    SLGwriteRecord(0, 0, 1, 0, 0);
    EXPECT_EQ(reg(Out0 + 8), c.chance) << c.what;
  }
  // Kind 2 reads slot 2's inputs and also its second pair.
  reg(In2) = 50;
  reg(In2 + 1) = 1000;
  reg(In2 + 8) = 1000;
  // The second pair has bound 100 and current value 0, the largest shortfall, so the whole 6000
  // comes off.
  reg(In2 + 3) = 100;
  reg(In2 + 9) = 0;
  SLGwriteRecord(0, 0, 2, 0, 0);
  EXPECT_EQ(reg(Out0 + 8), 5000 + 1500 - 6000);
  // Bonuses, each capped at F3 = 10000; today is day 390.
  reg(In2 + 3) = 0;
  struct Bonus {
    uint32_t flags;
    int32_t g1, g2, chance;
  };
  // 0x10000 adds nothing on day 390, 0x20000 adds 1000, and 0x40000 adds 2500 when the two slots'
  // words at +6 are 1 and 2 but nothing when they are equal. The last two rows would pass 10000
  // and are cut there.
  for (const Bonus& b : {Bonus{0x10000, 0, 0, 6500}, {0x20000, 0, 0, 7500}, {0x40000, 1, 2, 9000}, {0x40000, 2, 2, 6500},
                         {0x80000, 2, 2, 10000}, {0x20000 | 0x80000, 2, 2, 10000}}) {
    reg(S) = static_cast<int32_t>(b.flags);
    reg(Out1 + 6) = b.g1;
    reg(Out2 + 6) = b.g2;
    SLGwriteRecord(0, 0, 2, 0, 0);
    EXPECT_EQ(reg(Out0 + 8), b.chance) << std::hex << b.flags;
  }
  // Without date registers the early-year bonus applies.
  SlgContextRegs[0] = 0;
  reg(S) = 0x10000;
  SLGwriteRecord(0, 0, 2, 0, 0);
  EXPECT_EQ(reg(Out0 + 8), 7500);
}

TEST_F(ParamsTest, TenDrawsAgainstTheChance) {
  scored();
  reg(In0) = 50;
  FastRandomState = 0x1234567;
  uint32_t draws = 0, score = 0, hits = 0;
  // Repeats the writer's draws from the same seed. Each draw takes two random numbers, the hit
  // test first, so another order or number of calls would change both the word and the generator's
  // final state.
  for (int i = 0; i < 10; ++i) {
    const bool hit = RNDfast(10000) < 5000;
    // A hit adds 2, so the upper bit of each two-bit draw tells whether it hit.
    const uint32_t d = RNDfast(2) + (hit ? 2 : 0);
    score += std::vector<uint32_t>{0, 1, 4, 5}[d];
    hits += hit;
    draws |= d << (2 * i);
  }
  const uint32_t after = FastRandomState;
  FastRandomState = 0x1234567;
  SLGwriteRecord(0, 0, 0, 0, 1);
  // The word holds the hits in bits 0-3, the score from bit 4 and the ten draws from bit 12, with
  // the first draw lowest.
  EXPECT_EQ(static_cast<uint32_t>(reg(Out0 + 9)), draws << 12 | score << 4 | hits);
  EXPECT_EQ(FastRandomState, after);
  // Chance 0 never hits, chance 10000 always does.
  for (int32_t input : {0, 100}) {
    reg(In0) = input;
    SLGwriteRecord(0, 0, 0, 0, 1);
    const uint32_t w = static_cast<uint32_t>(reg(Out0 + 9));
    EXPECT_EQ(w & 0xF, input ? 10u : 0u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ((w >> (12 + 2 * i)) >> 1 & 1, input ? 1u : 0u);
  }
}

// Starts from an output slot filled in by hand instead of by SLGwriteRecord, so a test can choose
// the draw word freely. Slot 2's eight inputs begin at 1000, and an expected value is then 1000
// plus the effect.
class Effects : public ParamsTest {
 protected:
  // Record 0 written into slot 0 with kind 1 and the draw word given.
  SlgRecord& record(int32_t drawWord = 0) {
    SlgRecord& r = passing();
    reg(Out0 + 0) = 0;
    reg(Out0 + 5) = 1;
    reg(Out0 + 9) = drawWord;
    for (int j = 0; j < 8; ++j) reg(In2 + j) = 1000;
    return r;
  }
};

TEST_F(Effects, GainsFollowTheHitsAndLossesCountTenTimes) {
  struct Case {
    const char* what;
    int32_t k, drawWord;
    uint32_t g;
    bool halving;
    int32_t expect;
  };
  // Bit 0 of g turns K[0] on, and the top bit makes gains follow the draw word. Without that bit
  // 20 counts ten times, giving 1200. With it, ten misses give a quarter each, 5 * 10, or a half
  // each under the halving rule, 10 * 10. For 21 the quarter is 5.25, rounded up to 6, so 60 is
  // added.
  const Case cases[] = {
      {"all hits without the draw flag", 20, 0, 0x1, false, 1200},
      {"ten hits", 20, 10, 0x80000001u, false, 1200},
      {"no hits: a quarter rounded up, ten times", 20, 0, 0x80000001u, false, 1050},
      {"no hits under the halving rule", 20, 0, 0x80000001u, true, 1100},
      {"the halving rule needs a low score", 20, 11 << 4, 0x80000001u, true, 1050},
      {"odd gains round up", 21, 0, 0x80000001u, false, 1060},
      {"a loss", -7, 0, 0x1, false, 930},
      {"no bit, no effect", 20, 0, 0x2, false, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Effects add to the registers, so each case needs a fresh state.
    freshState();
    SlgRecord& r = record(c.drawWord);
    r.K[0] = c.k;
    if (c.halving) {
      r.B[2] = 2;
      reg(Out2 + 2) = 5;
    }
    SLGapplyEffects(0, c.g);
    EXPECT_EQ(reg(In2), c.expect);
  }
}

TEST_F(Effects, InputsStayInRangeAndProtectedOnesLoseNothing) {
  SlgRecord& r = record();
  r.K[2] = -5;
  r.K[3] = -5;
  r.K[4] = 5000;
  // These changes count ten times and overshoot: input 4 would reach 51000 and stops at 10000,
  // while input 5 would fall far below zero and stops at 1, not 0.
  r.K[5] = -2000;
  reg(In2 + 5) = 100;
  reg(S) = 0x200;  // inputs 2, 3 and 6
  SLGapplyEffects(0, 0xFF);
  EXPECT_EQ(reg(In2 + 2), 1000);
  EXPECT_EQ(reg(In2 + 3), 1000);
  EXPECT_EQ(reg(In2 + 4), 10000);
  EXPECT_EQ(reg(In2 + 5), 1);
  reg(S) = 0;
  // With the protection lifted, the same K[2] of -5 takes its 50.
  SLGapplyEffects(0, 0x4);
  EXPECT_EQ(reg(In2 + 2), 950);
}

TEST_F(Effects, CurrentValuesFollowTheirBounds) {
  SlgRecord& r = record();
  r.K[1] = 10;
  r.K[3] = 10;
  reg(In2 + 8) = 500;
  reg(In2 + 3) = 0;
  reg(In2 + 9) = 70;
  // K[1] raises the bound from 1000 to 1100, and the current value keeps its share of it, going
  // from 500 to 550. A share of an old bound of 0 has no meaning, so the second current value
  // stays as it was.
  SLGapplyEffects(0, 0x2 | 0x8 | 0x2000 | 0x4000);
  EXPECT_EQ(reg(In2 + 1), 1100);
  EXPECT_EQ(reg(In2 + 8), 550);
  EXPECT_EQ(reg(In2 + 3), 100);
  EXPECT_EQ(reg(In2 + 9), 70);  // an old bound of 0 leaves it
}

TEST_F(Effects, ReserveExtrasCurrentValuesAndPoints) {
  struct Case {
    const char* what;
    int32_t l[8];
    int32_t flags, drawWord, b2;
    uint32_t g;
    int reg;
    int32_t before, expect;
  };
  // Bit 8 + j of g turns on L[j]. Seven hits with L0 at 4 add 28. An L5 gain of 100 would reach
  // 1100 but stops at the bound of 1001. For L5 losses with B[2] at 1, -5 is halved to -2 on a
  // high score, taking 20, and doubled to -10 on a low one, taking 100.
  const Case cases[] = {
      {"L0 below 1 counts ten times", {-3}, 0, 0, 0, 0x100, Reserve, 100, 70},
      {"L0 counts each hit", {4}, 0, 7, 0, 0x80000100u, Reserve, 100, 128},
      {"L0 stays within 0-10000", {-30}, 0, 0, 0, 0x100, Reserve, 100, 0},
      {"L1 is scaled", {0, 20}, 0, 0, 0, 0x80000200u, Extras, 0, 50},
      {"L4 stays within 0-10000", {0, 0, 0, 0, 9999}, 0, 10, 0, 0x80001000u, Extras + 3, 10, 10000},
      {"L5 gains are scaled", {0, 0, 0, 0, 0, 20}, 0, 0, 0, 0x2000, In1 + 8, 100, 300},
      {"L5 gains stop at the bound", {0, 0, 0, 0, 0, 100}, 0, 0, 0, 0x2000, In1 + 8, 100, 1001},
      {"L5 losses count ten times", {0, 0, 0, 0, 0, -5}, 0, 0, 0, 0x2000, In1 + 8, 100, 50},
      {"L5 losses halve with a high score", {0, 0, 0, 0, 0, -5}, 0, 40 << 4, 1, 0x80002000u, In1 + 8, 100, 80},
      {"L5 losses double with a low score", {0, 0, 0, 0, 0, -5}, 0, 0, 1, 0x80002000u, In1 + 8, 100, 0},
      {"L5 as a share of the bound, a gain rounding to nothing", {0, 0, 0, 0, 0, 3}, 0x1, 0, 0, 0x2000, In1 + 8,
       100, 97},
      {"L5 as a share of the bound, a loss rounding up", {0, 0, 0, 0, 0, -3}, 0x1, 0, 0, 0x2000, In1 + 8, 100, 104},
      {"L6 reads its own bound", {0, 0, 0, 0, 0, 0, -3}, 0x2, 0, 0, 0x4000, In1 + 9, 100, 104},
      {"L7 below 1 counts ten times", {0, 0, 0, 0, 0, 0, 0, -2}, 0, 0, 0, 0x8000, Points, 100, 80},
      {"L7 counts each hit", {0, 0, 0, 0, 0, 0, 0, 2}, 0, 0, 0, 0x8000, Points, 100, 120},
      {"L7 stays within 0-999999", {0, 0, 0, 0, 0, 0, 0, 99999999}, 0, 0, 0, 0x8000, Points, 100, 999999},
      {"L7 is off with flag 2", {0, 0, 0, 0, 0, 0, 0, -2}, 0x4, 0, 0, 0x8000, Points, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshState();
    SlgRecord& r = record(c.drawWord);
    std::copy(c.l, c.l + 8, r.L);
    r.A[1] = c.flags;
    r.B[2] = c.b2;
    // This word is 5 in every case, so B[2] alone decides whether the score rules for L5 losses
    // apply.
    reg(Out2 + 2) = 5;
    reg(In1 + 1) = 1001;  // the bounds of the kind's slot
    reg(In1 + 3) = 1001;
    reg(c.reg) = c.before;
    SLGapplyEffects(0, c.g);
    EXPECT_EQ(reg(c.reg), c.expect);
  }
}

TEST_F(Effects, MarksAndMasks) {
  record();
  passing(2);
  // Replaces the index 0 that record() wrote, so the marks for record 1 set bit 1, which is 0x2.
  reg(Out0) = 1;
  reg(N) = 0x30;
  reg(M) = 0x1;
  SLGapplyEffects(0, 0x10000 | 0x20000 | 0x40000 | 0x80000 | 0x05000000);
  EXPECT_EQ(reg(U), 0x2);
  EXPECT_EQ(reg(X), 0x2);
  // The 0x1 already there is kept, 0x30 comes from the register at N, and 0x05000000 is taken
  // straight from g.
  EXPECT_EQ(reg(M), 0x05000031);
  // A record index outside the table does nothing, nor a bad slot.
  reg(Out0) = 2;
  SLGapplyEffects(0, 0x10000);
  SLGapplyEffects(9, 0x10000);
  EXPECT_EQ(reg(U), 0x2);
}

TEST_F(ParamsTest, PickListAndLineup) {
  for (int i = 0; i < 5; ++i) passing(10 + i);
  SlgRecordTable[3].A[0] = 0;  // fails its any-mask
  reg(X) = 0x1;                // record 0 blocked
  reg(P) = 2;
  EXPECT_EQ(SLGpickRecord(0, 0, 0, 0xFFFFFFFFu, 0), 1);
  EXPECT_EQ(reg(Out0), 2);  // the third passing record; the blocked one counted
  reg(P) = 1;
  EXPECT_EQ(SLGpickRecord(0, 0, 0, 0x1, 0), 1);
  EXPECT_EQ(reg(Out0), 1);
  // With all five records blocked the pick returns 0 and leaves the slot as it was.
  reg(X) = 0x1F;
  reg(Out0) = 77;
  EXPECT_EQ(SLGpickRecord(0, 0, 0, 0xFFFFFFFFu, 0), 0);
  EXPECT_EQ(reg(Out0), 77);
  // The list: four passing records into a room of six, then of two.
  EXPECT_EQ(SLGlistRecords(600, 6, 0, 0, 0xFFFFFFFFu), 4);
  EXPECT_EQ(std::vector<int32_t>(&reg(600), &reg(600) + 7), (std::vector<int32_t>{0, 1, 2, 4, -1, -1, 0}));
  // The result counts the matches, not the entries written, so it stays 4 with room for two or
  // with a start outside the registers.
  EXPECT_EQ(SLGlistRecords(610, 2, 0, 0, 0xFFFFFFFFu), 4);
  EXPECT_EQ(reg(612), 0);
  EXPECT_EQ(SLGlistRecords(4997, 100, 0, 0, 0xFFFFFFFFu), 4);
  EXPECT_EQ(reg(4999), 2);
  EXPECT_EQ(SLGlistRecords(-2, 4, 0, 0, 0xFFFFFFFFu), 4);
  // The lineup: members 0-5 from the lineup registers, self replaced.
  SlgRecordTable[1].L[7] = -3;
  SlgRecordTable[2].L[7] = -5;
  SlgRecordTable[4].L[7] = 7;
  const int32_t lineup[6] = {1, 2, 4, -1, 900, 1};
  for (int m = 0; m < 6; ++m) reg(Lineup + m) = lineup[m];
  // The first argument -1 means the whole lineup. Losses count ten times and gains not at all, so
  // members 0, 1 and 5 give -30, -50 and -30; -1 and 900 name no record. Position 9 is outside the
  // lineup, so nobody is replaced.
  EXPECT_EQ(SLGlineupPenalty(-1, 9, 0, 0), -30 - 50 - 30);
  EXPECT_EQ(SLGlineupPenalty(-1, 0, 12, 0), -50 - 50 - 30);  // self is record 2
  EXPECT_EQ(SLGlineupPenalty(-1, 0, 99, 0), -50 - 30);        // a missing self is skipped
  EXPECT_EQ(SLGlineupPenalty(1, 9, 0, 0), -50);
  EXPECT_EQ(SLGlineupPenalty(2, 9, 0, 0), 0);
  EXPECT_EQ(SLGlineupPenalty(6, 9, 0, 0), 0);
  SlgSysRegs[7] = 0;  // no lineup: every member is record 0
  SlgRecordTable[0].L[7] = -1;
  // Record 0 stands in for the six members, each costing 10.
  EXPECT_EQ(SLGlineupPenalty(-1, 9, 0, 0), -60);
}

}  // namespace
