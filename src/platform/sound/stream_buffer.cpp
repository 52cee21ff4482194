/*
 * Plays a stream through one mixer channel used as a ring. write() copies a block to writeOffset,
 * takes one free segment and starts the channel if it is idle; a thread in notifyLoop() gives
 * segments back as the mixer reports play positions, which wakes a waiting write(). The free
 * count, writeOffset and started change together under ring_, so that stop(), the thread and the
 * producer agree on them. The owner sets channel first, then create() must succeed before write(),
 * stop() or setVolume() do anything; created is 0 while the ring is live.
 */
#include "platform/sound/stream_buffer.h"

#include <algorithm>
#include <chrono>

#include "platform/sound/dsl.h"

StreamBuffer::~StreamBuffer() {
  // Both calls return at once if the ring is not live. For a live one destroy() joins the notify
  // thread; destroying a std::thread that is still joinable would end the program.
  stop();
  destroy();
}

int StreamBuffer::create(int, const StreamFormat* format) {
  if (created == 0 || !format || !validChannel()) return 0;
  SoundChannel& c = SoundChannelTable[channel];
  const int ch = static_cast<int>(format->channels & 0xFFFF), bits = static_cast<int>(format->bits & 0xFFFF);
  WAVEsetPcm(&c.format, ch, bits, format->samplesPerSec);
  const uint32_t ba = c.format.blockAlign, seg = format->segmentBytes;
  // Segments must hold whole frames, so that no frame straddles two of them. With 16-bit stereo (4
  // bytes a frame) and 65536-byte segments the ring is 524288 bytes.
  if (ba == 0 || seg < ba || seg % ba != 0 || static_cast<uint64_t>(seg) * kSegments > 0x0FFFFFFFu) return 0;
  c.dataBytes = seg * kSegments;
  if (!DSLcreateStream(channel)) return 0;
  {
    std::lock_guard<std::mutex> lock(ring_);
    freeSegments = kSegments;
    writeOffset = 0;
    started = false;
    interrupt_ = interrupted_ = false;
    dataBytes_ = c.dataBytes;
    blockAlign_ = ba;
  }
  startedOnce_ = false;
  // Each position is the start of a segment's last frame: for the same sizes 65532, 131068 and so
  // on up to 524284.
  for (int i = 0; i < kSegments; ++i) positions[i] = static_cast<uint32_t>(i + 1) * seg - ba;
  events_.reopen();
  notifyThread = std::thread([this] { notifyLoop(); });
  if (!MIXsetNotifications(channel, positions, kSegments, &events_)) {
    stopNotifyThread();
    DSLstop(channel);
    return 0;
  }
  // Set last, so the other methods refuse the ring until every step has succeeded; a failed
  // create() leaves it unset and may be tried again.
  created = 0;
  return 1;
}

void StreamBuffer::stopNotifyThread() {
  // Close before the join, because the thread may be asleep in waitPending(). The caller must not
  // hold ring_, which the loop needs to finish its pass.
  events_.close();
  if (notifyThread.joinable()) notifyThread.join();
}

int StreamBuffer::destroy() {
  if (created != 0) return 0;
  // The mixer lets go of positions and events_ first, before the channel stops and the thread that
  // serves the queue ends.
  MIXsetNotifications(channel, nullptr, 0, nullptr);
  DSLstop(channel);
  stopNotifyThread();
  {
    std::lock_guard<std::mutex> lock(ring_);
    started = false;
    freeSegments = 0;
  }
  segmentFreed_.notify_all();
  created = -1;
  return 1;
}

void StreamBuffer::notifyLoop() {
  while (events_.waitPending()) {
    std::lock_guard<std::mutex> lock(ring_);
    // Taken under the ring's mutex, so a reset that cleared the queue is never
    // followed by a stale release.
    if (events_.tryPop() < 0) continue;
    // A release that arrives when all segments are already free must not push the count past
    // kSegments.
    if (freeSegments >= kSegments) continue;
    ++freeSegments;
    if (freeSegments == kSegments) {
      // Everything written has played: stop and rewind; the next write restarts.
      MIXstopBuffer(channel);
      MIXsetCursor(channel, 0);
      // Goes back together with the cursor, or the next block would land away from where playback
      // restarts.
      writeOffset = 0;
      started = false;
    }
    segmentFreed_.notify_all();
  }
}

// Takes exactly one segment whatever count is, so callers should pass a full segment. Gives 0 with
// nothing written if the ring is not live, was interrupted or no longer plays.
int StreamBuffer::write(const void* data, uint32_t count, int32_t, int32_t, int32_t) {
  if (created != 0) return 0;
  bool startedNow = false;
  {
    std::unique_lock<std::mutex> lock(ring_);
    for (;;) {
      // Tested before the free count, so an interrupt wins even when there is room. It is used up
      // here and passed on to takeInterrupt().
      if (interrupt_) {
        interrupt_ = false;
        interrupted_ = true;
        return 0;
      }
      if (freeSegments > 0) break;
      // A ring that no longer plays (stopped from outside) frees nothing.
      if (created != 0 || (started && !MIXisPlaying(channel))) return 0;
      // The timeout repeats the tests above even if nobody signals, as when the channel was
      // stopped from outside.
      segmentFreed_.wait_for(lock, std::chrono::milliseconds(10));
    }
    --freeSegments;
    DSLwriteStream(channel, writeOffset, data, count);
    writeOffset = dataBytes_ ? static_cast<uint32_t>((static_cast<uint64_t>(writeOffset) + count) % dataBytes_) : 0;
    // The data is in place before playback starts, so the channel never begins on old contents.
    if (!started) {
      DSLplay(channel, 1);
      started = true;
      startedNow = true;
    }
  }
  // Done after ring_ is released: setVolume() locks it again, and std::mutex is not recursive.
  if (startedNow) {
    startedOnce_ = true;
    int a, b;
    {
      std::lock_guard<std::mutex> lock(ring_);
      a = volumeA;
      b = volumeB;
    }
    setVolume(a, b);
  }
  return 1;
}

int StreamBuffer::stop() {
  if (created != 0) return 0;
  const int r = DSLstop(channel);
  {
    // The whole ring is free again, so a following write cannot block on
    // segments that will never play.
    std::lock_guard<std::mutex> lock(ring_);
    events_.clear();
    started = false;
    freeSegments = kSegments;
    writeOffset = 0;
  }
  segmentFreed_.notify_all();
  return r;
}

void StreamBuffer::interruptWrite() {
  {
    std::lock_guard<std::mutex> lock(ring_);
    interrupt_ = true;
  }
  segmentFreed_.notify_all();
}

// Reading clears the flag, so the producer can tell an interrupted write from a failed one exactly
// once.
int StreamBuffer::takeInterrupt() {
  std::lock_guard<std::mutex> lock(ring_);
  const bool was = interrupted_;
  interrupted_ = false;
  return was ? 1 : 0;
}

// The louder side becomes the volume and the difference the pan: 80 and 100 give volume 100, pan
// 20. The result is 0 on success too.
int StreamBuffer::setVolume(int a, int b) {
  if (created != 0) return 0;
  {
    std::lock_guard<std::mutex> lock(ring_);
    volumeA = a;
    volumeB = b;
  }
  DSLsetVolume(channel, std::max(a, b));
  DSLsetPan(channel, b - a);
  return 0;
}

int32_t StreamBuffer::sampleAt(int32_t frames) {
  std::lock_guard<std::mutex> lock(ring_);
  if (dataBytes_ == 0 || blockAlign_ == 0) return 0;
  const int64_t size = dataBytes_;
  // Counts from the write position, not the play position. In a 524288-byte ring of 4-byte frames
  // with writeOffset 0, frames = -1 gives -4, wrapped to 524284, which is frame 131071.
  int64_t at = (static_cast<int64_t>(blockAlign_) * frames + writeOffset) % size;
  if (at < 0) at += size;
  return static_cast<int32_t>(at / blockAlign_);
}

// Like setRange() and setLoop(), this only records values in the channel table, so it needs a
// valid channel but not a live ring.
int StreamBuffer::setLength(int32_t totalFrames) {
  if (!validChannel()) return 0;
  SoundChannelTable[channel].totalSamples = totalFrames;
  return 1;
}

int StreamBuffer::setRange(int32_t start, int32_t end) {
  if (!validChannel()) return 0;
  SoundChannelTable[channel].logicalLoopStart = start;
  SoundChannelTable[channel].logicalLoopEnd = end;
  return 1;
}

int StreamBuffer::setLoop(int32_t start, int32_t end) {
  if (!validChannel()) return 0;
  SoundChannelTable[channel].loopStart = start;
  SoundChannelTable[channel].loopEnd = end;
  return 1;
}

int StreamBuffer::freeSegmentCount() {
  std::lock_guard<std::mutex> lock(ring_);
  return freeSegments;
}

int StreamBuffer::isFull() {
  std::lock_guard<std::mutex> lock(ring_);
  return freeSegments == 0 && events_.size() == 0 ? 1 : 0;
}

int StreamBuffer::isStarted() {
  std::lock_guard<std::mutex> lock(ring_);
  return started ? 1 : 0;
}

uint32_t StreamBuffer::writePosition() {
  std::lock_guard<std::mutex> lock(ring_);
  return writeOffset;
}

int StreamBuffer::volumeOf(int* a, int* b) {
  std::lock_guard<std::mutex> lock(ring_);
  if (a) *a = volumeA;
  if (b) *b = volumeB;
  return 1;
}
