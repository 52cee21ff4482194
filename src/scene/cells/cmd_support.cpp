/*
 * Gives command handlers one arithmetic step chosen by code, and a wait that keeps its remaining
 * time in the running task's waitCounter between reruns of the same command.
 */
#include "scene/cells/cmd_support.h"

#include "shared/pacing.h"
#include "shared/arith.h"

bool SCNapplyCode(int32_t code, int32_t* target, int32_t value) {
  int32_t& t = *target;
  switch (code) {
    case 0: t = value; return true;
    case 1: t |= value; return true;
    case 2: t &= ~value; return true;
    case 3: t &= value; return true;
    case 4: t ^= value; return true;
    case 16: t = ARIadd(t, value); return true;
    case 17: t = ARIsub(t, value); return true;
    case 18:
    case 34: t = ARImul(t, value); return true;
    case 19: t = ARIdiv(t, value); return true;
    case 35:
      t = static_cast<int32_t>(ARIudiv(static_cast<uint32_t>(t), static_cast<uint32_t>(value)));
      return true;
    case 20: t = ARImod(t, value); return true;
    default: return false;
  }
}

void SCNwaitFrames(int32_t wait, void (*apply)(void*), void* context) {
  CellRecord* task = SCNrunningTask();
  if (!task) {
    apply(context);
    return;
  }
  if (task->waitCounter < 1) {
    apply(context);
    // Looked up again because apply may have deleted the task's record, and the old pointer would
    // then dangle.
    task = SCNrunningTask();
    if (!task) return;
    task->waitCounter = ARImul(wait, FramePeriodMs);
    if (task->waitCounter > 0) ExecStatus |= ExecRepeatNextFrame;
    return;
  }
  // With a period of 10, a wait of 3 stores 30 and yields; the reruns leave 20, 10 and then 0,
  // where no repeat is asked for and the wait ends.
  task->waitCounter = ARIsub(task->waitCounter, FramePeriodMs);
  if (task->waitCounter > 0) ExecStatus |= ExecRepeatNextFrame;
}
