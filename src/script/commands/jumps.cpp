// Jumps within and across modules, reserved and forced jumps, frame waits,
// conditional and computed jumps, and the utility commands of the flow family.
#include <cstring>

#include "shared/environment.h"
#include "shared/pacing.h"
#include "platform/files/resolve.h"
#include "script/commands/flow_support.h"
#include "script/commands/handlers.h"
#include "script/modules.h"
#include "shared/registers.h"
#include "script/source_reader.h"
#include "script/vm/cells.h"
#include "script/vm/flow.h"
#include "script/vm/vm.h"
#include "shared/arith.h"

namespace {

constexpr int LabelSize = 256;

// When the label is missing the box is shown and ExecJump stays unset, so the task goes on after
// the command.
void jumpTo(const LabelArg& label) {
  const uint32_t position = SCRfindLabelArg(label, 1);
  if (position != 0) SCRjumpWithin(position);
}

// Kind 0 marks a free entry. EXEReserveJump reuses the entry found here, which keeps it to one
// reservation per task.
JumpReservation* reservationOf(int task) {
  for (JumpReservation& r : JumpReservations)
    if (r.kind != 0 && r.task == task) return &r;
  return nullptr;
}

// The frame wait shared by Wait and WaitR.
void waitFrames(int32_t frames) {
  if (!CurrentTask) return;
  int32_t& counter = CurrentTask->waitCounter;
  if (frames < 0) {
    counter = 0;
    return;
  }
  // The counter holds milliseconds and lives in the task between runs of the same command. For 3
  // frames the first run stores three periods and repeats, the next two runs leave two and one,
  // and the fourth reaches 0 and lets the task go on. A start value of 0 passes at once, and a
  // negative frame count abandons a wait in progress.
  counter = counter <= 0 ? ARImul(frames, FramePeriodMs) : ARIsub(counter, FramePeriodMs);
  if (counter > 0) ExecStatus |= ExecRepeatNextFrame;
}

}  // namespace

void EXEConnect(ArgFrame* frame) {
  char file[PathSize] = "";
  SCRgetStr(frame, file, sizeof file);
  ArgCursor = frame->cursor;
  SCRfixPath(file);
  char name[PathSize];
  SCRscriptFileName(name, sizeof name, file, false);
  const int slot = SCRloadModule(-1, name);
  if (slot == 0) return;
  // A null label asks for the module's entry point: the first label in its table, or the start of
  // the code.
  const uint32_t start = SCRfindLabel(slot, nullptr, 0);
  SCRcopyName(CurrentFileName, sizeof CurrentFileName, file);
  if (CurrentTaskId == MainTaskId) {
    CurrentModule = slot;
    SCRjumpWithin(start);
    return;
  }
  // Run from another task, the command redirects the main task through its record alone.
  // JumpTarget and ExecStatus are left as they are, so the running task goes on.
  CellRecord* main = CellTable[MainTaskId];
  if (!main) return;
  const ScriptSlot* s = SCRslotRecord(slot);
  // SCRcopyName writes nothing after the terminator, so the tail of a longer old name is cleared
  // first.
  std::memset(main->taskModuleName, 0, sizeof main->taskModuleName);
  SCRcopyName(main->taskModuleName, sizeof main->taskModuleName, s ? s->baseName : "");
  main->taskModule = slot;
  main->taskPosition = start;
  main->textPosition = 0;
}

void EXEJump(ArgFrame* frame) {
  LabelArg label;
  SCRgetLabel(frame, &label);
  ArgCursor = frame->cursor;
  jumpTo(label);
}

void EXEExtJump(ArgFrame* frame) {
  char file[PathSize] = "", label[LabelSize] = "";
  SCRgetStr(SCRgetStr(frame, file, sizeof file), label, sizeof label);
  ArgCursor = frame->cursor;
  // SCRjumpTask sets JumpTarget but leaves ExecJump to its caller.
  if (SCRjumpTask(CurrentTaskId, file, label) != 0) ExecStatus |= ExecJump;
}

void EXEIf(ArgFrame* frame) {
  int32_t condition = 0;
  LabelArg label;
  // The label is fetched whatever the condition is, so that the cursor gets past it.
  SCRgetLabel(SCRgetInt(frame, &condition), &label);
  ArgCursor = frame->cursor;
  if (condition != 0) jumpTo(label);
}

// Picks the label with zero-based index n and skips the others without reading their text. With n
// = 1 and labels A, B, C, the loop fetches B. An n that is negative or past the last label, or an
// empty label, goes on without a box.
void EXEOn(ArgFrame* frame) {
  int32_t n = -1;
  SCRgetInt(frame, &n);
  LabelArg label;
  for (int i = 0; frame->cursor < frame->count; ++i) {
    if (i == n)
      SCRgetLabel(frame, &label);
    else
      SCRgetOp(frame, nullptr);
  }
  ArgCursor = frame->cursor;
  if (n < 0 || n >= frame->count - 1 || SCRlabelEmpty(label)) return;
  jumpTo(label);
}

void EXEForceJump(ArgFrame* frame) {
  int32_t op = -1, slot = -1, task = MainTaskId;
  uint32_t mask = 0;
  int32_t values[9] = {};
  char file[PathSize] = "", label[LabelSize] = "";
  SCRgetInt(SCRgetInt(frame, &op), &slot);
  if (op == 1) {
    int32_t m = 0;
    SCRgetInt(SCRgetStr(SCRgetStr(SCRgetInt(frame, &task), file, sizeof file), label, sizeof label), &m);
    mask = static_cast<uint32_t>(m);
    for (int32_t& v : values) SCRgetInt(frame, &v);
  }
  // Ops other than 1 leave later arguments unfetched, so all of them are counted as consumed here.
  ArgCursor = frame->count;
  if (slot < 0 || slot >= ForcedJumpSlotCount) return;
  ForcedJumpSlot& f = ForcedJumps[slot];
  if (op == 0) {
    // Op 0 adds the slot's bits to the pending mask and keeps the slot, which can therefore be
    // raised again.
    ForcedJumpMask |= f.mask;
  } else if (op == 1) {
    f = ForcedJumpSlot{};
    f.task = MainTaskId;  // whatever task was named
    f.mask = mask;
    std::memcpy(f.values, values, sizeof values);
    SCRcopyName(f.file, sizeof f.file, file);
    SCRcopyName(f.label, sizeof f.label, label);
  } else {
    f = ForcedJumpSlot{};
  }
}

void EXEReserveJump(ArgFrame* frame) {
  int32_t kind = 0, task = -1;
  char file[PathSize] = "", label[LabelSize] = "";
  SCRgetStr(SCRgetStr(SCRgetInt(SCRgetInt(frame, &kind), &task), file, sizeof file), label, sizeof label);
  ArgCursor = frame->cursor;
  // Tested before -1 is replaced by the main task: -2 with kind 0 clears the whole table, while
  // any other task number clears just that task's entry.
  if (kind == 0 && task == -2) {
    std::memset(JumpReservations, 0, sizeof JumpReservations);
    return;
  }
  if (task == -1) task = MainTaskId;
  if (kind == 0) {
    if (JumpReservation* r = reservationOf(task)) *r = JumpReservation{};
    return;
  }
  if ((kind != 1 && kind != 2) || !CELLvalid(task)) return;
  // A new reservation replaces the task's old one; otherwise it takes the first free entry. When
  // the table is full the request is dropped silently.
  JumpReservation* r = reservationOf(task);
  for (int i = 0; !r && i < ReservationCount; ++i)
    if (JumpReservations[i].kind == 0) r = &JumpReservations[i];
  if (!r) return;
  *r = JumpReservation{};
  r->kind = kind;
  r->task = task;
  // An empty file name is resolved now, to the file running at the time of the reservation, not
  // the one running when WaitR takes it.
  SCRcopyName(r->file, sizeof r->file, file[0] ? file : CurrentFileName);
  SCRcopyName(r->label, sizeof r->label, label);
}

void EXEWait(ArgFrame* frame) {
  int32_t frames = 0;
  SCRgetInt(frame, &frames);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  waitFrames(frames);
}

void EXEWaitR(ArgFrame* frame) {
  int32_t frames = 0;
  SCRgetInt(frame, &frames);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  JumpReservation* r = reservationOf(CurrentTaskId);
  if (!r) return waitFrames(frames);
  // Copied and cleared before it is carried out, so a reservation is used up once, even if its
  // file or label turns out to be missing.
  const JumpReservation taken = *r;
  *r = JumpReservation{};
  // EXEReserveJump stores kinds 1 and 2 alone, so anything but a jump is a call that leaves a
  // frame to return to.
  const uint32_t position = taken.kind == 1 ? SCRjumpTask(CurrentTaskId, taken.file, taken.label)
                                            : SCRcallTask(CurrentTaskId, taken.file, taken.label);
  // A reservation that fails leaves the task where it was, after this command.
  if (position != 0) ExecStatus |= ExecJump;
}

void EXESkipReset(ArgFrame* frame) {
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  SYSrestartPacing();
}

void EXEFileExist(ArgFrame* frame) {
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  int32_t reg = -1, mode = 0;
  char kind[PathSize] = "", name[PathSize] = "";
  SCRgetStr(SCRgetStr(SCRgetInt(SCRgetInt(frame, &reg), &mode), kind, sizeof kind), name, sizeof name);
  ArgCursor = frame->cursor;
  // Tested before the search, so no file is looked up for a result that cannot be stored.
  if (!REGvalid(reg)) return;
  char path[PathSize];
  uint32_t flags = 0;
  const int found = FILEresolve(path, sizeof path, &flags, name, kind, ResolveArchives | ResolveAlternate | 0x10000);
  // Mode 1 stores the flags from FILEresolve in place of 1 for a file that was found.
  REGset(reg, mode == 1 ? (found ? static_cast<int32_t>(flags) : 0) : (found ? 1 : 0));
}
