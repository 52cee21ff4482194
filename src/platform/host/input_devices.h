// What the input layer asks of the host beyond events: the pointer while it
// is outside the window, warping it, the text-input switch, and raw joysticks.
#pragma once
#include <cstdint>
#include <vector>

// True while the pointer is outside the window and the backend can say where
// it is; (x, y) is then that position relative to the client area, in the
// engine's 800 x 600 logical coordinates.
bool HOSTpointerOutside(int* x, int* y);
// Moves the pointer to logical client coordinates. The window system may
// refuse (Wayland); no result is reported.
void HOSTwarpPointer(int x, int y);

// Text input (input-method compositions and results) on or off.
void HOSTsetTextInput(bool on);
bool HOSTtextInputOn();
// Where the input method's candidate list opens: a rectangle in logical
// client coordinates. Headless, it is only recorded.
void HOSTsetTextInputRect(int x, int y, int w, int h);

struct HostJoystick {
  int32_t id = -1;           // the device's id in its events
  int16_t axis[4] = {};      // X, Y, Z, R as the device reports them
  uint16_t buttons = 0;      // buttons 0-15
};

// Starts or stops the joystick service (no-op headless).
void HOSTjoyStart();
void HOSTjoyStop();
// Closes what is open, then opens every attached joystick in attachment
// order, at most `max`, and reports each one's current state.
int HOSTjoyOpenAll(HostJoystick* out, int max);
void HOSTjoyCloseAll();

// The headless backend's attached joysticks, in attachment order; the
// scripted input changes them as its events are delivered.
std::vector<HostJoystick>& HOSTheadlessJoysticks();
