// A page's end: the re-display's run-on and return, the read mark, the skip
// mode's frame breaks, and the wait for the advance key, the automatic mode's
// time or the skip, with the hide and show requests meanwhile.
#include <cstring>

#include "compositor/ext_halve.h"
#include "game/adventure/commands.h"
#include "game/adventure/globaldata.h"
#include "game/adventure/page_cmds.h"
#include "game/adventure/page_history.h"
#include "game/adventure/pages.h"
#include "platform/input/input.h"
#include "platform/input/message_keys.h"
#include "scene/sound/pcm_channels.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "scene/text/text_draw.h"
#include "script/commands/flow_support.h"
#include "script/modules.h"
#include "script/vm/flow.h"
#include "shared/pacing.h"
#include "shared/registers.h"

int32_t PageEndBreak;

namespace {

constexpr uint32_t SkipInForce = 1u << 11, AutoInForce = 1u << 27;
constexpr uint32_t MouseOnButtonBit = 1u << 4;  // repeat-B bit that a click on a cell button makes
constexpr int SmoothTextEffect = 18;            // effectKind of the halving draw

int windowIndexOf(int32_t cell) {
  if (cell == 0) return 0;
  for (int i = 0; i < MessageWindowCount; ++i)
    if (MessageWindowTable[i].cellId == cell) return i;
  return 0;
}

int32_t divisorOf(int32_t cell) {
  const CellRecord* c = CELLget(cell);
  return c && c->effectKind == SmoothTextEffect && ActiveTextSmoothOff == 0 ? 2 : 1;
}

// A key press over a cell button belongs to the button.
bool onButton() { return REGget(94) != 0 && (InputState.buttonsRepeatB & MouseOnButtonBit); }

// Flags bits 0-2 (x) and 8-10 (y): add the offset, leave out the pen, leave
// out the window cell's position.
int32_t iconAxis(uint32_t bits, int32_t offset, int32_t pen, int32_t cellPos) {
  return ((bits & 1) ? offset : 0) + ((bits & 2) ? 0 : pen) + ((bits & 4) ? 0 : cellPos);
}

void placeIcon(MessageWindow& w, int32_t d) {
  const CellRecord* cell = CELLget(w.cellId);
  const auto flags = static_cast<uint32_t>(w.waitPosFlags);
  w.waitIconX = iconAxis(flags, w.waitPosX, w.penX / d, cell ? cell->x : 0);
  w.waitIconY = iconAxis(flags >> 8, w.waitPosY, w.penY / d, cell ? cell->y : 0);
  w.waitIconKind = CurrentPage == -1 ? 0 : static_cast<int32_t>((PAGEwordOf(static_cast<uint32_t>(CurrentPage)) >> 8) & 0xF);
}

// The text extent and voice of each page of the group, by its place in the
// group; 32 places fit the tables.
void recordReplayed() {
  const int32_t k = ReplayMessageIndex;
  if (k < 0 || k >= MsgRectCount / 2) return;
  std::memcpy(MsgRects[2 * k], &TextCursor, sizeof(TextTracker));
  if (VoiceMaskActive) std::memcpy(WindowVoiceMasks[k], VoiceMask, sizeof VoiceMask);
  else WindowVoiceMasks[k][0] = 0xFFFFFFFFu;
}

bool groupGoesOn() {
  const int64_t next = static_cast<int64_t>(HistoryCursor) + ReplayMessageIndex + 1;
  return next >= 1 && next < PAGEhistoryCount() &&
         (PAGEwordOf(PageHistory[next]) & PageContinues);
}

// Returns from the re-display to the statement after the IMsgDisp.
void endReplay() {
  char name[FlowNameSize + 1];
  int32_t position = 0;
  if (!SCRpopFrame(PAGEcallStack(), name, &position)) return;
  const int slot = SCRloadModule(-1, name);
  if (slot == 0) return;
  SCRcopyName(CurrentFileName, sizeof CurrentFileName, name);
  SCRfollowModule(slot);
  PlayModeFlags &= ~2u;
  ReplayTask = -1;
  TextPalette = TextPalettes[1];
  JumpTarget = SCRcodePosition(static_cast<uint32_t>(position));
  ExecStatus |= ExecJump;
  MsgKeyState |= 0xCC;
}

void endPage() {
  CurrentPage = -1;
  ExecStatus |= ExecYield;
}

void waitAuto(MessageWindow& w, int32_t d) {
  if (w.waitIconShown == 0) {
    w.waitIconShown = 1;
    placeIcon(w, d);
  }
  if ((MsgKeyState & 0x80) && REGget(150) == 0 && (InputState.buttonsHeld & MsgKeyCodes[12]) && !onButton()) {
    PlayModeFlags &= ~((1u << 26) | AutoInForce);
    w.waitIconShown = 0;
    ExecStatus |= ExecRepeatNextFrame;
    return;
  }
  AutoWaitElapsed += FramePeriodMs;
  if (AutoWaitElapsed >= VoiceWaitWords[PageRead != 0 ? 1 : 0] && SNDisPlaying(-1) == 0) {
    w.waitIconShown = 0;
    return endPage();
  }
  ExecStatus |= ExecRepeatNextFrame;
}

// A key already down when the wait began must be let go first; holding one
// never advances, only a press in this frame does.
void waitKey(MessageWindow& w, int32_t d) {
  const uint32_t advance = MsgKeyCodes[1];
  const bool enabled = (MsgKeyState & 2) != 0;
  if (w.waitIconShown == 0 && w.waitState == 0) {
    if (enabled && (InputState.buttonsHeld & advance) && !onButton()) w.waitState = 1;
    w.waitIconShown = 1;
    placeIcon(w, d);
  }
  if (w.waitState != 0) {
    if (enabled && !(InputState.buttonsHeld & advance) && !onButton()) w.waitState = 0;
  } else if (enabled && (InputState.buttonsPressed & advance) && !onButton()) {
    w.waitState = 0;
    w.waitIconShown = 0;
    return endPage();
  }
  ExecStatus |= ExecRepeatNextFrame;
}

}  // namespace

void EXEIPageEnd(ArgFrame* frame) {
  int32_t v[2] = {0, 1};  // window cell, wait
  ADVfetchInts(frame, v, 2);
  const bool replaying = SCRreplayGuard();
  const int32_t cell = replaying ? ReplayWindowCell : v[0];
  const int idx = windowIndexOf(cell);
  int32_t d = divisorOf(cell);
  MessageWindow& w = MessageWindowTable[idx];
  if (replaying) recordReplayed();
  TXTresetTracker(&TextCursor, w.penX / d, w.penY / d);
  if (replaying) {
    if (!groupGoesOn()) return endReplay();
    ++ReplayMessageIndex;
    TextPalette = TextPalettes[PAGEisReplaying() ? 6 : 4];
    return;
  }
  MSGkeyModeReset();
  if (CurrentPage != -1) {
    const int page = static_cast<int>(static_cast<uint32_t>(CurrentPage) & PageNumberMask);
    if (!SAVisPageRead(page)) SAVmarkPageRead(page);
  }
  if (PlayModeFlags & SkipInForce) {
    if (SkipPageCountdown <= 0) {
      PageEndBreak = 1;
      SkipPageCountdown = SkipPageInterval > 0 ? SkipPageInterval - 1 : 0;
    } else {
      --SkipPageCountdown;
    }
  }
  if (CurrentTask) CurrentTask->msgWindow = idx;
  CurrentMsgWindow = &w;
  CurrentMsgCell = w.cellId;
  d = divisorOf(w.cellId);
  if (v[1] == 0) {
    w.waitState = 0;
    w.waitIconShown = 0;
    CurrentPage = -1;
    return;
  }
  if (MSGtakeHideRequest(w)) {
    ExecStatus |= ExecRepeatNextFrame;
    return;
  }
  if ((((CurHideState >> 16) & 0xFF) != 0 || MsgHideState[2] != 0) && !(static_cast<uint32_t>(w.flags) & 0x80000000u)) {
    w.waitState = 1;
    ExecStatus |= ExecRepeatNextFrame;
    return;
  }
  if (PlayModeFlags & SkipInForce) {
    w.waitState = 0;
    w.waitIconShown = 0;
    return endPage();
  }
  if (PlayModeFlags & AutoInForce) return waitAuto(w, d);
  waitKey(w, d);
}
