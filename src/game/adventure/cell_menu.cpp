// One frame of a cell menu: the hover highlights, the message windows' hide
// and show requests, the confirm and cancel decisions and the cursor keys.
#include "game/adventure/cell_menu.h"

#include <algorithm>
#include <cstring>

#include "compositor/ext_halve.h"
#include "game/adventure/cell_buttons.h"
#include "game/adventure/cursor.h"
#include "game/adventure/excmd.h"
#include "platform/display/surfaces.h"
#include "platform/input/input.h"
#include "platform/input/message_keys.h"
#include "scene/cells/cmd_support.h"
#include "scene/cells/hit_test.h"
#include "scene/text/message_cmds.h"
#include "shared/arith.h"

MenuStateRecord MenuState;
MenuStateRecord SMenuState;
// Started 0 makes the next frame count as a menu's first; armed holds the item a press landed on,
// -1 for none.
MenuRunWords MenuRun = {0, -1};
MenuRunWords SMenuRun = {0, -1};

namespace {

constexpr uint32_t ConfirmButtons = (1u << 4) | (1u << 14) | (1u << 15);
constexpr uint32_t CancelButton = 1u << 5;
constexpr uint32_t BackKeys = (1u << 0) | (1u << 2) | (1u << 30);
constexpr uint32_t ForwardKeys = (1u << 1) | (1u << 3) | (1u << 31);

// The bit is a position in flags, so each way of cancelling can have its sound switched on by
// itself.
void cancelSound(uint32_t flags, int bit) {
  if (flags & (1u << bit)) SYSplayCancel();
}

void showCell(int cell) {
  if (CellRecord* c = SCNcell(cell)) {
    c->shown = 1;
    c->changed = 1;
  }
}
void hideCell(int cell) {
  if (CellRecord* c = SCNcell(cell)) {
    c->shown = 0;
    c->changed = 1;
  }
}
void showItem(MenuStateRecord& m, int i) {
  showCell(m.itemCells[i]);
  m.itemStatus[i] = (m.itemStatus[i] | MenuItemShownByMenu) & ~MenuItemHiddenByMenu;
}
void hideItem(MenuStateRecord& m, int i) {
  hideCell(m.itemCells[i]);
  m.itemStatus[i] = (m.itemStatus[i] | MenuItemHiddenByMenu) & ~MenuItemShownByMenu;
}
bool cellShown(int cell) {
  const CellRecord* c = SCNcell(cell);
  return c && c->shown != 0;
}

// A saved count may be anything; MenuCSet never fills more than 16.
int activeCount(const MenuStateRecord& m) { return std::clamp<int32_t>(m.activeCount, 0, MenuActiveMax); }

// Goes through the whole record rather than the caller's item count; items with value 0 keep their
// cells and status.
void hideAllItems(MenuStateRecord& m) {
  for (int i = 0; i < MenuItemCount; ++i)
    if (m.itemValues[i] != 0) hideItem(m, i);
}

bool surfaceExists(int32_t slot) { return SURFget(DXGLmapSlot(slot)) != nullptr; }

// Whether the mouse is on a hover pixel of the item's cell: the cell's
// picture switched to a hover surface (the second one takes its source
// position from the cell's work registers 0 and 1), key 0, then the record
// put back byte for byte.
bool itemHit(int cell, const MenuFrameArgs& a) {
  CellRecord* c = SCNcell(cell);
  if (!c) return false;
  const int64_t mx = InputState.mouseX, my = InputState.mouseY;
  // In 64 bits the subtraction cannot overflow. With x 100, anchorX 10 and srcW 50 the mouse hits
  // from 90 to 139; the right and bottom edges are outside.
  const int64_t left = int64_t{c->x} - c->anchorX, top = int64_t{c->y} - c->anchorY;
  if (mx < left || mx >= left + c->srcW || my < top || my >= top + c->srcH) return false;
  CellRecord saved;
  std::memcpy(&saved, c, sizeof saved);
  if (a.hoverSurface >= 0 && surfaceExists(a.hoverSurface)) {
    c->srcSurface = a.hoverSurface;
  } else if (a.hoverSurface2 >= 0 && surfaceExists(a.hoverSurface2)) {
    c->srcSurface = a.hoverSurface2;
    c->srcX = c->work[0];
    c->srcY = c->work[1];
  } else {
    // Nothing in the cell has been changed yet, so this exit needs no restore.
    return false;
  }
  c->colourKey = 0;
  const uint32_t r = CELLhitTest(cell);
  std::memcpy(c, &saved, sizeof saved);
  // Only the low 24 bits count: a pixel that is black there is no hit, whatever its top byte
  // holds.
  return (r & 0xFFFFFFu) != 0;
}

// Step 2 of the in-game menu: the message windows' hide and show requests
// take the menu's cells along. True when a request was served.
bool followWindows(MenuStateRecord& m, bool cursorHide) {
  uint32_t& hideRequest = MsgHideState[0];
  uint32_t& showRequest = MsgHideState[1];
  uint32_t& hidden = MsgHideState[2];
  const int active = activeCount(m);
  // A show request is served only while something is hidden, a hide request only while nothing is;
  // otherwise it stays pending. Each branch returns, so one call serves at most one of them.
  if ((cursorHide || hidden != 0) && showRequest != 0) {
    for (int k = 0; k < active; ++k)
      if (!cellShown(m.activeCells[k])) showCell(m.activeCells[k]);
    for (int i = 0; i < MenuItemCount; ++i) {
      if (m.itemValues[i] == 0) continue;
      const bool shown = cellShown(m.itemCells[i]);
      if ((m.itemStatus[i] & MenuItemNoHighlight) && shown) hideItem(m, i);
      else if ((m.itemStatus[i] & MenuItemPinned) && !shown) showItem(m, i);
    }
    showRequest = 0;
    hidden = 0;
    ActiveTextSmoothOff = SavedTextSmoothOff;
    return true;
  }
  if (!cursorHide && hidden == 0 && hideRequest != 0) {
    for (int k = 0; k < active; ++k)
      if (cellShown(m.activeCells[k])) hideCell(m.activeCells[k]);
    hideAllItems(m);
    SavedTextSmoothOff = ActiveTextSmoothOff;
    // The request's non-zero value becomes the hidden mark, which makes the caller treat the menu
    // as blind in this same frame.
    hidden = hideRequest;
    hideRequest = 0;
    return true;
  }
  return false;
}

// Cyclic search from `start` for the next choosable item; -1 when only the
// start is left.
int stepItem(const MenuStateRecord& m, int n, int start, int dir) {
  // Adding n keeps the remainder from going negative: with n 4, start 0 and dir -1 the first item
  // tried is 3. Needs n above 0 and start within 0 to n - 1.
  for (int k = (start + dir + n) % n; k != start; k = (k + dir + n) % n)
    if ((m.itemStatus[k] & (MenuItemDefined | MenuItemDisabled)) == MenuItemDefined) return k;
  return -1;
}

// The pointer onto an item's cell, a quarter of its smaller side inside.
void pointAt(int cell) {
  const CellRecord* c = SCNcell(cell);
  if (!c) return;
  const int32_t q = std::min(c->srcW, c->srcH) / 4;
  INPwarpCursor(ARIadd(c->x, q), ARIadd(c->y, q));
}

// The cursor is refreshed only on a change, so the system menu can ask for it every frame.
void setForcedCursor(int32_t on) {
  if (CursorMode[2] == on) return;
  CursorMode[2] = on;
  INPupdateCursor(1);
}

}  // namespace

// Runs one frame and asks for another through ExecRepeatNextFrame. A decision goes through finish,
// which writes the chosen index or -1 and leaves that flag unset, so the order of the checks below
// decides which outcome wins when several apply.
void MENUcellFrame(bool system, const MenuFrameArgs& a) {
  MenuStateRecord& m = system ? SMenuState : MenuState;
  MenuRunWords& run = system ? SMenuRun : MenuRun;
  // More than 32 items would read past the record.
  const int n = std::clamp<int32_t>(a.count, 0, MenuItemCount);
  if (system) setForcedCursor(1);
  auto finish = [&](int32_t result) {
    REGset(a.resultRegister, result);
    run.started = 0;
    run.armed = -1;
    if (system) setForcedCursor(0);
  };
  auto cancel = [&](int soundBit) {
    cancelSound(a.flags, soundBit);
    finish(-1);
  };

  if (run.started == 0) {
    const int active = activeCount(m);
    for (int k = 0; k < active; ++k)
      if (CellRecord* c = SCNcell(m.activeCells[k])) c->changed = 1;
    run.started = 1;
  }
  const bool cursorHide = (CurHideState & 0xFF0000FFu) != 0;
  if (!system && followWindows(m, cursorHide)) {
    // Serving a request drops a half-made click and makes the next frame mark the active cells as
    // changed again.
    run.armed = -1;
    run.started = 0;
  }
  // Read after followWindows, which may just have set or cleared the hidden mark.
  const bool blind = cursorHide || MsgHideState[2] != 0;

  int highlighted = -1;
  for (int i = 0; i < n; ++i) {
    uint32_t& st = m.itemStatus[i];
    st = (st & ~(MenuItemShownByMenu | MenuItemHoveredNow | (1u << 15))) | MenuItemHiddenByMenu;
    if (blind || m.itemValues[i] == 0) continue;
    const int cell = m.itemCells[i];
    if (!SCNcell(cell)) continue;
    const bool shown = cellShown(cell);
    if (itemHit(cell, a)) {
      // Later items overwrite earlier ones, so where cells overlap the highest index wins. An item
      // marked no-highlight still counts here and can be chosen; it is just not shown.
      highlighted = i;
      st |= MenuItemHoveredNow;
      if (!(st & MenuItemNoHighlight) && !shown) {
        // Sounds only when the item goes from hidden to shown, not on every frame the mouse rests
        // on it.
        if (a.flags & 1u) SYSplayMove();
        showItem(m, i);
      }
    } else if (!(st & MenuItemPinned)) {
      if (shown) hideItem(m, i);
    } else if (!shown) {
      showItem(m, i);
    }
  }

  // The in-game menu waits here without reading input; the system menu goes on with nothing
  // highlighted, so it can still be cancelled.
  if (!system && blind) {
    ExecStatus |= ExecRepeatNextFrame;
    return;
  }

  const InputStateRec& in = InputState;
  // A click that a cell button takes is not the menu's.
  const bool buttonHovered = !system && REGget(ButtonHoverRegister) != 0;
  const bool pressed = (in.buttonsPressed & ConfirmButtons) && !(buttonHovered && (in.mousePressed & 1u));
  const bool released = (in.buttonsReleased & ConfirmButtons) && !(buttonHovered && (in.mouseReleased & 1u));
  // Comes before the release check, so a press and release within one frame still choose the item.
  // A press beside the items disarms.
  if (pressed) run.armed = highlighted;
  if (released) {
    // Press and release must meet on the same item: pressing on 2 and releasing on 3 chooses
    // neither.
    if (highlighted >= 0 && highlighted == run.armed &&
        (m.itemStatus[highlighted] & (MenuItemDefined | MenuItemDisabled)) == MenuItemDefined) {
      if (a.flags & 2u) SYSplayOk();
      hideAllItems(m);
      finish(highlighted);
      return;
    }
    // Reached when the release missed the armed item or that item cannot be chosen; a press that
    // began off the items does not cancel here.
    if ((a.flags & 0x40u) && run.armed >= 0) return cancel(7);
  }
  if ((in.buttonsReleased & CancelButton) && (a.flags & 4u)) return cancel(3);
  if (a.flags & 0x10u) {
    const int32_t x = in.mouseX, y = in.mouseY;
    // Tested every frame without a click, so merely leaving the rectangle cancels; its right and
    // bottom edges count as outside.
    if (x < m.rect[0] || x >= m.rect[2] || y < m.rect[1] || y >= m.rect[3]) return cancel(5);
  }

  // stepItem divides by n, so an empty menu must skip the keys.
  if (n > 0) {
    int start = highlighted;
    int found = -1;
    if (in.buttonsRepeatA & BackKeys) {
      // With nothing highlighted, going back from 0 tries the last item first, and going forward
      // from n - 1 tries item 0.
      if (start < 0) start = 0;
      found = stepItem(m, n, start, -1);
    }
    if (in.buttonsRepeatA & ForwardKeys) {
      if (start < 0) start = n - 1;
      found = stepItem(m, n, start, 1);
    }
    // Only the pointer moves now; the highlight follows when a later frame's hit test finds it
    // there.
    if (found >= 0) pointAt(m.itemCells[found]);
  }

  if (!system && (a.flags & 0x8000u)) {
    // Returns -2 for undecided instead of repeating. The run words are not reset, so an armed
    // press survives until the next call.
    REGset(a.resultRegister, -2);
    return;
  }
  ExecStatus |= ExecRepeatNextFrame;
}

// Forgets only the run's progress; the items and cells in MenuState stay defined.
void MENUendInGameRun() { MenuRun = {0, -1}; }

void MENUresetCellMenus() {
  MenuState = {};
  SMenuState = {};
  MenuRun = SMenuRun = {0, -1};
  MWBTreset();
}
