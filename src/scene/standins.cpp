// Stand-ins for the scene's parts that are not built yet; each later part
// deletes its block here when it lands.
#include "shared/calllog.h"
#include "scene/cells/composition.h"
#include "scene/stand/stand.h"
#include "scene/text/speakers.h"

// ---- the adventure's character table and voice waits ----
int32_t VoiceCharIds[VoiceCharCount];
int32_t VoiceCharFlags[VoiceCharCount];
int32_t VoiceCharValues[VoiceCharCount][4];
char VoiceCharNames[VoiceCharCount][VoiceCharNameCount][VoiceCharNameBytes];
uint32_t SeKeyWaitMask;
int32_t SeKeyWaitValues[VoiceSlotCount];

// ---- stand pictures ----
StandSlot StandSlotTable[StandSlotCount];
StandKey StandKeyTable[StandKeyCount];
int STANDupdate(int step, int slot) {
  CALLrecord("STANDupdate(%d,%d)", step, slot);
  return 0;
}

