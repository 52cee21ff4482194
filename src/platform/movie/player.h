// The decoder thread of one movie slot: it owns the slot's sources, decodes
// ahead into small picture and audio queues, feeds the slot's movie stream of
// the mixer, keeps time and puts the newest due picture (with the mixed
// streams blended in) into the slot's frame buffer under the slot lock. The
// main thread steers it only through commands.
//
// The clock follows the sound while the mixer has some of the movie's sound
// queued, and the engine clock otherwise (no sound device, sound that has run
// dry or not yet begun), so pictures go on whatever the sound does. Sound
// starts at its own timestamp: leading silence fills the gap to it.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/movie/decoder.h"

// What one slot may hold decoded ahead (pictures and sound of all its
// streams), so that eight slots stay within eight times this.
inline constexpr int64_t MovieQueueBudget = int64_t{64} << 20;

struct MovieRectF {
  float left, top, right, bottom;
};

// The picture the main thread copies into the target surface. Guarded by the
// slot lock.
struct MovieFrame {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  bool fresh = false;  // not yet copied
};

class MoviePlayer {
 public:
  // `primary` must have been opened; its audio plays when `audio` is set
  // and a sound device exists.
  MoviePlayer(int slot, std::mutex& slotLock, std::unique_ptr<MovieSource> primary);
  ~MoviePlayer();  // ends and joins the thread
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  int ownWidth() const { return ownWidth_; }
  int ownHeight() const { return ownHeight_; }
  bool hasVideo() const { return hasVideo_; }

  // Commands (main thread).
  void setSize(int width, int height);  // negative: the movie's own size
  void addSource(std::unique_ptr<MovieSource> source, MovieRectF rect, float alpha);
  void setGain(int32_t volume, int32_t balance);
  void run();
  void pause();
  void stop();
  void seek(int64_t position);
  // Current position in 100 ns units.
  int64_t position();
  // The most bytes the slot's queues have held (at most MovieQueueBudget).
  int64_t peakQueuedBytes() const { return peakQueued_.load(); }
  // True once after the end was reached: the input is used up, both queues
  // are drained and the last picture was delivered.
  bool takeComplete();
  // Waits until the thread has done everything the current time asks of it
  // (tests).
  void sync();

  MovieFrame frame;  // under the slot lock

 private:
  struct Command {
    enum Kind { Run, Pause, Stop, Seek, Size, Source, Gain, Quit } kind;
    explicit Command(Kind k) : kind(k) {}
    int64_t value = 0;
    int32_t ms = 0;  // the engine clock when the command was given
    int width = 0, height = 0;
    std::unique_ptr<MovieSource> source;
    MovieRectF rect{};
    float alpha = 1.0f;
    int32_t volume = 0, balance = 0;
  };
  struct Stream {
    std::unique_ptr<MovieSource> source;
    MoviePicture current;
    MovieRectF rect{0, 0, 1, 1};
    float alpha = 1.0f;
  };

  void post(Command c);
  void loop();
  void apply(Command& c);
  bool work();
  bool feedSound(MovieSource& main);
  int64_t queuedBytes() const;
  void compose();
  // The position at engine time `ms` (under mutex_).
  int64_t clockAt(int32_t ms) const;
  int64_t clockLocked() const;
  void rebaseLocked(int32_t ms);

  const int slot_;
  std::mutex& slotLock_;
  int ownWidth_ = 0, ownHeight_ = 0;
  bool hasVideo_ = false;

  // Shared with the main thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Command> commands_;
  bool running_ = false, paused_ = false;
  bool complete_ = false, reported_ = false;
  bool audioClock_ = false;  // the clock follows the mixer's played count
  int64_t basePos_ = 0;    // position at the base
  int32_t baseMs_ = 0;     // engine clock at the base
  int64_t basePlayed_ = 0; // frames the stream had played at the base
  uint64_t syncWanted_ = 0, syncDone_ = 0;

  // The thread's own.
  std::vector<Stream> streams_;
  bool audioActive_ = false;
  int rate_ = 0;
  int width_ = 0, height_ = 0;
  bool recompose_ = false;
  std::vector<uint32_t> compose_, scratch_;
  std::atomic<int64_t> peakQueued_{0};

  std::thread thread_;
};
