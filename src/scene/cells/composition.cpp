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

// What the keepers' restore of this composition decided, for the overlay pass.
int RestoreDrew;

// Keepers deleted while holding a save: each restores once more, from a copy
// of its record, in the next composition.
constexpr int PendingRestoreMax = 16;
struct PendingRestore {
  int32_t cell;
  CellRecord rec;
};
PendingRestore PendingRestores[PendingRestoreMax];
int PendingRestoreCount;

// groupA of the deleted plain cells that were on the screen.
uint32_t DeletedGroupMask;

// Draws a deleted keeper's copy under its old number; the number may
// already hold a new cell, which is put back afterwards.
void drawPending(PendingRestore& p) {
  CellRecord* live = CellTable[p.cell];
  CellTable[p.cell] = &p.rec;
  CELLdraw(p.rec.dstSurface, p.cell, nullptr);
  CellTable[p.cell] = live;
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
  DirtyGroupMask |= DeletedGroupMask;
  DeletedGroupMask = 0;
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

int32_t WholePresentFlag;

void CELLforgetPending() {
  PendingRestoreCount = 0;
  DeletedGroupMask = 0;
  RestoreDrew = 0;
  WholePresentFlag = 0;
}

void CELLnoteDeleted(int cell) {
  if (cell < 0 || cell >= DrawListMax) return;
  const CellRecord* c = CellTable[cell];
  if (!c) return;
  if (!OverlaysOff && c->overlayMode == KeeperMode) {
    if (!c->shown) return;
    if (PendingRestoreCount >= PendingRestoreMax) {
      RedrawAllFlag = 1;
      return;
    }
    PendingRestores[PendingRestoreCount++] = PendingRestore{cell, *c};
    return;
  }
  if (!OverlaysOff && c->overlayMode == SpriteMode) {
    if (!c->shown && !c->changed) return;
    // Its keepers restore once more; the grab then finds the partner gone
    // (or hidden, when the number is made again) and they rest.
    for (int i = 0; i < DrawListMax; ++i) {
      CellRecord* k = CellTable[i];
      if (k && k->overlayMode == KeeperMode && k->partner == cell) k->changed = 1;
    }
    return;
  }
  // Hidden and changed: it was on the screen in the last composition.
  if (isPlain(c) && (c->shown || c->changed)) DeletedGroupMask |= c->groupA;
}

int CELLrestoreOverlays(int whole) {
  RestoreDrew = 0;
  if (NoDrawFlag) return 0;
  if (OverlaysOff) {
    // Overlays off redraws every cell; the saves are stale by then.
    PendingRestoreCount = 0;
    return 0;
  }
  if (RedrawAllFlag) whole = 1;
  int drew = whole != 0;
  for (int i = 0; i < DrawList.count; ++i) {
    const CellRecord* c = CELLget(DrawList.cells[i]);
    if (c && c->overlayMode == SpriteMode && c->changed) drew = 1;
  }
  for (int i = 0; i < PendingRestoreCount; ++i) {
    drawPending(PendingRestores[i]);
    CELLappendDirtyRect(LastDrawRect);
    drew = 1;
  }
  PendingRestoreCount = 0;
  // The keepers put back what they saved where their partners were.
  for (int i = 0; i < DrawList.count; ++i) {
    const int cell = DrawList.cells[i];
    CellRecord* k = CELLget(cell);
    if (!k || k->overlayMode != KeeperMode) continue;
    const bool gone = CELLget(k->partner) == nullptr;
    const bool rests = (k->shown == 1 && !k->changed) || (k->shown == 0 && k->changed);
    if (drew || !rests || (gone && k->shown)) {
      CELLdraw(k->dstSurface, cell, nullptr);
      CELLappendDirtyRect(LastDrawRect);
      drew = 1;
    }
    // Nothing of a missing partner is on the screen any more.
    if (gone) k->shown = k->changed = 0;
  }
  RestoreDrew = drew;
  return drew;
}

int CELLdrawOverlays(int whole) {
  CALLrecord("CELLdrawOverlays(0x%X)", static_cast<unsigned>(whole));
  const int restored = RestoreDrew;
  RestoreDrew = 0;
  if (NoDrawFlag || OverlaysOff) return 0;
  if (RedrawAllFlag) whole = 1;
  int drew = whole != 0 || restored;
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

namespace {

// Steps shared by the composition and the thumbnail: the list, the movie
// poll, the icons' and sprites' backgrounds put back, the plain pass. Returns
// whole; *restored is 1 when anything was put back.
int composeScene(int* restored) {
  CELLbuildDrawList();
  CELLsortDrawList();
  if (MOVpollEvents() != 0) RedrawAllFlag = 1;
  DirtyRectList.count = 0;
  DirtyRectList.overflow = 0;
  // Icons were drawn last, so they come off first.
  const int plain = !NoDrawFlag && DrawList.count > DrawList.overlayCount ? 1 : 0;
  *restored = CELLrestoreCursors();
  if (CELLrestoreOverlays(plain)) *restored = 1;
  return CELLredrawChanged();
}

}  // namespace

void CELLcompose() {
  BackBufferToggle = 0;
  int drew = 0;
  const int whole = composeScene(&drew);
  if (CELLdrawOverlays(whole)) drew = 1;
  // Cleared here, not after presenting: the cursor pass may ask for a redraw.
  RedrawAllFlag = 0;
  if (CELLdrawCursors(whole || drew ? 1 : 0) == 1) drew = 1;
  CELLclearDirty();
  // A moved or blanked screen shows everywhere, changed cells or not; while
  // the screen is moved a rectangle would be shown at its unmoved place.
  const bool shaken = ScreenShake[0] != 0 || ScreenShake[1] != 0;
  const int all = whole || (WholePresentFlag && !NoDrawFlag) || (drew && shaken);
  if (!NoDrawFlag) WholePresentFlag = 0;
  if (all) {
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
  int restored = 0;
  const int whole = composeScene(&restored);
  CELLdrawOverlays(whole);
  CELLdrawCursors(whole);
  CELLclearDirty();
}
