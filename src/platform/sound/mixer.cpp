/*
 * Mixes sound channels and movie streams into one output and hands out finished blocks of 8 or
 * 16-bit samples. MIXrender, called for output, adds every playing channel and open stream into a
 * float accumulator, clamps and converts it, and then passes a report on each channel to the block
 * hook. The other MIX functions change the same state from other threads, and one mutex guards all
 * of it. To keep a render block from waiting long, buffers are made and freed outside that mutex
 * and long copies are split into pieces. Notification queues carry passed positions from the
 * render path to waiting readers without locking the poster.
 */
#include "platform/sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The whole state of one buffer, so swapping in a fresh Channel replaces or frees a sound in one
// step. It also resets cursor, loop point, notifications, volume and pan.
struct Channel {
  bool exists = false;
  uint32_t generation = 0;  // tells a write that its buffer was replaced
  std::vector<uint8_t> data;
  int channels = 0, bits = 0, rate = 0, blockAlign = 0;
  uint32_t frames = 0;
  uint64_t pos = 0;  // frames in 32.32 fixed point
  bool playing = false, looping = false;
  uint32_t loopStart = 0, loopEnd = 0;  // loopEnd 0: none
  // Positions in frames; MIXsetNotifications converts them from byte offsets.
  uint32_t notes[MixMaxNotifications] = {};
  int noteCount = 0;
  // Not owned. The queue must outlive its registration, because rendering posts to it until the
  // notifications are cleared or the buffer is replaced.
  MixNotifyQueue* queue = nullptr;
  int32_t volume = 0, pan = 0;
  // Worked out when volume or pan changes, so rendering needs no power function.
  float gainL = 1.0f, gainR = 1.0f;
};

// One movie's sound. The frames still to play start at `head` and run for `queued` frames around
// the ring; `played` counts source frames used up, not output frames.
struct MovieStream {
  bool open = false, paused = false;
  uint32_t generation = 0;
  int rate = 0, channels = 0;
  // A ring of `capacity` interleaved frames made at open, so neither a push
  // nor the render path allocates.
  std::unique_ptr<int16_t[]> ring;
  size_t capacity = 0, head = 0, queued = 0;  // in frames
  uint64_t frac = 0;  // 32.32 position inside the current source frame
  int64_t played = 0;
  float gainL = 1.0f, gainR = 1.0f;
};

struct Mixer {
  std::mutex mutex;
  int rate = 44100, channels = 2, bits = 16;
  // One counter serves channels and movie streams and goes up each time either is made, so a copy
  // in several pieces can tell that its target was replaced between two of them.
  uint32_t generation = 0;
  uint32_t largestLockedCopy = 0;
  Channel ch[MixChannelCount];
  MovieStream movie[MixMovieStreamCount];
  MixChannelReport reports[MixChannelCount] = {};
  MixBlockHook hook = nullptr;
  float acc[MixBlockFrames * 2] = {};
};

Mixer& mixer() {
  static Mixer m;
  return m;
}

bool validCh(int ch) { return ch >= 0 && ch < MixChannelCount; }
bool validSlot(int s) { return s >= 0 && s < MixMovieStreamCount; }

// Records the biggest copy made under one hold of the mutex since MIXstart. The caller must hold
// the mutex.
void noteLockedCopy(Mixer& m, size_t bytes) {
  m.largestLockedCopy = std::max(m.largestLockedCopy, static_cast<uint32_t>(bytes));
}

// With volume 0 and pan 2000 the left gain is 10^(-2000/2000) = 0.1 and the right stays 1.
void updateGains(Channel& c) {
  const float g = MIXgainOf(c.volume);
  // Pan attenuates only the opposite side.
  c.gainL = g * (c.pan > 0 ? MIXgainOf(-c.pan) : 1.0f);
  c.gainR = g * (c.pan < 0 ? MIXgainOf(c.pan) : 1.0f);
}

// The same law as updateGains, for movie streams, which keep only the resulting gains and not the
// volume and balance.
void balanceGains(int32_t volume, int32_t balance, float* l, float* r) {
  const float g = MIXgainOf(volume);
  *l = g * (balance > 0 ? MIXgainOf(-balance) : 1.0f);
  *r = g * (balance < 0 ? MIXgainOf(balance) : 1.0f);
}

// Brings both formats to the 16-bit range. 8-bit samples are unsigned around 128, so 0 becomes
// -32768 and 255 becomes 32512. A mono sound gives the same sample for both sides.
inline float sampleAt(const Channel& c, uint32_t frame, int side) {
  const int s = c.channels == 2 ? side : 0;
  if (c.bits == 8) return static_cast<float>((static_cast<int>(c.data[frame * static_cast<uint32_t>(c.blockAlign) + s]) - 128) * 256);
  int16_t v;
  std::memcpy(&v, &c.data[frame * static_cast<uint32_t>(c.blockAlign) + static_cast<uint32_t>(s) * 2], 2);
  return static_cast<float>(v);
}

// The frame that follows `frame` in playing order, for interpolation.
inline uint32_t nextFrame(const Channel& c, uint32_t frame) {
  // The frame before the loop end blends into the loop start, so the jump makes no click from a
  // wrong neighbour. A loop start outside the buffer is left out, since mixChannel refuses that
  // jump too.
  if (c.loopEnd && frame + 1 == c.loopEnd && c.loopStart < c.frames) return c.loopStart;
  // At the end of a sound that does not loop the last frame is its own neighbour, which keeps the
  // read inside the buffer.
  if (frame + 1 >= c.frames) return c.looping ? 0 : frame;
  return frame + 1;
}

// Adds one channel to the accumulator, resampling by linear interpolation between the cursor's
// frame and the next in playing order, and writes jumps and wraps into the channel's report. It
// expects an existing, playing channel and the mutex held.
void mixChannel(Mixer& m, int index, float* acc, int frames) {
  Channel& c = m.ch[index];
  MixChannelReport& rep = m.reports[index];
  // Source frames per output frame in 32.32 fixed point: 22050 Hz into 44100 Hz gives 0.5, so each
  // second output sample lies halfway between two source frames.
  const uint64_t step = (static_cast<uint64_t>(c.rate) << 32) / static_cast<uint64_t>(m.rate);
  const uint64_t end = static_cast<uint64_t>(c.frames) << 32;
  const int oc = m.channels;
  for (int i = 0; i < frames; ++i) {
    const uint32_t idx = static_cast<uint32_t>(c.pos >> 32);
    // The top 24 bits of the fraction fit a float exactly, so t stays below 1; all 32 bits could
    // round up to 1.
    const float t = static_cast<float>(static_cast<uint32_t>(c.pos) >> 8) * (1.0f / 16777216.0f);
    const uint32_t nx = nextFrame(c, idx);
    float l = sampleAt(c, idx, 0), r = sampleAt(c, idx, 1);
    if (t != 0.0f) {
      l += (sampleAt(c, nx, 0) - l) * t;
      r += (sampleAt(c, nx, 1) - r) * t;
    }
    l *= c.gainL;
    r *= c.gainR;
    if (oc == 2) {
      acc[i * 2] += l;
      acc[i * 2 + 1] += r;
    } else {
      acc[i] += (l + r) * 0.5f;
    }
    uint64_t np = c.pos + step;
    const uint64_t nIdx = np >> 32;
    // Notifications, loop point and end can only be met when the cursor moves to another frame, so
    // slower steps skip these checks.
    if (nIdx != idx) {
      for (int k = 0; k < c.noteCount; ++k)
        if (c.notes[k] >= idx && c.notes[k] < nIdx && c.queue) c.queue->post(k);
      // Only a cursor that was before the loop end jumps. One that already stands at or beyond it
      // plays on towards the end of the buffer.
      if (c.loopEnd && idx < c.loopEnd && nIdx >= c.loopEnd) {
        // The overshoot is carried over, so the loop keeps exact time: with a loop from 200 to
        // 1000, a step to 1000.5 lands on 200.5.
        const uint64_t landing = (static_cast<uint64_t>(c.loopStart) << 32) + (np - (static_cast<uint64_t>(c.loopEnd) << 32));
        // A landing outside the buffer is refused, as moving the cursor there would be.
        if (landing < end) {
          np = landing;
          rep.jumped = true;
          rep.landing = static_cast<uint32_t>(np >> 32);
          // Wraps before the jump no longer matter, because the position is counted anew from the
          // landing frame.
          rep.wraps = 0;
        }
      }
      if (np >= end) {
        if (c.looping) {
          // One step may be longer than a very short sound. With 3 frames and a position of 6.35,
          // two wraps are needed to arrive at 0.35.
          while (np >= end) {
            np -= end;
            ++rep.wraps;
          }
        } else {
          // Played to its end: stopped, and the next play starts at the beginning.
          c.playing = false;
          c.pos = 0;
          return;
        }
      }
    }
    c.pos = np;
  }
}

// Adds a movie stream without interpolation: at half the output rate each source frame is simply
// used twice. Frames are taken out of the ring as they are played.
void mixMovie(Mixer& m, MovieStream& s, float* acc, int frames) {
  const uint64_t step = (static_cast<uint64_t>(s.rate) << 32) / static_cast<uint64_t>(m.rate);
  const size_t sc = static_cast<size_t>(s.channels);
  for (int i = 0; i < frames; ++i) {
    if (s.queued == 0) break;  // underrun: silence, the clock waits
    const int16_t* f = &s.ring[s.head * sc];
    float l = f[0], r = sc == 2 ? f[1] : f[0];
    l *= s.gainL;
    r *= s.gainR;
    if (m.channels == 2) {
      acc[i * 2] += l;
      acc[i * 2 + 1] += r;
    } else {
      acc[i] += (l + r) * 0.5f;
    }
    s.frac += step;
    size_t used = static_cast<size_t>(s.frac >> 32);
    s.frac &= 0xFFFFFFFFu;
    // A step can ask for more frames than are left. The cap keeps `queued` from going below zero
    // and `played` from counting frames that never existed.
    used = std::min(used, s.queued);
    s.head = (s.head + used) % s.capacity;
    s.queued -= used;
    s.played += static_cast<int64_t>(used);
  }
}

// Renders at most MixBlockFrames frames, the size of the accumulator, with the mutex held.
// Channels are reported after they were mixed, so the cursor in a report is where the next block
// begins.
void renderBlock(Mixer& m, uint8_t* out, int frames) {
  const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(m.channels);
  std::fill(m.acc, m.acc + n, 0.0f);
  for (int i = 0; i < MixChannelCount; ++i) {
    Channel& c = m.ch[i];
    // Cleared for silent channels as well, so the hook never sees a report left over from an
    // earlier block.
    m.reports[i] = MixChannelReport{};
    if (!c.exists || !c.playing) continue;
    mixChannel(m, i, m.acc, frames);
    // Read again after mixing: a channel that ended inside this block is reported as not playing,
    // although its last samples are in it.
    m.reports[i].playing = c.playing;
    m.reports[i].cursor = static_cast<uint32_t>(c.pos >> 32);
    m.reports[i].frames = c.frames;
  }
  for (auto& s : m.movie)
    if (s.open && !s.paused) mixMovie(m, s, m.acc, frames);
  if (m.bits == 16) {
    for (size_t i = 0; i < n; ++i) {
      // The sum of several loud sounds can leave the 16-bit range. Clamping it distorts less than
      // the wrap-around to the opposite sign that a plain narrowing could give.
      const float v = std::clamp(m.acc[i], -32768.0f, 32767.0f);
      const int16_t s = static_cast<int16_t>(std::lrint(v));
      std::memcpy(out + i * 2, &s, 2);
    }
  } else {
    for (size_t i = 0; i < n; ++i) {
      const float v = std::clamp(m.acc[i], -32768.0f, 32767.0f);
      // 8-bit output is unsigned around 128: -32768 becomes 0, silence 128 and 32767 becomes 255.
      out[i] = static_cast<uint8_t>((static_cast<int>(std::lrint(v)) >> 8) + 128);
    }
  }
  // The hook runs with the mutex held, so it must be short and must not call a MIX function that
  // locks.
  if (m.hook) m.hook(m.reports);
}

// Takes every channel and stream out of the mixer, so that their memory is
// freed after the mutex is released.
struct Detached {
  Channel ch[MixChannelCount];
  MovieStream movie[MixMovieStreamCount];
};
// The caller holds the mutex. The channels and streams left behind in the mixer are default ones,
// which neither exist nor play.
void detachAll(Mixer& m, Detached& d) {
  for (int i = 0; i < MixChannelCount; ++i) std::swap(d.ch[i], m.ch[i]);
  for (int i = 0; i < MixMovieStreamCount; ++i) std::swap(d.movie[i], m.movie[i]);
}

}  // namespace

// Called from rendering, so it takes no lock and never waits for a reader: when the queue is full
// the entry is dropped and counted. It relies on one poster at a time, since head_ is advanced by
// a plain load and store; the mixer's posts all come under its mutex.
void MixNotifyQueue::post(int index) {
  if (closed_.load(std::memory_order_acquire)) return;
  const uint32_t h = head_.load(std::memory_order_relaxed);
  if (h - tail_.load(std::memory_order_acquire) >= kCapacity) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  entries_[h % kCapacity] = static_cast<int8_t>(index);
  // The entry is written before head_ is released, so a reader that sees the new head also sees
  // the entry. The signal changes only after that, so whoever it wakes finds the entry.
  head_.store(h + 1, std::memory_order_release);
  signal_.fetch_add(1, std::memory_order_release);
  signal_.notify_all();  // a futex wake, and only when someone waits
}

// Returns true when something is queued but takes nothing out. With several readers another may be
// faster, so tryPop can still give -1. False means that the queue was closed, even if entries are
// left.
bool MixNotifyQueue::waitPending() {
  for (;;) {
    // Read the signal first: a post after this read changes it, so the wait
    // below cannot miss it.
    const uint32_t seen = signal_.load(std::memory_order_acquire);
    if (closed_.load(std::memory_order_acquire)) return false;
    if (head_.load(std::memory_order_acquire) != tail_.load(std::memory_order_acquire)) return true;
    signal_.wait(seen, std::memory_order_acquire);
  }
}

int MixNotifyQueue::tryPop() {
  // Readers exclude each other, so only one at a time moves tail_. The poster never takes this
  // lock.
  std::lock_guard<std::mutex> lock(readers_);
  const uint32_t t = tail_.load(std::memory_order_relaxed);
  if (head_.load(std::memory_order_acquire) == t) return -1;
  const int v = entries_[t % kCapacity];
  tail_.store(t + 1, std::memory_order_release);
  return v;
}

// Skips everything queued by moving the tail up to the head; the count of dropped entries stays.
void MixNotifyQueue::clear() {
  std::lock_guard<std::mutex> lock(readers_);
  tail_.store(head_.load(std::memory_order_acquire), std::memory_order_release);
}

size_t MixNotifyQueue::size() {
  std::lock_guard<std::mutex> lock(readers_);
  return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_relaxed);
}

// The flag is set before the signal changes, so a waiting reader that wakes sees the queue closed
// and returns false instead of waiting again.
void MixNotifyQueue::close() {
  closed_.store(true, std::memory_order_release);
  clear();
  signal_.fetch_add(1, std::memory_order_release);
  signal_.notify_all();
}

void MixNotifyQueue::reopen() {
  closed_.store(false, std::memory_order_release);
  // A post that had passed its closed check before close() may have added an entry after the
  // clearing there; it is thrown away here.
  clear();
}

// Hundredths of a decibel to an amplitude factor: -600 gives about 0.5 and -2000 gives 0.1. At
// MixSilence and below the result is exactly 0, where the formula alone would leave a small
// remainder.
float MIXgainOf(int32_t hundredths) {
  if (hundredths <= MixSilence) return 0.0f;
  if (hundredths == 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, static_cast<double>(hundredths) / 2000.0));
}

void MIXstart(int rate, int channels, int bits) {
  Mixer& m = mixer();
  // Declared before the lock, so it is destroyed after the unlock, and the old buffers are freed
  // while rendering can already go on.
  auto old = std::make_unique<Detached>();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.rate = rate;
  m.channels = channels;
  m.bits = bits;
  m.largestLockedCopy = 0;
  detachAll(m, *old);
}

void MIXstop() {
  Mixer& m = mixer();
  auto old = std::make_unique<Detached>();
  std::lock_guard<std::mutex> lock(m.mutex);
  detachAll(m, *old);
  // Without a hook, a later MIXrender cannot call into an owner that has shut down. MIXstart does
  // not touch the hook.
  m.hook = nullptr;
}

uint32_t MIXlargestLockedCopy() {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  return m.largestLockedCopy;
}

int MIXoutputRate() {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  return m.rate;
}

void MIXsetBlockHook(MixBlockHook hook) {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.hook = hook;
}

// The output callback. `out` must have room for the given number of frames in the format set by
// MIXstart. The mutex is held for the whole request, and the hook runs once for each block of it.
void MIXrender(void*, uint8_t* out, int frames) {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  const size_t frameBytes = static_cast<size_t>(m.channels * m.bits / 8);
  // The accumulator is a fixed block, so a longer request goes in blocks.
  while (frames > 0) {
    const int n = std::min(frames, MixBlockFrames);
    renderBlock(m, out, n);
    out += static_cast<size_t>(n) * frameBytes;
    frames -= n;
  }
}

int MIXcreateBuffer(int ch, int channels, int bits, int rate, uint32_t bytes) {
  return MIXcreateFilledBuffer(ch, channels, bits, rate, bytes, nullptr);
}

// A null `initial` makes a silent buffer. On success the channel starts stopped at frame 0 with
// full volume, centre pan and no loop point; on failure the old buffer stays as it was.
int MIXcreateFilledBuffer(int ch, int channels, int bits, int rate, uint32_t bytes, const void* initial) {
  if (!validCh(ch)) return 0;
  if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 1000 || rate > 192000) return 0;
  const int ba = channels * bits / 8;
  // The size must be a whole number of frames, so that reading the last frame never runs past the
  // data.
  if (bytes == 0 || bytes % static_cast<uint32_t>(ba) != 0 || bytes > 0x0FFFFFFFu) return 0;
  // Made and filled before the mutex is taken; only the hand-over is locked.
  Channel fresh;
  fresh.exists = true;
  if (initial) {
    fresh.data.resize(bytes);
    std::memcpy(fresh.data.data(), initial, bytes);
  } else {
    // Silence is the middle value 0x80 in unsigned 8-bit sound and 0 in signed 16-bit sound.
    fresh.data.assign(bytes, bits == 8 ? 0x80 : 0);
  }
  fresh.channels = channels;
  fresh.bits = bits;
  fresh.rate = rate;
  fresh.blockAlign = ba;
  fresh.frames = bytes / static_cast<uint32_t>(ba);
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  fresh.generation = ++m.generation;
  std::swap(fresh, m.ch[ch]);  // the old buffer goes with `fresh`, after the unlock
  return 1;
}

void MIXfreeBuffer(int ch) {
  if (!validCh(ch)) return;
  // Outlives the inner block, so the sound's memory is freed after the mutex is released.
  Channel old;
  Mixer& m = mixer();
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    std::swap(old, m.ch[ch]);
  }
}

int MIXhasBuffer(int ch) {
  if (!validCh(ch)) return 0;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  return m.ch[ch].exists ? 1 : 0;
}

// Writes into the buffer as a ring: with 1000 bytes, 300 bytes at offset 900 fill 900 to 999 and
// then 0 to 199. A count above the buffer's size is refused, since it would overwrite its own
// start.
uint32_t MIXwrite(int ch, uint32_t offset, const void* data, uint32_t count) {
  if (!validCh(ch) || !data) return 0;
  Mixer& m = mixer();
  const auto* src = static_cast<const uint8_t*>(data);
  uint32_t size, generation;
  {
    std::lock_guard<std::mutex> lock(m.mutex);
    const Channel& c = m.ch[ch];
    size = static_cast<uint32_t>(c.data.size());
    if (!c.exists || count == 0 || offset >= size || count > size) return 0;
    generation = c.generation;
  }
  // Bounded pieces, each under its own hold of the mutex, so that a whole
  // sound's copy never delays a render block by more than one piece.
  uint32_t done = 0, at = offset;
  while (done < count) {
    const uint32_t n = std::min({count - done, MixCopyChunkBytes, size - at});
    std::lock_guard<std::mutex> lock(m.mutex);
    Channel& c = m.ch[ch];
    // Between two pieces the buffer may have been freed or replaced. The copy then stops, so data
    // meant for the old sound never reaches the new one, and 0 is returned although some pieces
    // were written.
    if (!c.exists || c.generation != generation) return 0;
    std::memcpy(c.data.data() + at, src + done, n);
    noteLockedCopy(m, n);
    done += n;
    at = at + n == size ? 0 : at + n;
  }
  return count;
}

// The cursor stays where it is, so a stopped sound goes on from there; MIXsetCursor is needed to
// start it from the beginning.
int MIXplay(int ch, int looping) {
  if (!validCh(ch)) return 0;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  Channel& c = m.ch[ch];
  if (!c.exists) return 0;
  c.playing = true;
  c.looping = looping != 0;
  return 1;
}

int MIXstopBuffer(int ch) {
  if (!validCh(ch)) return 0;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  Channel& c = m.ch[ch];
  if (!c.exists) return 0;
  c.playing = false;
  return 1;
}

int MIXisPlaying(int ch) {
  if (!validCh(ch)) return 0;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  return m.ch[ch].exists && m.ch[ch].playing ? 1 : 0;
}

// A byte offset at the start of the current frame. It is given for a stopped buffer too, unlike
// MIXplayingFrame, which counts frames and returns -1 then.
int64_t MIXgetCursor(int ch) {
  if (!validCh(ch)) return -1;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  const Channel& c = m.ch[ch];
  if (!c.exists) return -1;
  return static_cast<int64_t>(c.pos >> 32) * c.blockAlign;
}

int64_t MIXplayingFrame(int ch) {
  if (!validCh(ch)) return -1;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  const Channel& c = m.ch[ch];
  if (!c.exists || !c.playing) return -1;
  return static_cast<int64_t>(c.pos >> 32);
}

int MIXsetCursor(int ch, uint32_t offset) {
  if (!validCh(ch)) return 0;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  Channel& c = m.ch[ch];
  if (!c.exists || offset >= c.data.size()) return 0;
  // The offset is rounded down to a whole frame: with 4 bytes per frame, offset 10 gives frame 2.
  // Any fraction of a frame is dropped.
  c.pos = static_cast<uint64_t>(offset / static_cast<uint32_t>(c.blockAlign)) << 32;
  return 1;
}

// Both ends are in frames. An end of 0 or less removes the loop point and counts as success; an
// end beyond the sound is refused and leaves the earlier loop point in place.
int MIXsetLoopPoint(int ch, int32_t loopStart, int32_t loopEnd) {
  if (!validCh(ch)) return 0;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  Channel& c = m.ch[ch];
  if (!c.exists) return 0;
  if (loopEnd <= 0) {
    c.loopStart = c.loopEnd = 0;
    return 1;
  }
  if (static_cast<uint32_t>(loopEnd) > c.frames) return 0;
  c.loopStart = loopStart > 0 ? static_cast<uint32_t>(loopStart) : 0;
  c.loopEnd = static_cast<uint32_t>(loopEnd);
  return 1;
}

// The queue later receives the index of each offset in this list. A count of 0, or a null list or
// queue, removes the notifications.
int MIXsetNotifications(int ch, const uint32_t* offsets, int n, MixNotifyQueue* queue) {
  if (!validCh(ch)) return 0;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  Channel& c = m.ch[ch];
  if (!c.exists) return 0;
  if (n <= 0 || !queue || !offsets) {
    c.noteCount = 0;
    c.queue = nullptr;
    return 1;
  }
  if (n > MixMaxNotifications) return 0;
  // All offsets are checked before the first is stored, so a refused list leaves the earlier one
  // working.
  for (int i = 0; i < n; ++i)
    if (offsets[i] >= c.data.size()) return 0;
  for (int i = 0; i < n; ++i) c.notes[i] = offsets[i] / static_cast<uint32_t>(c.blockAlign);
  c.noteCount = n;
  c.queue = queue;
  return 1;
}

int MIXsetVolume(int ch, int32_t volume) {
  // Values outside the range are refused rather than clamped, so callers have to limit them first.
  if (!validCh(ch) || volume < MixSilence || volume > 0) return 0;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  Channel& c = m.ch[ch];
  if (!c.exists) return 0;
  c.volume = volume;
  updateGains(c);
  return 1;
}

int MIXsetPan(int ch, int32_t pan) {
  if (!validCh(ch) || pan < -10000 || pan > 10000) return 0;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  Channel& c = m.ch[ch];
  if (!c.exists) return 0;
  c.pan = pan;
  updateGains(c);
  return 1;
}

int MIXgetVolume(int ch, int32_t* volume) {
  if (!validCh(ch)) return 0;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  if (!m.ch[ch].exists) return 0;
  if (volume) *volume = m.ch[ch].volume;
  return 1;
}

int MIXgetPan(int ch, int32_t* pan) {
  if (!validCh(ch)) return 0;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  if (!m.ch[ch].exists) return 0;
  if (pan) *pan = m.ch[ch].pan;
  return 1;
}

int MIXgetGains(int ch, float* left, float* right) {
  if (!validCh(ch)) return 0;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  if (!m.ch[ch].exists) return 0;
  if (left) *left = m.ch[ch].gainL;
  if (right) *right = m.ch[ch].gainR;
  return 1;
}

int MIXmovieOpen(int slot, int rate, int channels) {
  if (!validSlot(slot) || rate < 1000 || rate > 192000 || (channels != 1 && channels != 2)) return 0;
  MovieStream fresh;
  fresh.open = true;
  fresh.rate = rate;
  fresh.channels = channels;
  // The ring holds at least one second of the stream's sound, since a second is `rate` frames.
  fresh.capacity = static_cast<size_t>(std::max(rate, MixMovieMinFrames));
  fresh.ring = std::make_unique<int16_t[]>(fresh.capacity * static_cast<size_t>(channels));
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  fresh.generation = ++m.generation;
  // A stream already open in the slot is replaced. The new one starts unpaused, at full gain and
  // with a played count of 0, and the old ring is freed after the unlock.
  std::swap(fresh, m.movie[slot]);
  return 1;
}

void MIXmovieClose(int slot) {
  if (!validSlot(slot)) return;
  MovieStream old;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  std::swap(old, m.movie[slot]);
}

// Returns how many frames were taken, which is less than `count` when the ring fills up; the
// caller has to offer the rest again later.
int MIXmoviePush(int slot, const int16_t* frames, int count) {
  if (!validSlot(slot) || !frames || count <= 0) return 0;
  Mixer& m = mixer();
  size_t done = 0, total = static_cast<size_t>(count);
  uint32_t generation = 0;
  // In bounded pieces, as MIXwrite; the ring never grows.
  while (done < total) {
    std::lock_guard<std::mutex> lock(m.mutex);
    MovieStream& s = m.movie[slot];
    // The first piece accepts whatever stream is open and remembers its generation. Later pieces
    // must find the same one, so sound is never split over two streams.
    if (!s.open || (done > 0 && s.generation != generation)) break;
    generation = s.generation;
    const size_t sc = static_cast<size_t>(s.channels);
    const size_t tail = (s.head + s.queued) % s.capacity;
    // One piece ends at the physical end of the ring: with a capacity of 48000, head 47000 and 500
    // queued, writing starts at 47500 and takes at most 500 frames, and the next piece goes on at
    // 0.
    const size_t n = std::min({total - done, s.capacity - s.queued, s.capacity - tail,
                               static_cast<size_t>(MixCopyChunkBytes) / (2 * sc)});
    if (n == 0) break;  // full
    std::memcpy(&s.ring[tail * sc], frames + done * sc, n * sc * 2);
    noteLockedCopy(m, n * sc * 2);
    s.queued += n;
    done += n;
  }
  return static_cast<int>(done);
}

int64_t MIXmovieQueued(int slot) {
  if (!validSlot(slot)) return 0;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  const MovieStream& s = m.movie[slot];
  if (!s.open) return 0;
  return static_cast<int64_t>(s.queued);
}

int64_t MIXmoviePlayed(int slot) {
  if (!validSlot(slot)) return 0;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  // Needs no check for an open stream, because closing leaves a default one in the slot whose
  // count is 0.
  return m.movie[slot].played;
}

int MIXmovieSetGain(int slot, int32_t volume, int32_t balance) {
  if (!validSlot(slot)) return 0;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  MovieStream& s = m.movie[slot];
  if (!s.open) return 0;
  // Out-of-range values are clamped here, not refused as for the channels. The gains belong to the
  // open stream, so they must be set again after each MIXmovieOpen.
  balanceGains(std::clamp(volume, MixSilence, 0), std::clamp(balance, -10000, 10000), &s.gainL, &s.gainR);
  return 1;
}

int MIXmoviePause(int slot, int paused) {
  if (!validSlot(slot)) return 0;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> lock(m.mutex);
  if (!m.movie[slot].open) return 0;
  // A paused stream is skipped in rendering, so its played count stands still, while the ring
  // still accepts frames until it is full.
  m.movie[slot].paused = paused != 0;
  return 1;
}
