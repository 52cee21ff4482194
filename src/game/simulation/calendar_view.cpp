// Building the calendar view: its four fixed records and one icon record per
// place of schedule list 2, as far as the icons' room allows; the place
// pictures, the skip rule and the check of saved records.
#include "game/simulation/calendar_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "compositor/ext_params.h"
#include "game/adventure/globaldata.h"
#include "game/simulation/calendar_place.h"
#include "game/simulation/events.h"
#include "platform/display/picture_load.h"
#include "platform/input/input.h"
#include "scene/cells/cell_tiles.h"
#include "script/vm/cells.h"
#include "shared/play_mode.h"

CalendarCellTable CalendarCells;
int32_t CalendarIconDelays[CalIconMax];

namespace {

constexpr int IconRoom = 10;
constexpr int ListOfTheView = 2;
constexpr int MaskEffect = 2;  // alpha from a mask

CellRecord* makeCell(int number, int surface, uint32_t groupA, uint32_t groupB) {
  CellRecord* c = CELLcreate(number);
  if (!c) return nullptr;
  c->srcSurface = surface;
  c->groupA = groupA;
  c->groupB = groupB;
  return c;
}

// The record starts with no place (-1) and the picture of id 999. The picture is loaded before the
// cell is fitted, because the fit takes in the whole surface.
void placeRecord(int index, int32_t kind, int cell, int surface, int32_t z) {
  CalendarCellRecord& r = CalendarCells.records[index];
  r.kind = kind;
  r.cell = cell;
  r.placeEntry = -1;
  EVTloadPosPicture(surface, 999);
  if (CellRecord* c = makeCell(cell, surface, 0x12, 0x10)) {
    CALfitPlacePicture(c, surface);
    c->z = z;
  }
}

// The count itself is the answer for "not found", so callers must compare the result with the
// count before they use it as an index; CALplace does so for places.
template <typename Table>
int32_t firstWithId(const Table& t, int32_t id) {
  int32_t k = 0;
  while (k < t.count && t.entries[k].id != id) ++k;
  return k;
}

// Compares place ids. An icon whose place was not found has no id to compare, so it never blocks
// another event.
bool placeTaken(int32_t placeId) {
  for (int32_t k = 0; k < CalendarCells.count; ++k) {
    const CalendarCellRecord& r = CalendarCells.records[k];
    if ((r.kind & ~0xFF) == CalKindIcon && CALplace(r.placeEntry) && CALplace(r.placeEntry)->id == placeId) return true;
  }
  return false;
}

// The record is counted before the pair and place are tested, so an event that fails them still
// has an icon record and uses up room, only without a cell. The zeroed record gives state,
// counters and animation rows their starting values.
void addIcon(int n, int32_t row) {
  const EvtDefEntry& e = EvtDefTable.entries[row];
  CalendarCellRecord& r = CalendarCells.records[CalendarCells.count++];
  std::memset(&r, 0, sizeof r);
  r.kind = CalKindIcon + n;
  r.eventRow = row;
  r.pairEntry = firstWithId(EvtPairTable, e.category);
  r.placeEntry = firstWithId(EvtParamTable, e.place);
  r.cell = CalIconCell + n;
  const EvtPlaceEntry* place = CALplace(r.placeEntry);
  // Pair entry 0 never gets a cell, as the games' data expect.
  if (r.pairEntry <= 0 || r.pairEntry >= EvtPairTable.count || !place) return;
  CellRecord* c = makeCell(r.cell, CalIconSheet, 0x12, 0x10);
  if (!c) return;
  DXGLapplyCellRect(r.cell, EvtPairTable.entries[r.pairEntry].rows[0][0].frame, CalIconSheet);
  c->x = place->values[CalPlaceIconX];
  c->y = place->values[CalPlaceIconY];
  c->z = place->values[CalPlaceIconZ];
  const int32_t record = DRAWallocExtParams(r.cell);
  c->effectRecord = record;
  c->effectKind = MaskEffect + 1;
  const int32_t params[5] = {CalIconMask, 1, 0, 0, 0};
  for (int p = 0; p < 5; ++p) DRAWsetExtParam(record, p, params[p], 0);
}

}  // namespace

int EVTloadPosPicture(int surface, int32_t id) {
  char name[32];
  std::snprintf(name, sizeof name, "mppos%03d", static_cast<int>(id));
  return DXGLloadSurf(surface, name, 0, 0);
}

// Any one of the three conditions is enough, so a button press skips the animation even where the
// flag and the global value would let it run.
int EVTskipAnimation() {
  return (PlayModeFlags & 0x800) || SAVgetGlobalValue(25) < 1 || InputState.buttonsPressed != 0 ? 1 : 0;
}

void EVTbuildView() {
  CalendarCellTable& t = CalendarCells;
  // The old records are the only list of the cells to delete, so this has to run before the table
  // is zeroed. The clamp keeps a count beyond the array from being followed.
  for (int32_t k = 0; k < std::clamp(t.count, 0, CalendarCellMax); ++k) CELLdelete(t.records[k].cell);
  std::memset(&t, 0, sizeof t);
  std::memset(CalendarIconDelays, 0, sizeof CalendarIconDelays);

  t.records[0].kind = CalKindBackground;
  t.records[0].cell = CalBackgroundCell;
  if (CellRecord* c = makeCell(CalBackgroundCell, CalBackgroundSurface, 0x12, 0x10)) c->srcW = 800, c->srcH = 600;
  t.records[1].kind = CalKindHitMap;
  t.records[1].cell = CalHitMapCell;
  if (CellRecord* c = makeCell(CalHitMapCell, CalHitMapSurface, 0, 0)) c->srcW = 800, c->srcH = 600;
  placeRecord(2, CalKindPlace, CalPlaceCell, CalPlaceSurface, 951);
  placeRecord(3, CalKindPreviousPlace, CalPreviousPlaceCell, CalPreviousPlaceSurface, 950);
  // The count has to be 4 before the first icon: addIcon appends at the count and placeTaken
  // searches up to it.
  t.count = 4;

  // Room starts at 10 and each icon lowers it by at least one, so at most ten icons follow the
  // four fixed records and n stays below CalIconMax.
  int room = IconRoom, n = 0;
  const int entries = std::clamp(EvtSchedule.counts[ListOfTheView], 0, EvtListEntries);
  for (int k = 0; k < entries && room > 0; ++k) {
    const int32_t row = EvtSchedule.rows[ListOfTheView][k];
    if (row < 0 || row >= EvtDefTable.count) continue;
    const EvtDefEntry& e = EvtDefTable.entries[row];
    // The first event in list order gets a place's icon; later ones for the same place are passed
    // over and take no room.
    if (placeTaken(e.place)) continue;
    addIcon(n++, row);
    // An event can lower the room for those after it, never raise it. With room 10, an iconRoom of
    // 3 leaves 2, and a following event with 10 leaves 1, so one more icon fits. An iconRoom of 1
    // or less makes its event the last.
    room = std::min(room, e.iconRoom) - 1;
  }
}

// Stops at the first rule broken. The bounds for pair and place include the table size itself,
// since firstWithId returns the count for an id it does not find.
const char* EVTcheckCalendarCells(const CalendarCellTable& t) {
  if (t.count < 0 || t.count > CalendarCellMax) return "the calendar's record count is outside 0-64";
  for (int32_t k = 0; k < t.count; ++k) {
    const CalendarCellRecord& r = t.records[k];
    int32_t cell = -1;
    switch (r.kind) {
      case CalKindBackground: cell = CalBackgroundCell; break;
      case CalKindHitMap: cell = CalHitMapCell; break;
      case CalKindPlace: cell = CalPlaceCell; break;
      case CalKindPreviousPlace: cell = CalPreviousPlaceCell; break;
      default:
        if (r.kind >= CalKindIcon && r.kind < CalKindIcon + CalIconMax) cell = CalIconCell + (r.kind - CalKindIcon);
        else return "a calendar record of an unknown kind";
    }
    // The kind alone fixes the cell: kind 0x2103 must name cell 523. EVTbuildView deletes cells by
    // the numbers kept in the records, so a foreign number would delete a cell that is not the
    // view's.
    if (r.cell != cell) return "a calendar record names a cell not of its kind";
    if (r.eventRow < 0 || r.eventRow >= EvtDefCount) return "a calendar record names an event row outside 0-1023";
    if (r.pairEntry < 0 || r.pairEntry > EvtPairCount) return "a calendar record names a pair outside 0-16";
    if (r.placeEntry < -1 || r.placeEntry > EvtPlaceCount) return "a calendar record names a place outside -1-128";
    if (r.state != 0 && r.state != CalAppearing && r.state != CalShown && r.state != CalLeaving)
      return "a calendar record's state is unknown";
    if (r.stepCounter < 0 || r.stepCounter > 8) return "a calendar record's step counter is outside 0-8";
    if (r.animRow < 0 || r.animRow > 1 || r.lastAnimRow < 0 || r.lastAnimRow > 1 || r.animStep < 0 ||
        r.animStep >= EvtPairSteps || r.stepFrames < 0)
      return "a calendar record's animation is out of range";
  }
  return nullptr;
}
