// The game layer: the adventure and simulation systems.
// Stand-ins for the game systems that are not built yet. Each later part
// deletes its block here when it lands.
#include <cstring>

#include "game/adventure/menu_input.h"
#include "game/adventure/pages.h"
#include "game/adventure/syscmd.h"
#include "shared/calllog.h"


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

// ---- control menus' input copy (its owner is the control menus) ----
uint32_t MenuInputState[5];


