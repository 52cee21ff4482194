// The kernel table's slots, the pending list, the processor test and the
// step record.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "compositor/ext_fill_wave.h"
#include "compositor/ext_geometry.h"
#include "compositor/ext_mask.h"
#include "compositor/ext_parammap.h"
#include "compositor/ext_tables.h"
#include "compositor/kernels.h"
#include "support/kernel_fixture.h"

namespace {

TEST(KernelTable, EverySlotHoldsItsKernelAndThePendingListNamesTheWaitingOnes) {
  // Effect slots whose kernels other work brings; until then they draw plainly.
  const std::set<int> waiting = {};
  const std::map<int, DrawKernel> own = {
      {32, &DRAWextFill},     {33, &DRAWextWave},     {34, &DRAWextMaskAlpha}, {35, &DRAWextRotate},
      {38, &DRAWextLine},     {39, &DRAWextPolyline}, {47, &DRAWextMulti},     {49, &DRAWextHalve},
      {50, &DRAWextParamMap}, {51, &DRAWextLookup},   {52, &DRAWextMosaic},    {53, &DRAWextGridWarp},
      {54, &DRAWextRaster},   {55, &DRAWextBlur},     {61, &DRAWextNumber},    {66, &DRAWextMaskCut},
      {67, &DRAWextMaskAlphaAt}};
  for (int s = 0; s < DrawKernelCount; ++s) {
    // Slots 8 to 15 default to the scaled blit and the others to the plain one; an entry in the
    // map overrides either.
    DrawKernel want = (s >= 8 && s <= 15) ? DrawKernel(&DRAWblitScaled) : DrawKernel(&DRAWblit);
    if (auto it = own.find(s); it != own.end()) want = it->second;
    EXPECT_EQ(DrawKernelTable[s], want) << "slot " << s;
  }
  // The set drops repeated slots, so a size below the array's count reveals a duplicate.
  std::set<int> pending(DrawPendingSlots, DrawPendingSlots + DrawPendingCount);
  EXPECT_EQ(static_cast<size_t>(DrawPendingCount), pending.size()) << "duplicates";
  EXPECT_EQ(pending, waiting);
  // The kinds that draw plainly for good: 31 slots.
  int plain = 0;
  // With 80 slots, 48 lie from 32 up; the 17 in the map leave 31. Moving a slot into either
  // collection lowers this count, so the expected number must change with it.
  for (int s = 32; s < DrawKernelCount; ++s) plain += !waiting.count(s) && !own.count(s);
  EXPECT_EQ(plain, 31);
}

// The table pointer is compared before and after the selection: choosing a path must not swap the
// table.
TEST(KernelTable, SelectionKeepsTheOneTableAndPicksARunnablePath) {
  EXPECT_EQ(DrawKernelTablePtr, DrawKernelTable);
  const int has = DRAWselectKernels();
  EXPECT_EQ(DrawKernelTablePtr, DrawKernelTable);
  EXPECT_EQ(has, DRAWhasMMX());
  EXPECT_TRUE(DRAWpathSupported(DRAWcurrentPath()));
#if defined(__x86_64__)
  // MMX and SSE2 belong to every x86-64 processor, so only AVX2 has to be asked for.
  EXPECT_EQ(has, 1);
  EXPECT_EQ(DRAWcurrentPath(), __builtin_cpu_supports("avx2") ? DrawPath::Avx2 : DrawPath::Sse2);
#endif
  EXPECT_TRUE(DRAWusePath(DrawPath::Reference));
}

// The whole part keeps the sign and truncates toward zero; the fraction is the remainder's
// magnitude in 65536ths, rounded up. 100 over 3 gives 33 and 65536 / 3 = 21845.33, hence 21846. A
// zero delta or a count of zero or less gives an all-zero record.
TEST(StepRecord, Examples) {
  struct Case {
    int32_t delta, count;
    StepRecord want;
  } cases[] = {
      {100, 3, {1, 33, 21846, 0}},   {-5, 2, {-1, -2, 32768, 0}}, {7, 0, {0, 0, 0, 0}},
      {0, 9, {0, 0, 0, 0}},          {5, -1, {0, 0, 0, 0}},       {INT32_MIN, 65536, {-1, -32768, 0, 0}},
      {3 * 65536 + 5, 65536, {1, 3, 5, 0}},
  };
  for (const auto& c : cases) {
    // Starting from nines shows that the setup writes each field, even where the result is zero.
    StepRecord r{9, 9, 9, 9};
    DRAWstepSetup(&r, c.delta, c.count);
    EXPECT_EQ(r.sign, c.want.sign) << c.delta << "/" << c.count;
    EXPECT_EQ(r.whole, c.want.whole) << c.delta << "/" << c.count;
    EXPECT_EQ(r.fraction, c.want.fraction) << c.delta << "/" << c.count;
    EXPECT_EQ(r.accumulator, 0);
  }
}

// A count of 65536 splits the ratio exactly into whole and fraction, so no rounding error builds
// up. For 98304 the record is 1 and 32768, and the walk visits 1, 3, 4, 6.
TEST(StepRecord, WalkWithCount65536IsTheClosedForm) {
  for (int32_t ratio : {32768, 65536, 98304, 43690, -65536, -12345, 2000000000, INT32_MIN}) {
    StepRecord r;
    DRAWstepSetup(&r, ratio, 65536);
    int64_t pos = 0, acc = 0;
    // The magnitude is taken in 64 bits because INT32_MIN has no positive 32-bit counterpart.
    const uint64_t m = ratio < 0 ? 0ull - static_cast<uint64_t>(static_cast<int64_t>(ratio))
                                 : static_cast<uint64_t>(ratio);
    for (int64_t i = 1; i <= 5000; ++i) {
      pos += r.whole;
      acc += r.fraction;
      // The fraction stays below 65536, so one carry per step is enough.
      if (acc >= 65536) {
        pos += r.sign;
        acc -= 65536;
      }
      // The sign is applied after the shift to truncate toward zero: -12345 at step 1 gives 0,
      // where shifting the negative product would give -1.
      const int64_t want = (ratio < 0 ? -1 : 1) * static_cast<int64_t>((static_cast<uint64_t>(i) * m) >> 16);
      ASSERT_EQ(pos, want) << "ratio " << ratio << " step " << i;
    }
  }
}

}  // namespace
