// The game layer: the adventure and simulation systems.
// Stand-ins for the game systems that are not built yet. The global data
// keeps its 3200 flags and 400 values in memory; nothing is written to disk.
// Each later part deletes its block here when it lands.
#include <cstring>

#include "game/adventure/cursor.h"
#include "game/adventure/globaldata.h"
#include "game/adventure/pages.h"
#include "game/adventure/snapshot_block.h"
#include "platform/display/scenario_files.h"
#include "platform/sound/sound_class.h"
#include "game/adventure/sound_cmds.h"
#include "platform/display/surf_keep.h"
#include "game/adventure/syscmd.h"
#include "shared/calllog.h"

// ---- global data ----
namespace {
uint32_t GlobalFlagWords[GlobalFlagCount / 32];
int32_t GlobalValues[GlobalValueCount];
}  // namespace
int32_t GlobalSaveEnabled;

int SAVgetGlobalFlag(int n) {
  if (n < 0 || n >= GlobalFlagCount) return 0;
  return (GlobalFlagWords[n / 32] >> (n % 32)) & 1;
}
void SAVsetGlobalFlag(int n) {
  CALLrecord("SAVsetGlobalFlag(%d)", n);
  if (n >= 0 && n < GlobalFlagCount) GlobalFlagWords[n / 32] |= 1u << (n % 32);
}
void SAVclearGlobalFlag(int n) {
  CALLrecord("SAVclearGlobalFlag(%d)", n);
  if (n >= 0 && n < GlobalFlagCount) GlobalFlagWords[n / 32] &= ~(1u << (n % 32));
}
int32_t SAVgetGlobalValue(int n) { return n >= 0 && n < GlobalValueCount ? GlobalValues[n] : 0; }
void SAVsetGlobalValue(int n, int32_t value) {
  CALLrecord("SAVsetGlobalValue(%d,%d)", n, value);
  if (n >= 0 && n < GlobalValueCount) GlobalValues[n] = value;
}
int SAVreadGlobal() {
  CALLrecord("SAVreadGlobal");
  return 0;
}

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

// ---- sound commands ----
int SNDloadPcm(const char* name, int channel) {
  CALLrecord("SNDloadPcm(%s,%d)", name, channel);
  return 0;
}
int SNDplaySysVoice(int channel, int code, int variant) {
  CALLrecord("SNDplaySysVoice(%d,%d,%d)", channel, code, variant);
  return 1;
}
int SNDisSysVoicePlaying(int channel) { return channel == 7 ? CALLresult("SNDisSysVoicePlaying", 0) : 0; }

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

// ---- page re-display and loads ----
void SAVload() { CALLrecord("SAVload"); }

