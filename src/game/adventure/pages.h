// Play modes, page ends and the snapshot ring (interface used by the frame
// pacing, the runner and the shutdown).
#pragma once
#include <cstdint>

#include "shared/play_mode.h"

extern int32_t PageEndBreak;    // set when a page ends; the runner stops its frames

void PAGEsetPlayMode(uint32_t bits, int op);

// Carries out a pending load request; called by the scheduler.
void SAVload();
int SAVtakeThumbnail();
void SAVpushRing();
