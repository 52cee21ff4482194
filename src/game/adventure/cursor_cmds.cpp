// The mouse and cursor commands: which cursor shows, where the pointer is and
// where it may go, and the picture cursors drawn by the composition.
#include "game/adventure/commands.h"
#include "game/adventure/cursor.h"
#include "platform/display/display.h"
#include "platform/display/picture_load.h"
#include "platform/input/input.h"
#include "scene/cells/composition.h"
#include "shared/environment.h"

namespace {

constexpr int32_t ForceShow = 0xFF;

}  // namespace

void EXEMouse(ArgFrame* frame) {
  int32_t mode = 0;
  char name[PathSize] = "";
  SCRgetInt(frame, &mode);
  SCRgetStr(frame, name, sizeof name);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  if (mode == ForceShow) CursorMode[2] = 1;
  else if (mode == -ForceShow) CursorMode[2] = 0;
  else CursorMode[1] = mode;
  if (name[0] != 0) INPloadCursor(name);
  INPupdateCursor(0);
}

void EXEMPos(ArgFrame* frame) {
  int32_t v[2] = {0, 0};
  ADVfetchInts(frame, v, 2);
  if (SCRreplayGuard()) return;
  INPwarpCursor(v[0], v[1]);
}

// In a window the pointer stays free: the desktop around it is the player's.
void EXEMClip(ArgFrame* frame) {
  int32_t v[4] = {0, 0, 0, 0};  // x, y, width, height
  ADVfetchInts(frame, v, 4);
  if (SCRreplayGuard()) return;
  if (!(DisplayDevice.flags & 4u)) return;
  const InputClipRect r{v[0], v[1], v[2], v[3]};
  INPsetCursorClip(&r, 1);
  const int64_t x = int64_t{v[0]} + v[2] / 2, y = int64_t{v[1]} + 8;
  INPwarpCursor(static_cast<int>(x > INT32_MAX ? INT32_MAX : x), static_cast<int>(y > INT32_MAX ? INT32_MAX : y));
}

// No re-display guard: a page shown again still leaves the cursor reset.
void EXEMouseReset(ArgFrame* frame) {
  ADVfetchInts(frame, nullptr, 0);
  INPresetCursor();
}

void EXECurCtrl(ArgFrame* frame) {
  int32_t head[2] = {0, 0};  // ignored, code
  ADVfetchInts(frame, head, 2);
  char name[PathSize] = "";
  int32_t v[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (head[1] == 0x101) {
    SCRgetStr(frame, name, sizeof name);
    ArgCursor = frame->cursor;
  } else if (head[1] == 0x103) {
    ADVfetchInts(frame, v, 10);
  } else if (head[1] == 0x203) {
    ADVfetchInts(frame, v, 2);
  }
  if (SCRreplayGuard()) return;
  switch (head[1]) {
    case 0x101:
      INPresetCursor();
      // The cursor pictures, and the save area the composition fills.
      DXGLloadSurf(998, name, 0, -1);
      DXGLloadSurf(999, name, 0, -1);
      INPupdateCursor(1);
      break;
    case 0x103: {
      // kind, frame, x, y, width, height, hot-spot x, hot-spot y, duration, step
      if (v[0] < 0 || v[0] >= CursorKindCount || v[1] < 0 || v[1] >= CursorFrameCount) return;
      PictureCursor[v[0]][v[1]] = PictureCursorFrame{v[8], v[9], v[2], v[3], v[4], v[5], v[6], v[7]};
      INPupdateCursor(1);
      break;
    }
    case 0x203:
      if (v[0] < 0 || v[0] >= CursorKindTableSize) return;
      CursorKindTable[v[0]] = v[1];
      break;
    default: break;
  }
}
