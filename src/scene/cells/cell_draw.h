// Drawing one cell into one surface through the draw-kernel table, and the
// clip rectangles the cells share.
#pragma once
#include <cstdint>

#include "shared/types.h"

inline constexpr int ClipRectMax = 16;
// Entry 0 is the screen; entries are only ever added.
extern Rect ClipRectTable[ClipRectMax];
extern int32_t ClipRectCount;

// The destination rectangle of the last cell that reached its kernel.
extern Rect LastDrawRect;

// Draws the cell into the surface; `clip`, when given, replaces the
// destination's own rectangle as the outer clip.
void CELLdraw(int dstSurface, int cell, const Rect* clip);

// The table index of the rectangle (added when new), given to the cell as its
// clipIndex when the cell exists; -1 when the table is full.
int CELLsetClip(int cell, const Rect& rect);

// Puts the clip table back to its start (one entry, the screen).
void CELLresetClips();
