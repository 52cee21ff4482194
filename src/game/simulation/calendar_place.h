// What the calendar view's parts share of the places and the pictures.
#pragma once
#include <cstdint>

#include "game/simulation/events.h"
#include "script/vm/cells.h"

// The values of a place entry.
inline constexpr int CalPlaceIconX = 0, CalPlaceIconY = 1, CalPlaceIconZ = 2, CalPlaceTargetX = 3,
                     CalPlaceTargetY = 4, CalPlaceRedPair = 6, CalPlaceGreenPair = 8, CalPlaceBluePair = 10;

// The place of an entry, or null for none (-1) and "not found" (the count).
inline const EvtPlaceEntry* CALplace(int32_t entry) {
  return entry >= 0 && entry < EvtParamTable.count && entry < EvtPlaceCount ? &EvtParamTable.entries[entry] : nullptr;
}

// The first record of a kind, or null.
struct CalendarCellRecord;
CalendarCellRecord* CALrecordOfKind(int32_t kind);
// The current place record's place, if any, goes to the previous-place
// record (its picture loaded) to shrink away; the current record is emptied.
void CALhandOverPlace();

// The cell shows the whole surface around its centre.
void CALfitPlacePicture(CellRecord* cell, int surface);
