// The character table and the voice slots' words; the voice commands write
// them, the text's voice, face and name commands and the backlog read them.
#include "scene/text/speakers.h"

int32_t VoiceCharIds[VoiceCharCount];
int32_t VoiceCharFlags[VoiceCharCount];
int32_t VoiceCharValues[VoiceCharCount][4];
char VoiceCharNames[VoiceCharCount][VoiceCharNameCount][VoiceCharNameBytes];
uint32_t SeKeyWaitMask;
int32_t SeKeyWaitValues[VoiceSlotCount];
int32_t VoiceSettings[VoiceSlotCount];
