// Play modes, page ends and the snapshot ring (interface used by the frame
// pacing, the runner and the shutdown).
#pragma once
#include <cstdint>

#include "shared/play_mode.h"

// Raised by a page end while skipping, every SkipPageInterval pages; the
// runner then stops its turn so the skipped pages are drawn now and then.
extern int32_t PageEndBreak;

// Page-end state: the read state of the page before, the automatic mode's
// wait so far (ms), and the pages left until the next frame break in skip.
extern int32_t PreviousPageRead;
extern int32_t AutoWaitElapsed;
extern int32_t SkipPageCountdown;
// Bits ORed into every page's argument word for the page start's decisions.
extern uint32_t PageModeWord;
// The routine called at page starts of the classes register 23 names, and
// the one called once a load is done (empty label: none). Zero-terminated.
inline constexpr int AutoCallNameSize = 260, LoadCallNameSize = 256;
extern char AutoCallFile[AutoCallNameSize];
extern char AutoCallLabel[AutoCallNameSize];
extern char LoadCallFile[LoadCallNameSize];
extern char LoadCallLabel[LoadCallNameSize];

void PAGEsetPlayMode(uint32_t bits, int op);

// Carries out a pending load request; called by the scheduler. 1 when the
// game was restored, 0 when the load was refused or there was none.
int SAVload();
// Refreshes the current snapshot's thumbnail from a newly composed frame;
// 0 before the first capture, else 1.
int SAVtakeThumbnail();
// Copies the current snapshot into the ring; the entry written, or -1 when
// this page was already pushed or a ring entry was just loaded.
int SAVpushRing();
