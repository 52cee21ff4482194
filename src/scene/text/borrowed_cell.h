// A cell record lent for one drawing call under a number that may hold a
// real cell (the main task's, a window's): the real record is parked, a
// fresh one stands in, and afterwards the stand-in is freed without stopping
// any task, so the task list and the call stacks stay as they were.
#pragma once
#include "script/vm/cells.h"

struct BorrowedCell {
  int number = -1;
  CellRecord* parked = nullptr;
  CellRecord* temp = nullptr;
};

// The fresh record (CELLcreate's defaults), or null when none could be made
// (the real one is then back in place).
CellRecord* TXTborrowCell(int number, BorrowedCell* b);
void TXTreturnCell(BorrowedCell* b);
