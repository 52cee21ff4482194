/*
 * Supplies the process-wide clock behind HOSTclock, either the system's clocks or a counter that
 * moves only when told to. Both sit in one replaceable slot that starts out real, and
 * HOSTlocalTime reads through it, so a switch changes the calendar time as well. A switch destroys
 * the previous clock, so a reference from HOSTclock must not be kept across it.
 */
#include "shared/clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <memory>

namespace {

class RealClock final : public HostClock {
 public:
  uint64_t nowMs() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  }
  void sleepMs(int ms) override {
    if (ms <= 0) return;
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    // When a signal interrupts the sleep, nanosleep writes the remaining time back into ts, so the
    // loop sleeps only the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
  }
  // An absolute wake-up: no drift from the time spent getting here, and the
  // kernel wakes us no earlier than the deadline, so nothing spins after it.
  void sleepUntilMs(uint64_t deadlineMs) override {
    const timespec ts{static_cast<time_t>(deadlineMs / 1000u), static_cast<long>(deadlineMs % 1000u) * 1000000L};
    // The deadline is absolute, so a retry after a signal reuses ts unchanged. It must be the
    // clock nowMs reads, or deadlines would not match.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
  }
  int64_t wallMs() override {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }
};

// Sleeping returns at once and moves the counter on. The inherited sleepUntilMs goes through
// sleepMs, so it lands exactly on its deadline.
class VirtualClock final : public HostClock {
 public:
  explicit VirtualClock(uint64_t start) : now_(start), start_(start) {}
  // The null audio device reads the clock from its own thread.
  uint64_t nowMs() override { return now_; }
  void sleepMs(int ms) override {
    if (ms > 0) now_ += static_cast<uint64_t>(ms);
  }
  // Counts from the start value: started at 500 and now at 1500, it gives kEpoch2000 + 1000.
  int64_t wallMs() override { return kEpoch2000 + static_cast<int64_t>(now_ - start_); }
  bool isVirtual() const override { return true; }
  void advance(uint64_t ms) override { now_ += ms; }

 private:
  static constexpr int64_t kEpoch2000 = 946684800000LL;
  std::atomic<uint64_t> now_;
  uint64_t start_;
};

std::unique_ptr<HostClock>& current() {
  static std::unique_ptr<HostClock> clock = std::make_unique<RealClock>();
  return clock;
}

}  // namespace

HostClock& HOSTclock() { return *current(); }
void HOSTuseVirtualClock(uint64_t startMs) { current() = std::make_unique<VirtualClock>(startMs); }
void HOSTuseRealClock() { current() = std::make_unique<RealClock>(); }

SysTime HOSTlocalTime() {
  const int64_t ms = HOSTclock().wallMs();
  const time_t secs = static_cast<time_t>(ms / 1000);
  struct tm t {};
  localtime_r(&secs, &t);
  SysTime out{};
  out.year = static_cast<uint16_t>(t.tm_year + 1900);
  out.month = static_cast<uint16_t>(t.tm_mon + 1);
  out.dayOfWeek = static_cast<uint16_t>(t.tm_wday);
  out.day = static_cast<uint16_t>(t.tm_mday);
  out.hour = static_cast<uint16_t>(t.tm_hour);
  out.minute = static_cast<uint16_t>(t.tm_min);
  out.second = static_cast<uint16_t>(t.tm_sec);
  // Taken from the same reading as secs, so the two cannot fall in different seconds.
  out.milliseconds = static_cast<uint16_t>(ms % 1000);
  return out;
}
