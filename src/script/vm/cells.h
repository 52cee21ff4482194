// The cell table and the cell record shared by the script tasks, the scene,
// the compositor and the game systems. A cell is a sprite that may also run a
// script; cell 1500 is the main script task.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int CellCount = 1501;
inline constexpr int MainTaskId = 1500;

// 62 32-bit words in a fixed order; the snapshot stores whole records and the
// drawing fields (dstSurface to colourKey) are read by the draw kernels.
// Code positions (taskPosition, loopPosition, textPosition) are 0 for none,
// otherwise the byte offset into the module's op table + 1.
struct CellRecord {
  int32_t dstSurface;   // surface drawn into; 1001 = the back buffer
  uint32_t groupA;      // ORed into the frame's redraw groups when changed
  uint32_t groupB;      // redrawn when this meets the ORed group bits
  int32_t srcSurface;
  uint32_t drawFlags;   // bit 1 set: constant alpha; clear: source alpha byte
  int32_t spare5;
  int32_t x, y, z;
  int32_t order;        // drawing order, ties by cell number
  float ratio;
  int32_t srcX, srcY, srcW, srcH;
  int32_t anchorX, anchorY;
  float zoomX, zoomY, zoomZ;  // negative mirrors
  int32_t spare20[3];
  int32_t shown;        // non-zero draws
  int32_t changed;
  int32_t effectKind;   // extended-draw number + 1; 0 none
  int32_t effectRecord; // 1-based effect parameter record; 0 none
  int32_t clipIndex;
  int32_t tone;
  int32_t alpha;
  int32_t alphaMode;    // 0 opaque, 1 blend, 2 add, 3 subtract
  uint32_t toneColour;  // 0xRRGGBB
  uint32_t colourKey;   // 0xFFFFFF = none
  int32_t work[4];
  int32_t spare37[2];
  char taskModuleName[32];  // base name of the module the task runs
  int32_t taskModule;       // its script slot
  uint32_t taskPosition;    // next op of the task
  int32_t taskSpare;
  uint32_t textPosition;    // position MsgOut is typing; 0 none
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
static_assert(offsetof(CellRecord, taskModuleName) == 156);
static_assert(offsetof(CellRecord, taskPosition) == 192);
static_assert(offsetof(CellRecord, partner) == 244);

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
