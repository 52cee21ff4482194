// Input devices and the per-frame input: keyboard, mouse and up to two
// joysticks folded into 32 virtual buttons through fixed key bindings.
#pragma once
#include <cstdint>

#include "platform/host/events.h"
#include "platform/input/ime.h"
#include "platform/input/input_codes.h"

class Video;
using WindowHandle = Video*;
struct HostJoystick;

struct InputClipRect {
  int32_t left, top, width, height;
};

struct InputRepeat {
  int32_t firstDelay, period;
  uint32_t last;
};

struct InputStateRec {
  // Indexed by input code; 0x80 set, 0 clear.
  uint8_t heldKeys[InputCodeCount];
  uint8_t pressedKeys[InputCodeCount];   // edges seen during this frame
  uint8_t releasedKeys[InputCodeCount];
  uint8_t previousKeys[InputCodeCount];  // heldKeys of the previous frame
  // Virtual-button masks after the exclusion rules.
  uint32_t buttonsPressed, buttonsReleased, buttonsHeld, buttonsRepeatA, buttonsRepeatB;
  // The same before the exclusion rules.
  uint32_t rawPressed, rawReleased, rawHeld, rawRepeatA, rawRepeatB;
  // Both sets as the previous frame left them.
  uint32_t prevPressed, prevReleased, prevHeld, prevRepeatA, prevRepeatB;
  uint32_t prevRawPressed, prevRawReleased, prevRawHeld, prevRawRepeatA, prevRawRepeatB;
  // Mouse buttons: bit 0 left, 1 right, 2 middle, 3 X1, 4 X2.
  uint32_t mousePressed, mouseReleased, mouseHeld, mouseRepeat;
  uint32_t mouseButtons;  // gathered by the poll
  int32_t mouseX, mouseY;         // for the engine and the scripts
  int32_t pollMouseX, pollMouseY; // client position of the last poll
  InputClipRect clipRect;
  int32_t clipMode;
  int32_t keyMouse;  // non-zero: the direction buttons move the pointer
  InputRepeat repeatA, repeatB, repeatMouse;
};
extern InputStateRec InputState;

inline constexpr int InputJoystickMax = 16;

struct InputDevicesRec {
  WindowHandle inputWindow;
  int32_t directInput;  // the device layer is up
  int32_t keyboardDevice, keyboardAcquired;
  int32_t mouseDevice, mouseAcquired;
  int32_t joystickDevices[InputJoystickMax];  // host device ids, -1 none
  int32_t joystickAcquired[InputJoystickMax];
  int32_t joystickCount;
};
extern InputDevicesRec InputDevices;

// Per joystick slot {xLow, xHigh, yLow, yHigh, zLow, zHigh, rLow, rHigh};
// axis values are compared as 0..65535.
extern uint16_t JoyThresholds[2][8];

// 32 virtual buttons x 8 input codes, two banks; a 0 code ends a list.
extern const uint16_t KeyBindings[2][32][8];

// Device-use switches: keyboard, mouse, joysticks.
extern int32_t UseKeyboard, UseMouse, UseJoysticks;

struct InputMouseInfo {
  uint32_t buttons;
  int32_t x, y;              // client
  int32_t screenX, screenY;  // desktop
};

// Devices.
int INPinit(WindowHandle window);
int INPterm();
int INPrecreate(WindowHandle window);
int INPacquire(int on);
int INPinitKeyboard(WindowHandle window);
int INPinitMouse(WindowHandle window);
int INPinitJoysticks(WindowHandle window);
int INPreleaseKeyboard();
int INPreleaseMouse();
int INPreleaseJoysticks();
void INPenumJoysticks();
int INPenumJoystickProc(const HostJoystick* instance, void* context);

// Takes one host message: keys, mouse buttons and moves, joysticks. The main
// loop hands it every message before the window procedure.
void INPtakeMessage(const HostMsg& msg);

// Per frame.
void INPupdate();
void INPpoll();
void INPsavePrevious();
void INPresetRepeat();
uint32_t INPheldMask(int bank);
uint32_t INPpressedMask(int bank);
uint32_t INPreleasedMask(int bank);
uint32_t INPqueryAsync(int bank, uint32_t buttons, uint32_t asyncMask);
void INPgetMouse(InputMouseInfo* info);
void INPsetCursorPos(int x, int y);
void INPsetCursorClip(const InputClipRect* rect, int mode);
// a: this frame's filtered words and the mouse words; b: the unfiltered
// words; c, d: the previous frame's filtered and unfiltered words. Returns 0.
int INPclearEdges(int a, int b, int c, int d);
