// The sample game in a real window on the X server (the suite runs under
// xvfb-run): the program with the SDL backend shows what it shows headless;
// in process, keys sent through XTest take the title to the name screen,
// type the name and reach the story, and the window's pixels read back from
// the server are the presented picture. An image of the whole screen is
// kept beside the test binary (x11_e2e_screen.png).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_game.h"
#include "platform/host/host.h"
#include "platform/host/sdl_backend.h"
#include "game/adventure/ime_fields.h"
#include "support/engine_fixture.h"
#include "support/picture_writer.h"
#include "support/process.h"
#include "support/sample_copy.h"

#if defined(QARN_HAVE_XTST)
// Last: the X11 headers define macros (None, Bool, Status) that clash with C++ code.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// ---- the run through the title and the name screen: adjust here ----
// The title comes after the opening movie and takes keys once its menu has
// slid in with はじめから lit, and Return takes it. The name screen's
// field is preset, so two Backspaces clear it.
struct Press {
  int frame;
  KeySym key;
};
const Press Presses[] = {
    {306, XK_Return},                                            // はじめから
    {330, XK_BackSpace}, {334, XK_BackSpace},                    // the preset name gone
    {340, XK_t}, {344, XK_a}, {348, XK_r}, {352, XK_o},          // typed
    {380, XK_Return},                                            // the name taken
};
constexpr int NameFrame = 320;   // the name screen is up, its field preset
const char* const NameModule = "name";
constexpr int TypedFrame = 370;  // the letters are the field's text
const char* const TypedName = "taro";
constexpr int StoryFrame = 420;  // the story runs
const char* const StoryModule = "story";
// The program's own run: its frames, the same as the headless screenshot's.
constexpr int ProgramFrames = 240;
// ---- end of the run ----

// Pixels 0xRRGGBB of a drawable's rectangle, read from the server.
std::vector<uint32_t> readBack(Display* dpy, Window w, int width, int height) {
  XSync(dpy, False);
  XImage* img = XGetImage(dpy, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!img) return {};
  std::vector<uint32_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out[static_cast<size_t>(y) * width + x] = XGetPixel(img, x, y) & 0xFFFFFF;
  XDestroyImage(img);
  return out;
}

class E2Ex11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    if (!display_) GTEST_SKIP() << "no X server: run this suite under xvfb-run";
#if defined(__SANITIZE_ADDRESS__)
    // The X input method keeps blocks in modules it unloads again.
    __lsan_disable();
#endif
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
#if defined(__SANITIZE_ADDRESS__)
    if (display_) __lsan_enable();
#endif
  }
  // The pointer to the middle of the screen, where the window's middle is
  // when it is centred (the start-up warps it to the window's middle too).
  void pointerToTheMiddle() {
    const Window root = DefaultRootWindow(display_);
    XWarpPointer(display_, 0, root, 0, 0, 0, 0, DisplayWidth(display_, DefaultScreen(display_)) / 2,
                 DisplayHeight(display_, DefaultScreen(display_)) / 2);
    XSync(display_, False);
  }
  void press(KeySym key, bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), down ? True : False, CurrentTime);
    XSync(display_, False);
    // Long enough for SDL to have the event when the frame's messages are read.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  Display* display_ = nullptr;
};

TEST_F(E2Ex11Test, TheProgramInAWindowShowsWhatItShowsHeadless) {
  pointerToTheMiddle();
  TempDir game, data;
  SAMPLEcopy(game);
  const std::string shot = (data.path() / "window.png").string();
  std::map<std::string, std::string> env = {{"QARN_CLOCK", "virtual"},
                                            {"QARN_FRAMES", std::to_string(ProgramFrames)},
                                            {"QARN_SCREENSHOT", shot},
                                            {"QARN_SEED", "1"},
                                            {"SDL_AUDIODRIVER", "dummy"},
                                            {"SDL_RENDER_DRIVER", "software"},
                                            {"XDG_RUNTIME_DIR", data.str()},
                                            {"XDG_DATA_HOME", data.str()}};
  // The X libraries the program loads keep blocks in modules they unload
  // again, which no suppression can name: the child checks no leaks.
  const char* asan = std::getenv("ASAN_OPTIONS");
  env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
  const ProcessResult r = TESTrun(QARN_BINARY, {game.str()}, env, 120);
  ASSERT_EQ(r.status, 0) << r.stderrText;
  int w = 0, h = 0;
  const std::vector<uint32_t> windowed = PNGTreadFile(shot, &w, &h);
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 600);
  TempDir other;
  SAMPLEcopy(other);
  const std::vector<uint32_t> headless = TESTscreenshot(QARN_BINARY, other.str(), ProgramFrames);
  EXPECT_EQ(E2EdifferingPixels(windowed, headless), 0u);
}

TEST_F(E2Ex11Test, KeysThroughTheServerReachTheStoryAndTheWindowShowsThePicture) {
  pointerToTheMiddle();
  TempDir game;
  SAMPLEcopy(game);
  std::string nameModule, nameText, typed, storyModule;
  size_t windowDiffers = 1;
  bool screenKept = false;
  E2Eoptions o;
  o.gameFolder = game.str();
  o.realWindow = true;
  o.frames = StoryFrame + 1;
  o.input = std::to_string(NameFrame) + " checkpoint name\n" + std::to_string(TypedFrame) + " checkpoint typed\n" +
            std::to_string(StoryFrame) + " checkpoint story\n";
  o.everyFrame = [&](int64_t f) {
    for (const Press& p : Presses) {
      if (f == p.frame) press(p.key, true);
      if (f == p.frame + 2) press(p.key, false);
    }
  };
  o.checkpoint = [&](const std::string& name, const E2Eimage& image) {
    if (name == "name") {
      nameModule = E2EmainModule();
      nameText = ImeFieldText[0];
    } else if (name == "typed") {
      typed = ImeFieldText[0];
    } else {
      storyModule = E2EmainModule();
      SDL_SysWMinfo info;
      SDL_VERSION(&info.version);
      SDL_Window* window = static_cast<SdlVideo&>(HOSTvideo()).window();
      if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        Display* dpy = info.info.x11.display;
        windowDiffers = E2EdifferingPixels(readBack(dpy, info.info.x11.window, 800, 600), image);
        const int sw = DisplayWidth(dpy, DefaultScreen(dpy)), sh = DisplayHeight(dpy, DefaultScreen(dpy));
        const std::vector<uint32_t> screen = readBack(dpy, DefaultRootWindow(dpy), sw, sh);
        screenKept = !screen.empty() && HOSTwritePng("x11_e2e_screen.png", screen.data(), sw, sh);
      }
    }
    return true;
  };
  const E2Eresult r = E2Erun(o);
  ASSERT_EQ(r.error, "") << r.logText();
  EXPECT_EQ(r.checkpoints, (std::vector<std::string>{"name", "typed", "story"}));
  EXPECT_EQ(nameModule, NameModule);
  EXPECT_FALSE(nameText.empty());  // the preset name
  EXPECT_EQ(typed, TypedName);
  EXPECT_EQ(storyModule, StoryModule);
  EXPECT_EQ(windowDiffers, 0u) << "pixels of the window that differ from the presented picture";
  EXPECT_TRUE(screenKept);
}

}  // namespace
#endif
