/*
 * Runs compiled script code as a stack machine, one slice per task. SCRrun stacks operands until
 * it meets a command, pops that command's arguments into an ArgFrame and calls its handler, which
 * answers through ExecStatus, JumpTarget and the value stack. SCRrunTasks serves forced loads and
 * jumps, then runs the main task and the active ones, pointing the shared Current variables at
 * each before its slice. SCRinit comes first, then SCRstartMain, which gives the main task its
 * module and position; SCRterm ends it all.
 */
#include "script/vm/vm.h"

#include <cmath>
#include <cstring>

#include "shared/calllog.h"
#include "shared/debuglog.h"
#include "script/command_table.h"
#include "script/compiler/compiler.h"
#include "script/modules.h"
#include "script/script_hooks.h"
#include "shared/registers.h"
#include "script/source_reader.h"
#include "script/vm/flow.h"
#include "script/vm/fused.h"
#include "script/vm/operators.h"
#include "shared/arith.h"
#include "shared/play_mode.h"
#include "shared/sjis.h"

ValueStackRec ValueStack;
// One bank per cell, holding raw 32-bit words; the kind of the reference decides whether a word is
// read as an integer or as float bits.
int32_t LocalRegisters[CellCount][LocalRegisterCount];

// Cleared before each command; the handler sets bits here to jump, repeat or end the slice.
uint32_t ExecStatus;
uint32_t NextOp;
uint32_t JumpTarget;
int ArgCursor;
int CurrentTaskId = MainTaskId;
CellRecord* CurrentTask;
int CurrentModule;
char CurrentFileName[260];
int32_t ReplayTask = -1;
int32_t ScriptsEnabled;
ScriptHooksRec ScriptHooks;

namespace {

// A null entry means the row's handler in CommandTable applies.
ExecHandler HandlerOverrides[CommandCount];
uint64_t* RowCounts;  // SCRcountRows

// A slice that runs this many commands is logged once (debug builds).
constexpr uint64_t LongSliceOps = 10000000;

const ScriptSlot* currentSlot() { return SCRslotRecord(CurrentModule); }

// The op at a code position of the running module, or null when the
// position is none, misaligned or outside the op table.
const ScriptOp* opAt(const ScriptSlot* slot, uint32_t position) {
  const int64_t index = SCRopIndex(slot, position);
  return index >= 0 ? &slot->ops[index] : nullptr;
}

// Counts commands run in this slice; logs the slice once it reaches LongSliceOps.
inline void countCommands([[maybe_unused]] uint64_t* commands, [[maybe_unused]] uint32_t n) {
#ifndef NDEBUG
  // Tests for crossing the limit, not for equality, because a fused step can add several commands
  // at once; the total only grows, so this holds once per slice.
  if (*commands < LongSliceOps && *commands + n >= LongSliceOps)
    SYSdebugLog(-1, 0x10, "Task %d ran %llu ops in one slice.\n", CurrentTaskId,
                static_cast<unsigned long long>(LongSliceOps));
  *commands += n;
#endif
}

float asFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Guards both indexes of LocalRegisters: an invalid register or task reads as 0, and a store to it
// is dropped.
bool localValid(int reg) { return reg >= 0 && reg < LocalRegisterCount && CELLvalid(CurrentTaskId); }

}  // namespace

// ---- registers and references ----

int32_t SCRgetLocal(int reg) { return localValid(reg) ? LocalRegisters[CurrentTaskId][reg] : 0; }

void SCRsetLocal(int reg, int32_t value) {
  if (localValid(reg)) LocalRegisters[CurrentTaskId][reg] = value;
}

// The same local word differs by kind: 0x3F800000 is 1065353216 through OpLocalRef, but reaches
// ARIftoi as 1.0 through OpLocalFloat.
int32_t SCRreadRef(const ScriptOp& ref) {
  const int n = static_cast<int32_t>(ref.value);
  switch (ref.kind) {
    case OpGlobalRef: return REGget(n);
    case OpGlobalFloat: return ARIftoi(REGgetFloat(n));
    case OpLocalRef: return SCRgetLocal(n);
    case OpLocalFloat: {
      const int32_t v = SCRgetLocal(n);
      return ARIftoi(asFloat(static_cast<uint32_t>(v)));
    }
    default: return 0;
  }
}

// Returns 1 for the four reference kinds, even when SCRsetLocal drops the store, and 0 with
// nothing written for other ops.
int SCRwriteRef(const ScriptOp& ref, int32_t value) {
  const int n = static_cast<int32_t>(ref.value);
  switch (ref.kind) {
    case OpGlobalRef: REGset(n, value); return 1;
    case OpGlobalFloat: REGsetFloat(n, static_cast<float>(value)); return 1;
    case OpLocalRef: SCRsetLocal(n, value); return 1;
    case OpLocalFloat: {
      const float f = static_cast<float>(value);
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      SCRsetLocal(n, static_cast<int32_t>(bits));
      return 1;
    }
    default: return 0;
  }
}

// ---- fetches and pushes ----

ArgFrame* SCRgetIntAny(ArgFrame* frame, int32_t* out) {
  // With the operands used up, *out keeps the caller's value, so callers set a default first.
  if (!frame || frame->cursor >= frame->count) return frame;
  // The cursor moves on before out is tested, so passing null skips one operand.
  const ScriptOp& op = ValueStack.entries[frame->base + frame->cursor++];
  if (!out) return frame;
  switch (op.kind) {
    case OpInt: *out = static_cast<int32_t>(op.value); break;
    case OpFloat: *out = ARIftoi(asFloat(op.value)); break;
    case OpGlobalRef:
    case OpGlobalFloat:
    case OpLocalRef:
    case OpLocalFloat: *out = SCRreadRef(op); break;
    default: break;  // strings and markers leave the value as it was
  }
  return frame;
}

namespace {

// Copies the register string from register n, bounded by the register file.
void copyRegisterString(int n, char* out, size_t capacity) {
  const char* src = reinterpret_cast<const char*>(REGbytes(n));
  const size_t avail = REGbytesLeft(n);
  // Cut to capacity - 1 to leave room for the terminator; capacity must therefore be at least 1,
  // which SCRoperandString checks.
  const size_t len = src ? SJIScutLength(src, avail, capacity - 1) : 0;
  // memmove, since out may itself lie in the register file.
  if (len) std::memmove(out, src, len);
  out[len] = 0;
}

}  // namespace

// A number operand names the register where the text starts. A reference goes one step further: if
// register 5 holds 100, a reference to 5 copies the text at register 100. Other kinds leave out
// untouched.
void SCRoperandString(const ScriptOp& op, char* out, size_t capacity) {
  if (!out || capacity == 0) return;
  switch (op.kind) {
    case OpString: {
      const ScriptSlot* slot = currentSlot();
      out[0] = 0;
      // The offset must lie inside the pool, or poolSize - op.value below would wrap; a bad offset
      // leaves the empty string set above.
      if (slot && slot->pool && op.value < slot->poolSize) {
        const char* s = slot->pool + op.value;
        const size_t len = SJIScutLength(s, slot->poolSize - op.value, capacity - 1);
        std::memmove(out, s, len);
        out[len] = 0;
      }
      break;
    }
    case OpInt: copyRegisterString(static_cast<int32_t>(op.value), out, capacity); break;
    case OpFloat: copyRegisterString(ARIftoi(asFloat(op.value)), out, capacity); break;
    case OpGlobalRef:
    case OpGlobalFloat:
    case OpLocalRef:
    case OpLocalFloat: {
      const int32_t n = op.kind == OpGlobalRef || op.kind == OpGlobalFloat ? REGget(static_cast<int32_t>(op.value))
                                                                          : SCRgetLocal(static_cast<int32_t>(op.value));
      copyRegisterString(n, out, capacity);
      break;
    }
    default: break;
  }
}

ArgFrame* SCRgetStr(ArgFrame* frame, char* out, size_t capacity) {
  if (!frame || frame->cursor >= frame->count) return frame;
  const ScriptOp& op = ValueStack.entries[frame->base + frame->cursor++];
  SCRoperandString(op, out, capacity);
  return frame;
}


// True only for the task being replayed, and only while the mode bit is set; with ReplayTask at -1
// no valid task matches.
bool SCRreplayGuard() { return (PlayModeFlags & 0x2) != 0 && CurrentTaskId == ReplayTask; }

// A null handler restores the table's own. The fused forms depend on the handlers in force, so
// they are dropped on each call.
void SCRoverrideHandler(int index, void (*handler)(ArgFrame*)) {
  if (index >= 0 && index < CommandCount) HandlerOverrides[index] = handler;
  SCRfusedHandlersChanged();
}

// The array needs CommandCount entries and must stay alive until another pointer or null is set.
// While it is set, SCRrun skips the fused path so that each command is counted in its row.
void SCRcountRows(uint64_t* counts) { RowCounts = counts; }

ExecHandler SCRhandlerOf(int index) {
  if (index < 0 || index >= CommandCount) return nullptr;
  return HandlerOverrides[index] ? HandlerOverrides[index] : CommandTable[index].exec;
}

// Reports all operands as consumed, without fetching them.
void SCRpendingCommand(ArgFrame* frame) {
  if (frame) ArgCursor = frame->count;
}

// ---- the machine ----

uint32_t SCRrun(uint32_t position, uint32_t* status) {
  ExecStatus = 0;
  if (status) *status = 0;
  // A slot number's record never moves, so it is looked up again only when
  // a handler switches modules; its fields are read afresh at every op.
  int module = CurrentModule;
  ScriptSlot* slot = SCRslotRecord(module);
  uint32_t p = position;
  uint64_t commands = 0;
  for (;;) {
    // Tested before each group, because a handler may switch scripts off in the middle of a slice.
    if (!ScriptsEnabled) {
      if (status) *status = ExecStopAll;
      return p;
    }
    // The default target is the start of this group, so ExecJump without a new target runs the
    // group again.
    JumpTarget = p;
    const ScriptOp* op = opAt(slot, p);
    // The fused path is tried only at a group that starts with an operand, and not where the op is
    // already marked as running op by op.
    if (op && !RowCounts && SCRisOperand(*op) && !(slot->fusedForms && slot->fusedForms[op - slot->ops] == FusedOpByOp)) {
      FusedStep step;
      if (SCRrunFused(slot, static_cast<uint32_t>(op - slot->ops), &step)) {
        countCommands(&commands, step.commands);
        p = step.next;
        continue;
      }
    }
    // c walks over the operands while p stays at the start of the group, which ExecRepeat and the
    // end-of-code exit rely on.
    uint32_t c = p;
    if (op) {
      // The count stays in a register while the group's operands go on.
      const ScriptOp* const end = slot->ops + slot->opCount;
      int count = ValueStack.count < 0 ? 0 : ValueStack.count;
      while (SCRisOperand(*op)) {
        // On a full stack the operand is dropped, but c still advances, so the command after it is
        // found at its right position.
        if (count < ValueStackSize) ValueStack.entries[count++] = *op;
        c += sizeof(ScriptOp);
        if (++op == end) {
          op = nullptr;
          break;
        }
      }
      ValueStack.count = count;
    }
    // Code that ends without a command, or a kind beyond the table, ends the slice here; the check
    // also keeps index within CommandTable and HandlerOverrides.
    if (!op || op->kind >= CommandCount) {
      ExecStatus = ExecEndOfCode;
      break;
    }
    NextOp = c + sizeof(ScriptOp);
    ExecStatus = 0;
    const uint16_t index = op->kind;
    const CommandRecord& row = CommandTable[index];
    const ExecHandler exec = HandlerOverrides[index] ? HandlerOverrides[index] : row.exec;
    if (RowCounts) ++RowCounts[index];
    // Compares the handler in force, not the row, so an override of the end command is still
    // called.
    if (exec == SCRopEnd) {
      // Every statement ends so: its whole effect, without the call.
      ValueStack.count = 0;
      ArgCursor = 0;
    } else if (exec) {
      ArgFrame frame{};
      int wanted = SCRopArgCount(*op) + row.leftOperands;
      if (ValueStack.count < 0) ValueStack.count = 0;
      // With too few values stacked, the handler gets a smaller count, and its fetches past that
      // count leave their defaults.
      if (wanted > ValueStack.count) wanted = ValueStack.count;
      // Popped before the call, so a result can take the operands' place: with 5 values and 2
      // wanted, count and base become 3 and the operands stay readable at entries 3 and 4.
      ValueStack.count -= wanted;
      frame.count = wanted;
      frame.base = ValueStack.count;
      frame.index = index;
      frame.value = op->value;
      exec(&frame);
      // The next position belongs to the new module, so its slot must be in place before the next
      // round.
      if (CurrentModule != module) {
        module = CurrentModule;
        slot = SCRslotRecord(module);
      }
    }
    countCommands(&commands, 1);
    // 0x200 runs the same group again: p stays at its start.
    if (ExecStatus & ExecJump)
      p = JumpTarget;
    else if (!(ExecStatus & ExecRepeat))
      p = NextOp;
    // Any of the low eight status bits except 0x02 ends the slice. p is already updated, so the
    // task resumes after this command or at its jump target.
    if (ExecStatus & 0xFD) break;
  }
  if (status) *status = ExecStatus;
  return p;
}

namespace {

void logEndOfCode(int task) {
  const ScriptSlot* slot = SCRslotRecord(CurrentModule);
  SYSdebugLog(-1, 0x10, "Task %d ran out of code in module [%s].\n", task, slot ? slot->baseName : "");
}

// Must run before SCRrun, which takes its module from CurrentModule, while locals and calls go by
// CurrentTaskId and CallDepthTop.
void makeCurrent(int task, CellRecord* rec) {
  CurrentTaskId = task;
  CurrentTask = rec;
  CurrentModule = rec->taskModule;
  CallDepthTop = SCRtaskStack(task);
}

}  // namespace

// Returns 1 when scripts are stopped or the main task stops or runs out of code, in which case the
// remaining tasks do not run; 0 when the pass over the list is finished.
int SCRrunTasks() {
  CALLrecord("SCRrunTasks");
  if ((ForcedJumpMask & ForcedLoadRequest) && ScriptHooks.load) ScriptHooks.load();
  for (ForcedJumpSlot& f : ForcedJumps) {
    // Forced jumps wait while a load request is pending; the mask is read again here because the
    // load hook may have changed it. Each jump clears its own bits once done.
    if ((f.mask & ForcedJumpMask) && !(ForcedJumpMask & ForcedLoadRequest)) {
      SCRjumpTask(f.task, f.file, f.label);
      ForcedJumpMask &= ~f.mask;
    }
  }

  // Main task. Without a module (no main script was loaded) it has nothing to run.
  CellRecord* main = CellTable[MainTaskId];
  if (!main || !ScriptsEnabled) return 1;
  if (main->taskModule != 0) {
    makeCurrent(MainTaskId, main);
    uint32_t status = 0;
    const uint32_t next = SCRrun(main->taskPosition, &status);
    if (!ScriptsEnabled || (status & (ExecStopAll | ExecTaskStopped))) return 1;
    if (status & ExecEndOfCode) {
      logEndOfCode(MainTaskId);
      return 1;
    }
    // Looked up again, as a handler may have deleted or replaced the main record during the slice.
    if (CellRecord* again = CellTable[MainTaskId]) again->taskPosition = next;
  }

  // The list may shrink while a task runs, so the index advances only inside the body.
  for (int i = 0; i < ActiveTaskCount && i < ActiveTaskMax;) {
    const int cell = ActiveTaskList[i];
    CellRecord* rec = CELLget(cell);
    if (!rec) {
      ++i;
      continue;
    }
    makeCurrent(cell, rec);
    uint32_t status = 0;
    const uint32_t next = SCRrun(rec->taskPosition, &status);
    if (!ScriptsEnabled || (status & ExecStopAll)) return 1;
    if (status & ExecEndOfCode) {
      logEndOfCode(cell);
      CELLstopScript(cell);
      continue;  // the same index holds the next task now
    }
    // If the cell removed itself, the next task has moved into its place. With 4, 7, 9 and i = 1,
    // removing 7 leaves 4, 9; i stays 1 and 9 still gets its turn.
    const bool stillListed = i < ActiveTaskCount && ActiveTaskList[i] == cell;
    if (!(status & ExecTaskStopped)) {
      // The handler may have freed the running cell; store only into a live record.
      if (CellRecord* again = CELLget(cell)) again->taskPosition = next;
    }
    if (stillListed) ++i;
  }
  return 0;
}

// ---- start and end ----

void SCRinit() {
  // Creates the main cell that SCRstartMain needs, so it must come before it.
  CALLrecord("SCRinit");
  SCRinitCompiler();
  SCRallocNames(&DefineTable, 8192, 4096);
  if (CellRecord* main = CELLcreate(MainTaskId)) main->taskPosition = 0;
}

// Returns 0 without a loaded module and then leaves the main task and CurrentFileName as they
// were.
int SCRstartMain(const char* fileName) {
  CALLrecord("SCRstartMain(%s)", fileName ? fileName : "");
  CellRecord* main = CellTable[MainTaskId];
  const int slotNumber = main && fileName ? SCRloadModule(-1, fileName) : 0;
  const ScriptSlot* slot = SCRslotRecord(slotNumber);
  if (!slot) return 0;
  // The first label of the file, else the start of the code.
  uint32_t start = slot->opCount > 0 ? SCRcodePosition(0) : 0;
  if (slot->labelCount > 0 && slot->labels) {
    const uint32_t first = SCRentryPosition(slot->labels[0].position);
    // An entry position of 0 counts as none, and the start of the code is kept.
    if (first != 0) start = first;
  }
  main->taskPosition = start;
  main->textPosition = 0;
  CurrentModule = slotNumber;
  main->taskModule = slotNumber;
  // Cut one byte short of the field, so the memset below leaves a terminating zero.
  const size_t n = SJIScutLength(slot->baseName, sizeof slot->baseName, sizeof main->taskModuleName - 1);
  std::memset(main->taskModuleName, 0, sizeof main->taskModuleName);
  std::memcpy(main->taskModuleName, slot->baseName, n);
  // The main flow starts in this file: the default of ReserveJump and the
  // resume module of a save.
  const size_t f = SJIScutLength(fileName, std::strlen(fileName), sizeof CurrentFileName - 1);
  std::memcpy(CurrentFileName, fileName, f);
  CurrentFileName[f] = 0;
  return 1;
}

// Releases what SCRinit set up, with the compiler last; SCRinit must run again before another
// SCRstartMain, since the main cell is gone.
void SCRterm() {
  CALLrecord("SCRterm");
  CELLdelete(MainTaskId);
  SCRfreeNames(&DefineTable);
  // A later start in the same process loads its modules afresh.
  SCRfreeAllSlots();
  SCRtermCompiler();
}
