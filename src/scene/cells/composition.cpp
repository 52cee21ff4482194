#include "scene/cells/composition.h"

#include <algorithm>

#include "shared/calllog.h"
#include "platform/display/display.h"
#include "platform/movie/movie.h"
#include "scene/cells/cell_draw.h"
#include "script/vm/cells.h"
#include "shared/arith.h"

DrawListRec DrawList;
uint32_t DirtyGroupMask;
DirtyRectListRec DirtyRectList;
int32_t RedrawAllFlag;
int32_t RedrawRequest;
int32_t FrameDrawn;
int32_t OverlaysOff;

namespace {

constexpr int32_t PlainMode = 0, SpriteMode = 2, KeeperMode = 3;

bool isPlain(const CellRecord* c) {
  return c->overlayMode == PlainMode || (OverlaysOff && c->overlayMode == SpriteMode);
}

void drawListed(int cell) {
  const CellRecord* c = CELLget(cell);
  if (c) CELLdraw(c->dstSurface, cell, nullptr);
}

}  // namespace

void CELLappendDirtyRect(const Rect& r) {
  if (DirtyRectList.count >= 0 && DirtyRectList.count < DirtyRectMax)
    DirtyRectList.rects[DirtyRectList.count++] = r;
  else
    DirtyRectList.overflow = 1;
}

void CELLbuildDrawList() {
  CALLrecord("CELLbuildDrawList");
  DrawList.count = DrawList.overlayCount = 0;
  DirtyGroupMask = 0;
  if (NoDrawFlag) return;
  for (int i = 0; i < DrawListMax; ++i) {
    const CellRecord* c = CellTable[i];
    if (c && isPlain(c) && (c->changed || RedrawAllFlag)) DirtyGroupMask |= c->groupA;
  }
  for (int i = 0; i < DrawListMax; ++i) {
    const CellRecord* c = CellTable[i];
    if (!c) continue;
    if (!OverlaysOff && (c->overlayMode == SpriteMode || c->overlayMode == KeeperMode)) {
      DrawList.cells[DrawList.count++] = i;
      ++DrawList.overlayCount;
    } else if (isPlain(c) && (RedrawAllFlag || c->changed || (c->groupB & DirtyGroupMask))) {
      DrawList.cells[DrawList.count++] = i;
    }
  }
}

void CELLsortDrawList() {
  CALLrecord("CELLsortDrawList");
  if (NoDrawFlag) return;
  // The keys (order, cell number) are unique, so any sort gives one result.
  std::sort(DrawList.cells, DrawList.cells + DrawList.count, [](int32_t a, int32_t b) {
    const int32_t oa = CellTable[a]->order, ob = CellTable[b]->order;
    return oa != ob ? oa < ob : a < b;
  });
}

void CELLredrawByMode(uint32_t mask) {
  for (int i = 0; i < DrawList.count; ++i) {
    const int cell = DrawList.cells[i];
    const CellRecord* c = CELLget(cell);
    if (!c) continue;
    const bool inMask = c->overlayMode >= 0 && c->overlayMode < 32 && (mask & (1u << c->overlayMode));
    if (inMask || (OverlaysOff && c->overlayMode == SpriteMode)) drawListed(cell);
  }
}

int CELLredrawChanged() {
  CALLrecord("CELLredrawChanged");
  if (NoDrawFlag) return 0;
  if (DrawList.count <= DrawList.overlayCount) return 0;
  CELLredrawByMode(1);
  return 1;
}

int CELLdrawOverlays(int whole) {
  CALLrecord("CELLdrawOverlays(0x%X)", static_cast<unsigned>(whole));
  if (NoDrawFlag || OverlaysOff) return 0;
  if (RedrawAllFlag) whole = 1;
  int drew = whole != 0;
  // Restore: the keepers put back what they saved where their partners were.
  if (!whole) {
    for (int i = 0; i < DrawList.count; ++i) {
      const CellRecord* c = CELLget(DrawList.cells[i]);
      if (c && c->overlayMode == SpriteMode && c->changed) drew = 1;
    }
    for (int i = 0; i < DrawList.count; ++i) {
      const int cell = DrawList.cells[i];
      const CellRecord* k = CELLget(cell);
      if (!k || k->overlayMode != KeeperMode) continue;
      if (!drew && ((k->shown == 1 && !k->changed) || (k->shown == 0 && k->changed))) continue;
      CELLdraw(k->dstSurface, cell, nullptr);
      CELLappendDirtyRect(LastDrawRect);
      drew = 1;
    }
  }
  // Grab: each keeper saves the screen under its partner's new place.
  for (int i = 0; i < DrawList.count; ++i) {
    const int cell = DrawList.cells[i];
    CellRecord* k = CELLget(cell);
    if (!k || k->overlayMode != KeeperMode) continue;
    const CellRecord* p = CELLget(k->partner);
    if (!p) continue;
    k->x = p->x;
    k->y = p->y;
    k->changed = (k->shown != 0 && !p->changed) ? 0 : 1;
    k->shown = p->shown;
    if (!p->shown) continue;
    if (!k->changed && !whole) continue;
    const CellRecord saved = *k;
    k->srcSurface = BackBufferSlot;
    k->srcX = ARIsub(saved.x, saved.anchorX);
    k->srcY = ARIsub(saved.y, saved.anchorY);
    k->anchorX = k->anchorY = 0;
    k->x = saved.srcX;
    k->y = saved.srcY;
    k->zoomX = k->zoomY = 1.0f;
    k->alpha = 255;
    k->alphaMode = 0;
    k->tone = 255;
    k->toneColour = 0;
    k->colourKey = NoColourKey;
    k->shown = 1;
    k->changed = 1;
    CELLdraw(saved.srcSurface, cell, nullptr);
    if (CellRecord* again = CELLget(cell)) *again = saved;
  }
  // Sprites.
  for (int i = 0; i < DrawList.count; ++i) {
    const int cell = DrawList.cells[i];
    const CellRecord* s = CELLget(cell);
    if (!s || s->overlayMode != SpriteMode || !s->shown || !(s->changed || drew)) continue;
    CELLdraw(s->dstSurface, cell, nullptr);
    CELLappendDirtyRect(LastDrawRect);
    drew = 1;
  }
  return drew;
}

void CELLclearDirty() {
  CALLrecord("CELLclearDirty");
  if (NoDrawFlag) return;
  for (int i = 0; i < DrawList.count; ++i) {
    CellRecord* c = CELLget(DrawList.cells[i]);
    if (c && c->overlayMode != KeeperMode) c->changed = 0;
  }
}

void CELLcompose() {
  BackBufferToggle = 0;
  CELLbuildDrawList();
  CELLsortDrawList();
  if (MOVpollEvents() != 0) RedrawAllFlag = 1;
  const int whole = CELLredrawChanged();
  DirtyRectList.count = 0;
  DirtyRectList.overflow = 0;
  int drew = CELLdrawOverlays(whole);
  // Cleared here, not after presenting: the cursor pass may ask for a redraw.
  RedrawAllFlag = 0;
  if (CELLdrawCursors(whole || drew ? 1 : 0) == 1) drew = 1;
  CELLclearDirty();
  if (whole) {
    DXGLflip(BackBufferToggle, nullptr, 1);
  } else if (drew) {
    if (DirtyRectList.count <= 0 || DirtyRectList.overflow)
      DXGLflip(BackBufferToggle, nullptr, 1);
    else
      DXGLflip(BackBufferToggle, DirtyRectList.rects, DirtyRectList.count);
  }
  FrameDrawn = 1;
}

void CELLcomposeThumbnail() {
  CELLbuildDrawList();
  CELLsortDrawList();
  if (MOVpollEvents() != 0) RedrawAllFlag = 1;
  const int whole = CELLredrawChanged();
  DirtyRectList.count = 0;
  DirtyRectList.overflow = 0;
  CELLdrawOverlays(whole);
  CELLdrawCursors(whole);
  CELLclearDirty();
}
