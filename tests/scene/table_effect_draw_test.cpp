// Cells drawn through the table kernels from compiled scripts: a palette
// changed between frames recolours the cell, and a raster table shifts its
// rows.
#include <gtest/gtest.h>

#include <vector>

#include "scene_run.h"
#include "support/engine_fixture.h"

namespace {

uint32_t shownAt(int x, int y) { return TESTvideo().lastImage()[static_cast<size_t>(y) * 800 + x] & 0xFFFFFFu; }

TEST(TableEffectDraw, PaletteAndRasterCells) {
  std::vector<uint32_t> lookup, raster;
  SceneRun r = TESTrunScene(R"(:main
SMake 5, 4, 2
SFillR 5, 0, 0, -1, -1, 0xFF000001
SFillR 5, 0, 1, 1, 1, 0xFF000002
PalAlloc 2, 4
PalSet 2, 1, 0xFF0000, 0, 0
PalSet 2, 2, 0x0000FF, 0, 0
CMake 1, 5, 0, 0, 4, 2, 100, 100
CExtDraw 1, 19
CExtPrm 1, 1, 2, 0
CExtPrm 1, 2, 4, 0
CExtPrm 1, 3, 255, 0
CShow 1, 1
RstExAlloc 3, 2
RstExAuto 3, 0x10, 1, 2, 2, 2
CMake 2, 5, 0, 0, 4, 2, 200, 100
CExtDraw 2, 22
CExtPrm 2, 1, 3, 0
CShow 2, 1
Wait 1
PalSet 2, 1, 0x00FF00, 0, 0
CExtPrm 1, 4, 0, 0
Wait 1
)" + std::string(SceneIdle),
                            2, [&](int) {
                              lookup.push_back(shownAt(100, 100));
                              lookup.push_back(shownAt(100, 101));
                              raster.push_back(shownAt(200, 101));
                              raster.push_back(shownAt(202, 101));
                            });
  ASSERT_TRUE(r.result.started) << r.result.logText();
  ASSERT_EQ(lookup.size(), 4u);
  EXPECT_EQ(lookup[0], 0xFF0000u);  // entry 1, then changed to green
  EXPECT_EQ(lookup[1], 0x0000FFu);
  EXPECT_EQ(lookup[2], 0x00FF00u);
  EXPECT_EQ(lookup[3], 0x0000FFu);
  // The second row moves right by 2: its first pixel lands at 202.
  EXPECT_NE(raster[0], 0x000002u);
  EXPECT_EQ(raster[1], 0x000002u);
}

}  // namespace
