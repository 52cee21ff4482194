// vm/: the machine, its tasks, operators, value functions and the cell table.
#include "script/vm/cells.h"

#include <cstring>
#include <new>

#include "script/vm/flow.h"
#include "script/vm/vm.h"
#include "shared/sjis.h"

CellRecord* CellTable[CellCount];
int32_t ActiveTaskList[ActiveTaskMax];
int32_t ActiveTaskCount;

// Pointers to an earlier record of this number dangle after the call, since CELLdelete frees it.
// When the allocation fails the entry stays empty.
CellRecord* CELLcreate(int cell) {
  if (!CELLvalid(cell)) return nullptr;
  CELLdelete(cell);
  CellRecord* rec = new (std::nothrow) CellRecord{};
  if (!rec) return nullptr;
  rec->dstSurface = 1001;
  rec->groupA = 0xFFFFFFFFu;
  rec->groupB = 0xFFFFFFFFu;
  rec->drawFlags = 0x10003;
  rec->ratio = 1.0f;
  rec->zoomX = rec->zoomY = rec->zoomZ = 1.0f;
  rec->tone = 255;
  rec->alpha = 255;
  rec->colourKey = 0xFFFFFF;
  CellTable[cell] = rec;
  return rec;
}

int CELLdelete(int cell) {
  CellRecord* rec = CELLget(cell);
  if (!rec) return 0;
  // Must come before the table entry is cleared: stopOne finds the record through CELLget and
  // would otherwise return early, leaving the cell in ActiveTaskList.
  CELLstopScript(cell);
  CellTable[cell] = nullptr;
  delete rec;
  return 0;
}

int CELLtaskIndex(int cell) {
  for (int i = 0; i < ActiveTaskCount && i < ActiveTaskMax; ++i)
    if (ActiveTaskList[i] == cell) return i;
  return -1;
}

void CELLstartScript(int cell, const char* moduleName, uint32_t position) {
  CellRecord* rec = CELLget(cell);
  if (!rec) return;
  int i = CELLtaskIndex(cell);
  // Entry 50 would be the stack of the tasks outside the list.
  if (i < 0 && ActiveTaskCount >= ActiveTaskMax) return;
  const char* name = moduleName ? moduleName : "";
  // At most 31 bytes are kept, so the cleared field still ends in a zero.
  const size_t n = SJIScutLength(name, std::strlen(name), sizeof rec->taskModuleName - 1);
  std::memset(rec->taskModuleName, 0, sizeof rec->taskModuleName);
  std::memcpy(rec->taskModuleName, name, n);
  rec->taskModule = CurrentModule;
  rec->taskPosition = position;
  if (i < 0) i = ActiveTaskCount++;
  std::memset(CallStacks[i], 0, sizeof CallStacks[i]);
  CallDepths[i] = 0;
  ActiveTaskList[i] = cell;
}

namespace {

void stopOne(int cell) {
  CellRecord* rec = CELLget(cell);
  if (!rec) return;
  std::memset(rec->taskModuleName, 0, sizeof rec->taskModuleName);
  rec->taskModule = 0;
  rec->taskPosition = 0;
  const int i = CELLtaskIndex(cell);
  if (i < 0) return;
  // List, depths and stacks move together because the list index is the stack number: stopping 9
  // in {7, 9, 12} gives {7, 12}, and the frames of 12 move from stack 2 to stack 1.
  for (int k = i; k + 1 < ActiveTaskCount; ++k) {
    ActiveTaskList[k] = ActiveTaskList[k + 1];
    CallDepths[k] = CallDepths[k + 1];
    std::memcpy(CallStacks[k], CallStacks[k + 1], sizeof CallStacks[k]);
  }
  --ActiveTaskCount;
  // 0 is also a cell number, so the count alone tells which entries are in use.
  ActiveTaskList[ActiveTaskCount] = 0;
  CallDepths[ActiveTaskCount] = 0;
  std::memset(CallStacks[ActiveTaskCount], 0, sizeof CallStacks[ActiveTaskCount]);
}

}  // namespace

void CELLstopScript(int cell) {
  if (cell == -1) {
    // Goes by cell number, not along the list, because stopOne shortens the list as it runs.
    for (int c = 0; c < MainTaskId; ++c) stopOne(c);
    return;
  }
  stopOne(cell);
}
