// The input layer's own view of the devices between two polls: held state
// kept from the host's events, and the edge events buffered for the next poll.
#pragma once
#include <cstdint>

#include "platform/input/input.h"

inline constexpr int InputEventBufferSize = 256;

struct InputEdge {
  uint16_t code;  // keyboard or mouse input code; for joysticks the axis (0-3) or button (16+b)
  int32_t value;  // 1 down / 0 up; for axes the value 0..65535
};

struct InputEdgeBuffer {
  InputEdge events[InputEventBufferSize];
  int count;
  void push(uint16_t code, int32_t value) {
    if (count < InputEventBufferSize) events[count++] = {code, value};  // overflow drops, as a full device buffer
  }
};

struct InputLiveJoystick {
  uint16_t axis[4];  // 0..65535 (host value + 32768)
  uint16_t buttons;
  InputEdgeBuffer edges;
};

struct InputLiveRec {
  bool focused;        // between INPacquire(1) and INPacquire(0)
  uint8_t keyDown[256];
  uint8_t mouseDown;   // bits 0-4
  int32_t pointerX, pointerY;  // from the latest mouse event or warp
  // Codes pressed since INPqueryAsync last asked for them (keys and mouse buttons).
  uint8_t asyncLatch[0x120];
  InputEdgeBuffer keyEdges, mouseEdges;
  InputLiveJoystick joy[InputJoystickMax];
  bool joyRescan;  // a joystick came or went
};
extern InputLiveRec InputLive;

// Zeroes the edge groups without recording the call.
void INPclearEdgeWords(int a, int b, int c, int d);

// The skip and auto keys of the update, with `async` the held-now mask.
void INPskipAndAutoKeys(uint32_t async);
