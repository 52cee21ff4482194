// The music's link to its registered file, which a saved page stores so a
// load can restart it, and the class-volume operations of the sound front end.
#pragma once
#include <cstdint>

#include "scene/sound/replay_record.h"
#include "scene/sound/sound_names.h"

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

// The one piece of music: its resolved path (empty when none), its format,
// and one replay record per format; the current format's record is the live
// one, and its channel is the music channel while the format is at least 1.
struct MusicStateRec {
  char path[SoundPathBytes];
  int32_t format;
  ChannelReplayRecord replay[SoundFormatCount];
};
extern MusicStateRec MusicState;

// The first registered file (nonzero id) whose name begins with the music's
// path up to its extension's dot, without regard to case; -1 when none.
int SNDmusicFileEntry();
// The channel the current music plays on, or -1 when no music is current.
int SNDmusicChannel();
// Loads, plays what was loaded, or loads and plays (without restarting the
// same file in the same format) the music; each returns the format recorded.
int32_t SNDloadMusic(const char* name, int channel);
int32_t SNDplayLoadedMusic(const char* name, int channel, int loopStart, int loopEnd, int left, int right);
int32_t SNDplayMusic(const char* name, int channel, int loopStart, int loopEnd, int left, int right);
// Stops the current music (whatever channel is named) and forgets it and its
// link; returns the format stopped.
int32_t SNDstopMusic(int channel);
// As SNDsetPcmVolume, for the music; bit 31 also keeps the link's volumes.
int32_t SNDsetMusicVolume(int channel, int left, int right, uint32_t mode);
// Operation 0 reads the voice, SE and BGM format levels through the non-null
// pointers; any other stores them, restarts the looping effect of registers
// 40-49 when the SE level changed and re-opens the music in the new BGM
// level's format when that changed (operation 2: both always; 3: never the
// music).
void SNDsetFormatLevels(int op, int ignored, int32_t* voice, int32_t* se, int32_t* bgm);
