#include "support/scene_fixture.h"

#include <cstring>

#include "game/adventure/cursor.h"
#include "platform/display/display.h"
#include "scene/cells/cell_draw.h"
#include "scene/cells/composition.h"
#include "scene/cells/surface_cmds.h"
#include "scene/effects/chips.h"
#include "scene/effects/snapshots.h"
#include "platform/input/message_keys.h"
#include "scene/text/message_window.h"

void TESTresetScene() {
  DrawList = {};
  DirtyGroupMask = 0;
  DirtyRectList = {};
  RedrawAllFlag = RedrawRequest = NoDrawFlag = OverlaysOff = 0;
  ScreenShake[0] = ScreenShake[1] = 0;
  WaitIconDrawn = 0;
  CELLforgetPending();
  for (auto& e : CursorSaveTable) e = {};
  for (auto& e : CursorAnimState) e = {};
  CELLresetClips();
  LastDrawRect = {};
  std::memset(PictureNameTable, 0, sizeof PictureNameTable);
  TileBuilder.target = 0;
  TileBuilder.tiles.clear();
  std::memset(MessageWindowTable, 0, sizeof MessageWindowTable);
  std::memset(PictureCursor, 0, sizeof PictureCursor);
  std::memset(CursorKindTable, 0, sizeof CursorKindTable);
  std::memset(CursorMode, 0, sizeof CursorMode);
  std::memset(MsgHideState, 0, sizeof MsgHideState);
  CurHideState = 0;
  CHIPresetTable();
  SNAPreset();
}

CellRecord* TESTmakeCell(int cell, int surface, int x, int y, int order) {
  CellRecord* c = CELLcreate(cell);
  if (!c) return nullptr;
  const SurfRec* r = SURFget(surface);
  c->srcSurface = surface;
  c->srcW = r ? r->width : 0;
  c->srcH = r ? r->height : 0;
  c->x = x;
  c->y = y;
  c->order = order;
  c->shown = 1;
  c->changed = 1;
  return c;
}

void TESTsolidSurface(int slot, int w, int h, uint32_t colour) {
  DXGLmakeSurf(slot, w, h, 0);
  DXGLfill(slot, nullptr, colour);
}
