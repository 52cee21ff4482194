// Label services: lookups within and across modules, restarting a task at a
// label and calling into a file for a task, and the helpers the flow-control
// commands share.
#include <cstring>

#include "shared/appinfo.h"
#include "shared/environment.h"
#include "platform/host/main_window.h"
#include "platform/host/msgbox.h"
#include "platform/files/resolve.h"
#include "script/commands/flow_support.h"
#include "script/modules.h"
#include "shared/registers.h"
#include "script/source_reader.h"
#include "script/vm/cells.h"
#include "script/vm/flow.h"
#include "script/vm/vm.h"
#include "shared/sjis.h"

void SCRshowBox(const char* text) { SYSmessageBox(MainWindow, text, APPtitle(), MB_OK); }

void SCRcopyName(char* out, size_t size, const char* in) {
  if (!out || size == 0) return;
  const char* s = in ? in : "";
  const size_t n = SJIScutLength(s, std::strlen(s), size - 1);
  // memmove allows the name to be copied within its own buffer; size - 1 leaves the byte for the
  // terminator.
  std::memmove(out, s, n);
  out[n] = 0;
}

void SCRscriptFileName(char* out, size_t size, const char* file, bool cutExtension) {
  if (!out || size == 0) return;
  constexpr char Ext[] = ".zjs";
  // With size 16, room is 11: eleven bytes of name, four of extension and the zero. For a size of
  // 5 or less, room is 0, the name is dropped and the extension itself is cut to fit.
  const size_t room = size > sizeof Ext ? size - sizeof Ext : 0;  // keeps space for ".zjs" and the zero
  char buf[PathSize];
  SCRcopyName(buf, sizeof buf, file);
  SCRfixPath(buf);
  if (cutExtension) {
    char* ext = const_cast<char*>(PATHextA(buf));
    // The zero goes one byte ahead of ext, which removes the dot as well; the test ext > buf keeps
    // that byte inside the buffer.
    if (*ext != 0 && ext > buf) ext[-1] = 0;
  }
  SCRcopyName(out, room + 1, buf);
  std::strncat(out, Ext, size - 1 - std::strlen(out));
}

void SCRstoreRegString(int reg, const char* text) {
  unsigned char* dst = REGbytes(reg);
  const size_t room = REGbytesLeft(reg);
  if (!dst || room == 0) return;
  const char* s = text ? text : "";
  const size_t n = SJIScutLength(s, std::strlen(s), room - 1);
  // The text may itself lie in the register file and overlap the destination, hence memmove.
  std::memmove(dst, s, n);
  dst[n] = 0;
}

static_assert(sizeof(CallFrame{}.module) >= ScriptNameSize && sizeof(JumpReservation{}.file) >= ScriptNameSize,
              "a frame or reservation holds any requested module name whole");

const char* SCRslotName(int slot) {
  const ScriptSlot* s = SCRslotRecord(slot);
  return s ? s->requestedName : "";
}

namespace {

constexpr size_t TaskNameSize = sizeof CellRecord{}.taskModuleName;

// The record's name of the last base name followed: its first bytes, cut
// between characters and padded with zeros. It depends on the base name's
// first TaskNameSize bytes alone, so it is made again only when they change.
struct TaskNameRec {
  char base[TaskNameSize];
  char name[TaskNameSize];
  bool made;
} TaskName;

}  // namespace

void SCRfollowModule(int slot) {
  CurrentModule = slot;
  // Without a running task there is no record to update, and CurrentModule is all that changes.
  if (!CurrentTask) return;
  const ScriptSlot* s = SCRslotRecord(slot);
  char* name = CurrentTask->taskModuleName;
  static_assert(sizeof s->baseName >= TaskNameSize);
  // Every jump passes here.
  if (!s) {
    std::memset(name, 0, TaskNameSize);
  } else {
    // Rebuilding the name needs a cut between characters, so repeated jumps into the same module
    // pay for one comparison and one copy.
    if (!TaskName.made || std::memcmp(TaskName.base, s->baseName, TaskNameSize) != 0) {
      std::memcpy(TaskName.base, s->baseName, TaskNameSize);
      const size_t n = SJIScutLength(s->baseName, sizeof s->baseName, TaskNameSize - 1);
      std::memset(TaskName.name, 0, TaskNameSize);
      std::memcpy(TaskName.name, s->baseName, n);
      TaskName.made = true;
    }
    std::memcpy(name, TaskName.name, TaskNameSize);
  }
  CurrentTask->taskModule = slot;
}

// The task's record is refreshed even though the module stays the same. EXEConnect relies on this:
// it sets CurrentModule first and lets this call bring the record into line.
void SCRjumpWithin(uint32_t position) {
  JumpTarget = position;
  SCRfollowModule(CurrentModule);
  ExecStatus |= ExecJump;
}

int SCRpushFrame(int stack, const char* module, int32_t position) {
  if (stack < 0 || stack >= CallStackCount) return 0;
  int32_t& depth = CallDepths[stack];
  // A depth below 0 is mended, not refused, so the frame lands in entry 0.
  if (depth < 0) depth = 0;
  if (depth >= CallStackDepth) return 0;
  CallFrame& f = CallStacks[stack][depth];
  // SCRpopFrame copies the whole array, so the bytes after the name are cleared of the previous
  // frame's text.
  std::memset(f.module, 0, sizeof f.module);
  SCRcopyName(f.module, sizeof f.module, module);
  f.position = position;
  ++depth;
  return 1;
}

int SCRpopFrame(int stack, char* module, int32_t* position) {
  if (stack < 0 || stack >= CallStackCount) return 0;
  int32_t& depth = CallDepths[stack];
  if (depth <= 0) {
    depth = 0;
    SCRshowBox("Call stack under.\n");
    ExecStatus |= ExecStopAll;
    return 0;
  }
  // Clamped before the decrement, so that a depth that is too large reads the last entry and not
  // one beyond the array.
  if (depth > CallStackDepth) depth = CallStackDepth;
  const CallFrame& f = CallStacks[stack][--depth];
  std::memcpy(module, f.module, sizeof f.module);
  module[sizeof f.module] = 0;
  *position = f.position;
  return 1;
}

// A null label means the module's entry point, while an empty one is looked up as a name. Since 0
// is the result for failure, a table value of 0 counts as missing. A box is shown on failure if
// showBox is set.
uint32_t SCRfindLabel(int slot, const char* label, int showBox) {
  const ScriptSlot* s = SCRslotRecord(slot);
  if (!s) {
    if (showBox) SCRshowBox("Label src_buf not found.\n");
    return 0;
  }
  if (!label) {
    if (s->labelTable.count > 0 && s->labelTable.entries && s->labelTable.entries[0].value != 0)
      return static_cast<uint32_t>(s->labelTable.entries[0].value);
    return SCRcodePosition(0);
  }
  const char* end = label + std::strlen(label);
  // The lookup uses the identifier at the start of the text, not necessarily the whole text.
  const int length = SCRidentLength(label, end);
  int32_t value = 0;
  if (length > 0 && SCRfindName(&s->labelTable, label, length, &value) && value != 0)
    return static_cast<uint32_t>(value);
  if (showBox) SCRshowBox("Label label not found.\n");
  return 0;
}

ArgFrame* SCRgetLabel(ArgFrame* frame, LabelArg* out) {
  // With no argument left, out keeps its initial state, which SCRlabelEmpty reports as empty.
  if (!frame || frame->cursor >= frame->count) return frame;
  const ScriptOp& op = ValueStack.entries[frame->base + frame->cursor++];
  if (!out) return frame;
  if (op.kind != OpString) {
    SCRoperandString(op, out->text, sizeof out->text);
    return frame;
  }
  out->constant = true;
  out->op = op;
  out->module = CurrentModule;
  // NextOp follows the running command.
  const uint32_t next = NextOp != 0 ? SCRcodeOffset(NextOp) / sizeof(ScriptOp) : 0;
  // The op before NextOp is the running one: if NextOp is op 8, the site is 7. When NextOp is 0 or
  // the first op, the site stays at the all-ones value that stands for none.
  out->site = next > 0 ? next - 1 : 0xFFFFFFFFu;
  return frame;
}

bool SCRlabelEmpty(const LabelArg& label) {
  if (!label.constant) return label.text[0] == 0;
  // What SCRoperandString makes of a pool string: empty unless it starts
  // with a byte inside the pool.
  const ScriptSlot* s = SCRslotRecord(label.module);
  return !s || !s->pool || label.op.value >= s->poolSize || s->pool[label.op.value] == 0;
}

uint32_t SCRfindLabelArg(const LabelArg& label, int showBox) {
  // Text read from a non-constant operand can differ at each run of the same op, so it bypasses
  // the cache.
  if (!label.constant) return SCRfindLabel(CurrentModule, label.text, showBox);
  // The cache is used while the module the label was fetched from is still current. After a
  // switch, the site and pool offset would refer to another module's code.
  ScriptSlot* s = label.module == CurrentModule ? SCRslotRecord(CurrentModule) : nullptr;
  if (s)
    if (const uint32_t cached = SCRcachedLabel(s, label.site, label.op.value)) return cached;
  char text[LabelArgSize];
  text[0] = 0;
  SCRoperandString(label.op, text, sizeof text);
  const uint32_t position = SCRfindLabel(CurrentModule, text, showBox);
  if (s && position != 0) SCRcacheLabel(s, label.site, label.op.value, position);
  return position;
}

uint32_t SCRfindExtLabel(int* outSlot, int hint, const char* file, const char* label, int showBox) {
  const int slot = file ? SCRloadModule(hint, file) : 0;
  if (slot == 0) {
    if (showBox) SCRshowBox("ExtLabel file not found.\n");
    return 0;
  }
  const uint32_t position = SCRfindLabel(slot, label, showBox);
  // outSlot is written on success alone, so a caller's initial slot survives a failed lookup.
  if (position != 0 && outSlot) *outSlot = slot;
  return position;
}

// Restarts a task at a label, or at the file's entry point when the label is null or empty. The
// lookup comes first, so a failure leaves the task as it was; success resets the whole record,
// including a wait in progress. As the file name is read after that reset, it must not point into
// the record.
uint32_t SCRjumpTask(int task, const char* file, const char* label) {
  CellRecord* rec = CELLget(task);
  if (!rec) return 0;
  int slot = 0;
  const uint32_t position = SCRfindExtLabel(&slot, -1, file, label && *label ? label : nullptr, 1);
  if (position == 0) return 0;
  *rec = CellRecord{};
  SCRcopyName(rec->taskModuleName, sizeof rec->taskModuleName, file);
  rec->taskModule = slot;
  rec->taskPosition = position;
  // For the running task the machine's own state has to move too, and the caller must then raise
  // ExecJump. Another task gets its new place from the record alone.
  if (task == CurrentTaskId) {
    SCRcopyName(CurrentFileName, sizeof CurrentFileName, file);
    CurrentModule = slot;
    JumpTarget = position;
  }
  return position;
}

// Makes a task call a label in a file, as if it had issued the call itself. The frame goes onto
// that task's own stack, and unlike SCRjumpTask this keeps the rest of its record.
uint32_t SCRcallTask(int task, const char* file, const char* label) {
  CellRecord* rec = CELLget(task);
  if (!rec) return 0;
  const int stack = SCRtaskStack(task);
  // Tested before the file is loaded, because the result of the push below is not checked.
  if (CallDepths[stack] >= CallStackDepth) return 0;
  const bool running = task == CurrentTaskId;
  // The frame names the module the task runs now; the load below may move it.
  char returnModule[FlowNameSize];
  SCRcopyName(returnModule, sizeof returnModule, SCRslotName(rec->taskModule));
  // The running task resumes at NextOp; any other task resumes at the position saved in its
  // record.
  const uint32_t from = running ? NextOp : rec->taskPosition;
  const int32_t returnOffset = from != 0 ? static_cast<int32_t>(SCRcodeOffset(from)) : 0;

  char name[PathSize];
  // The given extension is replaced here: "sub.txt" becomes "sub.zjs", whereas callOut keeps it
  // and asks for "sub.txt.zjs".
  SCRscriptFileName(name, sizeof name, file, true);
  int slot = 0;
  const uint32_t position = SCRfindExtLabel(&slot, -1, name, label && *label ? label : nullptr, 1);
  if (position == 0) return 0;
  // Pushed once the label is known, so a failed call leaves no stray frame behind.
  SCRpushFrame(stack, returnModule, returnOffset);
  const ScriptSlot* s = SCRslotRecord(slot);
  std::memset(rec->taskModuleName, 0, sizeof rec->taskModuleName);
  SCRcopyName(rec->taskModuleName, sizeof rec->taskModuleName, s ? s->baseName : "");
  rec->taskModule = slot;
  if (running) {
    CurrentModule = slot;
    JumpTarget = position;
    SCRcopyName(CurrentFileName, sizeof CurrentFileName, name);
  } else {
    rec->taskPosition = position;
  }
  return position;
}
