// The page commands and the page history commands: a page's start and end,
// the page state's reset, and the walks and re-display of the history. The
// start-up puts them into the command table from PageCommandRows.
#pragma once
#include <cstdint>

#include "script/command_table.h"
#include "script/vm/vm.h"

void EXEIPageReset(ArgFrame* frame);
void EXEIPageStart(ArgFrame* frame);
void EXEIPageEnd(ArgFrame* frame);

void EXEIHistReset(ArgFrame* frame);
void EXEIHistCntGet(ArgFrame* frame);
void EXEIHistGet(ArgFrame* frame);
void EXEIMsgDisp(ArgFrame* frame);
void EXEIHistRewind(ArgFrame* frame);
void EXEIHistChk(ArgFrame* frame);

// The running command's call stack: its task's index in the active-task
// list, else 50.
int PAGEcallStack();
// Where a call from the running command returns: its module as the script
// named it and the statement after the command, on its task's stack.
struct PageReturnPoint {
  char module[260];
  int32_t position;
  int stack;
};
// The return point, when the stack has room for its frame; else the "Call
// stack over." box stops every script and the result is false.
bool PAGEprepareCall(PageReturnPoint* back);
// Pushes the return point and continues the running task at a code position
// of the module in `slot`.
void PAGEenterCall(const PageReturnPoint& back, int slot, uint32_t position);

extern const CommandHandlerRow PageCommandRows[];
extern const int PageCommandRowCount;
