// The system voices: up to 15 variants of each of 255 kinds, chosen by name
// or at random by weight, played on the channel the caller names.
#pragma once
#include <cstdint>

#include "scene/sound/sound_names.h"

inline constexpr int SysVoiceKindCount = 256, SysVoiceVariantCount = 16;
inline constexpr int SysVoiceChannel = 7;

// Variant 0 of a kind is never set: its lastChoice is the kind's variant last
// played, and kind 0's is the variant last played of any kind.
struct SysVoiceEntry {
  int32_t kind, variant, lastChoice, weight;
  int32_t flags;  // bit 0: takes part in the random choice
  char file[SoundPathBytes];
};
static_assert(sizeof(SysVoiceEntry) == 280);
extern SysVoiceEntry SysVoiceTable[SysVoiceKindCount][SysVoiceVariantCount];

void SNDclearSysVoices();
// Ignored unless 0 < kind < 256 and 0 < variant < 16; the name is cut to fit.
void SNDsetSysVoice(int kind, int variant, int weight, int flags, const char* file);
// Variant n >= 1, -1 at random, -2 the kind's last, -3 the last of any kind;
// returns the variant played, 0 when none.
int32_t SNDplaySysVoice(int channel, int kind, int variant);
// 1 while the system-voice channel (7) plays, else 0.
int32_t SNDisSysVoicePlaying();
