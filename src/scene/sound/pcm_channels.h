// The sound front end's PCM channels: a sound name resolved by its class's
// format level, loaded into one of the 32 channels, played and stopped. The
// text's voice and sound-effect commands and the game's sound commands share
// it, so it sits in the scene layer.
#pragma once
#include <cstdint>

inline constexpr int PcmChannelCount = 32;

// Plays `name` on `channel`; loopStart >= 0 loops. Returns the format
// recorded for the channel (3 after an Ogg or WAV play), 0 when nothing
// was found or played.
int32_t SNDplayPcm(const char* name, int channel, int loopStart, int loopEnd, int left, int right);
// Stops the channel and frees its record; returns the format stopped.
int32_t SNDstopPcm(int channel);
