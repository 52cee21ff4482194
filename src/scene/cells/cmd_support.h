// Helpers shared by the cell and surface command handlers.
#pragma once
#include <cstdint>

#include "script/vm/cells.h"
#include "script/vm/vm.h"

// A cell of 0-1499 (the main task's record excluded), or null.
inline CellRecord* SCNcell(int32_t cell) { return cell >= 0 && cell < MainTaskId ? CellTable[cell] : nullptr; }

// The running task's record, looked up by its number (a handler may have
// deleted it).
inline CellRecord* SCNrunningTask() { return CELLget(CurrentTaskId); }

// Re-reads the running task's record after cells were deleted or re-created,
// so that nothing later in the slice writes a freed record.
inline void SCNrefreshCurrentTask() { CurrentTask = CELLget(CurrentTaskId); }

// Applies an arithmetic code to *target: 0 set, 1 or, 2 and-not, 3 and,
// 4 xor, 16 add, 17 subtract, 18 and 34 multiply, 19 signed divide, 35
// unsigned divide, 20 remainder (a division by 0, or of the smallest number
// by -1, stores 0). False for any other code, which only reads.
bool SCNapplyCode(int32_t code, int32_t* target, int32_t value);

// The wait of the wait commands, one run: `apply` makes the change on the
// first run; later runs count the running task's waitCounter down by one
// frame. Sets the yield-and-rerun status while the wait lasts.
void SCNwaitFrames(int32_t wait, void (*apply)(void*), void* context);

// Marks a cell changed.
inline void SCNmark(CellRecord* c) { c->changed = 1; }
