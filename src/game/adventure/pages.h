// Play modes, page ends and the snapshot ring (interface used by the frame
// pacing, the runner and the shutdown).
#pragma once
#include <cstdint>

#include "shared/play_mode.h"

extern int32_t PageEndBreak;    // set when a page ends; the runner stops its frames

void PAGEsetPlayMode(uint32_t bits, int op);

// Carries out a pending load request; called by the scheduler.
void SAVload();
// Refreshes the current snapshot's thumbnail from a newly composed frame;
// 0 before the first capture, else 1.
int SAVtakeThumbnail();
// Copies the current snapshot into the ring; the entry written, or -1 when
// this page was already pushed or a ring entry was just loaded.
int SAVpushRing();
