// The page commands and the page history commands: a page's start and end,
// the page state's reset, and the walks and re-display of the history. The
// start-up puts them into the command table from PageCommandRows.
#pragma once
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

extern const CommandHandlerRow PageCommandRows[];
extern const int PageCommandRowCount;
