// The sound front end's PCM channels: a sound name resolved by its class's
// format level, loaded into one of the 32 channels, played and stopped. The
// text's voice and sound-effect commands and the game's sound commands share
// it, so it sits in the scene layer.
#pragma once
#include <cstdint>

#include "scene/sound/replay_record.h"
#include "scene/sound/sound_names.h"

inline constexpr int PcmChannelCount = 32;

// What a channel last loaded or played: the resolved path (empty when free),
// the format it holds, and one replay record per format, of which the
// current format's is the live one.
struct PcmChannelRec {
  char path[SoundPathBytes];
  int32_t format;
  ChannelReplayRecord replay[SoundFormatCount];
};
static_assert(sizeof(PcmChannelRec) == 364);
extern PcmChannelRec PcmChannelTable[PcmChannelCount];

// Plays `name` on `channel`; loopStart >= 0 loops. Returns the format
// recorded for the channel (3 after an Ogg or WAV play), 0 when nothing
// was found or played. Channels outside 0-31 give 0 and change nothing.
int32_t SNDplayPcm(const char* name, int channel, int loopStart, int loopEnd, int left, int right);
// The same without playing: the sound is loaded into the channel.
int32_t SNDloadPcm(const char* name, int channel);
// The same, playing what the channel already holds (loaded under `name`).
int32_t SNDplayLoadedPcm(const char* name, int channel, int loopStart, int loopEnd, int left, int right);
// Stops the channel and frees its record; returns the format stopped.
int32_t SNDstopPcm(int channel);
// Sets a channel's volumes (mode 1 in the low four bits: percent of the last
// play's; bit 31: keep them for a replay); returns 1.
int32_t SNDsetPcmVolume(int channel, int left, int right, uint32_t mode);
// 1 while a key-wait sound channel plays (index 0-3, or -1 for all four)
// and the key-wait mask allows waiting on this page, else 0.
int32_t SNDisPlaying(int index);
// The class volume pair a PCM sound of this path plays under.
const int32_t* SNDclassVolumes(const char* path);
