// Input devices: set-up, release, activation, joystick enumeration and the
// intake of host input messages.
#include <cstring>

#include "shared/calllog.h"
#include "platform/host/input_devices.h"
#include "platform/host/messages.h"
#include "platform/input/input_live.h"

// Host messages are turned into live key, button and axis state plus queued edges, which the
// frame's poll reads and empties later. InputDevices records which devices exist and are acquired;
// InputLive holds what the messages brought in. The init routines create a device only once
// directInput is set, so INPinit runs them again after setting it. Set-up releases the old devices
// first, and losing the focus drops held keys, mouse buttons and waiting edges.
InputDevicesRec InputDevices;
InputLiveRec InputLive;
int32_t UseKeyboard, UseMouse, UseJoysticks;
// One row per joystick slot, with a low and a high threshold for each of four axes. Axis values
// run from 0 to 65535 with the centre at 32768: below 0x4000 counts as the negative direction,
// above 0xC000 as the positive, and the middle half is neutral.
uint16_t JoyThresholds[2][8] = {
    {0x4000, 0xC000, 0x4000, 0xC000, 0x4000, 0xC000, 0x4000, 0xC000},
    {0x4000, 0xC000, 0x4000, 0xC000, 0x4000, 0xC000, 0x4000, 0xC000},
};

namespace {

void clearJoystickEntries() {
  for (int i = 0; i < InputJoystickMax; ++i) {
    // -1 marks an empty slot; ids from 0 up count as present in INPacquire and in the poll.
    InputDevices.joystickDevices[i] = -1;
    InputDevices.joystickAcquired[i] = 0;
    InputLive.joy[i] = {};
  }
  InputDevices.joystickCount = 0;
}

void dropHeldInput() {
  std::memset(InputLive.keyDown, 0, sizeof InputLive.keyDown);
  std::memset(InputLive.asyncLatch, 0, sizeof InputLive.asyncLatch);
  InputLive.mouseDown = 0;
  InputLive.keyEdges.count = 0;
  InputLive.mouseEdges.count = 0;
  // Joystick axes and buttons keep their values, because INPtakeMessage goes on updating them
  // without the focus; only their edges are dropped.
  for (InputLiveJoystick& j : InputLive.joy) j.edges.count = 0;
}

void recreate(WindowHandle window) {
  InputDevices.inputWindow = window;
  INPreleaseJoysticks();
  INPreleaseMouse();
  INPreleaseKeyboard();
  INPinitKeyboard(InputDevices.inputWindow);
  INPinitMouse(InputDevices.inputWindow);
  INPinitJoysticks(InputDevices.inputWindow);
  // With the held keys cleared first, INPsavePrevious copies zeros, so the next poll does not
  // compare against keys held before the change and report them as released.
  std::memset(InputState.heldKeys, 0, sizeof InputState.heldKeys);
  INPsavePrevious();
}

int joystickSlot(int32_t id) {
  for (int i = 0; i < InputDevices.joystickCount; ++i)
    if (InputDevices.joystickDevices[i] == id) return i;
  return -1;
}

// Reads the low 16 bits as a signed number, so 0xFFFF gives -1 and a pointer left of or above the
// window keeps a negative position.
int16_t signed16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }

}  // namespace

int INPinit(WindowHandle window) {
  CALLrecord("INPinit");
  InputLive = {};
  InputLive.focused = true;  // a window that was just shown is active
  InputDevices.directInput = 0;
  InputDevices.keyboardDevice = InputDevices.mouseDevice = 0;
  InputDevices.keyboardAcquired = InputDevices.mouseAcquired = 0;
  clearJoystickEntries();
  // directInput is still 0 here, so this call stores the window, closes joysticks and resets the
  // key arrays but creates no device.
  recreate(window);
  if (UseKeyboard || UseMouse || UseJoysticks) {
    InputDevices.directInput = 1;
    // The host's joystick support has to be started before INPinitJoysticks opens the joysticks
    // below.
    if (UseJoysticks) HOSTjoyStart();
  }
  INPinitKeyboard(InputDevices.inputWindow);
  INPinitMouse(InputDevices.inputWindow);
  INPinitJoysticks(InputDevices.inputWindow);
  std::memset(InputState.heldKeys, 0, sizeof InputState.heldKeys);
  INPsavePrevious();
  return 1;
}

// The joysticks are closed by INPreleaseJoysticks before HOSTjoyStop ends the host's support for
// them.
int INPterm() {
  CALLrecord("INPterm");
  INPreleaseJoysticks();
  INPreleaseMouse();
  INPreleaseKeyboard();
  InputDevices.directInput = 0;
  HOSTjoyStop();
  return 1;
}

// directInput keeps its value, so devices that are switched on come back at once, unacquired, for
// the new window.
int INPrecreate(WindowHandle window) {
  CALLrecord("INPrecreate");
  recreate(window);
  return 1;
}

// Only devices that exist get the flag. After a gain of focus the poll could also acquire them by
// itself, since it tests the same focused field.
int INPacquire(int on) {
  CALLrecord("INPacquire(%d)", on);
  InputLive.focused = on != 0;
  const int32_t flag = on ? 1 : 0;
  if (InputDevices.keyboardDevice) InputDevices.keyboardAcquired = flag;
  if (InputDevices.mouseDevice) InputDevices.mouseAcquired = flag;
  for (int i = 0; i < InputJoystickMax; ++i)
    if (InputDevices.joystickDevices[i] >= 0) InputDevices.joystickAcquired[i] = flag;
  // Nothing held across a focus loss counts; input waits for the focus.
  if (!on) dropHeldInput();
  return 1;
}

int INPinitKeyboard(WindowHandle) {
  if (InputDevices.directInput && UseKeyboard) {
    InputDevices.keyboardDevice = 1;
    InputDevices.keyboardAcquired = 0;
  }
  // The repeat counters restart even when no keyboard device is created.
  INPresetRepeat();
  return 1;
}

int INPinitMouse(WindowHandle) {
  if (InputDevices.directInput && UseMouse) {
    InputDevices.mouseDevice = 1;
    InputDevices.mouseAcquired = 0;
  }
  return 1;
}

int INPinitJoysticks(WindowHandle) {
  // Without the device layer or with joysticks switched off there are none.
  if (!InputDevices.directInput || !UseJoysticks) return 1;
  INPenumJoysticks();
  for (int i = InputDevices.joystickCount; i < InputJoystickMax; ++i) InputDevices.joystickDevices[i] = -1;
  return 1;
}

int INPreleaseKeyboard() {
  InputDevices.keyboardDevice = InputDevices.keyboardAcquired = 0;
  InputLive.keyEdges.count = 0;
  return 1;
}

int INPreleaseMouse() {
  InputDevices.mouseDevice = InputDevices.mouseAcquired = 0;
  InputLive.mouseEdges.count = 0;
  return 1;
}

int INPreleaseJoysticks() {
  HOSTjoyCloseAll();
  clearJoystickEntries();
  return 1;
}

void INPenumJoysticks() {
  InputDevices.joystickCount = 0;
  if (!UseJoysticks) return;
  HostJoystick found[InputJoystickMax];
  const int n = HOSTjoyOpenAll(found, InputJoystickMax);
  for (int i = 0; i < n; ++i)
    if (!INPenumJoystickProc(&found[i], nullptr)) break;
}

int INPenumJoystickProc(const HostJoystick* instance, void*) {
  // A full table skips the entry but still returns 1, which lets the enumeration go on.
  if (InputDevices.joystickCount >= InputJoystickMax) return 1;
  const int i = InputDevices.joystickCount++;
  InputDevices.joystickDevices[i] = instance->id;
  InputDevices.joystickAcquired[i] = 0;
  InputLiveJoystick& j = InputLive.joy[i];
  j = {};
  // Adding 32768 moves a centred axis from 0 to 32768, the scale that JoyThresholds uses.
  for (int a = 0; a < 4; ++a) j.axis[a] = static_cast<uint16_t>(instance->axis[a] + 32768);
  j.buttons = instance->buttons;
  return 1;  // go on
}

void INPtakeMessage(const HostMsg& m) {
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
      const bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
      if (down && (m.lParam & (1LL << 30))) return;  // auto-repeat
      const uint16_t code = INPscancodeToCode(static_cast<int>(m.lParam & 0xFFFF));
      if (!code || !InputLive.focused) return;
      if (down) {
        // A second press without a release, or a release of a key that is not down, stops here, so
        // the queue holds real changes only.
        if (InputLive.keyDown[code]) return;
        InputLive.keyDown[code] = 0x80;
        // The latch outlives the release and is cleared when INPqueryAsync reads it, so a tap
        // between two frames is still noticed.
        InputLive.asyncLatch[code] = 1;
      } else {
        if (!InputLive.keyDown[code]) return;
        InputLive.keyDown[code] = 0;
      }
      // Without a keyboard device nothing is queued; pollKeyboard then finds the edges by
      // comparing this frame's keys with the last.
      if (InputDevices.keyboardDevice) InputLive.keyEdges.push(code, down ? 1 : 0);
      return;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP: {
      // The position is taken before the focus test, so the pointer is followed even while clicks
      // are ignored.
      InputLive.pointerX = signed16(m.lParam);
      InputLive.pointerY = signed16(m.lParam >> 16);
      int bit = -1;
      bool down = false;
      switch (m.message) {
        case WM_LBUTTONDOWN: down = true; [[fallthrough]];
        case WM_LBUTTONUP: bit = 0; break;
        case WM_RBUTTONDOWN: down = true; [[fallthrough]];
        case WM_RBUTTONUP: bit = 1; break;
        case WM_MBUTTONDOWN: down = true; [[fallthrough]];
        case WM_MBUTTONUP: bit = 2; break;
        case WM_XBUTTONDOWN: down = true; [[fallthrough]];
        case WM_XBUTTONUP: {
          const uint64_t x = (m.wParam >> 16) & 0xFFFF;
          bit = x == 1 ? 3 : x == 2 ? 4 : -1;
          break;
        }
        default: break;
      }
      if (bit < 0 || !InputLive.focused) return;
      const uint8_t mask = static_cast<uint8_t>(1u << bit);
      // A button already in the reported state makes no edge: a press of bit 1 (mask 2) with
      // mouseDown at 2 ends here.
      if (down == ((InputLive.mouseDown & mask) != 0)) return;
      if (down) {
        InputLive.mouseDown |= mask;
        InputLive.asyncLatch[INP_MOUSE_LEFT + bit] = 1;
      } else {
        InputLive.mouseDown &= static_cast<uint8_t>(~mask);
      }
      if (InputDevices.mouseDevice) InputLive.mouseEdges.push(static_cast<uint16_t>(INP_MOUSE_LEFT + bit), down ? 1 : 0);
      return;
    }
    case WM_JOY_DEVICE:
      // Only a note is left here; pollJoysticks closes and reopens the joysticks at the next poll,
      // outside the message handling.
      InputLive.joyRescan = true;
      return;
    case WM_JOY_AXIS:
    case WM_JOY_BUTTON: {
      // wParam carries the joystick's id in its low 32 bits and the axis or button index in the
      // high 32.
      const int slot = joystickSlot(static_cast<int32_t>(m.wParam & 0xFFFFFFFFu));
      if (slot < 0) return;
      const unsigned index = static_cast<unsigned>(m.wParam >> 32);
      InputLiveJoystick& j = InputLive.joy[slot];
      if (m.message == WM_JOY_AXIS) {
        if (index >= 4) return;
        // The clamp keeps v + 32768 within 0 to 65535, so the cast to 16 bits cannot wrap from one
        // end of the axis to the other.
        int64_t v = m.lParam < -32768 ? -32768 : m.lParam > 32767 ? 32767 : m.lParam;
        j.axis[index] = static_cast<uint16_t>(v + 32768);
        if (InputLive.focused) j.edges.push(static_cast<uint16_t>(index), j.axis[index]);
      } else {
        if (index >= 16) return;
        const uint16_t mask = static_cast<uint16_t>(1u << index);
        if (m.lParam) j.buttons |= mask; else j.buttons &= static_cast<uint16_t>(~mask);
        // Edge codes 0 to 3 are axes and 16 to 31 are buttons; pollJoystickSlot tells them apart
        // by that limit. Without the focus the state above still changes, but no edge is queued.
        if (InputLive.focused) j.edges.push(static_cast<uint16_t>(16 + index), m.lParam ? 1 : 0);
      }
      return;
    }
    default: return;
  }
}
