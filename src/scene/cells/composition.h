// Frame composition and scene state read by the frame runner and the display.
#pragma once
#include <cstdint>

#include "shared/types.h"

void CELLbuildDrawList();
void CELLsortDrawList();
int CELLredrawChanged();
int CELLdrawOverlays(uint32_t full);
int CELLdrawCursors(uint32_t flags);
void CELLclearDirty();

extern int32_t RedrawAllFlag;   // redraw every cell next frame
extern int32_t RedrawRequest;   // a shown cell changed
extern int32_t NoDrawFlag;      // while set nothing is composed or presented
extern int32_t ScreenShake[2];  // offset of the presented picture

inline constexpr int DirtyRectMax = 16;
struct DirtyRectListRec {
  Rect rects[DirtyRectMax];
  int32_t count;
  int32_t overflow;  // more rectangles were touched than the list holds
};
extern DirtyRectListRec DirtyRectList;

// Particles and stand pictures, stepped once per logical frame.
int CHIPupdateAll();
int STANDupdate(int step, int slot);
int CHIPdoNothing();
