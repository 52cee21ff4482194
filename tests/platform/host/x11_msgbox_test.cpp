// SDL's message box on a real X server (the suite runs under xvfb-run): the
// engine's Japanese texts are drawn, not left blank.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "platform/host/host.h"
#include "platform/host/msgbox.h"
#include "support/engine_fixture.h"

// Last: the X11 headers define macros (None, Bool, Status) that clash with C++ code.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// The viewable top-level windows.
std::set<Window> topLevels(Display* d) {
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned count = 0;
  std::set<Window> out;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return out;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.c_class == InputOutput)
      out.insert(children[i]);
  }
  if (children) XFree(children);
  return out;
}

// Pixels of the window that are not its background colour (the most common one).
int inkPixels(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return -1;
  XImage* img = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                          ZPixmap);
  if (!img) return -1;
  std::map<unsigned long, int> counts;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) ++counts[XGetPixel(img, x, y)];
  XDestroyImage(img);
  int background = 0, total = a.width * a.height;
  for (const auto& [pixel, n] : counts) background = std::max(background, n);
  return total - background;
}

// Shows a box with the text and measures its ink from another connection,
// then presses Return on it until it is gone; -1 when no box appeared.
int boxInk(const char* textCp932) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return -1;
  const std::set<Window> before = topLevels(d);
  std::atomic<int> ink{-1};
  std::atomic<bool> closed{false};
  std::thread probe([&] {
    Window w = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!w && !closed && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      for (Window t : topLevels(d))
        if (!before.count(t)) w = t;
    }
    if (!w) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // drawn by now
    ink = inkPixels(d, w);
    // Return on the focused box presses its default button; a press that
    // comes too early is repeated.
    const KeyCode enter = XKeysymToKeycode(d, XK_Return);
    while (!closed) {
      XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
      XTestFakeKeyEvent(d, enter, True, 0);
      XTestFakeKeyEvent(d, enter, False, 0);
      XSync(d, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  // Errors from the box window going away under the probe are expected.
  const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  SYSmessageBox(nullptr, textCp932, "qarn box probe", MB_OK);
  closed = true;
  probe.join();
  XCloseDisplay(d);
  XSetErrorHandler(previous);
  return ink;
}

TEST(X11MessageBox, JapaneseTextIsDrawn) {
  TESTresetEngine();
  HOSTuseRealClock();
  ASSERT_TRUE(HOSTstart(false));
  ASSERT_FALSE(HOSTisHeadless()) << "no X server: run this suite under xvfb-run";
  // The box draws in the locale of the environment; a desktop's is UTF-8.
  const char* saved = std::getenv("LC_ALL");
  const std::string restore = saved ? saved : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  const int blank = boxInk(" ");
  // "ゲームを終了します"
  const int japanese = boxInk("\x83\x51\x81\x5B\x83\x80\x82\xF0\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7");
  if (saved) setenv("LC_ALL", restore.c_str(), 1);
  else unsetenv("LC_ALL");
  HOSTstop();
  ASSERT_GE(blank, 0) << "SDL could not show a message box (no X font set for its font)";
  // Nine characters of 12-point text add far more than a few hundred pixels.
  EXPECT_GT(japanese - blank, 200) << "blank " << blank << ", Japanese " << japanese;
}

}  // namespace
