// The picture cursors and cursor words the cursor pass reads. The cursor
// commands of the game systems fill them.
#pragma once
#include <cstdint>

// The loaded system cursor (0 none), the show word, the cursor-forced word.
extern int32_t CursorMode[3];

// One frame of a picture cursor in surfaces 998 and 999.
struct PictureCursorFrame {
  int32_t duration;  // logical frames
  int32_t step;      // the next frame is this one + step + 1
  int32_t x, y, width, height;
  int32_t hotX, hotY;
};
extern PictureCursorFrame PictureCursor[8][16];
// Entry 0: the mouse cursor's kind; entry k + 1: the wait icon a message
// window selects with k.
inline constexpr int CursorKindTableSize = 17;
extern int32_t CursorKindTable[CursorKindTableSize];
