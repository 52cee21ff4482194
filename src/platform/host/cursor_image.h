// A colour mouse cursor as the host shows it: frames of 0xAARRGGBB pixels,
// top row first, each with its hot spot, and the steps an animated cursor
// runs through in a loop.
#pragma once
#include <cstdint>
#include <vector>

struct HostCursorFrame {
  int width = 0, height = 0;
  int hotX = 0, hotY = 0;
  std::vector<uint32_t> pixels;
};

struct HostCursorStep {
  int frame;       // index into frames
  int durationMs;  // at least 1
};

struct HostCursor {
  std::vector<HostCursorFrame> frames;
  std::vector<HostCursorStep> steps;  // empty: frame 0 stands still
};
