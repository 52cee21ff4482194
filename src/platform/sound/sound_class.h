// The game's three sound classes (voice, SE, BGM): their format levels and
// their left and right volumes, written by the sound configuration commands
// and read by the movie player for a movie's volume.
#pragma once
#include <cstdint>

enum : int { SoundClassVoice = 0, SoundClassSE = 1, SoundClassBGM = 2 };

struct SoundClassRec {
  int32_t formatLevels[3];  // 0-4; 4 at start-up
  int32_t volumes[3][2];    // left, right percent 0-100; 100 at start-up
};
static_assert(sizeof(SoundClassRec) == 36);

extern SoundClassRec SoundClassTable;
