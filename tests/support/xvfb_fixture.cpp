// The private Xvfb server and the SDL backend on it, for the XTest tests.
#include "support/xvfb_fixture.h"

#if defined(QARN_HAVE_XTST)
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define QARN_LSAN_OFF() __lsan_disable()
#define QARN_LSAN_ON() __lsan_enable()
#else
#define QARN_LSAN_OFF() (void)0
#define QARN_LSAN_ON() (void)0
#endif

#include "app/window.h"
#include "platform/host/host.h"
#include "platform/input/input.h"

void XvfbInput::SetUp() {
  const char* saved = std::getenv("DISPLAY");
  savedDisplay_ = saved ? saved : "";
  for (int n = 140 + static_cast<int>(getpid() % 50); n < 400 && pid_ <= 0; n += 7) {
    const std::string name = ":" + std::to_string(n);
    if (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0) continue;
    pid_ = fork();
    if (pid_ == 0) {
      execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", (char*)nullptr);
      _exit(127);
    }
    for (int i = 0; i < 100 && !display_; ++i) {
      usleep(50000);
      display_ = XOpenDisplay(name.c_str());
    }
    // Another test's server on the same number: ours has gone.
    if (display_ && waitpid(pid_, nullptr, WNOHANG) != 0) {
      XCloseDisplay(display_);
      display_ = nullptr;
      pid_ = -1;
      continue;
    }
    if (!display_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      continue;
    }
    setenv("DISPLAY", name.c_str(), 1);
  }
  if (!display_) GTEST_SKIP() << "no Xvfb";
  // The X input method that text input opens keeps blocks in modules it
  // unloads again; they cannot be named in a suppression.
  QARN_LSAN_OFF();
  lsanOff_ = true;
  HOSTuseRealClock();
  HOSTstart(false);
  if (HOSTisHeadless()) GTEST_SKIP() << "SDL found no display";
  ASSERT_TRUE(HOSTvideo().create("xtest", 800, 600));
  MainWindow = &HOSTvideo();
  HOSTvideo().setPosition(0, 0);
  HOSTvideo().show(true);
  UseKeyboard = UseMouse = UseJoysticks = 1;
  INPinit(MainWindow);
  IMEattach(MainWindow);
  // Point into the window so that keyboard focus (PointerRoot) lands there.
  XTestFakeMotionEvent(display_, -1, 400, 300, CurrentTime);
  XFlush(display_);
  pumpFor(300);
}

void XvfbInput::TearDown() {
  if (MainWindow) {
    IMEdetach();
    INPterm();
    MainWindow = nullptr;
  }
  HOSTstop();
  HOSTstart(true);
  if (display_) XCloseDisplay(display_);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (savedDisplay_.empty()) unsetenv("DISPLAY"); else setenv("DISPLAY", savedDisplay_.c_str(), 1);
  if (lsanOff_) QARN_LSAN_ON();
}

void XvfbInput::pump() {
  HostMsg m;
  while (HOSTevents().poll(&m)) {
    INPtakeMessage(m);
    WINmainProc(MainWindow, m.message, m.wParam, m.lParam);
  }
}

void XvfbInput::pumpFor(int ms) {
  for (int t = 0; t < ms; t += 10) {
    pump();
    SDL_Delay(10);
  }
}

void XvfbInput::send(KeySym sym, bool down) {
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), down ? True : False, CurrentTime);
  XFlush(display_);
}
#endif
