// The SDL2 backend on a real X server (the suite runs under xvfb-run): the
// window's client area, pixels read back from the server, and Alt+Enter.
#include <gtest/gtest.h>

#include <thread>

#include "app/entry.h"
#include "app/runner.h"
#include "app/window.h"
#include "platform/display/display.h"
#include "platform/host/host.h"
#include "platform/host/sdl_backend.h"
#include "support/engine_fixture.h"

// Last: the X11 headers define macros (None, Bool, Status) that clash with C++ code.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// SDL counts its initialisations: one held for the whole run keeps the X
// libraries SDL loads from being unloaded between tests, so that leak reports
// inside them still name their library (and are suppressed as system leaks).
class KeepSdlLoaded : public ::testing::Environment {
 public:
  void SetUp() override { SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }
};
const auto* const keepSdl = ::testing::AddGlobalTestEnvironment(new KeepSdlLoaded);

class X11WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TESTresetEngine();
    HOSTuseRealClock();
    ASSERT_TRUE(HOSTstart(false));
    ASSERT_FALSE(HOSTisHeadless()) << "no X server: run this suite under xvfb-run";
    ASSERT_EQ(WINcreateMain(nullptr, nullptr, 0), 1);
    DXGLinit(MainWindow, 800, 600, 32, 0x300);
    MainWindow->show(true);
    EngineRunning = ScriptsEnabled = 1;
    pumpFor(200);
  }
  void TearDown() override { HOSTstop(); }
  void pumpFor(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      SYSdispatchMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  SDL_Window* window() { return static_cast<SdlVideo&>(HOSTvideo()).window(); }
};

// Reads the window's pixels from the X server.
bool readBack(SDL_Window* w, std::vector<uint32_t>* out) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* dpy = info.info.x11.display;
  XSync(dpy, False);
  XImage* img = XGetImage(dpy, info.info.x11.window, 0, 0, 800, 600, AllPlanes, ZPixmap);
  if (!img) return false;
  out->resize(800 * 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) (*out)[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)] = XGetPixel(img, x, y) & 0xFFFFFF;
  XDestroyImage(img);
  return true;
}

TEST_F(X11WindowTest, ClientAreaIs800By600) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window(), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_FALSE(SDL_GetWindowFlags(window()) & SDL_WINDOW_RESIZABLE);
}

TEST_F(X11WindowTest, PresentedPatternReadsBackPixelForPixel) {
  // Fills and a keyed blit of a gradient into the back buffer; the expected
  // picture is computed here, pixel by pixel.
  std::vector<uint32_t> want(800 * 600, 0xFF102030u);
  ASSERT_EQ(DXGLfill(1001, nullptr, 0xFF102030u), 1);
  const Rect band{100, 80, 420, 200};
  ASSERT_EQ(DXGLfill(1001, &band, 0xFFC08040u), 1);
  for (int y = band.top; y < band.bottom; ++y)
    for (int x = band.left; x < band.right; ++x) want[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)] = 0xFFC08040u;
  const uint32_t key = 0x00FF00FFu;
  ASSERT_EQ(DXGLmakeSurf(5, 256, 128, 0x80000000u), 1);
  auto* src = reinterpret_cast<uint32_t*>(DXGLlock(5, 1));
  ASSERT_NE(src, nullptr);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x)
      src[y * 256 + x] = ((x / 8 + y / 8) % 3 == 0) ? key
                                                     : 0xFF000000u | static_cast<uint32_t>(x) << 16 |
                                                           static_cast<uint32_t>(y * 2) << 8 |
                                                           static_cast<uint32_t>((x ^ y) & 0xFF);
  const Rect from{0, 0, 256, 128}, to{300, 150, 556, 278};
  ASSERT_EQ(DXGLblit(5, &from, 1001, &to, key), 1);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x)
      if (src[y * 256 + x] != key) want[static_cast<size_t>(y + 150) * 800 + static_cast<size_t>(x + 300)] = src[y * 256 + x];
  std::vector<uint32_t> got;
  size_t mismatches = 0;
  // The server may take a moment to map the window; present until it shows.
  for (int attempt = 0; attempt < 40; ++attempt) {
    ASSERT_EQ(DXGLflip(0, nullptr, 1), 1);
    ASSERT_TRUE(readBack(window(), &got));
    mismatches = 0;
    for (size_t i = 0; i < got.size(); ++i) mismatches += got[i] != (want[i] & 0xFFFFFF);
    if (mismatches == 0) break;
    pumpFor(50);
  }
  EXPECT_EQ(mismatches, 0u);
  DXGLdeleteSurf(5);
}

TEST_F(X11WindowTest, AltEnterTogglesDesktopFullScreen) {
  auto altEnter = [] {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&e);
  };
  altEnter();
  pumpFor(300);
  EXPECT_EQ(FullScreenFlag, 1);
  EXPECT_EQ(SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, static_cast<uint32_t>(SDL_WINDOW_FULLSCREEN_DESKTOP));
  EXPECT_EQ(DisplaySwitching, 0);
  altEnter();
  pumpFor(300);
  EXPECT_EQ(FullScreenFlag, 0);
  EXPECT_EQ(SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

}  // namespace
