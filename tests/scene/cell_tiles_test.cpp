// A cell takes its source rectangle and anchor from a surface's tile table.
#include <gtest/gtest.h>

#include "scene/cells/cell_tiles.h"
#include "script/vm/cells.h"
#include "support/surface_fixture.h"

namespace {

using CellTileTest = DisplayTest;

TEST_F(CellTileTest, ApplyTakesTheTileOfTheCellsSurface) {
  ASSERT_EQ(DXGLmakeSurf(6, 64, 64, 0), 1);
  CellTile table[] = {{0, 0, 8, 8, 1, 2}, {8, 0, 8, 8, 3, 4}, {16, 0, 0, 8, 0, 0}, {99, 99, 9, 9, 9, 9}};
  ASSERT_EQ(DXGLsetCellRects(6, table, 1), 1);
  CellRecord* cell = CELLcreate(20);
  ASSERT_NE(cell, nullptr);
  cell->srcSurface = 6;
  cell->shown = 1;
  cell->changed = 0;
  EXPECT_EQ(DXGLapplyCellRect(20, 1, -1), 1);
  EXPECT_EQ(cell->srcX, 8);
  EXPECT_EQ(cell->anchorY, 4);
  EXPECT_EQ(cell->changed, 1);
  cell->changed = 0;
  EXPECT_EQ(DXGLapplyCellRect(20, 1, 6), 1);  // equal tile: changed stays
  EXPECT_EQ(cell->changed, 0);
  for (int bad : {-1, 2, 3, 1000}) EXPECT_EQ(DXGLapplyCellRect(20, bad, 6), 0) << bad;
  EXPECT_EQ(DXGLapplyCellRect(21, 0, 6), 0);  // no such cell
  EXPECT_EQ(DXGLapplyCellRect(20, 0, 7), 0);  // no such surface
  // A table handed over without copying stays the caller's.
  table[1].x = 77;
  ASSERT_EQ(DXGLsetCellRects(6, table, 0), 1);
  EXPECT_EQ(DXGLapplyCellRect(20, 1, 6), 1);
  EXPECT_EQ(cell->srcX, 77);
  CELLdelete(20);
}

}  // namespace
