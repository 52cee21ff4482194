// SDL's message box on a real X server (the suite runs under xvfb-run): the
// engine's Japanese texts are drawn, not left blank.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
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

// The viewable top-level window that is the box (the test shows no other), or 0.
Window findBox(Display* d) {
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.c_class == InputOutput)
      found = children[i];
  }
  if (children) XFree(children);
  return found;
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
// then presses Return on it; -1 when no box appeared.
int boxInk(const char* textCp932) {
  const char* caption = "qarn box probe";
  std::atomic<int> ink{-1};
  std::thread probe([&] {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    Window w = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!w && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      w = findBox(d);
    }
    if (w) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // drawn by now
      ink = inkPixels(d, w);
      // Return on the focused box presses its default button.
      XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
      const KeyCode enter = XKeysymToKeycode(d, XK_Return);
      XTestFakeKeyEvent(d, enter, True, 0);
      XTestFakeKeyEvent(d, enter, False, 0);
      XFlush(d);
    }
    XCloseDisplay(d);
  });
  SYSmessageBox(nullptr, textCp932, caption, MB_OK);
  probe.join();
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
