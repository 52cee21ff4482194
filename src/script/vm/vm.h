// The script virtual machine: cooperative tasks over compiled ops, the value
// stack, the machine words and the argument fetchers every execution handler
// uses.
//
// Handler contract: the arguments are the ValueStack entries from the frame's
// base, in source order (left operands first); the machine has already taken
// them off the stack. A handler presets the default of every optional
// argument, fetches in order (SCRgetInt, SCRgetStr, SCRgetOp), stores its
// cursor in ArgCursor, returns when SCRreplayGuard() says so, acts, pushes its
// results and steers the machine through ExecStatus (and JumpTarget).
#pragma once
#include <cstddef>
#include <cstdint>

#include "script/command_table.h"
#include "script/script_op.h"
#include "script/vm/cells.h"
#include "shared/registers.h"

inline constexpr int ValueStackSize = 256;
inline constexpr int LocalRegisterCount = 64;

struct ValueStackRec {
  ScriptOp entries[ValueStackSize];
  int count;
};
extern ValueStackRec ValueStack;

// Task-local registers of every task number 0-1500.
extern int32_t LocalRegisters[CellCount][LocalRegisterCount];

// The running command: its arguments lie at ValueStack.entries[base ...].
struct ArgFrame {
  int cursor;
  int count;  // arguments held (the op's count plus left operands, at most what the stack held)
  int base;
  uint16_t index;
  uint32_t value;
};

// ExecStatus bits.
inline constexpr uint32_t ExecYield = 0x01;
inline constexpr uint32_t ExecTaskStopped = 0x40;
inline constexpr uint32_t ExecStopAll = 0x80;
inline constexpr uint32_t ExecJump = 0x100;
inline constexpr uint32_t ExecRepeat = 0x200;
inline constexpr uint32_t ExecRepeatNextFrame = 0x201;
// Set by the machine alone: the task reached a position with no code to run.
inline constexpr uint32_t ExecEndOfCode = 0x10000;

// Machine words. Code positions: 0 none, else byte offset into the op table + 1.
extern uint32_t ExecStatus;
extern uint32_t NextOp;
extern uint32_t JumpTarget;
extern int ArgCursor;
extern int CurrentTaskId;
extern CellRecord* CurrentTask;
extern int CurrentModule;
extern char CurrentFileName[260];

inline constexpr uint32_t SCRcodePosition(uint32_t byteOffset) { return byteOffset + 1; }
inline constexpr uint32_t SCRcodeOffset(uint32_t position) { return position - 1; }

void SCRinit();
// Loads the main module and starts task 1500 on it; 0 when that fails.
int SCRstartMain(const char* fileName);
void SCRterm();
// Runs one slice of every task; 1 when the program must end.
int SCRrunTasks();
// Runs the current task from `position` until a stop bit; returns the next
// position and the status.
uint32_t SCRrun(uint32_t position, uint32_t* status);

// The common integer operands: a constant, a register or a local register
// (integer views); what SCRgetInt reads of them.
inline bool SCRplainInt(const ScriptOp& op) {
  return op.kind == OpInt || op.kind == OpGlobalRef || op.kind == OpLocalRef;
}
inline int32_t SCRlocalInt(int32_t n) {
  return n >= 0 && n < LocalRegisterCount && CELLvalid(CurrentTaskId) ? LocalRegisters[CurrentTaskId][n] : 0;
}
inline int32_t SCRplainIntValue(const ScriptOp& op) {
  const int32_t n = static_cast<int32_t>(op.value);
  if (op.kind == OpInt) return n;
  if (op.kind == OpGlobalRef) return REGget(n);
  return SCRlocalInt(n);
}

// Argument fetchers. Past the argument count they change nothing.
// Every operand kind; SCRgetInt inlines the common ones and defers to it.
ArgFrame* SCRgetIntAny(ArgFrame* frame, int32_t* out);
inline ArgFrame* SCRgetInt(ArgFrame* frame, int32_t* out) {
  if (frame && out && frame->cursor < frame->count) {
    const ScriptOp& op = ValueStack.entries[frame->base + frame->cursor];
    const int32_t n = static_cast<int32_t>(op.value);
    switch (op.kind) {
      case OpInt: *out = n; break;
      case OpGlobalRef: *out = REGget(n); break;
      case OpLocalRef: *out = SCRlocalInt(n); break;
      default: return SCRgetIntAny(frame, out);
    }
    ++frame->cursor;
    return frame;
  }
  return SCRgetIntAny(frame, out);
}
// Copies at most capacity - 1 bytes, cut between characters, terminated.
ArgFrame* SCRgetStr(ArgFrame* frame, char* out, size_t capacity);
inline ArgFrame* SCRgetOp(ArgFrame* frame, ScriptOp* out) {
  if (!frame || frame->cursor >= frame->count) return frame;
  const ScriptOp& op = ValueStack.entries[frame->base + frame->cursor++];
  if (out) *out = op;
  return frame;
}
// The text SCRgetStr makes of one operand (a pool string of the running
// module, a register string); kinds without text leave out as it was.
void SCRoperandString(const ScriptOp& op, char* out, size_t capacity);

// Pushes onto ValueStack; dropped while 256 entries are held.
inline void SCRpush(const ScriptOp& op) {
  if (ValueStack.count < 0) ValueStack.count = 0;
  if (ValueStack.count >= ValueStackSize) return;
  ValueStack.entries[ValueStack.count++] = op;
}
inline ArgFrame* SCRpushInt(ArgFrame* frame, int32_t value) {
  SCRpush(SCRmakeOperand(OpInt, static_cast<uint32_t>(value)));
  return frame;
}
inline ArgFrame* SCRpushGlobalRef(ArgFrame* frame, int32_t reg) {
  SCRpush(SCRmakeOperand(OpGlobalRef, static_cast<uint32_t>(reg)));
  return frame;
}
inline ArgFrame* SCRpushLocalRef(ArgFrame* frame, int32_t reg) {
  SCRpush(SCRmakeOperand(OpLocalRef, static_cast<uint32_t>(reg)));
  return frame;
}

// Reads and writes through a register reference of any of the four kinds;
// numbers outside the tables read 0 and are not written.
int32_t SCRreadRef(const ScriptOp& ref);
// 1 when `ref` is a reference (and the store was in range or not).
int SCRwriteRef(const ScriptOp& ref, int32_t value);

// Local register access for the running task, bounds-checked.
int32_t SCRgetLocal(int reg);
void SCRsetLocal(int reg, int32_t value);

// True while the running task only re-displays a page: a handler with the
// replay guard returns after fetching its arguments.
bool SCRreplayGuard();
// The task that re-displays a page (a cell number; -1 none), set by the page
// history commands.
extern int32_t ReplayTask;
// The page history's state that the message windows read: the page on show
// was read before (1) or not (0); the page group's message being re-displayed
// (-1 none) and the message reached so far; the window cell that "{" uses
// while a page is re-displayed.
extern int32_t PageRead;
extern int32_t ReplayPage;
extern int32_t ReplayMessageIndex;
extern int32_t ReplayWindowCell;
// Scripts run while non-zero; the window's shutdown clears it.
extern int32_t ScriptsEnabled;

// Tests only: runs `handler` for one row instead of the table's (null restores it).
void SCRoverrideHandler(int index, void (*handler)(ArgFrame*));
// The handler the machine runs for a row: the test's override, else the row's.
ExecHandler SCRhandlerOf(int index);
// Tests only: while `counts` (CommandCount entries) is set, every command the
// machine runs adds one to its row's entry, and statements run op by op so
// that none is folded away; null stops the counting.
void SCRcountRows(uint64_t* counts);

// The do-nothing handler body of commands still to be built.
void SCRpendingCommand(ArgFrame* frame);
