// The calendar view of the events (EvtCtrl 0xf0-0xf8): a background, a hit
// map, the hovered place's picture growing in while the previous one shrinks
// away, and the icons of schedule list 2. Its records are CalendarCells.
#pragma once
#include <cstdint>

#include "game/simulation/calendar_cells.h"

// Fixed cell and surface numbers of the view.
inline constexpr int CalBackgroundCell = 502, CalHitMapCell = 503;
inline constexpr int CalPlaceCell = 515, CalPreviousPlaceCell = 516, CalIconCell = 520;
inline constexpr int CalIconSheet = 500, CalIconMask = 501, CalBackgroundSurface = 502, CalHitMapSurface = 503;
inline constexpr int CalPlaceSurface = 510, CalPreviousPlaceSurface = 511;
inline constexpr int CalIconMax = 16;

inline constexpr int32_t CalKindBackground = 0x1100, CalKindHitMap = 0x1200, CalKindPlace = 0x1300,
                         CalKindPreviousPlace = 0x1400, CalKindIcon = 0x2100;
inline constexpr int32_t CalAppearing = 0x100, CalShown = 0x200, CalLeaving = 0x300;

// Per icon record: the frames its reveal waits, drawn in phase 0x200.
extern int32_t CalendarIconDelays[CalIconMax];

// Loads the place picture "mppos%03d" of `id` into a surface.
int EVTloadPosPicture(int surface, int32_t id);
// 1 when the view's animation is to be skipped this frame.
int EVTskipAnimation();

void EVTbuildView();
// One frame of the view's animation; phaseReg negative: from phase 0, kept
// nowhere. `chosen` is the record index of the chosen icon, -1 none.
void EVTstepView(int32_t phaseReg, int32_t chosen);
// Hover and choice; regs: mode, kind, row, record, x, y.
void EVTtrackMouse(const int32_t* regs);
// Writes into firstOut + k the index of the k-th greatest of n values.
void EVTrankValues(int32_t firstOut, int32_t firstValue, int32_t n, uint32_t mask);

// A saved table's check before it is taken: null when sound, else the reason.
const char* EVTcheckCalendarCells(const CalendarCellTable& table);
