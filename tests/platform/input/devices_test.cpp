// Scancode table, joysticks and hot-plug, device switches.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/input_devices.h"
#include "platform/input/input.h"
#include "app/window.h"
#include "support/input_fixture.h"

namespace {

using Devices = InputTest;

// Checks how physical keys and joysticks become entries in the engine's key code arrays, and how
// those codes press buttons through the binding tables. The scancode tests call the lookup
// directly, while the device tests queue scripted events and run step() for each frame before
// reading InputState and InputDevices. Joysticks are added under an id of their own, but their
// codes are filed by slot, starting at INP_JOY0 for the first. The device switches are read when
// input starts, so tests that change them stop and restart it.
TEST(InputScancodes, ExtendedAndJapaneseKeys) {
  struct Case {
    int scancode;
    uint16_t code;
  } cases[] = {{79, 0xCD}, {82, 0xC8}, {88, 0x9C}, {84, 0xB5}, {74, 0xC7}, {75, 0xC9}, {78, 0xD1}, {76, 0xD3},
               {228, 0x9D}, {230, 0xB8}, {136, 0x70}, {135, 0x73}, {138, 0x79}, {139, 0x7B}, {137, 0x7D},
               {40, 0x1C}, {41, 0x01}, {4, 0x1E}, {29, 0x2C}, {39, 0x0B}, {0, 0}, {-1, 0}, {300, 0}, {255, 0}};
  // Keys without a code, negative scancodes and ones beyond the known keys give 0, so 0 can stand
  // for no key.
  for (const Case& c : cases) EXPECT_EQ(INPscancodeToCode(c.scancode), c.code) << c.scancode;
}

// Every keyboard code of the default bindings is reached from the intended key.
TEST(InputScancodes, DefaultBindingsResolveToTheirKeys) {
  struct Case {
    int button;
    std::vector<int> scancodes;  // SDL scancodes that must press it
  } cases[] = {
      {0, {80, 92}},  {1, {79, 94}},         {2, {82, 96}},          {3, {81, 90}},
      {4, {40, 88, 44, 29}},                 {5, {98, 27}},          {6, {58}},
      {7, {41}},      {8, {40, 88, 44, 29}}, {9, {41, 98, 27}},      {10, {6}},
      {11, {4}},      {12, {84, 73, 22}},    {13, {86, 76, 7}},      {14, {85, 74, 26}},
      {15, {87, 77, 8}},                     {22, {26, 224, 228}},   {23, {20, 225, 229}},
      {24, {76}},     {25, {42}},            {26, {43}},             {27, {40, 88}},
      {28, {41}},     {30, {75}},            {31, {78}},
  };
  for (const Case& c : cases)
    for (int sc : c.scancodes) {
      const uint16_t code = INPscancodeToCode(sc);
      bool found = false;
      // Unused places in a binding row hold 0, which is also the result for an unknown scancode.
      // Without the test for 0, an unmapped key would seem to match an empty place.
      for (uint16_t k : KeyBindings[0][c.button]) found = found || (k != 0 && k == code);
      EXPECT_TRUE(found) << "button " << c.button << " scancode " << sc;
    }
  // The two binding sets may differ in buttons 5 and 6 only. For the rest, all eight places must
  // agree.
  for (int b = 0; b < 32; ++b) {
    if (b == 5 || b == 6) continue;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(KeyBindings[0][b][k], KeyBindings[1][b][k]);
  }
  EXPECT_EQ(KeyBindings[1][5][0], DIK_ESCAPE);
}

// The limit is exclusive on both sides: 16384 is still centred and 16385 is a direction. Each axis
// has a negative and a positive code, and the case names the one expected.
TEST_F(Devices, AxisThresholds) {
  struct Case {
    int axis, value;
    int code;  // offset that must be held, -1 none
  } cases[] = {
      {0, -16385, INP_JOY_XNEG}, {0, -16384, -1}, {0, -16383, -1}, {0, 16384, -1}, {0, 16385, INP_JOY_XPOS},
      {1, -16385, INP_JOY_YNEG}, {1, -16384, -1}, {1, 16384, -1},  {1, 16385, INP_JOY_YPOS}, {1, 32767, INP_JOY_YPOS},
      {2, -16385, INP_JOY_ZNEG}, {2, -16384, -1}, {2, 16385, INP_JOY_ZPOS}, {2, 16384, -1},
      {3, -32768, INP_JOY_RNEG}, {3, -16384, -1}, {3, 16385, INP_JOY_RPOS}, {3, 0, -1},
  };
  joyAdd(7);
  // The stick has to be enumerated by an update before its axis values are looked at.
  step();
  ASSERT_EQ(InputDevices.joystickCount, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.axis << " " << c.value);
    joyAxis(7, c.axis, c.value);
    step();
    // Going through the offsets, not just the expected one, also catches a deflection that sets a
    // second direction.
    for (int off = 0; off < 8; ++off) {
      EXPECT_EQ(InputState.heldKeys[INP_JOY0 + off], off == c.code ? 0x80 : 0) << off;
      EXPECT_EQ(InputState.pressedKeys[INP_JOY0 + off], off == c.code ? 0x80 : 0) << off;
    }
    // Centring the axis has to produce the release edge, and it leaves nothing held for the next
    // case. Cases with code -1 never pressed anything, so they have no release to check.
    joyAxis(7, c.axis, 0);
    step();
    if (c.code >= 0) {
      EXPECT_EQ(InputState.releasedKeys[INP_JOY0 + c.code], 0x80);
    }
    for (int off = 0; off < 8; ++off) EXPECT_EQ(InputState.heldKeys[INP_JOY0 + off], 0);
  }
}

TEST_F(Devices, JoystickButtonsAndDirectionsDriveButtons) {
  joyAdd(1);
  joyButton(1, 0, true, 1);
  joyAxis(1, 0, -32768, 2);
  step();
  // The first step is frame 0, before any event. The second reaches the button press of frame 1,
  // and the third below reaches the axis move of frame 2.
  step();
  EXPECT_EQ(InputState.buttonsPressed & (1u << 4), 1u << 4);
  EXPECT_EQ(InputState.pressedKeys[INP_JOY0 + INP_JOY_BUTTON0], 0x80);
  step();
  EXPECT_EQ(InputState.buttonsHeld & 1u, 1u);  // left
}

TEST_F(Devices, HotPlugClearsJoystickCodes) {
  joyAdd(1);
  joyButton(1, 3, true, 1);
  steps(3);
  EXPECT_EQ(InputState.heldKeys[INP_JOY0 + INP_JOY_BUTTON0 + 3], 0x80);
  // An edge waiting when another device comes is dropped with the re-enumeration.
  joyButton(1, 5, true);
  joyAdd(2);
  step();
  EXPECT_EQ(InputDevices.joystickCount, 2);
  EXPECT_EQ(InputState.pressedKeys[INP_JOY0 + INP_JOY_BUTTON0 + 5], 0);
  EXPECT_EQ(InputState.heldKeys[INP_JOY0 + INP_JOY_BUTTON0 + 5], 0x80);  // held state is exact
  // Joystick 1 leaves with buttons 3 and 5 still down. Their releases can no longer arrive, so the
  // codes of slot 0 must be cleared or they would stay held.
  joyRemove(1);
  step();
  ASSERT_EQ(InputDevices.joystickCount, 1);
  for (int c = INP_JOY0; c < INP_JOY0 + 64; ++c) EXPECT_EQ(InputState.heldKeys[c] | InputState.pressedKeys[c], 0) << c;
  // The remaining device moved to slot 0.
  joyButton(2, 0, true);
  step();
  EXPECT_EQ(InputState.pressedKeys[INP_JOY0 + INP_JOY_BUTTON0], 0x80);
}

TEST_F(Devices, OnlyTheFirstTwoJoysticksFeedCodes) {
  joyAdd(10);
  joyAdd(11);
  joyAdd(12);
  step();
  ASSERT_EQ(InputDevices.joystickCount, 3);
  // The third stick is counted, but neither its button nor its axis may show up in the codes of
  // the first slot.
  joyButton(12, 0, true);
  joyAxis(12, 0, -32768);
  step();
  for (int c = INP_JOY0; c < INP_JOY0 + 64; ++c) EXPECT_EQ(InputState.heldKeys[c] | InputState.pressedKeys[c], 0) << c;
  // Id 11 was added second, so its codes start at INP_JOY1.
  joyButton(11, 2, true);
  step();
  EXPECT_EQ(InputState.pressedKeys[INP_JOY1 + INP_JOY_BUTTON0 + 2], 0x80);
  EXPECT_EQ(InputState.buttonsPressed, 0u);  // joystick 1 is bound to nothing
}

TEST_F(Devices, JoysticksOffMeansNone) {
  // Input is stopped first because the switch takes effect at INPinit, not while input is running.
  INPterm();
  UseJoysticks = 0;
  INPinit(MainWindow);
  joyAdd(1);
  joyButton(1, 0, true);
  step();
  EXPECT_EQ(InputDevices.joystickCount, 0);
  EXPECT_EQ(InputState.heldKeys[INP_JOY0 + INP_JOY_BUTTON0], 0);
}

// With the keyboard device off, a press is noticed only when the held state differs between two
// polls. A key that stays down is therefore still found.
TEST_F(Devices, WithoutTheKeyboardDeviceEdgesComeFromHeldState) {
  INPterm();
  UseKeyboard = UseMouse = UseJoysticks = 0;
  INPinit(MainWindow);
  EXPECT_EQ(InputDevices.keyboardDevice, 0);
  key(40, true, frame_);
  step();
  EXPECT_EQ(InputState.pressedKeys[DIK_RETURN], 0x80);
  tap(27);  // a tap between two polls is not seen without the event buffer
  step();
  EXPECT_EQ(InputState.pressedKeys[DIK_X], 0);
}

TEST_F(Devices, LifecycleRecords) {
  INPrecreate(MainWindow);
  INPacquire(1);
  INPacquire(0);
  INPterm();
  EXPECT_EQ(TESTcallsMatching({"INP"}),
            (std::vector<std::string>{"INPrecreate", "INPacquire(1)", "INPacquire(0)", "INPterm"}));
  // Starts input again after the INPterm above. It follows the comparison, so its own record is
  // not part of the expected list.
  INPinit(MainWindow);
}

}  // namespace
