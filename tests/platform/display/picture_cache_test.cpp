// The picture cache: the budget from the limits and the memory figures,
// ageing and eviction, lookups, and emptying.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display/display.h"
#include "support/picture_fixture.h"
#include "support/surface_fixture.h"

namespace {

using PictureCacheTest = PictureTest;

TEST_F(PictureCacheTest, BudgetTable) {
  constexpr uint64_t GiB = 1ull << 30;
  struct Case {
    int32_t l[5];
    uint64_t physical, virtualBytes;
    uint32_t want;
  } cases[] = {
      {{0, 0, 0, 0, 0}, GiB, GiB, 0},
      {{0, 0, 8000000, 0, 4000000}, GiB, GiB, 4000000},  // the upper bound comes last
      {{10, 0, 0, 0, -1}, GiB, GiB, 107374182},          // -1: no upper bound
      {{10, 0, 0, 0, 0}, GiB, GiB, 0},                   // 0 keeps the budget at 0
      {{0, 25, 0, 0, -1}, GiB, 2 * GiB, 536870912},      // percent of virtual
      {{10, 20, 0, 0, -1}, 4 * GiB, GiB, 429496729},     // the larger of the two
      {{0, 0, 5000, 0, -1}, 0, 0, 5000},                 // the lower bound
      {{100, 0, 0, 0, -1}, 1ull << 40, GiB, 0xFFFFFFFFu},  // saturates
      {{0, 0, -1, 0, -1}, 0, 0, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    DXGLoverrideMemory(true, c.physical, c.virtualBytes);
    EXPECT_EQ(DXGLsetCacheBudget(c.l[0], c.l[1], c.l[2], c.l[3], c.l[4]), 1);
    EXPECT_EQ(PictureCacheLimits.budget, c.want) << c.l[0] << " " << c.l[1] << " " << c.l[2] << " " << c.l[4];
    EXPECT_EQ(PictureCacheLimits.limit[3], c.l[3]);
  }
  // The host's own figures: some physical memory, at most the 2 GiB space.
  DXGLoverrideMemory(false, 0, 0);
  EXPECT_GT(DXGLavailablePhysical(), 0u);
  EXPECT_GT(DXGLavailableVirtual(), 0u);
  EXPECT_LE(DXGLavailableVirtual(), 2 * GiB);
}

// Slot s holds a w x h surface named `name`.
void picture(int slot, const char* name, int w = 4, int h = 4) {
  ASSERT_EQ(DXGLmakeSurf(slot, w, h, 0), 1);
  TESTfillRandom(slot, static_cast<uint32_t>(slot));
  DXGLsetName(slot, name);
}

std::vector<int32_t> ages(std::initializer_list<int> entries) {
  std::vector<int32_t> out;
  for (int e : entries) out.push_back(PictureCache[e].age);
  return out;
}

TEST_F(PictureCacheTest, AgeingEvictionAndTies) {
  DXGLsetCacheBudget(0, 0, 3 * 64 + 1, 0, -1);  // room for three 4 x 4 pictures
  picture(1, "Graph\\a.PNG");
  picture(2, "Graph\\b.PNG");
  picture(3, "Graph\\c.PNG");
  picture(4, "Graph\\d.PNG");
  EXPECT_EQ(DXGLputCache(1, 1), 0);
  EXPECT_EQ(DXGLputCache(2, 1), 1);
  EXPECT_EQ(DXGLputCache(3, 10), 2);
  EXPECT_EQ(ages({0, 1, 2}), (std::vector<int32_t>{2, 1, 0}));
  ASSERT_EQ(DXGLmakeSurf(9, 4, 4, 0), 1);
  EXPECT_EQ(DXGLcopyFromCache(9, 0, 1), 1);
  EXPECT_EQ(ages({0, 1, 2}), (std::vector<int32_t>{0, 2, 10}));
  EXPECT_EQ(TESTpixels(9), TESTpixels(1));
  EXPECT_STREQ(SURFget(9)->name, "Graph\\a.PNG");
  // The third is the oldest and goes for the fourth, which takes the first
  // free entry.
  EXPECT_EQ(DXGLputCache(4, 1), 3);
  EXPECT_EQ(DXGLfindCache("Graph\\c.PNG"), -1);
  EXPECT_EQ(PictureCacheLimits.bytesInUse, 3u * 64u);

  // Equal largest ages: the lower index goes.
  DXGLclearCache();
  EXPECT_EQ(DXGLputCache(1, 0), 0);
  EXPECT_EQ(DXGLputCache(2, 0), 1);
  EXPECT_EQ(DXGLputCache(3, 0), 2);
  EXPECT_EQ(ages({0, 1, 2}), (std::vector<int32_t>{0, 0, 0}));  // increment 0 never ages
  EXPECT_EQ(DXGLputCache(4, 0), 3);
  EXPECT_EQ(DXGLfindCache("Graph\\a.PNG"), -1);
  EXPECT_EQ(DXGLfindCache("Graph\\b.PNG"), 1);

  // Increment -1: not cached; a hit that hands over -1 stops that entry ageing.
  EXPECT_EQ(DXGLputCache(1, -1), -1);
  EXPECT_EQ(DXGLcopyFromCache(9, 1, -1), 1);
  DXGLageCache(2, 5);
  EXPECT_EQ(PictureCache[1].age, 0);
  // An age that would overflow stays.
  PictureCache[3].age = INT32_MAX;
  PictureCache[3].ageIncrement = 1;
  DXGLageCache(2, 5);
  EXPECT_EQ(PictureCache[3].age, INT32_MAX);
}

TEST_F(PictureCacheTest, LookupsSizesAndEmptying) {
  // Limits all 0: nothing is cached, every lookup misses.
  picture(1, "Graph\\bg01.PNG");
  EXPECT_EQ(DXGLputCache(1, 1), -1);
  EXPECT_EQ(DXGLfindCache("Graph\\bg01.PNG"), -1);

  DXGLsetCacheBudget(0, 0, 1000, 0, -1);
  EXPECT_EQ(DXGLputCache(1, 1), 0);
  EXPECT_EQ(DXGLfindCache("GRAPH\\BG01.png"), 0);  // case does not matter
  EXPECT_EQ(DXGLfindCache("Graph\\bg01.PN"), -1);  // the whole string does
  EXPECT_EQ(DXGLfindCache("Graph\\bg01.PNGx"), -1);
  EXPECT_EQ(DXGLputCache(77, 1), -1);  // an empty slot
  // Another layout than the copy's is not copied into.
  ASSERT_EQ(DXGLmakeSurf(2, 5, 4, 0), 1);
  EXPECT_EQ(DXGLcopyFromCache(2, 0, 1), 0);
  EXPECT_EQ(DXGLcopyFromCache(2, 7, 1), 0);
  EXPECT_EQ(DXGLcopyFromCache(300, 0, 1), 0);

  // A picture larger than the whole budget empties the cache and stays out.
  picture(3, "Graph\\big.PNG", 16, 16);
  EXPECT_EQ(DXGLputCache(3, 1), -1);
  EXPECT_EQ(DXGLfindCache("Graph\\bg01.PNG"), -1);
  EXPECT_EQ(PictureCacheLimits.bytesInUse, 0u);
  EXPECT_EQ(DXGLevictCache(0), 0);

  // Releasing the display empties it; the next device keeps the limits.
  EXPECT_EQ(DXGLputCache(1, 1), 0);
  DXGLterm();
  EXPECT_EQ(DXGLfindCache("Graph\\bg01.PNG"), -1);
  EXPECT_EQ(PictureCacheLimits.bytesInUse, 0u);
  ASSERT_EQ(DXGLinit(&TESTvideo(), 800, 600, 32, 0x300), 1);
  EXPECT_EQ(PictureCacheLimits.budget, 1000u);
  EXPECT_EQ(PictureCacheLimits.limit[2], 1000);
}

}  // namespace
