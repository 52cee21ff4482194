// The subroutine calls that the page commands make: the automatic call at a
// page start and the re-display of a page.
#include <cstring>

#include "game/adventure/page_cmds.h"
#include "script/commands/flow_support.h"
#include "script/vm/flow.h"

static_assert(sizeof(PageReturnPoint::module) == FlowNameSize);

int PAGEcallStack() { return CallDepthTop >= 0 && CallDepthTop < CallStackCount ? CallDepthTop : OutsideListStack; }

bool PAGEprepareCall(PageReturnPoint* back) {
  back->stack = PAGEcallStack();
  if (CallDepths[back->stack] >= CallStackDepth) {
    SCRshowBox("Call stack over.\n");
    ExecStatus |= ExecStopAll;
    return false;
  }
  // Copied before the callee loads, which may take the caller's slot.
  SCRcopyName(back->module, sizeof back->module, SCRslotName(CurrentModule));
  back->position = static_cast<int32_t>(SCRcodeOffset(NextOp));
  return true;
}

void PAGEenterCall(const PageReturnPoint& back, int slot, uint32_t position) {
  SCRpushFrame(back.stack, back.module, back.position);
  SCRfollowModule(slot);
  JumpTarget = position;
  ExecStatus |= ExecJump;
}
