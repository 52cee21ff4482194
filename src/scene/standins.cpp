// Stand-ins for the scene's parts that are not built yet; each later part
// deletes its block here when it lands.
#include "shared/calllog.h"
#include "scene/cells/composition.h"
#include "scene/stand/stand.h"
#include "scene/sound/music.h"
#include "scene/sound/pcm_channels.h"
#include "scene/text/speakers.h"

// ---- the adventure's character table and voice waits ----
int32_t VoiceCharIds[VoiceCharCount];
int32_t VoiceCharFlags[VoiceCharCount];
int32_t VoiceCharValues[VoiceCharCount][4];
char VoiceCharNames[VoiceCharCount][VoiceCharNameCount][VoiceCharNameBytes];
uint32_t SeKeyWaitMask;
int32_t SeKeyWaitValues[VoiceSlotCount];
int32_t VoiceSettings[VoiceSlotCount];

// ---- sound front end (PCM channels) ----
int32_t SNDplayPcm(const char* name, int channel, int loopStart, int loopEnd, int left, int right) {
  CALLrecord("SNDplayPcm(%s,%d,%d,%d,%d,%d)", name ? name : "", channel, loopStart, loopEnd, left, right);
  return CALLresult("SNDplayPcm", 0);
}
int32_t SNDstopPcm(int channel) {
  CALLrecord("SNDstopPcm(%d)", channel);
  return 0;
}

// ---- sound front end (music link and class volumes) ----
MusicLinkRecord MusicLink;
int32_t SNDsetSeVolume(int left, int right) {
  CALLrecord("SNDsetSeVolume(%d,%d)", left, right);
  return 1;
}
int32_t SNDsetVoiceVolume(int left, int right) {
  CALLrecord("SNDsetVoiceVolume(%d,%d)", left, right);
  return 1;
}
int32_t SNDsetBgmVolume(int left, int right) {
  CALLrecord("SNDsetBgmVolume(%d,%d)", left, right);
  return 1;
}

// ---- stand pictures ----
StandSlot StandSlotTable[StandSlotCount];
StandBinding StandBindingTable[StandBindingCount];
StandKey StandKeyTable[StandKeyCount];
int STANDupdate(int step, int slot) {
  CALLrecord("STANDupdate(%d,%d)", step, slot);
  return 0;
}

