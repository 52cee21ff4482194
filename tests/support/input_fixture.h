// Test support for the input layer: a headless engine with the input devices
// up and scripted input delivered by frame.
#pragma once
#include <string>

#include "platform/host/headless.h"
#include "platform/host/input_msgs.h"
#include "support/engine_fixture.h"

class InputTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Delivers the events scripted for the current frame (through the input
  // intake and the window procedure, as the main loop does), runs INPupdate
  // and moves to the next frame.
  void step();
  void steps(int n);
  // Delivers what is due without an update.
  void pump();

  // Scripted input at frame `at` (default: the current frame).
  void key(int scancode, bool down, int64_t at = -1);
  void tap(int scancode, int64_t at = -1);
  void keyRepeat(int scancode, int64_t at = -1);
  void move(int x, int y, int64_t at = -1);
  void button(int b, bool down, int64_t at = -1);
  void wheel(int notches, int64_t at = -1);
  void focus(bool on, int64_t at = -1);
  void joyAdd(int32_t id, int64_t at = -1);
  void joyRemove(int32_t id, int64_t at = -1);
  void joyAxis(int32_t id, int axis, int value, int64_t at = -1);
  void joyButton(int32_t id, int b, bool down, int64_t at = -1);
  void editing(const std::string& utf8, int cursor, int selLength = 0, int64_t at = -1);
  void commit(const std::string& utf8, int64_t at = -1);

  int64_t frame_ = 0;

 private:
  int64_t when(int64_t at) const { return at < 0 ? frame_ : at; }
  void script(const HostMsg& m, int64_t at) { TESTevents().script(when(at), m); }
};
