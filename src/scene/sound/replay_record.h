// What a sound's last play asked for, kept per format by the PCM channels
// and the music so that a saved page can start the sound again.
#pragma once
#include <cstdint>

// The arguments of a sound's last play, unscaled by the class volume.
struct ChannelReplayRecord {
  int32_t channel, loopStart, loopEnd, left, right;
};
static_assert(sizeof(ChannelReplayRecord) == 20);
