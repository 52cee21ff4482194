// Script commands that steer the composition: overlays, full redraws, no
// drawing, waiting for a drawn frame, drawing a cell at once, blanking and
// shaking the screen, and the hit test.
#include "platform/display/display.h"
#include "scene/cells/cell_draw.h"
#include "scene/cells/composition.h"
#include "scene/cells/hit_test.h"
#include "scene/cells/commands.h"
#include "script/commands/handlers.h"
#include "shared/registers.h"
#include "script/vm/cells.h"
#include "script/vm/vm.h"

void EXEOvlCtrl(ArgFrame* frame) {
  int32_t on = 0;
  SCRgetInt(frame, &on);
  ArgCursor = frame->cursor;
  OverlaysOff = on == 0 ? 1 : 0;
  RedrawAllFlag = 1;
}

void EXERedrawAll(ArgFrame* frame) {
  ArgCursor = frame->cursor;
  RedrawAllFlag = 1;
}

void EXEForceNoDraw(ArgFrame* frame) {
  int32_t value = 0;
  SCRgetInt(frame, &value);
  ArgCursor = frame->cursor;
  NoDrawFlag = value;
}

void EXERedrawWait(ArgFrame* frame) {
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  if (FrameDrawn == 0) ExecStatus |= ExecRepeatNextFrame;
}

void EXEWrite(ArgFrame* frame) {
  int32_t surface = 0, cell = -1;
  SCRgetInt(SCRgetInt(frame, &surface), &cell);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  if (cell >= 0 && cell < MainTaskId) CELLdraw(surface, cell, nullptr);
}

void EXEDispOff(ArgFrame* frame) {
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  for (int i = 0; i < MainTaskId; ++i) {
    if (CellRecord* c = CellTable[i]) {
      c->shown = 0;
      c->changed = 1;
    }
  }
  DXGLfill(BackBufferSlot, nullptr, 0);
  // The black must show even where no cell is drawn again.
  WholePresentFlag = 1;
}

void EXEScreenPos(ArgFrame* frame) {
  int32_t x = 0, y = 0;
  SCRgetInt(SCRgetInt(frame, &x), &y);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  // Every pixel moves: the next present cannot be a part of the screen.
  if (ScreenShake[0] != x || ScreenShake[1] != y) WholePresentFlag = 1;
  ScreenShake[0] = x;
  ScreenShake[1] = y;
}

void EXEFullScrMode(ArgFrame* frame) { ArgCursor = frame->count; }
void EXEScreenClip(ArgFrame* frame) { ArgCursor = frame->count; }

void EXEMChkChr(ArgFrame* frame) {
  int32_t reg = -1, cell = -1;
  SCRgetInt(SCRgetInt(frame, &reg), &cell);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  if (reg >= 0 && reg < RegisterCount) RegisterFile[reg] = static_cast<int32_t>(CELLhitTest(cell));
}
