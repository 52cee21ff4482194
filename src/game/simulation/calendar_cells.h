// The calendar view's cell records, kept in every saved page so a load
// rebuilds the calendar screen as it was.
#pragma once
#include <cstdint>

// Kind 0x1100 background, 0x1200 hit map, 0x1300 current place, 0x1400
// previous place, 0x2100 + n icon n.
struct CalendarCellRecord {
  int32_t kind;
  int32_t eventRow;
  int32_t pairEntry;
  int32_t placeEntry;  // -1 none
  int32_t cell;
  int32_t state;       // 0, 0x100 appearing, 0x200 shown, 0x300 leaving
  int32_t stepCounter;
  int32_t animRow;
  int32_t lastAnimRow;
  int32_t animStep;
  int32_t stepFrames;
};
static_assert(sizeof(CalendarCellRecord) == 44);

inline constexpr int CalendarCellMax = 64;
struct CalendarCellTable {
  CalendarCellRecord records[CalendarCellMax];
  int32_t count;
};
static_assert(sizeof(CalendarCellTable) == 2820);

extern CalendarCellTable CalendarCells;
