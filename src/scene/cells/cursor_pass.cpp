// The cursor pass of the composition: the message-window wait icon and the
// software mouse cursor, drawn straight onto the back buffer from surface 998
// after their backgrounds are saved into surface 999 at the same places.
#include "scene/cells/cursor_tables.h"
#include "scene/scene_hooks.h"
#include "shared/calllog.h"
#include "shared/pacing.h"
#include "platform/display/display.h"
#include "platform/input/input.h"
#include "scene/cells/composition.h"
#include "platform/input/message_keys.h"
#include "scene/text/message_window.h"
#include "shared/arith.h"

int32_t CursorMode[3];
PictureCursorFrame PictureCursor[8][16];
int32_t CursorKindTable[CursorKindTableSize];
SceneHooksRec SceneHooks;

CursorSaveRec CursorSaveTable[CursorKindCount];
CursorAnimRec CursorAnimState[CursorKindCount];
int32_t WaitIconDrawn;

namespace {

constexpr int IconSurface = 998, SaveSurface = 999;
constexpr uint32_t IconKey = 0xFF00FF00u;

struct Icon {
  int kind;
  int32_t hotX, hotY;  // where the hot spot goes
  Rect frameRect, screenRect;
};

bool surfacesThere() { return DXGLisValid(IconSurface) && DXGLisValid(SaveSurface); }

// The kind named by an entry of CursorKindTable, or -1.
int kindAt(int64_t index) {
  if (index < 0 || index >= CursorKindTableSize) return -1;
  const int32_t kind = CursorKindTable[index];
  return kind >= 0 && kind < CursorKindCount ? kind : -1;
}

// Advances the kind's animation and places its current frame; false when the
// frame is outside the table (no icon).
bool animate(Icon* icon) {
  CursorAnimRec& st = CursorAnimState[icon->kind];
  if (st.frame < 0 || st.frame >= CursorFrameCount) return false;
  st.elapsed = ARIadd(st.elapsed, RequestedFrames);
  for (;;) {
    const PictureCursorFrame& f = PictureCursor[icon->kind][st.frame];
    // A frame without a positive duration is held.
    if (f.duration <= 0 || st.elapsed < f.duration) break;
    st.elapsed -= f.duration;
    const int64_t next = static_cast<int64_t>(st.frame) + f.step + 1;
    if (next < 0 || next >= CursorFrameCount) {
      st.frame = static_cast<int32_t>(next < 0 ? -1 : CursorFrameCount);
      st.elapsed = 0;
      return false;
    }
    st.frame = static_cast<int32_t>(next);
  }
  const PictureCursorFrame& f = PictureCursor[icon->kind][st.frame];
  icon->frameRect = Rect{f.x, f.y, ARIadd(f.x, f.width), ARIadd(f.y, f.height)};
  const int32_t left = ARIsub(icon->hotX, f.hotX), top = ARIsub(icon->hotY, f.hotY);
  icon->screenRect = Rect{left, top, ARIadd(left, f.width), ARIadd(top, f.height)};
  return true;
}

}  // namespace

int CELLrestoreCursors() {
  if (NoDrawFlag) return 0;
  int put = 0;
  for (CursorSaveRec& e : CursorSaveTable) {
    if (e.saveSurface > 0) {
      DXGLblit(e.saveSurface, &e.saveRect, e.screenSurface, &e.screenRect, NoColourKey);
      CELLappendDirtyRect(e.screenRect);
      put = 1;
    }
    e = CursorSaveRec{};
  }
  return put;
}

int CELLdrawCursors(int whole) {
  CALLrecord("CELLdrawCursors(0x%X)", static_cast<unsigned>(whole));
  Icon icons[2];
  int count = 0;
  if (!NoDrawFlag) {
    // The composition has restored them already; this is for a pass run alone.
    for (CursorSaveRec& e : CursorSaveTable) {
      if (!whole && e.saveSurface > 0) {
        DXGLblit(e.saveSurface, &e.saveRect, e.screenSurface, &e.screenRect, NoColourKey);
        CELLappendDirtyRect(e.screenRect);
      }
      e = CursorSaveRec{};
    }
    for (const MessageWindow& w : MessageWindowTable) {
      if (!w.waitIconShown) continue;
      const int kind = kindAt(static_cast<int64_t>(w.waitIconKind) + 1);
      if (((CurHideState >> 8) & 0xFF) == 0 && MsgHideState[2] == 0 && surfacesThere() && kind >= 0)
        icons[count++] = Icon{kind, w.waitIconX, w.waitIconY, {}, {}};
      break;
    }
  }
  if (CursorMode[0] != 0 && SceneHooks.updateCursor) SceneHooks.updateCursor(0);
  if (NoDrawFlag) return 0;
  if (CursorMode[0] == 0) {
    const bool wanted =
        CursorMode[2] != 0 || (CursorMode[1] != 0 && (CurHideState & 0xFF) == 0 && (MsgHideState[2] & 0xFF) == 0);
    const int kind = kindAt(0);
    if (wanted && surfacesThere() && kind >= 0)
      icons[count++] = Icon{kind, InputState.mouseX, InputState.mouseY, {}, {}};
  }
  int drawn = 0;
  for (int i = 0; i < count; ++i)
    if (animate(&icons[i])) icons[drawn++] = icons[i];
  if (drawn == 0) {
    if (WaitIconDrawn) RedrawAllFlag = 1;
    WaitIconDrawn = 0;
    return 0;
  }
  WaitIconDrawn = 1;
  for (int i = 0; i < drawn; ++i) {
    CursorSaveRec& e = CursorSaveTable[icons[i].kind];
    e.iconSurface = IconSurface;
    e.iconRect = icons[i].frameRect;
    e.saveSurface = SaveSurface;
    e.saveRect = icons[i].frameRect;
    e.screenSurface = BackBufferSlot;
    e.screenRect = icons[i].screenRect;
    DXGLblit(BackBufferSlot, &e.screenRect, SaveSurface, &e.saveRect, NoColourKey);
  }
  for (int i = 0; i < drawn; ++i) {
    DXGLblit(IconSurface, &icons[i].frameRect, BackBufferSlot, &icons[i].screenRect, IconKey);
    CELLappendDirtyRect(icons[i].screenRect);
  }
  return 1;
}
