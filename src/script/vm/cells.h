// The cell table and the cell record shared by the script tasks, the scene,
// the compositor and the game systems. A cell is a sprite that may also run a
// script; cell 1500 is the main script task.
#pragma once
#include <cstddef>
#include <cstdint>

#include "compositor/kernels.h"

inline constexpr int CellCount = 1501;
inline constexpr int MainTaskId = 1500;

// 62 32-bit words in a fixed order; the snapshot stores whole records. The
// drawing fields (dstSurface to colourKey) come first and are what the draw
// kernels read, as a DrawParamBlock.
// Code positions (taskPosition, loopPosition) are 0 for none, otherwise the
// byte offset into the module's op table + 1. textPosition is 0 for none or
// the offset + 1 into the task's copy of the text MsgOut is typing.
struct CellRecord : DrawParamBlock {
  int32_t work[4];
  int32_t spare37[2];
  char taskModuleName[32];  // base name of the module the task runs
  int32_t taskModule;       // its script slot
  uint32_t taskPosition;    // next op of the task
  int32_t taskSpare;
  uint32_t textPosition;    // offset + 1 into the task's typing text; 0 none
  int32_t msgWindow;        // message-window index 0-31 chosen by "{"
  int32_t waitCounter;      // milliseconds of a wait; typing accumulator
  uint32_t loopPosition;    // label position of Loop
  int32_t loopCount;        // passes of Loop left
  int32_t showDepth;        // 0-3
  int32_t showStack[3];     // saved shown values
  int32_t spare59;
  int32_t overlayMode;      // 0 plain, 2 overlay sprite, 3 background keeper
  int32_t partner;
};
static_assert(sizeof(CellRecord) == 248, "cell record is 62 words");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"  // one base of plain words: the layout is fixed
static_assert(offsetof(CellRecord, taskModuleName) == 156);
static_assert(offsetof(CellRecord, taskPosition) == 192);
static_assert(offsetof(CellRecord, partner) == 244);
#pragma GCC diagnostic pop

// Records by cell number; null for a number without a cell.
extern CellRecord* CellTable[CellCount];

inline bool CELLvalid(int cell) { return cell >= 0 && cell < CellCount; }
// The record of a cell, or null for a missing cell or a number out of range.
inline CellRecord* CELLget(int cell) { return CELLvalid(cell) ? CellTable[cell] : nullptr; }

// Deletes any cell of that number, then makes a record with the defaults;
// null (and the entry stays empty) for a number out of range.
CellRecord* CELLcreate(int cell);
// Stops the cell's task and frees its record; nothing for a missing cell.
int CELLdelete(int cell);

// The cells whose scripts run each frame after the main task, in start
// order; a task's index here is also the number of its call stack.
inline constexpr int ActiveTaskMax = 50;
extern int32_t ActiveTaskList[ActiveTaskMax];
extern int32_t ActiveTaskCount;

// Index of a cell in ActiveTaskList, or -1.
int CELLtaskIndex(int cell);
// Makes the cell's task run from `position` (a code position) in the running
// module; restarting a listed task keeps its place and empties its call
// stack. Refused for a missing cell and when 50 tasks are listed.
void CELLstartScript(int cell, const char* moduleName, uint32_t position);
// Stops the cell's task (-1: cells 0-1499); later list entries move up with
// their call stacks and depths.
void CELLstopScript(int cell);
