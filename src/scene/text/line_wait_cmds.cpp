/*
 * Moves the pen to new lines, clears a message window back to its base settings, and holds the
 * script during click and timed waits. Each command selects its window with TXCselect and reads
 * its arguments with TXCread before acting. A wait does not loop here: it sets ExecRepeatNextFrame
 * and is run again, keeping its progress in the window's waitState and waitIconShown or in the
 * task's waitCounter. Pen positions are held multiplied by the text scale, while the trackers and
 * the wait icon use unscaled units, hence the divisions by TXTtextScale.
 */
#include "scene/text/line_wait_cmds.h"

#include <algorithm>

#include "compositor/ext_halve.h"
#include "platform/display/display.h"
#include "platform/display/surfaces.h"
#include "platform/input/input.h"
#include "platform/input/message_keys.h"
#include "scene/text/faces.h"
#include "scene/text/fonts.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "scene/text/msgtext_family.h"
#include "scene/text/text_draw.h"
#include "scene/text/text_settings.h"
#include "script/vm/vm.h"
#include "shared/arith.h"
#include "shared/pacing.h"
#include "shared/play_mode.h"

namespace {

// A tracker that holds no drawn text yet starts again at the pen.
void followPen(const MessageWindow& w, int32_t s) {
  // The pen is scaled and the trackers are not: a penX of 64 at scale 2 becomes 32.
  const int32_t x = ARIdiv(w.penX, s), y = ARIdiv(w.penY, s);
  for (TextTracker* t : {&TextCursor, &WindowTextExtent}) {
    // Equal opposite edges mean an empty box, which may be moved. A box that already covers text
    // must keep its edges, or the recorded extent would lose that text. The first and last
    // positions are tested separately in the same way.
    if (t->left == t->right && t->top == t->bottom) t->left = t->right = x, t->top = t->bottom = y;
    if (t->firstX == t->lastX && t->firstY == t->lastY) t->firstX = t->lastX = x, t->firstY = t->lastY = y;
  }
}

void fill(int surface, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) {
  const Rect rect{l, t, r, b};
  DXGLfill(surface, &rect, colour);  // clipped; an empty or inverted one fills nothing
}

// The area (l, t, r, b) outside the face area f, as four bands.
void clearAround(int surface, const Rect& a, const Rect& f, uint32_t colour) {
  // For an area from 0 to 100 and a face from 20 to 60 down the page, the bands are 0-20 above,
  // 20-60 on each side and 60-100 below. An all-zero face leaves the first three bands empty, and
  // the last one covers the whole area.
  const int32_t ft = std::min(f.top, a.bottom), fb = std::min(f.bottom, a.bottom);
  fill(surface, a.left, a.top, a.right, ft, colour);
  fill(surface, a.left, ft, std::min(f.left, a.right), fb, colour);
  fill(surface, std::max(f.right, a.left), ft, a.right, fb, colour);
  fill(surface, a.left, std::max(f.bottom, a.top), a.right, a.bottom, colour);
}

void clearWindow(const MessageWindow& w, bool whole, int32_t s) {
  CellRecord* cell = MSGwindowCell(w);
  if (!cell) return;
  const SurfRec* src = SURFget(cell->srcSurface);
  const bool replay = SCRreplayGuard();
  // These starting values serve a replayed page: the area is the full surface and the face is
  // empty, so clearAround wipes everything, just as a whole clear does.
  Rect area{0, 0, src->width, src->height}, face{0, 0, 0, 0};
  if (!whole && !replay) {
    // The source size counts in full at scale 2 and by half at scale 1: a srcW of 800 clears 800
    // or 400 pixels across. The scale passed in must be the one the old text was drawn at.
    area = Rect{cell->srcX, cell->srcY, ARIadd(cell->srcX, ARIdiv(ARImul(cell->srcW, s), 2)),
                ARIadd(cell->srcY, ARIdiv(ARImul(cell->srcH, s), 2))};
    // The window has two face areas, and a nonzero first word of PageFace selects the second.
    const int set = PageFace[0] != 0 ? 1 : 0;
    face = Rect{ARImul(w.faceClearX[set], s), ARImul(w.faceClearY[set], s),
                ARImul(ARIadd(w.faceClearX[set], w.faceClearW[set]), s),
                ARImul(ARIadd(w.faceClearY[set], w.faceClearH[set]), s)};
  }
  if (whole) DXGLfill(cell->srcSurface, &area, cell->colourKey);
  else clearAround(cell->srcSurface, area, face, cell->colourKey);
  cell->changed = 1;
}

void resetStyles(MessageWindow& w) {
  w.textColour = w.baseTextColour;
  w.backColour = w.baseBackColour;
  w.shadowColour = w.baseShadowColour;
  w.colour4 = w.baseColour4;
  w.colour5 = w.baseColour5;
  w.shadowFirst = w.baseShadowFirst;
  w.shadowLast = w.baseShadowLast;
  // The size mode must be in force before the styles are resolved, since it picks the member of a
  // negative style group. The resolved styles in turn must be set before the TXCmetric calls that
  // take them.
  ActiveTextSizeMode = TextSizeMode;
  w.style = FNTresolveStyle(w.baseStyle);
  w.width = TXCmetric(w.style, w.baseWidth, true);
  w.height = TXCmetric(w.style, w.baseHeight, false);
  w.pitch = TXCmetric(w.style, w.basePitch, true);
  w.lineHeight = TXCmetric(w.style, w.baseLineHeight, false);
  w.rubyTextColour = w.baseRubyTextColour;
  w.rubyBackColour = w.baseRubyBackColour;
  w.rubyShadowColour = w.baseRubyShadowColour;
  w.rubyColour4 = w.baseRubyColour4;
  w.rubyColour5 = w.baseRubyColour5;
  w.rubyShadowFirst = w.baseRubyShadowFirst;
  w.rubyShadowLast = w.baseRubyShadowLast;
  w.rubyStyle = FNTresolveStyle(w.baseRubyStyle);
  w.rubyPitch = TXCmetric(w.rubyStyle, w.baseRubyPitch, true);
  w.rubyLineHeight = TXCmetric(w.rubyStyle, w.baseRubyLineHeight, false);
}

// A smooth-text switch takes effect at the clear: the area goes in the old
// scale, the pen and everything after it in the new one.
void clearAndReset(ArgFrame* f, bool whole) {
  MessageWindow& w = TXCselect();
  TXCread(f, nullptr, 0);
  // The old scale has to be read before ActiveTextSmoothOff changes. Clearing at the new scale
  // could miss part of the old text or wipe too much.
  const int32_t oldScale = TXTtextScale();
  ActiveTextSmoothOff = TextSmoothOff;
  const int32_t s = TXTtextScale();
  clearWindow(w, whole, oldScale);
  w.indentColumn = 0;
  // Unscaled origin and offsets are summed first and then scaled: 10 + 0 + 2 at scale 2 puts the
  // indent at 24. The pen starts from the same value.
  w.indentX = ARImul(ARIadd(ARIadd(w.originX, TextDrawOffsetB.x), TextDrawOffset.x), s);
  w.column = 0;
  w.penX = w.indentX;
  w.line = 0;
  w.penY = ARImul(ARIadd(ARIadd(w.originY, TextDrawOffsetB.y), TextDrawOffset.y), s);
  resetStyles(w);
  w.waitIconShown = 0;
  FACEplateStep(false);
  // Both trackers restart as empty at the unscaled pen, so the extent of the cleared text does not
  // carry over.
  for (TextTracker* t : {&TextCursor, &WindowTextExtent}) TXTresetTracker(t, ARIdiv(w.penX, s), ARIdiv(w.penY, s));
}

// Flags bits 0-2 (x) and 8-10 (y): leave the offset out, add the pen, add
// the window cell's position.
int32_t iconAxis(uint32_t bits, int32_t offset, int32_t pen, int32_t cellPos) {
  // With offset 5, pen 40 and cell position 100, bits 6 give 145, and bits 7 give 140 because bit
  // 0 drops the offset.
  int32_t v = (bits & 1) ? 0 : offset;
  if (bits & 2) v = ARIadd(v, pen);
  if (bits & 4) v = ARIadd(v, cellPos);
  return v;
}

void placeIcon(MessageWindow& w) {
  const int32_t s = TXTtextScale();
  // A missing window cell counts as position 0, so the icon is still placed.
  const CellRecord* cell = w.cellId >= 0 && w.cellId < MainTaskId ? CELLget(w.cellId) : nullptr;
  const auto flags = static_cast<uint32_t>(w.waitPosFlags);
  w.waitIconX = iconAxis(flags, w.waitPosX, ARIdiv(w.penX, s), cell ? cell->x : 0);
  // The shift brings bits 8-10 down to 0-2. iconAxis ignores higher bits, so the x call needs no
  // mask.
  w.waitIconY = iconAxis(flags >> 8, w.waitPosY, ARIdiv(w.penY, s), cell ? cell->y : 0);
  w.waitIconKind = static_cast<int32_t>((TXCpageArgs() >> 8) & 0xF);
}

bool advanceEnabled() { return (MsgKeyState & 2) != 0; }

// Each task has one counter, and a value below 1 starts a new wait, so the argument read on later
// frames does not restart a running one. With n = 3 and a 16 ms period it starts at 64 and falls
// to 48, 32, 16 and 0, so the script goes on in the fourth run. With n = 0 it goes on at once.
void timedWait(ArgFrame* f, bool keys) {
  MessageWindow& w = TXCselect();
  int32_t n = 0;
  TXCread(f, &n, 1);
  CellRecord* task = CurrentTask;
  if (!task) return;
  int32_t& left = task->waitCounter;
  if (left < 1) left = ARImul(FramePeriodMs, ARIadd(n, 1));
  int32_t step = FramePeriodMs;
  if (keys) {
    const uint32_t down = InputState.buttonsHeld | InputState.buttonsPressed;
    // Bit 5 is tested first, so it wins when both buttons are down. In the example of 64, bit 4
    // alone takes off 64 and ends the wait in one run.
    if (down & (1u << 5)) step = FramePeriodMs * 16;
    else if (down & (1u << 4)) step = FramePeriodMs * 4;
  }
  left = ARIsub(left, step);
  if (left > 0) {
    w.waitState = 1;
    ExecStatus |= ExecRepeatNextFrame;
  } else {
    left = 0;
  }
}

}  // namespace

bool MSGtakeHideRequest(MessageWindow& w) {
  if (MsgCursorCellCount <= 0 || (static_cast<uint32_t>(w.flags) & 0x80000000u)) return false;
  // A show request is taken only while the cells are hidden, and a hide request only while they
  // are not. MsgHideState[2] tells the two apart: it holds the request that hid them, or 0. A
  // request that does not fit stays pending.
  if (MsgHideState[2] != 0 && MsgHideState[1] != 0) {
    MSGshowListed(static_cast<int32_t>(MsgHideState[1]));
    MsgHideState[1] = 0;
    MsgHideState[2] = 0;
    ActiveTextSmoothOff = SavedTextSmoothOff;
    w.waitState = 0;
    return true;
  }
  if (MsgHideState[2] == 0 && MsgHideState[0] != 0) {
    MSGhideListed(static_cast<int32_t>(MsgHideState[0]));
    MsgHideState[2] = MsgHideState[0];
    SavedTextSmoothOff = ActiveTextSmoothOff;
    MsgHideState[0] = 0;
    // In EXEtxt_p this state makes a held advance button count only after it has been let go.
    w.waitState = 1;
    return true;
  }
  return false;
}

void EXEtxt_n(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  TXCread(f, nullptr, 0);
  const int32_t s = TXTtextScale();
  w.column = w.indentColumn;
  // indentX is already scaled and is copied as it is, but lineHeight is not: 24 at scale 2 moves
  // the pen down 48. followPen comes last so that empty trackers start on the new line.
  w.penX = w.indentX;
  w.line = ARIadd(w.line, 1);
  w.penY = ARIadd(w.penY, ARImul(w.lineHeight, s));
  FACEplateStep(true);
  followPen(w, s);
}

void EXEtxt_eh(ArgFrame* f) { clearAndReset(f, false); }
void EXEtxt_ea(ArgFrame* f) { clearAndReset(f, true); }

// Waits for a fresh press of the advance buttons with the wait icon shown.
// A button already down when the wait began must be let go first, and
// holding one never advances.
void EXEtxt_p(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  if (TXCread(f, nullptr, 0)) {
    w.waitState = 0;
    w.waitIconShown = 0;
    return;
  }
  // Hide handling comes before skipping and the buttons, so neither can end the wait while the
  // window is hidden.
  if (MSGtakeHideRequest(w)) {
    ExecStatus |= ExecRepeatNextFrame;
    return;
  }
  if ((((CurHideState >> 16) & 0xFF) != 0 || MsgHideState[2] != 0) &&
      !(static_cast<uint32_t>(w.flags) & 0x80000000u)) {
    // Holding the state at 1 means a button pressed while hidden must be released before it can
    // advance the text.
    w.waitState = 1;
    ExecStatus |= ExecRepeatNextFrame;
    return;
  }
  // Skipping removes the icon but does not finish the command here. It still repeats, and if
  // skipping stops, the next run begins a new wait with its icon.
  if (SkipActive != 0 || (PlayModeFlags & (1u << 11))) {
    w.waitState = 0;
    w.waitIconShown = 0;
    ExecStatus |= ExecRepeatNextFrame;
    return;
  }
  const uint32_t advance = MsgKeyCodes[1];
  // The first run shows the icon and notes whether the button is already down. If so, waitState
  // goes from 1 to 0 on release, and only a press in a later run ends the wait. With advancing
  // disabled in MsgKeyState, presses are ignored and the wait goes on.
  if (w.waitIconShown == 0 && w.waitState == 0) {
    w.waitState = advanceEnabled() && (InputState.buttonsHeld & advance) ? 1 : 0;
    w.waitIconShown = 1;
    placeIcon(w);
  } else if (w.waitState != 0) {
    if (!(InputState.buttonsHeld & advance)) w.waitState = 0;
  } else if (advanceEnabled() && (InputState.buttonsPressed & advance)) {
    w.waitState = 0;
    w.waitIconShown = 0;
    return;
  }
  ExecStatus |= ExecRepeatNextFrame;
}

void EXEtxt_w(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  TXCread(f, nullptr, 0);
  w.showRestAtOnce = 1;
}

void EXEtxt_r(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  TXCread(f, nullptr, 0);
  w.showRestAtOnce = 0;
}

void EXEtxt_t(ArgFrame* f) { timedWait(f, false); }
void EXEtxt_tk(ArgFrame* f) { timedWait(f, true); }

void EXEtxt_WaitPos(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  // Starting from the current values keeps any setting that TXCread leaves untouched. The new
  // placement is used when placeIcon next runs, so an icon already shown stays where it is.
  int32_t v[3] = {w.waitPosFlags, w.waitPosX, w.waitPosY};
  TXCread(f, v, 3);
  w.waitPosFlags = v[0];
  w.waitPosX = v[1];
  w.waitPosY = v[2];
}

// Moves a cell and the window cell with it; neither is marked changed.
void EXEtxt_vw(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  int32_t v[4] = {0, 0, 0, 0};
  TXCread(f, v, 4);
  CellRecord* moved = v[0] >= 0 && v[0] < MainTaskId ? CELLget(v[0]) : nullptr;
  CellRecord* window = w.cellId >= 0 && w.cellId < MainTaskId ? CELLget(w.cellId) : nullptr;
  // If either cell is missing, neither moves, which keeps the pair together.
  if (!moved || !window) return;
  // The differences must be taken before the cell is overwritten. Moving it from x 100 to 130
  // gives 30, which takes a window at 40 to 70; the order shifts in the same way.
  const int32_t dx = ARIsub(v[1], moved->x), dy = ARIsub(v[2], moved->y), dorder = ARIsub(v[3], moved->order);
  moved->x = v[1];
  moved->y = v[2];
  moved->order = v[3];
  window->x = ARIadd(window->x, dx);
  window->y = ARIadd(window->y, dy);
  window->order = ARIadd(window->order, dorder);
}
