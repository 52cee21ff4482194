// Play modes, page ends and the snapshot ring (interface used by the frame
// pacing, the runner and the shutdown).
#pragma once
#include <cstdint>

extern uint32_t PlayModeFlags;  // 0x400 skip requested
extern int32_t SkipActive;      // non-zero: skip in force
extern int32_t PageEndBreak;    // set when a page ends; the runner stops its frames

void PAGEsetPlayMode(uint32_t bits, int op);

// The task that re-displays a page (a cell number; with PlayModeFlags bit 0x2
// its guarded commands only consume their arguments).
extern int32_t ReplayTask;
// The page word of the page-surface commands, read by %FileFlag.
extern int32_t PageSurfWord;
// Carries out a pending load request; called by the scheduler.
void SAVload();
int SAVtakeThumbnail();
void SAVpushRing();
