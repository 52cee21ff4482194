// The page history commands: its count and entries, the cut back to an
// earlier page, and the re-display of a recorded page, whose own code runs
// again as a subroutine with only its text commands acting.
#include <cstring>

#include "game/adventure/commands.h"
#include "game/adventure/file_registry.h"
#include "game/adventure/page_cmds.h"
#include "game/adventure/page_history.h"
#include "game/adventure/page_index.h"
#include "platform/input/message_keys.h"
#include "scene/text/message_windows.h"
#include "scene/text/text_draw.h"
#include "script/commands/flow_support.h"
#include "script/modules.h"
#include "shared/play_mode.h"
#include "shared/registers.h"

void EXEIHistReset(ArgFrame* frame) {
  ADVfetchInts(frame, nullptr, 0);
  if (SCRreplayGuard()) return;
  HistoryCount = 0;
}

void EXEIHistCntGet(ArgFrame* frame) {
  int32_t reg = -1;
  ADVfetchInts(frame, &reg, 1);
  if (SCRreplayGuard()) return;
  REGset(reg, HistoryCount);
}

void EXEIHistGet(ArgFrame* frame) {
  int32_t v[3] = {0, -1, -1};  // index, page register, word register
  ADVfetchInts(frame, v, 3);
  if (SCRreplayGuard()) return;
  if (v[0] < 0 || v[0] >= PAGEhistoryCount()) return;
  HistoryCursor = v[0];
  ReplayMessageIndex = 0;
  const uint32_t entry = PageHistory[v[0]];
  REGset(v[1], static_cast<int32_t>(entry & PageNumberMask));
  REGset(v[2], static_cast<int32_t>(PAGEwordOf(entry) | ((entry >> 28) << 12)));
}

void EXEIMsgDisp(ArgFrame* frame) {
  int32_t v[4] = {0, 0, -1, -1};  // page, window cell, marked page, argument word
  ADVfetchInts(frame, v, 4);
  if (SCRreplayGuard()) return;
  if (v[0] < 0 || v[0] >= PageCount) return;  // it would index past the page tables
  const auto page = static_cast<uint32_t>(v[0]);
  PageReturnPoint back;
  if (!PAGEprepareCall(&back)) return;
  // A page whose module cannot be loaded, or whose offset does not fit it
  // (an index of another build), is not shown, and no frame is left behind.
  const char* file = PageScriptIds[page] != 0 ? PAGEfileName(PageScriptIds[page]) : nullptr;
  const int slot = file ? SCRloadModule(-1, file) : 0;
  if (slot == 0 || PAGEstartOp(SCRslotRecord(slot), page) < 0) return;
  PAGEenterCall(back, slot, SCRcodePosition(PageCodeOffsets[page]));
  const uint32_t word = v[3] == -1 ? PageArgs[page] : static_cast<uint32_t>(v[3]);
  PlayModeFlags |= 2u;
  ReplayPageGroup = static_cast<int32_t>((word >> 12) & 0xF);
  ReplayTask = CurrentTaskId;
  ReplayWindowCell = v[1];
  ReplayPage = v[2];
  TextPalette = TextPalettes[PAGEisReplaying() ? 6 : 4];
  MsgKeyState &= 0x33;
}

void EXEIHistRewind(ArgFrame* frame) {
  int32_t id = -1;
  ADVfetchInts(frame, &id, 1);
  if (SCRreplayGuard()) return;
  PageStartOffset = static_cast<int32_t>(SCRcodeOffset(JumpTarget));
  CurrentPage = id;
  const uint32_t scriptId = PAGEregistryId(SCRslotName(CurrentModule));
  if (scriptId == 0 || CurrentPage == -1) return;
  if (const int i = PAGEfindInHistory(static_cast<uint32_t>(CurrentPage), scriptId); i >= 0) {
    HistoryCount = i;
    CurrentPage = static_cast<int32_t>(PageHistory[i]);
  }
}

void EXEIHistChk(ArgFrame* frame) {
  int32_t reg = -1;
  ADVfetchInts(frame, &reg, 1);
  REGset(reg, SCRreplayGuard() ? 1 : 0);
}
