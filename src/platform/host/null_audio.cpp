// The null device: a thread that consumes mixed frames at the device rate,
// by the real clock or, when the engine runs on the virtual clock, in step
// with it, and throws them away.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/host/audio.h"
#include "shared/clock.h"

namespace {

class NullAudio final : public AudioOutput {
 public:
  NullAudio(const AudioSpec& spec, AudioRenderFn render, void* context)
      : spec_(spec), render_(render), context_(context) {
    {
      std::lock_guard<std::mutex> lock(CurrentLock);
      Current = this;
    }
    thread_ = std::thread([this] { run(); });
  }
  ~NullAudio() override {
    {
      std::lock_guard<std::mutex> lock(CurrentLock);
      if (Current == this) Current = nullptr;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  static constexpr int kChunk = 4096;

  uint64_t nowMs(bool virtualTime) {
    if (virtualTime) return HOSTclock().nowMs();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  }

  void run() {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // In step with a virtual clock the thread must follow it closely; in
        // real time nobody listens, so it wakes seldom and renders more.
        const auto period = std::chrono::milliseconds(HOSTclock().isVirtual() ? 4 : 16);
        if (wake_.wait_for(lock, period, [this] { return stop_; })) return;
      }
      // Once the main loop steps the device on the virtual clock, it alone
      // renders, between frames, so that a run repeats exactly.
      if (!(loopDriven_ && HOSTclock().isVirtual())) catchUp();
    }
  }

 public:
  // Renders the frames due by the clock.
  void catchUp() {
    std::lock_guard<std::mutex> lock(renderMutex_);
    const bool v = HOSTclock().isVirtual();
    const uint64_t now = nowMs(v);
    if (!started_ || v != virtualTime_ || now < start_) {
      started_ = true;
      virtualTime_ = v;
      start_ = now;
      rendered_ = 0;
    }
    const uint64_t due = (now - start_) * static_cast<uint64_t>(spec_.rate) / 1000u;
    // Far behind (a jump of the clock): skip ahead rather than race.
    if (due > rendered_ + static_cast<uint64_t>(spec_.rate)) rendered_ = due - static_cast<uint64_t>(spec_.rate);
    scratch_.resize(static_cast<size_t>(kChunk) * static_cast<size_t>(spec_.channels * spec_.bits / 8));
    while (rendered_ < due) {
      const int n = static_cast<int>(std::min<uint64_t>(due - rendered_, kChunk));
      render_(context_, scratch_.data(), n);
      rendered_ += static_cast<uint64_t>(n);
    }
  }
  void driveFromLoop() { loopDriven_ = true; }

  static std::mutex CurrentLock;
  static NullAudio* Current;

 private:
  std::mutex renderMutex_;
  std::vector<uint8_t> scratch_;
  bool started_ = false, virtualTime_ = false;
  uint64_t start_ = 0, rendered_ = 0;
  std::atomic<bool> loopDriven_{false};

  AudioSpec spec_;
  AudioRenderFn render_;
  void* context_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

std::mutex NullAudio::CurrentLock;
NullAudio* NullAudio::Current = nullptr;

}  // namespace

void HOSTstepAudio() {
  std::lock_guard<std::mutex> lock(NullAudio::CurrentLock);
  if (!NullAudio::Current) return;
  NullAudio::Current->driveFromLoop();
  NullAudio::Current->catchUp();
}

std::unique_ptr<AudioOutput> HOSTopenNullAudio(const AudioSpec& spec, AudioRenderFn render, void* context) {
  return std::make_unique<NullAudio>(spec, render, context);
}
