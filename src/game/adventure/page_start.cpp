// A page's start: the page text state, the history, the snapshot, the ring
// latch, the read marks and skip stops, and the automatic call; and the page
// state's reset.
#include <cstring>

#include "game/adventure/commands.h"
#include "game/adventure/globaldata.h"
#include "game/adventure/page_cmds.h"
#include "game/adventure/page_history.h"
#include "game/adventure/pages.h"
#include "game/adventure/snapshot_block.h"
#include "game/adventure/snapshot_ring.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "script/commands/flow_support.h"
#include "script/vm/flow.h"
#include "shared/debuglog.h"
#include "shared/registers.h"

namespace {

constexpr uint32_t kPageLog = 0x1000000;
constexpr uint32_t SkipBits = (1u << 10) | (1u << 11);

void startTextState(uint32_t raw) {
  if (!(raw & PageContinues)) {
    PageTextState = 1;
    TextDrawOffsetB = {0, 0};
  } else {
    PageTextState = (PageTextState & ~0xE0) | 0x10;
  }
}

// The page's own frame, just above the main task's top, tells a restore
// where the page began; a full stack has no room for it.
void notePageFrame(bool logFull) {
  const int32_t depth = CallDepths[OutsideListStack];
  if (depth < 0 || depth >= CallStackDepth) {
    if (logFull)
      SYSdebugLog(0, kPageLog, "IPageStart: call stack full at page 0x%X; no page frame written\n",
                  static_cast<unsigned>(CurrentPage));
    return;
  }
  CallFrame& f = CallStacks[OutsideListStack][depth];
  std::memset(f.module, 0, sizeof f.module);
  SCRcopyName(f.module, sizeof f.module, CurrentFileName);
  f.position = PageStartOffset;
}

void takeSnapshot(uint32_t w) {
  if (!(w & (PageContinues | PageNoSnapshot))) {
    SAVtakeSnapshot();  // logs a full stack itself
    notePageFrame(false);
    return;
  }
  if (!(w & PageNoSnapshot)) SAVtakeSnapshotHistory();
  notePageFrame(true);
}

void stopSkipAtUnread() {
  const bool unread = PageRead == 0;
  if ((PlayModeFlags & (1u << 18)) && unread && PreviousPageRead != 0) PlayModeFlags &= ~SkipBits;
  if ((PlayModeFlags & (1u << 17)) && unread) PlayModeFlags &= ~SkipBits;
}

// Calls the automatic routine as a subroutine returning after the page
// start. A routine that cannot be found leaves no frame behind.
void autoCall() {
  PageReturnPoint back;
  if (!PAGEprepareCall(&back)) return;
  char file[AutoCallNameSize], label[AutoCallNameSize];
  std::memcpy(file, AutoCallFile, sizeof file);
  std::memcpy(label, AutoCallLabel, sizeof label);
  file[sizeof file - 1] = label[sizeof label - 1] = 0;
  int slot = 0;
  const uint32_t position = SCRfindExtLabel(&slot, -1, file, label, 1);
  if (position != 0) PAGEenterCall(back, slot, position);
}

bool autoCallWanted(uint32_t raw) {
  const auto meet = static_cast<uint32_t>(REGget(23)) << 24, veto = static_cast<uint32_t>(REGget(24)) << 24;
  return REGget(23) != 0 && (raw & meet) != 0 && (raw & veto) == 0;
}

}  // namespace

void EXEIPageReset(ArgFrame* frame) {
  ADVfetchInts(frame, nullptr, 0);
  if (SCRreplayGuard()) return;
  TextDrawOffsetB = {0, 0};
  VoiceMaskActive = 0;
  PageRead = 0;
  PageTextState = 1;
  PreviousPageRead = 1;
  PlayModeFlags &= ~(SkipBits | (1u << 26) | (1u << 27));
}

void EXEIPageStart(ArgFrame* frame) {
  int32_t v[2] = {0, 0};  // page, the argument word as written (the index has it)
  ADVfetchInts(frame, v, 2);
  if (v[0] < 0 || v[0] >= PageCount) return;  // it would index past the page tables
  const auto page = static_cast<uint32_t>(v[0]);
  const uint32_t raw = PageArgs[page];
  startTextState(raw);
  VoiceMaskActive = 0;
  if (SCRreplayGuard()) return;

  PageStartOffset = static_cast<int32_t>(SCRcodeOffset(JumpTarget));
  CurrentPage = static_cast<int32_t>((static_cast<uint32_t>(PageKind) << 28) | page);
  const uint32_t w = raw | PageModeWord;
  if (!(w & PageNotRecorded))
    if (const uint32_t id = PAGEregistryId(SCRslotName(CurrentModule)); id != 0) PAGErecordHistory(id);
  takeSnapshot(w);

  if (RingPushLatch == -1) RingPushLatch = 1;
  else if (!(raw & PageContinues)) RingPushLatch = 0;
  MSGkeyModeReset();
  PreviousPageRead = PageRead;
  PageRead = SAVisPageRead(static_cast<int>(page)) ? 1 : 0;
  stopSkipAtUnread();
  AutoWaitElapsed = 0;
  if (autoCallWanted(raw)) autoCall();
}
