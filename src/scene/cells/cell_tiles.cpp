// A cell takes its source rectangle and anchor from a tile of a surface's
// tile table.
#include "scene/cells/cell_tiles.h"

#include "platform/display/surfaces.h"
#include "script/vm/cells.h"

int DXGLapplyCellRect(int cell, int index, int slot) {
  CellRecord* c = CELLget(cell);
  if (!c) return 0;
  const SurfRec* r = SURFget(slot < 0 ? c->srcSurface : slot);
  if (!r || !r->tiles || index < 0) return 0;
  for (int i = 0; i <= index; ++i)
    if (r->tiles[i].w == 0 || r->tiles[i].h == 0) return 0;
  const CellTile& t = r->tiles[index];
  if (c->srcX == t.x && c->srcY == t.y && c->srcW == t.w && c->srcH == t.h && c->anchorX == t.anchorX &&
      c->anchorY == t.anchorY)
    return 1;
  c->srcX = t.x;
  c->srcY = t.y;
  c->srcW = t.w;
  c->srcH = t.h;
  c->anchorX = t.anchorX;
  c->anchorY = t.anchorY;
  if (c->shown) c->changed = 1;
  return 1;
}
