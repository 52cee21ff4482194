// Play modes, page ends and the snapshot ring (interface used by the frame
// pacing, the runner and the shutdown).
#pragma once
#include <cstdint>

extern uint32_t PlayModeFlags;  // 0x400 skip requested
extern int32_t SkipActive;      // non-zero: skip in force
extern int32_t PageEndBreak;    // set when a page ends; the runner stops its frames

void PAGEsetPlayMode(uint32_t bits, int op);
int SAVtakeThumbnail();
void SAVpushRing();
