#include "platform/host/host.h"

#include <SDL.h>

#include <cstdio>
#include <memory>

#include "platform/host/headless.h"
#include "platform/host/input_devices.h"
#include "platform/host/sdl_backend.h"

namespace {

// The three objects are made together and dropped together, so one being null means that no
// backend is running.
struct Backend {
  bool headless = true;
  bool sdlStarted = false;
  std::unique_ptr<Video> video;
  std::unique_ptr<EventSource> events;
  std::unique_ptr<MessageBoxHost> boxes;
};

Backend& backend() {
  static Backend b;
  return b;
}

// The box queues live outside the backend, so queued answers and recorded boxes survive a restart.
void startHeadless(Backend& b) {
  b.headless = true;
  b.video = std::make_unique<HeadlessVideo>();
  b.events = std::make_unique<HeadlessEvents>();
  b.boxes = std::make_unique<HeadlessMessageBoxes>(HOSTheadlessBoxAnswers(), HOSTheadlessBoxesShown());
}

}  // namespace

std::deque<int>& HOSTheadlessBoxAnswers() {
  static std::deque<int> q;
  return q;
}

std::deque<HeadlessBox>& HOSTheadlessBoxesShown() {
  static std::deque<HeadlessBox> q;
  return q;
}

bool HOSTstart(bool headless) {
  Backend& b = backend();
  HOSTstop();
  if (!headless) {
    // Hints are set before SDL_Init so that they are in place when the video driver starts.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The engine leaves full screen itself when it loses the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Compositions arrive whole and are drawn by the game itself.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_IME_INTERNAL_EDITING, "0");
    int r = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // Without a window system SDL falls back to drivers that show nothing.
    const char* driver = r == 0 ? SDL_GetCurrentVideoDriver() : nullptr;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // A driver named in SDL_VIDEODRIVER is respected: asking for dummy keeps the SDL backend.
    if (r == 0 && driver && !asked && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      SDL_SetError("no window system found");
      r = -1;
    }
    if (r == 0) {
      // HOSTsetTextInput below asks HOSTisHeadless which side to switch, so this must be set
      // first.
      b.headless = false;
      b.sdlStarted = true;
      b.video = std::make_unique<SdlVideo>();
      b.events = std::make_unique<SdlEvents>();
      b.boxes = std::make_unique<SdlMessageBoxes>();
      HOSTsetTextInput(false);  // SDL starts with text input on
      return true;
    }
    std::fprintf(stderr, "qarn: no display (%s); running headless\n", SDL_GetError());
  }
  startHeadless(b);
  HOSTsetTextInput(false);
  HOSTheadlessJoysticks().clear();
  return true;
}

void HOSTstop() {
  Backend& b = backend();
  // The window and the other objects go before the SDL subsystems they use. Calling this with
  // nothing running does nothing.
  if (b.video) b.video->destroy();
  b.video.reset();
  b.events.reset();
  b.boxes.reset();
  if (b.sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  b.sdlStarted = false;
}

bool HOSTisHeadless() { return backend().headless; }

Video& HOSTvideo() {
  Backend& b = backend();
  if (!b.video) startHeadless(b);
  return *b.video;
}

EventSource& HOSTevents() {
  Backend& b = backend();
  if (!b.events) startHeadless(b);
  return *b.events;
}

MessageBoxHost& HOSTmessageBoxes() {
  Backend& b = backend();
  if (!b.boxes) startHeadless(b);
  return *b.boxes;
}
