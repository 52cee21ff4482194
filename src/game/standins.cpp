// The game layer: the adventure and simulation systems.
// Stand-ins for the game systems that are not built yet. Each later part
// deletes its block here when it lands.
#include <cstring>

#include "game/adventure/pages.h"
#include "game/adventure/menu_state.h"
#include "game/simulation/calendar_cells.h"
#include "shared/calllog.h"

// ---- pages and play modes ----
int32_t PageEndBreak;
// Pending until the play-mode commands land; records what the input update asks.
void PAGEsetPlayMode(uint32_t bits, int op) {
  CALLrecord("PAGEsetPlayMode(0x%X,%d)", bits, op);
  if (op == 1) PlayModeFlags |= bits;
  else if (op == 2) PlayModeFlags &= ~bits;
  else PlayModeFlags = bits;
}

// ---- cell menus ----
MenuStateRecord MenuState;

// ---- the calendar view ----
CalendarCellTable CalendarCells;

// ---- page re-display and loads ----
int SAVload() {
  CALLrecord("SAVload");
  return 0;
}

