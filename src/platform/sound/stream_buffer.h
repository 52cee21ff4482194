// A stream buffer: one sound channel as a ring of eight equal segments that a
// producer fills one segment at a time. The ring starts on the first write
// and stops and rewinds by itself once every segment has played unrefilled.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/sound/mixer.h"

struct StreamFormat {
  uint32_t channels;  // low 16 bits used
  uint32_t bits;      // low 16 bits used
  uint32_t samplesPerSec;
  uint32_t segmentBytes;
};

class StreamBufferBase {
 public:
  virtual ~StreamBufferBase() = default;
  virtual int create(int reserved, const StreamFormat* format) = 0;
  virtual int destroy() = 0;
  virtual int write(const void* data, uint32_t count, int32_t blockStart, int32_t jumpOffset, int32_t jumpSample) = 0;
  virtual int stop() = 0;
  virtual int pause() = 0;
  virtual int resume() = 0;
  virtual int setVolume(int volumeA, int volumeB) = 0;
  virtual int segmentCount() = 0;
  virtual int32_t sampleAt(int32_t frames) = 0;
  virtual int setLength(int32_t totalFrames) = 0;
  virtual int setRange(int32_t logicalLoopStart, int32_t logicalLoopEnd) = 0;
  virtual int setLoop(int32_t loopStart, int32_t loopEnd) = 0;
  // Wakes the producer: a write that waits (or the next one) gives 0 at once,
  // and takeInterrupt then reports 1, so the producer can take a command and
  // write the same block again.
  virtual void interruptWrite() {}
  virtual int takeInterrupt() { return 0; }
  // 1 once a write has started the ring since create.
  virtual int hasStarted() { return 0; }
};

class StreamBuffer : public StreamBufferBase {
 public:
  static constexpr int kSegments = 8;

  StreamBuffer() = default;
  ~StreamBuffer() override;
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  int create(int reserved, const StreamFormat* format) override;
  int destroy() override;
  int write(const void* data, uint32_t count, int32_t blockStart, int32_t jumpOffset, int32_t jumpSample) override;
  int stop() override;
  int pause() override { return 0; }
  int resume() override { return 0; }
  int setVolume(int volumeA, int volumeB) override;
  int segmentCount() override { return kSegments; }
  int32_t sampleAt(int32_t frames) override;
  int setLength(int32_t totalFrames) override;
  int setRange(int32_t logicalLoopStart, int32_t logicalLoopEnd) override;
  int setLoop(int32_t loopStart, int32_t loopEnd) override;
  void interruptWrite() override;
  int takeInterrupt() override;
  int hasStarted() override { return startedOnce_ ? 1 : 0; }

  // State for tests and the owner.
  int isCreated() const { return created == 0 ? 1 : 0; }
  int freeSegmentCount();
  // 1 when every segment holds unplayed data and no played one awaits release.
  int isFull();
  int isStarted();
  uint32_t writePosition();
  uint32_t notifyOffset(int i) const { return positions[i]; }
  int volumeOf(int* a, int* b);

  int32_t channel = 0;  // set by the owner right after construction

 private:
  bool validChannel() const { return channel >= 0 && channel < MixChannelCount; }
  void notifyLoop();
  void stopNotifyThread();

  // One mutex covers the free count, writeOffset and started: the notify
  // thread's reset and the producer's write-and-start never interleave.
  std::mutex ring_;
  std::condition_variable segmentFreed_;
  int freeSegments = 0;
  uint32_t positions[kSegments] = {};
  MixNotifyQueue events_;
  std::atomic<int32_t> created{-1};
  std::thread notifyThread;
  int volumeA = 0, volumeB = 0;
  uint32_t writeOffset = 0;
  uint32_t dataBytes_ = 0;
  uint32_t blockAlign_ = 0;
  bool started = false;
  bool interrupt_ = false;
  bool interrupted_ = false;
  std::atomic<bool> startedOnce_{false};
};
