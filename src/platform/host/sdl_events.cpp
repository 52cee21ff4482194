/*
 * Turns SDL events into Windows-style messages. poll() hands out what waits in pending_ and
 * otherwise feeds SDL events to translate() until one yields a message or SDL has none left.
 * post() sends the program's own messages through the SDL queue as user events, so they come out
 * in order with native input. translate() holds the mapping; a reset render device yields no
 * message but marks the video lost.
 */
#include "platform/host/host.h"
#include "platform/host/input_msgs.h"
#include "platform/host/messages.h"
#include "platform/host/sdl_backend.h"

namespace {

// The low 16 bits hold x and the next 16 y, in two's complement, so a position left of or above
// the origin survives: (-1, 2) becomes 0x0002FFFF.
int64_t packPoint(int x, int y) {
  return static_cast<int64_t>((static_cast<uint32_t>(x) & 0xFFFFu) | ((static_cast<uint32_t>(y) & 0xFFFFu) << 16));
}

uint32_t virtualKey(SDL_Keycode k) {
  // SDL gives letters in lower case, while virtual keys use the upper-case code: 'a' (0x61)
  // becomes 0x41.
  if (k >= 'a' && k <= 'z') return static_cast<uint32_t>(k - 'a' + 'A');
  if (k >= '0' && k <= '9') return static_cast<uint32_t>(k);
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_SPACE: return 0x20;
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    default: break;
  }
  if (k >= SDLK_F1 && k <= SDLK_F12) return 0x70 + static_cast<uint32_t>(k - SDLK_F1);
  // 0 means no virtual key; translate() still passes the scancode to HOSTkeyMsg().
  return 0;
}

}  // namespace

SdlEvents::SdlEvents() : userType_(SDL_RegisterEvents(1)) {}

void SdlEvents::post(const HostMsg& msg) {
  SDL_Event e{};
  e.type = userType_;
  e.user.code = static_cast<Sint32>(msg.message);
  // Both parameters travel in the pointer fields as plain integers and are cast back in
  // translate(); nothing is dereferenced. lParam goes through a signed type to keep its sign.
  e.user.data1 = reinterpret_cast<void*>(static_cast<uintptr_t>(msg.wParam));
  e.user.data2 = reinterpret_cast<void*>(static_cast<intptr_t>(msg.lParam));
  SDL_PushEvent(&e);
}

void SdlEvents::flushKeys() {
  // Pumping first brings key events still held by the system into the SDL queue, where the flush
  // can reach them.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);
}

bool SdlEvents::poll(HostMsg* msg) {
  SDL_Event e;
  while (pending_.empty() && SDL_PollEvent(&e)) translate(e);
  if (pending_.empty()) return false;
  *msg = pending_.front();
  pending_.pop_front();
  return true;
}

void SdlEvents::translate(const SDL_Event& e) {
  auto push = [this](uint32_t m, uint64_t w, int64_t l) { pending_.push_back({m, w, l}); };
  if (e.type == userType_) {
    push(static_cast<uint32_t>(e.user.code), reinterpret_cast<uintptr_t>(e.user.data1),
         static_cast<int64_t>(reinterpret_cast<intptr_t>(e.user.data2)));
    return;
  }
  switch (e.type) {
    case SDL_QUIT:  // SIGINT, SIGTERM, logout
      push(WM_CLOSE, 0, 0);
      break;
    case SDL_RENDER_DEVICE_RESET:
    case SDL_RENDER_TARGETS_RESET:
      // The texture is gone: the next presentation reports the display lost.
      HOSTvideo().markLost();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          push(WM_ACTIVATE, 1, 0);
          push(WM_ACTIVATEAPP, 1, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          push(WM_ACTIVATE, 0, 0);
          push(WM_ACTIVATEAPP, 0, 0);
          break;
        case SDL_WINDOWEVENT_EXPOSED: push(WM_PAINT, 0, 0); break;
        case SDL_WINDOWEVENT_MOVED: push(WM_MOVE, 0, packPoint(e.window.data1, e.window.data2)); break;
        case SDL_WINDOWEVENT_ENTER: push(WM_SETCURSOR, 0, 0); break;
        case SDL_WINDOWEVENT_CLOSE: push(WM_SYSCOMMAND, SC_CLOSE, 0); break;
        // A maximised window is put back at once, so it returns to its normal size.
        case SDL_WINDOWEVENT_MAXIMIZED: {
          SDL_Window* w = SDL_GetWindowFromID(e.window.windowID);
          if (w) SDL_RestoreWindow(w);
          break;
        }
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      pending_.push_back(HOSTkeyMsg(e.key.keysym.scancode, virtualKey(e.key.keysym.sym), e.type == SDL_KEYDOWN,
                                    e.key.repeat != 0, (e.key.keysym.mod & KMOD_ALT) != 0));
      break;
    case SDL_MOUSEMOTION: push(WM_MOUSEMOVE, 0, packPoint(e.motion.x, e.motion.y)); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      HostMsg m = HOSTmouseButtonMsg(e.button.button, e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y);
      if (m.message) pending_.push_back(m);
      break;
    }
    case SDL_MOUSEWHEEL:
      // Sideways scrolling alone has y 0 and yields no message. A flipped wheel reports the
      // opposite sign, so y is negated.
      if (e.wheel.y != 0)
        pending_.push_back(HOSTwheelMsg(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
      break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
      pending_.push_back(HOSTjoyDeviceMsg(e.type == SDL_JOYDEVICEADDED, e.jdevice.which));
      break;
    case SDL_JOYAXISMOTION:
      // Axes 0 to 3 and, below, buttons 0 to 15 are passed on; higher numbers are dropped.
      if (e.jaxis.axis < 4) pending_.push_back(HOSTjoyAxisMsg(e.jaxis.which, e.jaxis.axis, e.jaxis.value));
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      if (e.jbutton.button < 16)
        pending_.push_back(HOSTjoyButtonMsg(e.jbutton.which, e.jbutton.button, e.type == SDL_JOYBUTTONDOWN));
      break;
    case SDL_TEXTEDITING: {
      HostTextEvent t;
      t.utf8 = e.edit.text;
      t.cursor = e.edit.start;
      t.selLength = e.edit.length;
      HOSTtranslateText(t, &pending_);
      break;
    }
    case SDL_TEXTEDITING_EXT: {
      HostTextEvent t;
      if (e.editExt.text) {
        // The text is heap memory that the receiver of the event must free, so it is copied up to
        // the byte limit and then released.
        const char* text = e.editExt.text;
        size_t n = 0;
        while (n < HostTextMaxBytes && text[n]) ++n;
        t.utf8.assign(text, n);
        SDL_free(e.editExt.text);
      }
      t.cursor = e.editExt.start;
      t.selLength = e.editExt.length;
      HOSTtranslateText(t, &pending_);
      break;
    }
    case SDL_TEXTINPUT: {
      // A long result arrives cut into several events; they are one result.
      HostTextEvent t;
      t.result = true;
      t.utf8 = e.text.text;
      SDL_Event next;
      // The peek looks at the head of the queue whatever its type, so a key event between two
      // pieces ends the result. The length is tested before a piece is added, so the last one may
      // carry the text past the limit.
      while (t.utf8.size() < HostTextMaxBytes && SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
             next.type == SDL_TEXTINPUT && SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1)
        t.utf8 += next.text.text;
      HOSTtranslateText(t, &pending_);
      break;
    }
    default: break;
  }
}
