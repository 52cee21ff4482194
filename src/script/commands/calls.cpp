// Calls and returns on the running task's call stack, subroutine calls with
// register parameters, and the commands that read and edit the stack.
#include <cstring>

#include "shared/debuglog.h"
#include "shared/environment.h"
#include "script/commands/flow_support.h"
#include "script/commands/handlers.h"
#include "script/modules.h"
#include "shared/registers.h"
#include "script/vm/cells.h"
#include "script/vm/flow.h"
#include "script/vm/vm.h"

namespace {

constexpr int LabelSize = 256;

// A CallDepthTop outside 0 to CallStackCount - 1 selects OutsideListStack, so the result can index
// CallDepths and CallStacks directly.
int runningStack() { return CallDepthTop >= 0 && CallDepthTop < CallStackCount ? CallDepthTop : OutsideListStack; }
// The call handlers test this before callWithin and callOut, which ignore the result of
// SCRpushFrame. Without the test a full stack would drop the frame while the jump still went
// ahead, and the matching Return would pop an older caller's frame.
bool stackFull() { return CallDepths[runningStack()] >= CallStackDepth; }

// Frames hold a byte offset into the module's code, not a position. EXEReturn converts it back
// with SCRcodePosition after loading the module again.
int32_t returnOffset() { return static_cast<int32_t>(SCRcodeOffset(NextOp)); }

// Call within the module; the stack has room. A missing label pushes nothing.
void callWithin(const LabelArg& label) {
  const uint32_t position = SCRfindLabelArg(label, 1);
  if (position == 0) return;
  SCRpushFrame(runningStack(), SCRslotName(CurrentModule), returnOffset());
  SCRjumpWithin(position);
}

// Call into another file; the stack has room. A missing file or label pushes nothing.
void callOut(const char* file, const char* label) {
  char name[PathSize];
  SCRscriptFileName(name, sizeof name, file, false);
  char returnModule[FlowNameSize];
  // The return name and offset are taken before SCRfindExtLabel, because that call loads a module
  // and may change what the current slot holds.
  SCRcopyName(returnModule, sizeof returnModule, SCRslotName(CurrentModule));
  const int32_t back = returnOffset();
  int slot = 0;
  const uint32_t position = SCRfindExtLabel(&slot, -1, name, label, 1);
  if (position == 0) return;
  SCRpushFrame(runningStack(), returnModule, back);
  SCRcopyName(CurrentFileName, sizeof CurrentFileName, name);
  SCRfollowModule(slot);
  JumpTarget = position;
  ExecStatus |= ExecJump;
}

// A frame that cannot be resumed ends the task: going on would run whatever
// code follows the Return. The main task's end ends the program.
void endRunningTask() {
  // For the main task the cell is not stopped here; ExecTaskStopped alone reports its end.
  if (CurrentTaskId != MainTaskId) CELLstopScript(CurrentTaskId);
  ExecStatus |= ExecTaskStopped;
}

// Call and ExtCall end here on a full stack and stop every script. CallSub, ExtCallSub and
// CallPush instead write a log line and let the task go on after the command.
void overflow() {
  SCRshowBox("Call stack over.\n");
  ExecStatus |= ExecStopAll;
}

// The values of CallSub and ExtCallSub into registers base onward.
void storeValues(ArgFrame* frame, int32_t base) {
  // The 64-bit counter cannot overflow when base is near the int32_t limit. A value whose register
  // is out of range is still fetched, so the cursor moves on: base -2 with three values drops two
  // and puts the third into register 0.
  for (int64_t reg = base; frame->cursor < frame->count; ++reg) {
    int32_t v = 0;
    SCRgetInt(frame, &v);
    if (reg >= 0 && reg < RegisterCount) REGset(static_cast<int>(reg), v);
  }
}

void reportFrame(const CallFrame& f, int32_t nameReg, int32_t positionReg) {
  if (nameReg >= 0) {
    char name[sizeof f.module + 1];
    std::memcpy(name, f.module, sizeof f.module);
    name[sizeof f.module] = 0;
    SCRstoreRegString(nameReg, name);
  }
  if (positionReg >= 0) REGset(positionReg, f.position);
}

}  // namespace

void EXECall(ArgFrame* frame) {
  LabelArg label;
  SCRgetLabel(frame, &label);
  // Set before the stack test, so that the arguments count as consumed even when the call is
  // refused.
  ArgCursor = frame->cursor;
  if (stackFull()) return overflow();
  callWithin(label);
}

void EXEExtCall(ArgFrame* frame) {
  char file[PathSize] = "", label[LabelSize] = "";
  SCRgetStr(SCRgetStr(frame, file, sizeof file), label, sizeof label);
  ArgCursor = frame->cursor;
  if (stackFull()) return overflow();
  // An empty label is passed on as text, not as the null that makes SCRfindLabel choose the
  // module's start.
  callOut(file, label);
}

void EXECallSub(ArgFrame* frame) {
  LabelArg label;
  int32_t base = 2100;
  SCRgetInt(SCRgetLabel(frame, &label), &base);
  // The values are stored before the stack test and the label lookup, so the registers change even
  // when no call follows. A label that is not a pool string was already copied as text, so
  // overwriting the registers does not alter it.
  storeValues(frame, base);
  ArgCursor = frame->cursor;
  if (stackFull()) {
    SYSdebugLog(-1, 0x10, "CallSub stack overflow in [%s].\n", CurrentFileName);
    return;
  }
  callWithin(label);
}

void EXEExtCallSub(ArgFrame* frame) {
  char file[PathSize] = "", label[LabelSize] = "";
  int32_t base = 2100;
  SCRgetInt(SCRgetStr(SCRgetStr(frame, file, sizeof file), label, sizeof label), &base);
  storeValues(frame, base);
  ArgCursor = frame->cursor;
  if (stackFull()) {
    SYSdebugLog(-1, 0x10, "ExtCallSub stack overflow in [%s].\n", CurrentFileName);
    return;
  }
  callOut(file, label);
}

void EXEReturn(ArgFrame* frame) {
  ArgCursor = frame->cursor;
  char name[FlowNameSize + 1];
  int32_t position = 0;
  // On an empty stack SCRpopFrame has already shown its box and set ExecStopAll, so nothing is
  // left to do.
  if (!SCRpopFrame(runningStack(), name, &position)) return;
  // A frame records a module name and no slot, so the module is looked up again and loaded if
  // needed.
  const int slot = SCRloadModule(-1, name);
  const ScriptSlot* s = SCRslotRecord(slot);
  if (!s) {
    SYSdebugLog(-1, 0x10, "Return cannot load [%s].\n", name);
    return endRunningTask();
  }
  // The frame may be older than the module now loaded under its name.
  const int64_t opBytes = static_cast<int64_t>(s->opCount) * static_cast<int64_t>(sizeof(ScriptOp));
  // The offset must fall on an op boundary inside the code. One equal to opBytes, just past the
  // last op, is refused too.
  if (position < 0 || position % static_cast<int32_t>(sizeof(ScriptOp)) != 0 || position >= opBytes) {
    SYSdebugLog(-1, 0x10, "Return position %d is outside [%s].\n", position, name);
    return endRunningTask();
  }
  SCRcopyName(CurrentFileName, sizeof CurrentFileName, name);
  SCRfollowModule(slot);
  JumpTarget = SCRcodePosition(static_cast<uint32_t>(position));
  ExecStatus |= ExecJump;
}

// Empties the stacks of all tasks, not just the running one.
void EXEClrRet(ArgFrame* frame) {
  ArgCursor = frame->cursor;
  std::memset(CallStacks, 0, sizeof CallStacks);
  std::memset(CallDepths, 0, sizeof CallDepths);
}

void EXEGetLabel(ArgFrame* frame) {
  char label[LabelSize] = "";
  int32_t nameReg = -1, positionReg = -1;
  SCRgetInt(SCRgetInt(SCRgetStr(frame, label, sizeof label), &nameReg), &positionReg);
  ArgCursor = frame->cursor;
  const uint32_t position = SCRfindLabel(CurrentModule, label, 0);
  // Reports -1 for a missing label, because 0 is a valid offset, that of the module's first op.
  if (positionReg >= 0) REGset(positionReg, position ? static_cast<int32_t>(SCRcodeOffset(position)) : -1);
  if (nameReg >= 0) SCRstoreRegString(nameReg, SCRslotName(CurrentModule));
}

void EXEGetExtLabel(ArgFrame* frame) {
  char file[PathSize] = "", label[LabelSize] = "";
  int32_t positionReg = -1;
  SCRgetInt(SCRgetStr(SCRgetStr(frame, file, sizeof file), label, sizeof label), &positionReg);
  ArgCursor = frame->cursor;
  int slot = 0;
  // The lookup may load the file, but the slot it returns is not followed, so the running task
  // stays in its module.
  const uint32_t position = SCRfindExtLabel(&slot, -1, file, label, 0);
  if (positionReg >= 0) REGset(positionReg, position ? static_cast<int32_t>(SCRcodeOffset(position)) : -1);
}

// A positive count drops frames, a negative one reads a frame and drops nothing, and 0 reports the
// depth alone. With depth 5, count 2 leaves depth 3 and reports frame 3; count -2 also reports
// frame 3 but keeps depth 5. Counts beyond the depth stop at frame 0.
void EXECallPop(ArgFrame* frame) {
  int32_t count = 1, depthReg = -1, nameReg = -1, positionReg = -1;
  SCRgetInt(SCRgetInt(SCRgetInt(SCRgetInt(frame, &count), &depthReg), &nameReg), &positionReg);
  ArgCursor = frame->cursor;
  const int stack = runningStack();
  int32_t& depth = CallDepths[stack];
  if (depth < 0) depth = 0;
  if (depth > CallStackDepth) depth = CallStackDepth;
  int index = -1;
  if (count > 0) {
    // The last frame dropped; with none dropped there is no frame to report.
    if (depth > 0) index = count >= depth ? 0 : depth - count;
    depth = count >= depth ? 0 : depth - count;
  } else if (count < 0) {
    const int64_t i = static_cast<int64_t>(depth) + count;
    index = i < 0 ? 0 : static_cast<int>(i);
  }
  if (depthReg >= 0) REGset(depthReg, depth);
  // Lowering the depth does not clear the entries, so a frame that was just dropped can still be
  // read here.
  if (index >= 0 && index < CallStackDepth) reportFrame(CallStacks[stack][index], nameReg, positionReg);
}

void EXECallPush(ArgFrame* frame) {
  char file[PathSize] = "";
  int32_t position = 0;
  SCRgetInt(SCRgetStr(frame, file, sizeof file), &position);
  ArgCursor = frame->cursor;
  char name[PathSize];
  SCRscriptFileName(name, sizeof name, file, false);
  if (stackFull()) {
    SYSdebugLog(-1, 0x10, "CallPush stack overflow in [%s].\n", CurrentFileName);
    return;
  }
  const int slot = SCRloadModule(-1, name);
  if (slot == 0) return;
  // The position is pushed unchecked; EXEReturn tests it against the module's code when the frame
  // is popped.
  SCRpushFrame(runningStack(), SCRslotName(slot), position);
}
