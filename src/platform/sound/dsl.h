// The DirectSound layer: the sound device and the 32 sound channels, over the
// engine's mixer. Channel numbers outside 0-31 give the failure value.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound/wave.h"

class Video;
using WindowHandle = Video*;

inline constexpr int SoundChannelCount = 32;
inline constexpr uint32_t SoundStatePlaying = 1u << 24;

// 1 while a sound device exists.
extern std::atomic<int32_t> SoundAvailable;

// One channel. The fields the mixer's position bookkeeping reads or writes
// from the audio thread are atomic.
struct SoundChannel {
  char name[260];
  int32_t buffer;  // 1 while the mixer holds the channel's buffer
  uint8_t* image;  // the file image while a WAV file loads
  uint32_t dataBytes;
  std::atomic<uint32_t> state;  // bit 24: started and playing
  uint32_t dataOffset;
  WaveFormat format;
  std::atomic<int32_t> totalSamples;  // 0: no wrap of the running position
  std::atomic<int32_t> position;      // running play position in frames
  std::atomic<int32_t> logicalLoopStart;
  std::atomic<int32_t> logicalLoopEnd;  // -1 none
  std::atomic<int32_t> lastCursor;
  std::atomic<int32_t> loopStart;
  std::atomic<int32_t> loopEnd;  // <= 0: no loop point
};

extern SoundChannel SoundChannelTable[SoundChannelCount];

// Opens the device. formatFlag is one of the twenty WAVE_FORMAT_ capability
// flags (0x800: 44100 Hz, stereo, 16 bits).
int DSLcreate(WindowHandle window, int formatFlag);
void DSLrelease();
int DSLloadTable(int ch, const char* name);
int DSLcreateStream(int ch);
uint32_t DSLwriteStream(int ch, uint32_t offset, const void* data, uint32_t count);
int DSLplay(int ch, uint32_t flags);
int DSLstop(int ch);
int DSLgetStatus(int ch, uint32_t* status);
int DSLsetVolume(int ch, int percent);
int DSLsetPan(int ch, int pan);
int32_t DSLgetPosition(int ch);
int DSLstopAll();
int DSLfreeAll();
// Loads the channel's file and locates its chunks (fills format, dataOffset,
// dataBytes and image); 1 or 0.
int DSLreadWave(int ch);

// Tests only: a record of every channel start. While `frameOf` is set, each
// start of a loaded file, of an Ogg file decoded into a channel and of an
// Ogg stream is added to the record, with the frame `frameOf` gives then;
// null stops recording. Starting to record empties the record.
struct SoundStart {
  int channel;
  std::string source;  // the file's engine name
  int64_t frame;
};
void DSLrecordStarts(int64_t (*frameOf)());
std::vector<SoundStart> DSLstarts();
// The file whose sound a channel now holds, for the record (a decoded Ogg
// file: the channel's own name stays empty).
void DSLnoteSource(int ch, const char* source);
// An Ogg stream started on the channel (its own start on the decoder thread
// is not recorded, since the stream's name is not known there).
void DSLnoteStreamStart(int ch, const char* source);
