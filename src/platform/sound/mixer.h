// The software mixer under the DirectSound layer: 32 channel buffers, each
// with its own PCM format, play cursor, loop point, gains and position
// notifications, and one input stream per movie slot. A device pulls mixed
// frames through MIXrender. One mutex guards the mixer's state; the render
// path takes no other lock and never allocates, and a write or push holds the
// mutex for one bounded copy (MixCopyChunkBytes) at a time.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

inline constexpr int MixChannelCount = 32;
inline constexpr int MixMovieStreamCount = 8;
inline constexpr int MixMaxNotifications = 8;
inline constexpr int32_t MixSilence = -10000;  // hundredths of a decibel
// Writes and pushes copy at most this many bytes per hold of the mutex.
inline constexpr uint32_t MixCopyChunkBytes = 16384;
// MIXrender mixes a longer request in blocks of this many frames.
inline constexpr int MixBlockFrames = 4096;

// Where the mixer posts the index of every notification position the play
// cursor passes: a fixed ring that the render thread fills without a lock or
// an allocation, read by one waiting thread. When the ring is full the
// entries already waiting are kept and the new one is dropped and counted:
// 256 entries are 32 passes of an eight-segment stream ring, so a drop means
// the reader has stalled for many seconds, and a stream buffer recovers from
// it on the next pass. Readers (waitPending, tryPop, clear, size) may run on
// any thread; they share a mutex of their own that the render thread never
// takes.
class MixNotifyQueue {
 public:
  static constexpr uint32_t kCapacity = 256;

  // The render side; called by the mixer under its mutex (one poster at a time).
  void post(int index);
  // Waits until an entry is waiting or the queue is closed; false when closed.
  bool waitPending();
  // Takes the oldest entry; -1 when there is none.
  int tryPop();
  void clear();
  size_t size();
  void close();
  void reopen();
  // Entries dropped on a full ring since construction.
  uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> head_{0};    // entries ever posted; written by post only
  std::atomic<uint32_t> tail_{0};    // entries ever taken; written by readers only
  std::atomic<uint32_t> signal_{0};  // changes on every post and close, for waiters
  std::atomic<bool> closed_{false};
  std::atomic<uint64_t> dropped_{0};
  int8_t entries_[kCapacity] = {};
  std::mutex readers_;
};

// What the last render block did to one channel, for the position bookkeeping.
struct MixChannelReport {
  bool playing;      // still playing at the end of the block
  uint32_t cursor;   // play cursor in frames at the end of the block
  bool jumped;       // a loop point was taken in this block
  uint32_t landing;  // where the last jump landed
  uint32_t wraps;    // whole-buffer wraps since the landing (or the block's start)
  uint32_t frames;   // the buffer's length in frames
};
// Called at the end of every render block with 32 reports, under the mutex.
using MixBlockHook = void (*)(const MixChannelReport* reports);

// Output format; clears every channel and stream.
void MIXstart(int rate, int channels, int bits);
// Frees every channel buffer and stream.
void MIXstop();
// The output rate in frames per second.
int MIXoutputRate();
void MIXsetBlockHook(MixBlockHook hook);
// The device's render function (an AudioRenderFn).
void MIXrender(void* context, uint8_t* out, int frames);

// Channel buffers. Formats: 8-bit unsigned or 16-bit signed PCM, 1 or 2
// channels, 1000-192000 Hz; `bytes` a whole number of frames, not 0.
int MIXcreateBuffer(int ch, int channels, int bits, int rate, uint32_t bytes);
void MIXfreeBuffer(int ch);
int MIXhasBuffer(int ch);
// The same with the buffer's first `bytes` bytes copied from `initial`, before
// the buffer is handed to the mixer (so outside its mutex).
int MIXcreateFilledBuffer(int ch, int channels, int bits, int rate, uint32_t bytes, const void* initial);
// Copies count bytes at offset, the part past the end at the start; refuses an
// offset outside the buffer or a count of 0 or beyond the buffer's size. The
// copy goes in chunks of MixCopyChunkBytes, so rendering goes on in between;
// 0 when the buffer is freed or replaced before the copy ends.
uint32_t MIXwrite(int ch, uint32_t offset, const void* data, uint32_t count);
int MIXplay(int ch, int looping);
int MIXstopBuffer(int ch);
int MIXisPlaying(int ch);
// Play cursor in bytes; -1 without a buffer.
int64_t MIXgetCursor(int ch);
// The same in frames; -1 without a buffer or while stopped.
int64_t MIXplayingFrame(int ch);
// Moves the cursor; refuses an offset outside the buffer.
int MIXsetCursor(int ch, uint32_t offset);
// Loop point in frames: on reaching loopEnd the cursor goes on at loopStart
// (negative counts as 0) plus the overshoot. loopEnd 0 clears it; a loopEnd
// beyond the buffer is refused.
int MIXsetLoopPoint(int ch, int32_t loopStart, int32_t loopEnd);
// Byte offsets; each is posted to `queue` when the cursor moves past its
// frame. n 0 (or a null queue) clears them; offsets outside the buffer or n
// above 8 are refused.
int MIXsetNotifications(int ch, const uint32_t* offsets, int n, MixNotifyQueue* queue);
// Gains in hundredths of a decibel: volume -10000..0 (the floor is silence),
// pan -10000..10000 (the opposite side is attenuated by |pan|; the ends
// silence it).
int MIXsetVolume(int ch, int32_t volume);
int MIXsetPan(int ch, int32_t pan);
int MIXgetVolume(int ch, int32_t* volume);
int MIXgetPan(int ch, int32_t* pan);
// Left and right gain factors of a channel.
int MIXgetGains(int ch, float* left, float* right);
// 10^(hundredths / 2000); 0 at or below -10000.
float MIXgainOf(int32_t hundredths);

// Movie input streams: 16-bit PCM pushed by the movie decoder, played as it
// arrives, with a gain and a balance in hundredths of a decibel and a count of
// source frames played for the movie clock. Each holds up to one second of
// frames (at least MixMovieMinFrames) in a ring made when it opens.
inline constexpr int MixMovieMinFrames = 65536;
int MIXmovieOpen(int slot, int rate, int channels);
void MIXmovieClose(int slot);
// Appends frames; returns the frames taken: fewer (down to 0) when the ring
// is full, 0 when the stream is not open.
int MIXmoviePush(int slot, const int16_t* frames, int count);
int64_t MIXmovieQueued(int slot);
int64_t MIXmoviePlayed(int slot);
int MIXmovieSetGain(int slot, int32_t volume, int32_t balance);
int MIXmoviePause(int slot, int paused);

// The largest copy in bytes made while holding the mixer's mutex since
// MIXstart, for the tests of the render lock.
uint32_t MIXlargestLockedCopy();
