// The null device: a thread that consumes mixed frames at the device rate,
// by the real clock or, when the engine runs on the virtual clock, in step
// with it, and throws them away.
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
    thread_ = std::thread([this] { run(); });
  }
  ~NullAudio() override {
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
    std::vector<uint8_t> scratch(static_cast<size_t>(kChunk) * static_cast<size_t>(spec_.channels * spec_.bits / 8));
    bool virtualTime = HOSTclock().isVirtual();
    uint64_t start = nowMs(virtualTime), rendered = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // In step with a virtual clock the thread must follow it closely; in
        // real time nobody listens, so it wakes seldom and renders more.
        const auto period = std::chrono::milliseconds(virtualTime ? 4 : 16);
        if (wake_.wait_for(lock, period, [this] { return stop_; })) return;
      }
      const bool v = HOSTclock().isVirtual();
      uint64_t now = nowMs(v);
      if (v != virtualTime || now < start) {
        virtualTime = v;
        start = now;
        rendered = 0;
      }
      uint64_t due = (now - start) * static_cast<uint64_t>(spec_.rate) / 1000u;
      // Far behind (a jump of the clock): skip ahead rather than race.
      if (due > rendered + static_cast<uint64_t>(spec_.rate)) rendered = due - static_cast<uint64_t>(spec_.rate);
      while (rendered < due) {
        const int n = static_cast<int>(std::min<uint64_t>(due - rendered, kChunk));
        render_(context_, scratch.data(), n);
        rendered += static_cast<uint64_t>(n);
      }
    }
  }

  AudioSpec spec_;
  AudioRenderFn render_;
  void* context_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<AudioOutput> HOSTopenNullAudio(const AudioSpec& spec, AudioRenderFn render, void* context) {
  return std::make_unique<NullAudio>(spec, render, context);
}
