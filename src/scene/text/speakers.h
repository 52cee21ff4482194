// The adventure's character table and voice-wait channels, which the backlog
// and the name plates read; the voice commands above fill them.
#pragma once
#include <cstdint>

inline constexpr int VoiceCharCount = 128, VoiceCharNameCount = 8, VoiceCharNameBytes = 32;
extern int32_t VoiceCharIds[VoiceCharCount];     // global flag: the character's voice is on
extern int32_t VoiceCharFlags[VoiceCharCount];   // bit 7 has a plate, bits 0-3 its name string
extern int32_t VoiceCharValues[VoiceCharCount][4];  // text colour, shadow colour, their re-display pair
// Strings 2k and 2k + 1: a name and its reading.
extern char VoiceCharNames[VoiceCharCount][VoiceCharNameCount][VoiceCharNameBytes];

// The sound channel of each voice slot 0-3, and the message settings' bits.
inline constexpr int VoiceSlotCount = 4;
extern uint32_t SeKeyWaitMask;
extern int32_t SeKeyWaitValues[VoiceSlotCount];
// The cell of each voice slot 0-3, whose script a new voice in that slot stops.
extern int32_t VoiceSettings[VoiceSlotCount];
