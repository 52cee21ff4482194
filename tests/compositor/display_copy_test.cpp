// The display's plain and keyed copies, drawn by the copy kernels with the
// default draw parameters.
#include <gtest/gtest.h>

#include "support/kernel_fixture.h"

namespace {

using DrawTest = DisplayTest;

TEST_F(DrawTest, BlitAndCopyInsideAcrossAndOutside) {
  ASSERT_EQ(DXGLmakeSurf(1, 20, 20, 0x80000000u), 1);
  ASSERT_EQ(DXGLmakeSurf(2, 16, 16, 0x80000000u), 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) TESTrow(1, y)[x] = (x + y) % 4 == 0 ? 0x00FF00FFu : 0xFF000000u | (x << 8 | y);
  struct Case {
    Rect src, dst;
    uint32_t key;
    int result, drawn;
  } cases[] = {
      {{0, 0, 4, 4}, {2, 2, 6, 6}, 0xFFFFFF, 1, 16},
      {{0, 0, 4, 4}, {2, 2, 6, 6}, 0x00FF00FF, 1, 12},
      {{-2, 0, 4, 4}, {10, 0, 16, 4}, 0xFFFFFF, 1, 16},  // across the source's edge
      {{10, 10, 20, 20}, {12, 12, 22, 22}, 0xFFFFFF, 1, 16},  // across both far edges
      {{30, 30, 40, 40}, {0, 0, 10, 10}, 0xFFFFFF, 0, 0}, // source wholly outside
      {{0, 0, 5, 5}, {-9, -9, -4, -4}, 0xFFFFFF, 0, 0},   // destination wholly outside
  };
  for (const auto& c : cases) {
    for (bool copy : {false, true}) {
      DXGLfill(2, nullptr, 0x12121212u);
      const int r = copy ? DXGLcopy(1, &c.src, 2, &c.dst, c.key) : DXGLblit(1, &c.src, 2, &c.dst, c.key);
      int drawn = 0;
      for (uint32_t v : TESTpixels(2)) drawn += v != 0x12121212u;
      EXPECT_EQ(drawn, c.drawn) << c.src.left << " copy " << copy;
      if (!copy) {
        EXPECT_EQ(r, c.result) << c.src.left;
      }
      EXPECT_EQ(CurDrawParams, &DefaultDrawParams);
      EXPECT_EQ(DefaultDrawParams.drawFlags, 0x10003u);
    }
  }
  EXPECT_EQ(DXGLblit(3, &cases[0].src, 2, &cases[0].dst, 0xFFFFFF), 0);
}

}  // namespace
