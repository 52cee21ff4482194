/*
 * Pointer, text input and joystick access that works on either backend. With SDL, positions are
 * converted between the renderer's logical coordinates and the window's; headless calls use the
 * video record, a flag and a joystick list that scripted events change. Joysticks need
 * HOSTjoyStart before HOSTjoyOpenAll under SDL, and HOSTjoyStop closes the opened devices before
 * it ends the service.
 */
#include "platform/host/input_devices.h"

#include <SDL.h>

#include "platform/host/host.h"
#include "platform/host/input_msgs.h"
#include "platform/host/sdl_backend.h"
#include "shared/calllog.h"

namespace {

// Null when headless, which callers take as having no window to work on.
SDL_Window* sdlWindow() {
  if (HOSTisHeadless()) return nullptr;
  auto* v = dynamic_cast<SdlVideo*>(&HOSTvideo());
  return v ? v->window() : nullptr;
}

bool headlessTextInput;
bool joyServiceUp;
// Kept open between calls because SDL reports input just for opened devices.
std::vector<SDL_Joystick*> openJoysticks;

}  // namespace

bool HOSTpointerOutside(int* x, int* y) {
  SDL_Window* w = sdlWindow();
  // False, with x and y unwritten, when there is no window or the pointer is inside it.
  if (!w || SDL_GetMouseFocus() == w) return false;
  int gx = 0, gy = 0, wx = 0, wy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(w, &wx, &wy);
  // Relative to the window, so it may be negative: a window at 100,50 and a pointer at 80,60 give
  // -20,10 before logical scaling.
  float lx = static_cast<float>(gx - wx), ly = static_cast<float>(gy - wy);
  if (SDL_Renderer* r = SDL_GetRenderer(w)) SDL_RenderWindowToLogical(r, gx - wx, gy - wy, &lx, &ly);
  // Far-off positions stay far off without overflowing the 16-bit forms.
  auto clamp = [](float v) { return v < -30000.0f ? -30000 : v > 30000.0f ? 30000 : static_cast<int>(v); };
  *x = clamp(lx);
  *y = clamp(ly);
  return true;
}

void HOSTwarpPointer(int x, int y) {
  SDL_Window* w = sdlWindow();
  if (!w) {
    HOSTvideo().warpMouse(x, y);
    return;
  }
  int wx = x, wy = y;
  if (SDL_Renderer* r = SDL_GetRenderer(w))
    SDL_RenderLogicalToWindow(r, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
  SDL_WarpMouseInWindow(w, wx, wy);
}

void HOSTsetTextInput(bool on) {
  // Compares with the old state, so it must run before the switch; repeating the current setting
  // does not reset the text.
  if (on != HOSTtextInputOn()) HOSTresetText();
  if (HOSTisHeadless()) {
    headlessTextInput = on;
    return;
  }
  if (on) SDL_StartTextInput(); else SDL_StopTextInput();
}

void HOSTsetTextInputRect(int x, int y, int w, int h) {
  CALLrecord("HOSTsetTextInputRect(%d,%d,%d,%d)", x, y, w, h);
  SDL_Window* win = sdlWindow();
  if (!win) return;
  int wx = x, wy = y, wx2 = x + w, wy2 = y + h;
  if (SDL_Renderer* r = SDL_GetRenderer(win)) {
    // Both corners are converted, so scale and borders are included: at double scale without
    // borders, 10,10 sized 4x8 becomes 20,20 sized 8x16. The size is kept at 1 or more.
    SDL_RenderLogicalToWindow(r, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
    SDL_RenderLogicalToWindow(r, static_cast<float>(x + w), static_cast<float>(y + h), &wx2, &wy2);
  }
  SDL_Rect rect{wx, wy, wx2 > wx ? wx2 - wx : 1, wy2 > wy ? wy2 - wy : 1};
  SDL_SetTextInputRect(&rect);
}

bool HOSTtextInputOn() { return HOSTisHeadless() ? headlessTextInput : SDL_IsTextInputActive() == SDL_TRUE; }

std::vector<HostJoystick>& HOSTheadlessJoysticks() {
  static std::vector<HostJoystick> j;
  return j;
}

void HOSTjoyStart() {
  if (HOSTisHeadless() || joyServiceUp) return;
  // A failure leaves the flag false, so HOSTjoyOpenAll finds nothing under SDL and a later start
  // tries again.
  joyServiceUp = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

void HOSTjoyStop() {
  HOSTjoyCloseAll();
  if (joyServiceUp) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  joyServiceUp = false;
}

void HOSTjoyCloseAll() {
  for (SDL_Joystick* j : openJoysticks) SDL_JoystickClose(j);
  openJoysticks.clear();
}

// Fills out with at most max devices and their present state, and returns how many. Under SDL the
// handles of the previous call are closed first.
int HOSTjoyOpenAll(HostJoystick* out, int max) {
  HOSTjoyCloseAll();
  int n = 0;
  if (HOSTisHeadless()) {
    for (const HostJoystick& j : HOSTheadlessJoysticks()) {
      if (n >= max) break;
      out[n++] = j;
    }
    return n;
  }
  if (!joyServiceUp) return 0;
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count && n < max; ++i) {
    SDL_Joystick* j = SDL_JoystickOpen(i);
    if (!j) continue;
    openJoysticks.push_back(j);
    HostJoystick& h = out[n++];
    // Cleared first, so axes and buttons the device lacks read as zero.
    h = HostJoystick{};
    // The instance id stays with the device while it is attached, whereas the index i can shift
    // when others come or go.
    h.id = SDL_JoystickInstanceID(j);
    const int axes = SDL_JoystickNumAxes(j), buttons = SDL_JoystickNumButtons(j);
    for (int a = 0; a < 4 && a < axes; ++a) h.axis[a] = SDL_JoystickGetAxis(j, a);
    for (int b = 0; b < 16 && b < buttons; ++b)
      if (SDL_JoystickGetButton(j, b)) h.buttons |= static_cast<uint16_t>(1u << b);
  }
  return n;
}
