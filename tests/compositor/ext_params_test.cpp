// The effect-parameter store: allocation by cell, free, the arithmetic
// update and the record image (the sweep against the cell table is a script
// test).
#include <gtest/gtest.h>

#include <cstring>

#include "compositor/ext_params.h"
#include "support/ext_param_fixture.h"

namespace {

using ExtParamTest = ExtParamStoreTest;

// Code 0 stores the value; 16, 17 and 18 wrap in 32 bits, so 65536 * 65536 gives 0. Codes 19 and
// 20 are quotient and remainder rounded toward zero: -7 by 2 gives -3 and -1. A zero divisor, or
// INT32_MIN by -1, gives 0 rather than a trap. Codes outside the known set leave the parameter as
// it was.
TEST_F(ExtParamTest, ArithmeticCodes) {
  struct Case {
    int32_t start, value, op, want;
  } cases[] = {
      {-7, 2, 20, -1},
      {-7, 2, 19, -3},
      {-7, 2, 35, -3},  // signed here too
      {0xFF, 0x0F, 2, 0xF0},
      {0xF0, 0x0F, 1, 0xFF},
      {0xFF, 0x0F, 3, 0x0F},
      {0xFF, 0x0F, 4, 0xF0},
      {5, 9, 0, 9},
      {INT32_MAX, 1, 16, INT32_MIN},
      {INT32_MIN, 1, 17, INT32_MAX},
      {0x10000, 0x10000, 18, 0},
      {-3, 7, 34, -21},
      {7, 2, 20, 1},
      {41, 0, 19, 0},
      {41, 0, 35, 0},
      {41, 0, 20, 0},
      {INT32_MIN, -1, 19, 0},
      {INT32_MIN, -1, 20, 0},
      {123, 99, 7, 123},
      {123, 99, 255, 123},
      {123, 99, 5, 123},
      {123, 99, 33, 123},
      {123, 99, -1, 123},
  };
  const int32_t idx = DRAWallocExtParams(4);
  ASSERT_NE(idx, 0);
  for (const auto& c : cases) {
    // Code 0 seeds the start value, so each row is independent of the one before.
    DRAWsetExtParam(idx, 3, c.start, 0);
    EXPECT_EQ(DRAWsetExtParam(idx, 3, c.value, c.op), c.want) << c.start << " op " << c.op << " " << c.value;
    // The return value and the stored parameter must agree, for unknown codes too.
    EXPECT_EQ(ExtParamTable[idx].params[3], c.want);
  }
}

TEST_F(ExtParamTest, OutOfRangeNumbersTouchNothing) {
  const int32_t idx = DRAWallocExtParams(4);
  // The following record is copied too, because parameter 19 would fall on its owner word and
  // parameter -1 on this record's own.
  const ExtParamRecord before[2] = {ExtParamTable[idx], ExtParamTable[idx + 1]};
  for (int32_t n : {19, -1, INT32_MIN, INT32_MAX}) EXPECT_EQ(DRAWsetExtParam(idx, n, 77, 0), 0) << n;
  EXPECT_EQ(std::memcmp(before, &ExtParamTable[idx], sizeof before), 0);
  // Index 0 and indices outside the table change nothing either.
  for (int32_t i : {0, -1, 1502, INT32_MAX}) {
    EXPECT_EQ(DRAWsetExtParam(i, 0, 77, 0), 0) << i;
    EXPECT_EQ(DRAWfreeExtParams(i), 0);
    EXPECT_EQ(DRAWextParamRecord(i), &ExtParamTable[0]);
  }
  EXPECT_EQ(ExtParamTable[0].params[0], 0);
  // 18 is the last valid parameter number.
  EXPECT_EQ(DRAWsetExtParam(idx, 18, 5, 0), 5);
  EXPECT_EQ(ExtParamTable[idx].params[18], 5);
}

TEST_F(ExtParamTest, AllocationFreeAndReuse) {
  const int32_t a = DRAWallocExtParams(12);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(DRAWallocExtParams(12), a);  // the same record twice
  const int32_t b = DRAWallocExtParams(13);
  EXPECT_EQ(b, 2);
  DRAWsetExtParam(a, 0, 555, 0);
  DRAWsetExtParam(a, 7, -9, 0);
  EXPECT_EQ(DRAWfreeExtParams(a), 0);
  EXPECT_EQ(DRAWfreeExtParams(a), 0);  // twice is harmless
  // Another cell's claim gets the record with the old parameters in it.
  EXPECT_EQ(DRAWallocExtParams(99), a);
  EXPECT_EQ(ExtParamTable[a].owner, 99u);
  EXPECT_EQ(ExtParamTable[a].params[0], 555);
  EXPECT_EQ(ExtParamTable[a].params[7], -9);
  // Cell 12 lost record 1 when cell 99 claimed it, so it is treated as new; 1 and 2 are taken,
  // leaving 3.
  EXPECT_EQ(DRAWallocExtParams(12), 3);
}

// An owner of 0 must not read as a free record, or cell 5 would be handed the record that cell 0
// holds.
TEST_F(ExtParamTest, CellZeroHoldsARecordOfItsOwn) {
  const int32_t zero = DRAWallocExtParams(0);
  EXPECT_EQ(zero, 1);
  EXPECT_EQ(DRAWallocExtParams(0), zero);
  const int32_t other = DRAWallocExtParams(5);
  EXPECT_NE(other, zero);
  DRAWsetExtParam(zero, 1, 42, 0);
  EXPECT_EQ(ExtParamTable[other].params[1], 0);
  // Freed, it goes to the next claimant.
  DRAWfreeExtParams(zero);
  EXPECT_EQ(DRAWallocExtParams(6), zero);
  // Cell 6 now owns the old record, so cell 0 must be given another one.
  EXPECT_NE(DRAWallocExtParams(0), zero);
}

TEST_F(ExtParamTest, FullTableGivesZero) {
  // Index 0 is never handed out, so 1501 of the 1502 records are usable, and they are given in
  // rising order.
  for (int c = 1; c <= 1501; ++c) ASSERT_EQ(DRAWallocExtParams(c), c);
  EXPECT_EQ(DRAWallocExtParams(2000), 0);
  EXPECT_EQ(DRAWallocExtParams(0), 0);
  // A cell that already owns a record still finds it in a full table; only new claims get 0.
  EXPECT_EQ(DRAWallocExtParams(700), 700);
  DRAWfreeExtParams(9);
  EXPECT_EQ(DRAWallocExtParams(2000), 9);
}

// Pins the byte image: a four-byte owner, then the parameters as consecutive 32-bit values, low
// byte first, with no padding.
TEST_F(ExtParamTest, RecordImageLayout) {
  const int32_t idx = DRAWallocExtParams(0x0102);
  for (int n = 0; n < ExtParamCount; ++n) DRAWsetExtParam(idx, n, 0x11223300 + n, 0);
  uint8_t image[80];
  std::memcpy(image, &ExtParamTable[idx], sizeof image);
  EXPECT_EQ(image[0], 0x02);
  EXPECT_EQ(image[1], 0x01);
  EXPECT_EQ(image[2], 0);
  EXPECT_EQ(image[3], 0);
  for (int n = 0; n < ExtParamCount; ++n) {
    // Parameter n starts at byte 4 + 4 * n, so parameter 18 fills bytes 76 to 79 and ends the
    // 80-byte record.
    const uint8_t* p = image + 4 + 4 * n;
    EXPECT_EQ(p[0], n);
    EXPECT_EQ(p[1], 0x33);
    EXPECT_EQ(p[2], 0x22);
    EXPECT_EQ(p[3], 0x11);
  }
  EXPECT_EQ(sizeof ExtParamTable, 1502u * 80u);
}

}  // namespace
