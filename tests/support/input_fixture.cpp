/*
 * Feeds scripted events through the real message path, frame by frame, without any devices. The
 * helpers queue messages for a frame number; step delivers those that are due, runs INPupdate and
 * advances frame_, which the event source reads as its clock. SetUp creates the window before
 * starting the input and IME layers that take it, and TearDown undoes them in reverse.
 */
#include "support/input_fixture.h"

#include <cstring>

#include "game/adventure/pages.h"
#include "shared/calllog.h"
#include "shared/environment.h"
#include "app/window.h"
#include "platform/host/input_devices.h"
#include "platform/host/messages.h"
#include "platform/input/input.h"
#include "platform/input/message_keys.h"
#include "shared/registers.h"

void InputTest::SetUp() {
  EngineTest::SetUp();
  TESTevents().clearScript();
  // Reads frame_ at the time of each query, so advancing the counter is what makes later events
  // due. It captures this fixture, hence the reset in TearDown.
  TESTevents().setFrameSource([this] { return frame_; });
  HOSTresetText();
  HOSTsetTextInput(false);
  HOSTheadlessJoysticks().clear();
  TESTvideo().create("test", 800, 600);
  MainWindow = &TESTvideo();
  DesktopWidth = 1024;
  DesktopHeight = 768;
  UseKeyboard = UseMouse = UseJoysticks = 1;
  // Each row alternates 0x4000 at even and 0xC000 at odd positions.
  for (auto& t : JoyThresholds)
    for (int i = 0; i < 8; ++i) t[i] = i % 2 ? 0xC000 : 0x4000;
  std::memcpy(MsgKeyCodes, MsgKeyCodeDefaults, sizeof MsgKeyCodes);
  MsgKeyState = MsgKeyStateDefault;
  std::memset(MsgHideState, 0, sizeof MsgHideState);
  CurHideState = 0;
  PlayModeFlags = 0;
  INPinit(MainWindow);
  ImeSettings = {0, 0, 0, 200};
  ImeState.forcedConversion = ImeState.forcedSentence = 0;
  ImeState.redrawRequest = 0;
  IMEattach(MainWindow);
  // Done last so that calls logged during set-up don't show up in the test.
  CALLentries().clear();
}

void InputTest::TearDown() {
  IMEdetach();
  INPterm();
  TESTevents().setFrameSource(nullptr);
  TESTevents().clearScript();
  MainWindow = nullptr;
  EngineTest::TearDown();
}

void InputTest::pump() {
  HostMsg m;
  while (HOSTevents().poll(&m)) {
    // Each message goes to the input intake before the window procedure sees it.
    INPtakeMessage(m);
    WINmainProc(MainWindow, m.message, m.wParam, m.lParam);
  }
}

void InputTest::step() {
  pump();
  INPupdate();
  // Counted after the update, so input scripted without a frame after the first step belongs to
  // frame 1 and waits for the second step.
  ++frame_;
}

void InputTest::steps(int n) {
  for (int i = 0; i < n; ++i) step();
}

void InputTest::key(int scancode, bool down, int64_t at) {
  script(HOSTkeyMsg(scancode, HOSTscancodeVirtualKey(scancode), down, false, false), at);
}

void InputTest::tap(int scancode, int64_t at) {
  // Press and release fall in the same frame, so both are delivered before a single INPupdate
  // runs.
  key(scancode, true, at);
  key(scancode, false, at);
}

void InputTest::keyRepeat(int scancode, int64_t at) {
  script(HOSTkeyMsg(scancode, HOSTscancodeVirtualKey(scancode), true, true, false), at);
}

void InputTest::move(int x, int y, int64_t at) { script(HOSTmouseMoveMsg(x, y), at); }

void InputTest::button(int b, bool down, int64_t at) {
  // The position is taken when the event is scripted, not when it is delivered; a move that is
  // still queued is not reflected in it.
  script(HOSTmouseButtonMsg(b, down, InputState.mouseX, InputState.mouseY), at);
}

void InputTest::wheel(int notches, int64_t at) { script(HOSTwheelMsg(notches), at); }

void InputTest::focus(bool on, int64_t at) { script({WM_ACTIVATE, on ? 1u : 0u, 0}, at); }

void InputTest::joyAdd(int32_t id, int64_t at) { script(HOSTjoyDeviceMsg(true, id), at); }
void InputTest::joyRemove(int32_t id, int64_t at) { script(HOSTjoyDeviceMsg(false, id), at); }
void InputTest::joyAxis(int32_t id, int axis, int value, int64_t at) { script(HOSTjoyAxisMsg(id, axis, value), at); }
void InputTest::joyButton(int32_t id, int b, bool down, int64_t at) { script(HOSTjoyButtonMsg(id, b, down), at); }

void InputTest::editing(const std::string& utf8, int cursor, int selLength, int64_t at) {
  HostTextEvent ev;
  ev.utf8 = utf8;
  ev.cursor = cursor;
  ev.selLength = selLength;
  TESTevents().scriptText(when(at), ev);
}

void InputTest::commit(const std::string& utf8, int64_t at) {
  HostTextEvent ev;
  // This flag is what separates committed text from the composition text that editing sends.
  ev.result = true;
  ev.utf8 = utf8;
  TESTevents().scriptText(when(at), ev);
}
