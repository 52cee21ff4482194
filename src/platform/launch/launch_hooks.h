// What a launch that waits for its program calls in the window procedure
// above it, filled by the start-up (app/hooks.cpp): the waiting messages are
// handed on so the window keeps painting and answering.
#pragma once
#include <cstdint>

struct LaunchHooksRec {
  void (*dispatch)(uint32_t message, uint64_t wParam, int64_t lParam);
};
extern LaunchHooksRec LaunchHooks;
