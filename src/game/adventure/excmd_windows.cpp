// The system windows run by the engine: the frame's drain of the request
// queue (opening, closing, quitting, snapshots) and the mouse and keys of
// every open interactive window.
#include <cstring>

#include "compositor/ext_params.h"
#include "game/adventure/cursor.h"
#include "game/adventure/excmd.h"
#include "game/adventure/globaldata.h"
#include "game/adventure/pages.h"
#include "game/adventure/syscmd.h"
#include "platform/input/input.h"
#include "platform/input/message_keys.h"
#include "platform/movie/movie.h"
#include "scene/cells/composition.h"
#include "scene/sound/pcm_channels.h"
#include "scene/sound/sys_voices.h"
#include "script/vm/cells.h"
#include "script/vm/flow.h"
#include "shared/arith.h"
#include "shared/calllog.h"
#include "shared/registers.h"

// Runs the pop-up windows once per frame: SYSupdateExCmd first drains the request queue, which
// opens and closes windows, then walks groups 1-15 upward and gives the pointer and keys to those
// both open and interactive. The windows live in the words of ExCmdTable, with the open state, the
// hovered buttons and part of the saved display state in word 0. A button chosen in a window only
// queues its request, so the next drain carries it out. The display state an open saves and
// changes is put back by the matching close.
int32_t ExitVoiceCode;

void SYSspeakVoiceCode(int32_t code) {
  if (code == 0) return;
  const int32_t v27 = SAVgetGlobalValue(27);
  int kind, variant;
  if (code >= 100) {
    // The last two digits are the kind and the rest the variant: 305 gives kind 5, variant 3.
    kind = code % 100;
    variant = code / 100;
  } else if (code > 0) {
    kind = code;
    variant = v27 == 1 ? -1 : v27;
  } else {
    // The sign matters only while global value 27 is 1: code 5 then plays kind 5 with -1, code -5
    // kind 5 with -3. With the value at 2, both use variant 2.
    kind = ARIneg(code);
    variant = v27 == 1 ? -3 : v27;
  }
  SNDplaySysVoice(SysVoiceChannel, kind, variant);
}

void SYSplayOk() { SNDplayLoadedPcm("SEok", 30, -1, -1, 100, 100); }
void SYSplayCancel() { SNDplayLoadedPcm("SEcancel", 29, -1, -1, 100, 100); }
void SYSplayMove() { SNDplayLoadedPcm("SEcmove", 31, -1, -1, 100, 100); }

namespace {

constexpr int FrameWords = 32;  // the frame cell's words
constexpr int ButtonWords = 64;
constexpr int MaskEffectKind = 3;  // extended draw 2, mask alpha

uint32_t flagsOf(int g) { return static_cast<uint32_t>(ExCmdTable[g][0]); }
void setFlags(int g, uint32_t f) { ExCmdTable[g][0] = static_cast<int32_t>(f); }
// The clamp to seven keeps button() inside the group: button 6 starts at word 64 + 64 * 6 = 448
// and ends at 511, the last word.
int buttonCount(int g) {
  const int32_t n = ExCmdTable[g][1];
  return n < 0 ? 0 : n > ExCmdButtonMax ? ExCmdButtonMax : n;
}
// Default button, -1 when word 2 names none of the seven.
int defaultButton(int g) {
  const int32_t d = ExCmdTable[g][2];
  return d >= 0 && d < ExCmdButtonMax ? d : -1;
}
const int32_t* button(int g, int i) { return &ExCmdTable[g][ButtonWords + ButtonWords * i]; }
// A window's cells are 0-1499; the main task's number and anything else
// count as missing.
CellRecord* windowCell(int32_t n) { return n >= 0 && n < MainTaskId ? CellTable[n] : nullptr; }

// Pointer target of a button's centre with its look at (x, y).
void warpToCentre(const int32_t* b, int32_t x, int32_t y) {
  // A cell's left edge is x less its anchor, so the centre is x + width / 2 - anchor: x 150, width
  // 100 and anchor -200 give 400.
  INPwarpCursor(ARIsub(ARIadd(x, b[5] / 2), b[7]), ARIsub(ARIadd(y, b[6] / 2), b[8]));
}

// Copies a look's source surface, rectangle and anchor into a cell; true
// when one of them differed.
bool takeLook(CellRecord* c, const int32_t* look) {
  int32_t* fields[7] = {&c->srcSurface, &c->srcX, &c->srcY, &c->srcW, &c->srcH, &c->anchorX, &c->anchorY};
  const int32_t want[7] = {look[0], look[3], look[4], look[5], look[6], look[7], look[8]};
  bool differs = false;
  for (int i = 0; i < 7; ++i) {
    differs |= *fields[i] != want[i];
    *fields[i] = want[i];
  }
  return differs;
}

// Makes a cell from a look: source, rectangle, anchor, mask effect or key.
CellRecord* makeCell(const int32_t* look, int32_t x, int32_t y, int32_t z, int32_t order) {
  const int32_t n = look[2];
  if (n < 0 || n >= MainTaskId) return nullptr;
  CellRecord* c = CELLcreate(n);
  if (!c) return nullptr;
  c->drawFlags = 0x7030301u;
  c->groupA = c->groupB = 0xFFFFFFFFu;
  takeLook(c, look);
  // This choice holds while the cell lives: giveLook changes the mask only of a cell that got the
  // effect here, and one made with a negative mask word keeps the colour key.
  if (look[1] >= 0) {
    c->effectRecord = DRAWallocExtParams(n);
    c->effectKind = MaskEffectKind;
    const int32_t params[5] = {look[1], 1, 0, 0, 0};
    for (int p = 0; p < 5; ++p) DRAWsetExtParam(c->effectRecord, p, params[p], 0);
  } else {
    c->colourKey = 0xFF00FF00u;
  }
  c->x = x;
  c->y = y;
  c->z = z;
  c->order = order;
  c->shown = 1;
  c->changed = 1;
  return c;
}

void openWindow(int g) {
  const int32_t* w = ExCmdTable[g];
  const int32_t* frame = &w[FrameWords];
  int32_t x = w[41], y = w[42];
  const int d = defaultButton(g);
  if ((flagsOf(g) & ExCmdCentreOnDefault) && d >= 0) {
    const int32_t* b = button(g, d);
    // Puts the default button's centre under the pointer. With button width 100, button anchor
    // -200, frame anchor 0 and the pointer at 400, x is -200 - 50 - 0 + 400 = 150, from which
    // warpToCentre gets 400 again.
    x = ARIadd(ARIsub(ARIsub(b[7], b[5] / 2), frame[7]), InputState.mouseX);
    y = ARIadd(ARIsub(ARIsub(b[8], b[6] / 2), frame[8]), InputState.mouseY);
  }
  // Kept on the screen by the frame's own rectangle.
  if (ARIsub(x, frame[7]) < 0) x = frame[7];
  if (ARIsub(y, frame[8]) < 0) y = frame[8];
  // A frame 300 wide with anchor 0 at x 600 would end at 900, so x becomes 500.
  if (ARIadd(ARIsub(frame[5], frame[7]), x) >= 800) x = ARIadd(ARIsub(frame[7], frame[5]), 800);
  if (ARIadd(ARIsub(frame[6], frame[8]), y) >= 600) y = ARIadd(ARIsub(frame[8], frame[6]), 600);
  makeCell(frame, x, y, w[43], w[44]);
  for (int i = 0; i < buttonCount(g); ++i) {
    const int32_t* b = button(g, i);
    makeCell(b, x, y, b[11], b[12]);
  }
  ExCmdMoviesSuspended[g] = MovieSuspendStack.depth < MovieSuspendDepth ? 1 : 0;
  if (ExCmdMoviesSuspended[g]) MOVsuspendAll();
  // Bits left from an earlier open are cleared first, since closeWindow restores from them but
  // leaves them set.
  uint32_t f = flagsOf(g) & ~(ExCmdCursorSaved | ExCmdOverlaysSaved);
  if (CursorMode[2] != 0) f |= ExCmdCursorSaved;
  CursorMode[2] = 1;
  INPupdateCursor(1);
  ExCmdTable[g][30] = static_cast<int32_t>(CurHideState);
  CurHideState |= (1u << 15) | (1u << 23);
  if ((f & ExCmdWarpToDefault) && d >= 0) warpToCentre(button(g, d), x, y);
  if (OverlaysOff != 0) f |= ExCmdOverlaysSaved;
  OverlaysOff = 1;
  RedrawAllFlag = 1;
  SYSspeakVoiceCode(w[3]);
  // The drain runs before the windows are handled in the same frame, so a click still recorded
  // here would act at once on the window just opened.
  InputState.buttonsPressed = InputState.buttonsReleased = InputState.buttonsHeld = 0;
  InputState.buttonsRepeatA = InputState.buttonsRepeatB = 0;
  setFlags(g, f | ExCmdOpen);
}

void closeWindow(int g) {
  const int32_t* w = ExCmdTable[g];
  if (windowCell(w[FrameWords + 2])) CELLdelete(w[FrameWords + 2]);
  for (int i = 0; i < buttonCount(g); ++i)
    if (windowCell(button(g, i)[2])) CELLdelete(button(g, i)[2]);
  if (ExCmdMoviesSuspended[g]) MOVresumeAll();
  ExCmdMoviesSuspended[g] = 0;
  const uint32_t f = flagsOf(g);
  CursorMode[2] = (f & ExCmdCursorSaved) ? 1 : 0;
  INPupdateCursor(1);
  CurHideState = static_cast<uint32_t>(w[30]);
  OverlaysOff = (f & ExCmdOverlaysSaved) ? 1 : 0;
  RedrawAllFlag = 1;
  setFlags(g, f & ~ExCmdOpen);
}

bool isOpen(int g) { return g >= 0 && g < ExCmdGroupCount && (flagsOf(g) & ExCmdOpen); }

// Queues the closes of the open windows g-15, highest first, behind the
// request being drained.
void closeFrom(int g) {
  if (g > 15) return;
  // Each close restores what its own open found, so a window opened on top must close before the
  // one beneath. With 3 and 15 open, request 0x3F0 alone in the queue becomes 0x3F0, 0xF00, 0x300.
  for (int w = 15; w >= g; --w) {
    if (!isOpen(w)) continue;
    int32_t word = w * 256;
    SYSexCmd(19, g, 1, &word);
  }
}

void drain() {
  if (ExCmdQueue.count > ExCmdQueueSize) ExCmdQueue.count = 0;  // not a count these operations made
  while (ExCmdQueue.count > 0) {
    const int32_t word = ExCmdQueue.words[0];
    const int code = word & 0xFF, g = (word >> 8) & 0xFF;
    const bool window = g < ExCmdGroupCount;
    switch (code) {
      case 0:
        if (window && isOpen(g)) closeWindow(g);
        break;
      case 1:
        if (window && !isOpen(g)) openWindow(g);
        break;
      case 0xF1:
        ExitVoiceCode = ExCmdTable[15][15 * ExCmdEntryWords + 28];
        RegisterFile[10] = 1;
        closeFrom(g);
        break;
      case 0xF2:
        SAVtakeThumbnail();
        ForcedJumpMask |= 1u << 25;
        closeFrom(g);
        break;
      case 0xFF:
        RegisterFile[10] = 1;
        closeFrom(g);
        break;
      case 0xF0:
        closeFrom(g);
        break;
      default:
        break;
    }
    // Read after the request has acted, and only for a window number, since the table has 16
    // groups. A stop leaves the remaining requests for the next frame.
    const bool stop = window && (flagsOf(g) & ExCmdDrainStop);
    // The word at the front is the first match of its own group, so index 0 removes exactly that
    // one, even after closeFrom has added words behind it.
    SYSexCmd(21, g, 0, nullptr);
    if (stop) break;
  }
}

// Gives a button cell a look, marking it changed only for a real change.
void giveLook(CellRecord* c, const int32_t* look) {
  if (takeLook(c, look)) c->changed = 1;
  if (c->effectKind == MaskEffectKind) DRAWsetExtParam(c->effectRecord, 0, look[1], 0);
}

bool under(const CellRecord* c, int32_t mx, int32_t my) {
  // Uses the rectangle of the look the cell has now, which a hover may have changed. The far edges
  // are outside: left 100 and width 50 hit 100 to 149.
  const int32_t left = ARIsub(c->x, c->anchorX), top = ARIsub(c->y, c->anchorY);
  return left <= mx && mx < ARIadd(left, c->srcW) && top <= my && my < ARIadd(top, c->srcH);
}

void showCells(int g, bool hide) {
  auto apply = [hide](CellRecord* c) {
    if (!c) return;
    if (hide && c->shown != 0) {
      c->shown = 0;
      c->changed = 1;
    } else if (!hide && c->shown == 0) {
      c->shown = 1;
      c->changed = 1;
    }
  };
  apply(windowCell(ExCmdTable[g][FrameWords + 2]));
  for (int i = 0; i < buttonCount(g); ++i) apply(windowCell(button(g, i)[2]));
}

// Where buttons overlap, the lowest number wins: mask 6, buttons 1 and 2, gives 1.
int lowestBit(uint32_t m) {
  for (int i = 0; i < 8; ++i)
    if (m & (1u << i)) return i;
  return -1;
}

void queueFrom(int g, int32_t word) {
  int32_t w = word;
  SYSexCmd(19, g, 0, &w);
  ExCmdTable[g][31] = word;
}

void handleWindow(int g, bool mouseOff, bool hidden) {
  showCells(g, hidden);
  int32_t* w = ExCmdTable[g];
  const uint32_t oldHover = flagsOf(g) & 0xFF;
  uint32_t hover = 0;
  const int count = buttonCount(g);
  for (int i = 0; i < count; ++i) {
    const int32_t* b = button(g, i);
    CellRecord* c = windowCell(b[2]);
    if (!c) continue;
    if (mouseOff || !under(c, InputState.mouseX, InputState.mouseY)) {
      giveLook(c, b);
    } else {
      const int32_t hoverLook[9] = {b[32], b[33], b[2], b[35], b[36], b[37], b[38], b[39], b[40]};
      giveLook(c, hoverLook);
      hover |= 1u << i;
    }
  }
  const uint32_t f = (flagsOf(g) & ~0xFFu) | hover;
  setFlags(g, f);
  const uint32_t keys = (f & ExCmdKeysOnPress) ? InputState.buttonsPressed : InputState.buttonsReleased;
  const int h = lowestBit(hover);
  if ((keys & (1u << 4)) && h >= 0) {
    if (f & ExCmdSoundOk) SYSplayOk();
    // Request and voice code are paired from word 6 on: button 2 uses words 10 and 11.
    SYSspeakVoiceCode(w[7 + 2 * h]);
    queueFrom(g, w[6 + 2 * h]);
  } else if (keys & (1u << 5)) {
    if (f & ExCmdSoundCancel) SYSplayCancel();
    SYSspeakVoiceCode(w[5]);
    queueFrom(g, w[4]);
  } else if (count > 0) {
    const uint32_t r = InputState.buttonsRepeatA;
    const bool back = r & ((1u << 0) | (1u << 2) | (1u << 30));
    const bool next = r & ((1u << 1) | (1u << 3) | (1u << 31));
    int chosen = -1;
    // The choice wraps round: with three buttons, back from 0 gives (0 + 3 - 1) % 3 = 2. Only the
    // pointer moves here; the hover bits follow on a later call.
    if (back || next) chosen = h < 0 ? defaultButton(g) : back ? (h + count - 1) % count : (h + 1) % count;
    if (chosen >= 0)
      if (const CellRecord* c = windowCell(button(g, chosen)[2])) warpToCentre(button(g, chosen), c->x, c->y);
  }
  if ((f & ExCmdSoundMove) && hover != 0 && hover != oldHover) SYSplayMove();
}

}  // namespace

uint32_t SYSupdateExCmd() {
  CALLrecord("SYSupdateExCmd");
  drain();
  bool mouseOff = false, hidden = false;
  uint32_t result = 0;
  for (int g = 1; g < ExCmdGroupCount; ++g) {
    const uint32_t f = flagsOf(g);
    if ((f & (ExCmdOpen | ExCmdInteractive)) != (ExCmdOpen | ExCmdInteractive)) continue;
    handleWindow(g, mouseOff, hidden);
    // Set after this window's turn, so it touches only windows with higher numbers.
    if (f & ExCmdMouseAboveOff) mouseOff = true;
    if (f & ExCmdHideAbove) hidden = true;
    if (f & ExCmdPausesScripts) result = 1;
  }
  return result;
}
