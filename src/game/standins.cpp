// The game layer: the adventure and simulation systems.
// Stand-ins for the game systems that are not built yet. Each later part
// deletes its block here when it lands.
#include <cstring>

#include "game/adventure/cursor.h"
#include "game/adventure/pages.h"
#include "game/adventure/snapshot_block.h"
#include "game/adventure/syscmd.h"
#include "game/simulation/event_schedule.h"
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
int SAVtakeThumbnail() {
  CALLrecord("SAVtakeThumbnail");
  return CALLresult("SAVtakeThumbnail", 0);
}
void SAVpushRing() { CALLrecord("SAVpushRing"); }

// ---- system commands and menus ----
int32_t ExitVoiceCode;
uint32_t SYSupdateExCmd() {
  CALLrecord("SYSupdateExCmd");
  return static_cast<uint32_t>(CALLresult("SYSupdateExCmd", 0));
}
int32_t SYSexCmd(int op, int group, int entry, int32_t* word) {
  CALLrecord("SYSexCmd(%d,%d,%d,0x%X)", op, group, entry, word ? static_cast<unsigned>(*word) : 0u);
  return op == 2 ? CALLresult("SYSexCmd.word", 0) : 1;
}
void MENUupdate() { CALLrecord("MENUupdate"); }

// ---- cursor ----
char CursorName[260];
int INPupdateCursor(int mode) {
  CALLrecord("INPupdateCursor(%d)", mode);
  return 1;
}
int INPloadCursor(const char* name) {
  CALLrecord("INPloadCursor(%s)", name ? name : "null");
  return 1;
}
int INPwarpCursor(int x, int y) {
  CALLrecord("INPwarpCursor(%d,%d)", x, y);
  return 1;
}

// ---- snapshot block (its layout comes with the page snapshots) ----
uint8_t SnapshotBlock[SnapshotBlockSize];

// ---- event lists ----
EventSchedule EvtSchedule;

// ---- page re-display and loads ----
void SAVload() { CALLrecord("SAVload"); }

