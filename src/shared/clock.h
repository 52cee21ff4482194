// The host's time sources: a 64-bit monotonic millisecond counter, sleeping,
// and the wall clock. The virtual clock advances only when slept on (or when
// told to), so headless runs are reproducible.
#pragma once
#include <cstdint>

#include "shared/types.h"

class HostClock {
 public:
  virtual ~HostClock() = default;
  virtual uint64_t nowMs() = 0;
  virtual void sleepMs(int ms) = 0;
  // Returns once nowMs() has reached `deadlineMs` (at once when it has).
  virtual void sleepUntilMs(uint64_t deadlineMs) {
    const uint64_t now = nowMs();
    if (deadlineMs > now) sleepMs(static_cast<int>(deadlineMs - now));
  }
  // Milliseconds since 1970-01-01 00:00 UTC.
  virtual int64_t wallMs() = 0;
  virtual bool isVirtual() const { return false; }
  virtual void advance(uint64_t) {}
};

// The clock in force (real unless HOSTuseVirtualClock was called).
HostClock& HOSTclock();
// Switches to a new virtual clock starting at `startMs` on the monotonic
// counter and at 2000-01-01 00:00:00 UTC on the wall clock.
void HOSTuseVirtualClock(uint64_t startMs = 0);
void HOSTuseRealClock();

// The wall clock in local time, to the millisecond (fixed under the virtual clock).
SysTime HOSTlocalTime();
