// The Ogg stream module: a table of players made and destroyed through a
// small record of functions, and 32 stream slots, each a player with its own
// stream buffer on the sound channel of the same number. Slot numbers outside
// 0-31 give the failure value.
#pragma once
#include <cstdint>

#include "platform/sound/ogg_player.h"
#include "platform/sound/stream_buffer.h"

inline constexpr int OggPlayerCount = 33;
inline constexpr int StreamSlotCount = 32;

struct OggModuleRec {
  uint32_t handle;  // nonzero while started
  void (*destroyOne)(OggPlayer* player);
  void (*destroyAll)();
  OggPlayer* (*create)();
};

struct StreamSlot {
  OggPlayer* player;
  StreamBuffer* buffer;
};

extern OggModuleRec OggModule;
extern OggPlayer* OggPlayerTable[OggPlayerCount];
extern OggPlayer* OggDefaultPlayer;
extern StreamSlot StreamSlotTable[StreamSlotCount];

int OGGmoduleInit();
OggPlayer* OGGcreate();
void OGGdestroy(OggPlayer* player);
void OGGdestroyAll();

int OGGstartup();
int OGGshutdown();
int OGGrefresh();
int OGGfileExists(const char* name);
int OGGopenStream(int slot, const char* name);
int OGGcloseStream(int slot);
int OGGplayStream(int slot, const char* name, int32_t loopStart, int32_t loopEnd, int volumeA, int volumeB);
int OGGstopStream(int slot);
int OGGsetLoop(int slot, int32_t loopStart, int32_t loopEnd);
int OGGsetVolume(int slot, int volumeA, int volumeB);
int32_t OGGgetPos(int slot);
int OGGdecodeToChannel(int slot);
int32_t OGGnullCallback(int32_t code, int32_t value, uint32_t context);
