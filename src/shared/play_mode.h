// The engine-wide play-mode bits that every command handler consults, and
// the skip in force. The play-mode commands write them; the input update's
// skip keys and the frame pacing read them.
#pragma once
#include <cstdint>

extern uint32_t PlayModeFlags;  // 0x2 page re-display, 0x400 skip requested
extern int32_t SkipActive;      // non-zero: skip in force
