// Test support: the SDL backend on a private Xvfb server with the main
// window, the input devices and the input method up; keys go in through
// XTest and the host's messages are pumped as the main loop does.
#pragma once
#include <gtest/gtest.h>

#if defined(QARN_HAVE_XTST)
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/types.h>

#include <string>

class XvfbInput : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Hands every waiting host message to the input intake and the window procedure.
  void pump();
  void pumpFor(int ms);
  void send(KeySym sym, bool down);

  Display* display_ = nullptr;
  pid_t pid_ = -1;
  std::string savedDisplay_;
  bool lsanOff_ = false;
};
#endif
