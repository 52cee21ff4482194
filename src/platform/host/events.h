// The engine's message queue: window-system events translated into engine
// message kinds, and messages the engine posts to itself, in arrival order.
#pragma once
#include <cstdint>

struct HostMsg {
  uint32_t message = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
};

class EventSource {
 public:
  virtual ~EventSource() = default;
  // Takes the next waiting message; false when none waits.
  virtual bool poll(HostMsg* msg) = 0;
  // Appends a message behind everything already waiting.
  virtual void post(const HostMsg& msg) = 0;
  // Drops key presses made so far so that they are not seen as new.
  virtual void flushKeys() = 0;
};
