// Script commands that make, copy, delete, show and group cells, give them
// overlay roles, run their scripts and edit their work words.
#include <cstddef>
#include <cstring>

#include "scene/cells/cmd_support.h"
#include "scene/cells/composition.h"
#include "scene/cells/lifecycle.h"
#include "scene/cells/commands.h"
#include "script/commands/handlers.h"
#include "script/modules.h"
#include "shared/registers.h"
#include "script/vm/flow.h"
#include "script/vm/cells.h"
#include "script/vm/vm.h"

namespace {

// The 34 words CCopy copies, as word indexes of the record: dstSurface up to
// the three words after zoomZ, then tone up to the two words after work.
constexpr int CopiedFirstEnd = 23;  // words 0-22
constexpr int CopiedSecondStart = 28, CopiedSecondEnd = 39;  // words 28-38
// 23 words plus 11 words make 34. Words 23-27, which begin at shown, are left out of the copy.
static_assert(CopiedFirstEnd + (CopiedSecondEnd - CopiedSecondStart) == 34);
// These checks tie the word numbers to the record's fields: shown at byte 92, tone at byte 112,
// taskModuleName at byte 156. A field added in front of any of them stops the build instead of
// shifting what is copied.
static_assert(offsetof(DrawParamBlock, shown) == CopiedFirstEnd * 4);
static_assert(offsetof(DrawParamBlock, tone) == CopiedSecondStart * 4);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"  // one base of plain words: the layout is fixed
static_assert(offsetof(CellRecord, taskModuleName) == CopiedSecondEnd * 4);
#pragma GCC diagnostic pop

// Packs the two ranges without a gap, so record word 28 lands in out[23] and word 38 in out[33].
void copiedWords(const CellRecord* c, uint32_t out[34]) {
  uint32_t words[62];
  std::memcpy(words, c, sizeof words);
  int n = 0;
  for (int i = 0; i < CopiedFirstEnd; ++i) out[n++] = words[i];
  for (int i = CopiedSecondStart; i < CopiedSecondEnd; ++i) out[n++] = words[i];
}

// False for the main task, whose number is MainTaskId, and when no task runs.
bool runningCellTask() { return CurrentTaskId >= 0 && CurrentTaskId < MainTaskId; }

// Shared by CMake and CMakeZ; v holds the source surface, source rectangle, x, y, z and order. The
// deletion is noted before CELLcreate, while a cell already under this number still has its old
// record.
void makeCell(int32_t cell, const int32_t* v, bool withOrder) {
  // 1500 is the main task's record, never a cell.
  if (cell < 0 || cell >= MainTaskId) return;
  CELLnoteDeleted(cell);
  CellRecord* c = CELLcreate(cell);
  // The running task may be the very cell that was just made anew, so its record is looked up
  // again, even when the creation failed.
  SCNrefreshCurrentTask();
  if (!c) return;
  c->srcSurface = v[0];
  c->srcX = v[1];
  c->srcY = v[2];
  c->srcW = v[3];
  c->srcH = v[4];
  c->x = v[5];
  c->y = v[6];
  c->z = v[7];
  // CMakeZ leaves the order as CELLcreate set it.
  if (withOrder) c->order = v[8];
  c->ratio = 1.0f;
  c->anchorX = c->anchorY = 0;
  c->alpha = 256;
  c->alphaMode = 0;
  c->zoomX = c->zoomY = c->zoomZ = 1.0f;
  c->tone = 255;
  c->toneColour = 0;
  c->colourKey = 0xFFFFFF;
}

// Every deletion of a cell goes through here, so that what it left on the
// screen is repainted.
void deleteCell(int cell) {
  // The note must come first, because the record is gone after CELLdelete.
  CELLnoteDeleted(cell);
  CELLdelete(cell);
}

void deleteAllCells() {
  for (int i = 0; i < MainTaskId; ++i) deleteCell(i);
}

}  // namespace

void EXECInit(ArgFrame* frame) {
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  deleteAllCells();
  ActiveTaskCount = 0;
  // Run from a cell task, the running cell is gone too. Its slice ends here
  // (a yield, not the stopped status); the machine then finds the task gone
  // by its number.
  SCNrefreshCurrentTask();
  if (runningCellTask()) ExecStatus |= ExecYield;
}

// Writes the cell's own number when it exists and -1 when not: 12 gives 12 or -1. A negative cell
// asks for the number of the running task instead.
void EXECChk(ArgFrame* frame) {
  int32_t reg = -1, cell = 0;
  SCRgetInt(SCRgetInt(frame, &reg), &cell);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard() || reg < 0) return;
  if (cell < 0)
    REGset(reg, CurrentTaskId);
  else
    REGset(reg, CELLget(cell) ? cell : -1);
}

void EXECAChk(ArgFrame* frame) {
  int32_t reg = -1, cell = 0;
  SCRgetInt(SCRgetInt(frame, &reg), &cell);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard() || reg < 0) return;
  // A cell that exists but has no entry in the task list gives 0, just like a missing cell.
  REGset(reg, CELLget(cell) && CELLtaskIndex(cell) >= 0 ? 1 : 0);
}

void EXECAStop(ArgFrame* frame) {
  int32_t cell = -1, flag = -1;
  SCRgetInt(SCRgetInt(frame, &cell), &flag);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  CELLstopScript(cell);
  // Only flag 1 ends the caller's own slice, and only when the stop covers the running cell, by
  // its number or by a negative one.
  if (flag == 1 && runningCellTask() && (cell < 0 || cell == CurrentTaskId)) ExecStatus |= ExecTaskStopped;
}

void EXECMake(ArgFrame* frame) {
  int32_t cell = -1, v[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  SCRgetInt(frame, &cell);
  for (int32_t& x : v) SCRgetInt(frame, &x);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  makeCell(cell, v, true);
}

// Takes one argument fewer than CMake: v[8] stays 0 and is not used, because makeCell is told to
// leave the order alone.
void EXECMakeZ(ArgFrame* frame) {
  int32_t cell = -1, v[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  SCRgetInt(frame, &cell);
  for (int i = 0; i < 8; ++i) SCRgetInt(frame, &v[i]);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  makeCell(cell, v, false);
}

// A negative number deletes every cell; a number from MainTaskId upwards deletes nothing. When the
// running cell is among the deleted, its task is stopped as well.
void EXECErase(ArgFrame* frame) {
  int32_t cell = -1;
  SCRgetInt(frame, &cell);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  if (cell >= 0) {
    if (cell < MainTaskId) deleteCell(cell);
  } else {
    deleteAllCells();
  }
  if (runningCellTask() && (cell < 0 || cell == CurrentTaskId)) ExecStatus |= ExecTaskStopped;
  SCNrefreshCurrentTask();
}

// Builds the result in a local copy of the target's 62 words, replaces words 0-22 and 28-38 by the
// source's and writes all back. Words 23-27 and 39-61 therefore keep the target's values, among
// them shown and the script's module name.
void EXECCopy(ArgFrame* frame) {
  int32_t to = -1, from = -1;
  SCRgetInt(SCRgetInt(frame, &to), &from);
  ArgCursor = frame->cursor;
  CellRecord* d = SCNcell(to);
  const CellRecord* s = SCNcell(from);
  if (!d || !s || d == s) return;
  uint32_t words[62];
  std::memcpy(words, d, sizeof words);
  const auto* src = reinterpret_cast<const unsigned char*>(s);
  std::memcpy(words, src, CopiedFirstEnd * 4);
  std::memcpy(words + CopiedSecondStart, src + CopiedSecondStart * 4, (CopiedSecondEnd - CopiedSecondStart) * 4);
  std::memcpy(d, words, sizeof words);
}

void EXECCopyReg(ArgFrame* frame) {
  int32_t first = -1, cell = -1;
  SCRgetInt(SCRgetInt(frame, &first), &cell);
  ArgCursor = frame->cursor;
  const CellRecord* c = SCNcell(cell);
  if (!c) return;
  uint32_t words[34];
  copiedWords(c, words);
  for (int i = 0; i < 34; ++i) {
    // The sum is 64 bits wide so that a large first register cannot wrap. Registers out of range
    // are skipped one by one: with first = -2, words 2-33 land in registers 0-31.
    const int64_t reg = static_cast<int64_t>(first) + i;
    if (reg >= 0 && reg < RegisterCount) RegisterFile[reg] = static_cast<int32_t>(words[i]);
  }
}

void EXECShow(ArgFrame* frame) {
  int32_t cell = -1, value = 0;
  SCRgetInt(SCRgetInt(frame, &cell), &value);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  CellRecord* c = SCNcell(cell);
  // An unchanged value does not set the changed flag.
  if (c && c->shown != value) {
    c->shown = value;
    c->changed = 1;
  }
}

void EXECShowGroup(ArgFrame* frame) {
  int32_t selector = 0, mask = 0, mode = 0, push = 0;
  SCRgetInt(SCRgetInt(SCRgetInt(SCRgetInt(frame, &selector), &mask), &mode), &push);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  CELLsetShowGroup(selector, static_cast<uint32_t>(mask), mode, push);
}

void EXECGroup(ArgFrame* frame) {
  int32_t cell = -1, a = 0, b = 0;
  SCRgetInt(SCRgetInt(SCRgetInt(frame, &cell), &a), &b);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  if (CellRecord* c = SCNcell(cell)) {
    // Both masks are replaced, not merged; CELLsetShowGroup tests them bit by bit.
    c->groupA = static_cast<uint32_t>(a);
    c->groupB = static_cast<uint32_t>(b);
  }
}

void EXECOvl(ArgFrame* frame) {
  int32_t cell = -1, mode = 0, partner = 0;
  SCRgetInt(SCRgetInt(SCRgetInt(frame, &cell), &mode), &partner);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  CellRecord* c = SCNcell(cell);
  if (!c) return;
  // The script's modes 0, 1 and 2 are stored as 0, 2 and 3. Only mode 2 writes the partner, and
  // any other mode leaves the cell as it was.
  if (mode == 0) {
    c->overlayMode = 0;
  } else if (mode == 1) {
    c->overlayMode = 2;
  } else if (mode == 2) {
    c->overlayMode = 3;
    c->partner = partner;
  }
}

namespace {

// CWrk and CLWrk: the arithmetic code on one word, or the word into a register.
void workWord(int32_t* word, int32_t value, int32_t code) {
  // When SCNapplyCode does not take the code as arithmetic, value is no operand but the number of
  // the register that receives the word.
  if (!SCNapplyCode(code, word, value) && value >= 0) REGset(value, *word);
}

}  // namespace

void EXECWrk(ArgFrame* frame) {
  int32_t cell = -1, index = 0, value = 0, code = 0;
  SCRgetInt(SCRgetInt(SCRgetInt(SCRgetInt(frame, &cell), &index), &value), &code);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  // A negative number means the running task's own cell.
  if (cell < 0) cell = CurrentTaskId;
  CellRecord* c = CELLget(cell);
  if (!c || index < 0 || index > 3) return;
  workWord(&c->work[index], value, code);
}

void EXECLWrk(ArgFrame* frame) {
  int32_t task = -1, index = 0, value = 0, code = 0;
  SCRgetInt(SCRgetInt(SCRgetInt(SCRgetInt(frame, &task), &index), &value), &code);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  if (task < 0) task = CurrentTaskId;
  // The bound is CellCount rather than MainTaskId, as this indexes LocalRegisters by task and
  // needs no cell record.
  if (task < 0 || task >= CellCount || index < 0 || index >= LocalRegisterCount) return;
  workWord(&LocalRegisters[task][index], value, code);
}

void EXECAnime(ArgFrame* frame) {
  int32_t cell = -1;
  char label[256] = "";
  SCRgetStr(SCRgetInt(frame, &cell), label, sizeof label);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  // The label is looked up in the running script's module, and an empty one is passed as null.
  // Position 0 means not found, and then the cell's present script is left alone.
  const uint32_t position = SCRfindLabel(CurrentModule, label[0] ? label : nullptr, 1);
  if (position == 0 || !SCNcell(cell)) return;
  const ScriptSlot* s = SCRslotRecord(CurrentModule);
  CELLstartScript(cell, s ? s->baseName : "", position);
}

void EXECExtAnime(ArgFrame* frame) {
  int32_t cell = -1;
  char file[260] = "", label[256] = "";
  SCRgetStr(SCRgetStr(SCRgetInt(frame, &cell), file, sizeof file), label, sizeof label);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard() || !SCNcell(cell)) return;
  // With report 0 a missing file or label gives no message box, unlike the lookup in CAnime.
  CELLstartExtScript(cell, file, label, 0);
}
