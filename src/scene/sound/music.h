// The music's link to its registered file, which a saved page stores so a
// load can restart it, and the class-volume operations of the sound front end.
#pragma once
#include <cstdint>

// The arguments of a sound's last play, unscaled by the class volume.
struct ChannelReplayRecord {
  int32_t channel, loopStart, loopEnd, left, right;
};
static_assert(sizeof(ChannelReplayRecord) == 20);

struct MusicLinkRecord {
  int32_t fileId;   // registered file id of the music (0 none)
  int32_t format;   // its sound format
  ChannelReplayRecord replay;
};
static_assert(sizeof(MusicLinkRecord) == 28);

extern MusicLinkRecord MusicLink;

// Set a class's left and right volume (percent) and re-level its sounds; return 1.
int32_t SNDsetSeVolume(int left, int right);
int32_t SNDsetVoiceVolume(int left, int right);
int32_t SNDsetBgmVolume(int left, int right);
