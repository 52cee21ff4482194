/*
 * Owns the main window: its creation, position, full-screen switches and the procedure that
 * handles its messages. SYSdispatchMessages feeds queued messages to WINmainProc, while
 * WINdestroyMain calls it directly. A mode switch runs in two halves: the first rebuilds the
 * display and posts WM_SWITCH_FINISHED, the second restores cursor and position when that message
 * is read. DisplaySwitching stays set between them, so further switches are refused. Closing or
 * destroying a running engine's window runs the shutdown once, guarded by EngineRunning.
 */
#include "app/window.h"

#include <SDL.h>

#include <cstring>
#include <thread>

#include "game/adventure/cursor.h"
#include "game/adventure/globaldata.h"
#include "game/adventure/syscmd.h"
#include "shared/appinfo.h"
#include "shared/debuglog.h"
#include "app/runner.h"
#include "platform/display/display.h"
#include "shared/cp932.h"
#include "platform/host/host.h"
#include "platform/host/messages.h"
#include "platform/input/input.h"
#include "platform/movie/movie.h"
#include "platform/sound/sound.h"
#include "shared/registers.h"
#include "shared/arith.h"

int32_t AppActive;
int32_t QuitPending;
// Starts at 1 so that the first frame already arms the edge clearing in SYSrunFrames.
int32_t EdgeClearRearm = 1;
int32_t EngineRunning;
char SavedCursorName[CursorNameSize];
int32_t SavedMouseX, SavedMouseY;

namespace {

// Bit 0 is set while the screen saver is held off through SYSsetMessageHook.
uint32_t hookMask;

// Outer size of the 800 x 600 client area with the current frame.
void outerSize(const VideoGeometry& g, int* w, int* h) {
  *w = ScreenWidth + g.borderLeft + g.borderRight;
  *h = ScreenHeight + g.borderTop + g.borderBottom;
}

int32_t clampToI32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The shutdown that the first WM_CLOSE or WM_DESTROY runs.
void shutdownSequence() {
  // Cleared first, so that WM_PAINT and WM_MOVE handled from here on neither present nor store a
  // position.
  ScriptsEnabled = 0;
  QuitPending = 1;
  if (FullScreenFlag) {
    // This queues WM_SWITCH_FINISHED, which is read after the shutdown. QuitPending then keeps
    // finishSwitch from showing the window again and from clearing flag 21, which is set just
    // below.
    WINtoWindowed();
    SAVsetGlobalFlag(21);  // the next start opens full screen again
  }
  SYSsetMessageHook(MainWindow, 1, 0);
  CursorMode[0] = 0;
  SYSend(0);
  // A WM_DESTROY that follows WM_CLOSE finds this at 0 and does not shut down a second time.
  EngineRunning = 0;
}

// Second half of a switch, run from the message queue; full is the wParam that switchDisplay
// posted, 1 for full screen.
void finishSwitch(uint64_t full) {
  if (!QuitPending && MainWindow) MainWindow->show(true);
  WINresize(0);
  INPloadCursor(SavedCursorName);
  INPwarpCursor(SavedMouseX, SavedMouseY);
  WINpostMessage(WM_PAINT, 0, 0);
  if (!QuitPending) {
    if (full) SAVsetGlobalFlag(21); else SAVclearGlobalFlag(21);
    RegisterFile[31] = 1;  // tells the scripts that the engine changed the screen mode
  }
  DisplayResetting = 0;
  if (EngineRunning) SYSpresent(nullptr);
  // Cleared last, so a switch asked for while the picture is presented is still refused.
  DisplaySwitching = 0;
}

// The two halves' shared first half: rebuild the display in the new mode.
void switchDisplay(bool toFull) {
  DisplaySwitching = 1;
  DisplayResetting = 1;
  MOVsuspendAll();
  DXGLsaveSurfaces();
  // Name and mouse position are saved before the cursor is unloaded below, and finishSwitch loads
  // them back.
  std::memcpy(SavedCursorName, CursorName, sizeof CursorName);
  SavedCursorName[sizeof SavedCursorName - 1] = 0;
  SavedMouseX = InputState.mouseX;
  SavedMouseY = InputState.mouseY;
  INPloadCursor(nullptr);
  // The window stays shown: hiding it would drop the focus, and in full
  // screen a lost focus switches straight back to the window.
  if (toFull) DisplayDevice.flags |= 4u; else DisplayDevice.flags &= ~4u;
  DXGLreset(MainWindow, DisplayDevice.width, DisplayDevice.height, DisplayDevice.bpp, DisplayDevice.flags);
  // Set before the style call and before the queued second half, whose WINresize picks its branch
  // by this flag.
  FullScreenFlag = toFull ? 1 : 0;
  WINsetFullScreenStyle(FullScreenFlag);
  MOVresumeAll();
  INPrecreate(MainWindow);
  OGGrefresh();
  INPwarpCursor(SavedMouseX, SavedMouseY);
  WINpostMessage(WM_SWITCH_FINISHED, toFull ? 1 : 0, 0);
}

}  // namespace

// Only queues: the message is handled when SYSdispatchMessages polls it, not inside this call.
void WINpostMessage(uint32_t message, uint64_t wParam, int64_t lParam) { HOSTevents().post({message, wParam, lParam}); }

// MainWindow is set only after creation succeeds, so a result of 0 leaves it null. The three
// parameters are not used.
int WINcreateMain(void*, void*, int) {
  MainWindow = nullptr;
  Video& v = HOSTvideo();
  if (!v.create(HOSTtoUtf8(AppGameTitle), ScreenWidth, ScreenHeight)) return 0;
  MainWindow = &v;
  WINresize(0);
  WINsetFullScreenStyle(FullScreenFlag);
  return 1;
}

void WINdestroyMain() {
  if (!MainWindow) return;
  WindowHandle w = MainWindow;
  // Called while the window still exists, because the shutdown hides it and may switch it out of
  // full screen.
  WINmainProc(w, WM_DESTROY, 0, 0);
  w->destroy();
}

int WINsetFullScreenStyle(int full) {
  if (MainWindow) MainWindow->setFullScreen(full != 0);
  return full;
}

// Nonzero centre centres the frame and stores the result; zero takes the stored position. In full
// screen the window goes to 0,0 and nothing is stored.
void WINresize(int centre) {
  if (!MainWindow || !MainWindow->exists()) return;
  if (FullScreenFlag) {
    MainWindow->setPosition(0, 0);
    return;
  }
  VideoGeometry g = MainWindow->geometry();
  int x, y;
  if (centre) {
    int w, h;
    outerSize(g, &w, &h);
    // With a screen width of 1920 and side borders of 8, w is 816 and x is 552 + 8 = 560, the left
    // edge of the client area.
    x = (g.screenWidth - w) / 2 + g.borderLeft;
    y = (g.screenHeight - h) / 2 + g.borderTop;
    WINsavePosition(x, y);
  } else {
    WINfitPosition(&x, &y);
  }
  MainWindow->setPosition(x, y);
}

// The offset keeps 0 free to mean that nothing is stored: position 0 is kept as 65536 and -20 as
// 65516.
int WINsavePosition(int x, int y) {
  SAVsetGlobalValue(11, ARIadd(x, 0x10000));
  SAVsetGlobalValue(12, ARIadd(y, 0x10000));
  return 1;
}

// Positions are the client area's, as the window system reports moves; the
// clamps keep the client's horizontal middle and the caption's vertical
// middle inside the work area.
int WINfitPosition(int* outX, int* outY) {
  VideoGeometry g = MainWindow ? MainWindow->geometry() : VideoGeometry{};
  int w, h;
  outerSize(g, &w, &h);
  // B is the side border and C the caption height: a top border of 30 with a side border of 8
  // gives C = 22.
  const int64_t B = g.borderLeft;
  const int64_t C = g.borderTop > g.borderLeft ? g.borderTop - g.borderLeft : g.borderTop;
  if (SAVgetGlobalValue(11) == 0 || SAVgetGlobalValue(12) == 0)
    WINsavePosition((g.screenWidth - w) / 2 + g.borderLeft, (g.screenHeight - h) / 2 + g.borderTop);
  // Outer (frame) coordinates, in 64 bits: a damaged stored value must not overflow.
  int64_t x = static_cast<int64_t>(SAVgetGlobalValue(11)) - 0x10000 - B;
  // From client to frame: with B = 8 and C = 22, a stored client top of 130 becomes 100, and B + C
  // is added back at the end.
  int64_t y = static_cast<int64_t>(SAVgetGlobalValue(12)) - 0x10000 - B - C;
  int cx = 0, cy = 0;
  if (!MainWindow || !MainWindow->position(&cx, &cy)) cx = static_cast<int>(x + B);
  const int64_t R = static_cast<int64_t>(cx) + ScreenWidth;
  bool clamped = false;
  int64_t half = (R - B) / 2;
  if (x + R - half <= g.workArea.left) {
    x = g.workArea.left;
    clamped = true;
  }
  if (half + B + x >= g.workArea.right) {
    x = static_cast<int64_t>(g.workArea.right) - w;
    clamped = true;
  }
  half = C / 2;
  // The caption's middle lies at y + 19 when B = 8 and C = 22, so with a work area starting at 0,
  // a frame at -19 or higher up is moved to 0.
  if (y + B + C - half <= g.workArea.top) {
    y = g.workArea.top;
    clamped = true;
  }
  // With the work area ending at 1040 and h = 638, a frame at y = 1021 puts the caption's middle
  // on the edge and is moved up to 402.
  if (half + B + y >= g.workArea.bottom) {
    y = static_cast<int64_t>(g.workArea.bottom) - h;
    clamped = true;
  }
  int32_t rx = clampToI32(x + B), ry = clampToI32(y + B + C);
  // A corrected position is stored, so the next start or resize begins from it.
  if (clamped) WINsavePosition(rx, ry);
  if (outX) *outX = rx;
  if (outY) *outY = ry;
  return 1;
}

int WINtoWindowed() {
  // Already windowed, or a switch is still unfinished: nothing to do, and the result is 1 all the
  // same.
  if (!FullScreenFlag || DisplaySwitching) return 1;
  switchDisplay(false);
  return 1;
}

int WINtoFullScreen() {
  if (FullScreenFlag || DisplaySwitching) return 1;
  int x = 0, y = 0;
  // The windowed position is stored first, since full screen puts the window at 0,0 and
  // WINfitPosition needs the old place on the way back.
  if (MainWindow && MainWindow->position(&x, &y)) WINsavePosition(x, y);
  switchDisplay(true);
  return 1;
}

// Rebuilds a lost display in the same mode. It does in one call what a switch spreads over two
// halves, with the cursor name kept in a local copy.
int WINrestoreDisplay() {
  DisplaySwitching = 1;
  DisplayResetting = 1;
  MOVsuspendAll();
  DXGLsaveSurfaces();
  char copy[sizeof CursorName];
  std::memcpy(copy, CursorName, sizeof CursorName);
  copy[sizeof copy - 1] = 0;
  SavedMouseX = InputState.mouseX;
  SavedMouseY = InputState.mouseY;
  INPloadCursor(nullptr);
  DXGLreset(MainWindow, DisplayDevice.width, DisplayDevice.height, DisplayDevice.bpp, DisplayDevice.flags);
  WINresize(0);
  MOVresumeAll();
  INPloadCursor(copy);
  INPwarpCursor(SavedMouseX, SavedMouseY);
  WINpostMessage(WM_PAINT, 0, 0);
  // Cleared before presenting, while DisplaySwitching stays set until the picture is out.
  DisplayResetting = 0;
  SYSpresent(nullptr);
  DisplaySwitching = 0;
  return 1;
}

int64_t WINmainProc(WindowHandle, uint32_t message, uint64_t wParam, int64_t lParam) {
  switch (message) {
    case WM_MOUSEWHEEL:
      // The wheel step is the signed high word of wParam: 0xFF88 there counts as -120.
      WheelAccum = ARIadd(WheelAccum, static_cast<int16_t>(static_cast<uint16_t>(wParam >> 16)));
      return 0;
    case WM_DESTROY:
      if (EngineRunning) shutdownSequence();
      WINpostMessage(WM_QUIT, 1, 0);
      return 0;
    case WM_CLOSE:
      // Without a running engine the message is ignored and no WM_QUIT is posted.
      if (EngineRunning) {
        shutdownSequence();
        WINpostMessage(WM_QUIT, 1, 0);
      }
      return 0;
    case WM_MOVE:
      if (!FullScreenFlag && ScriptsEnabled && MainWindow) {
        int w = 0, h = 0;
        MainWindow->clientSize(&w, &h);
        // Only a client area of exactly the game's size counts, so a move reported at another size
        // does not replace the stored place.
        if (w == ScreenWidth && h == ScreenHeight)
          WINsavePosition(static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF));
      }
      return 0;
    case WM_ACTIVATE:
      INPacquire((wParam & 0xFFFF) != 0 ? 1 : 0);
      return 0;
    case WM_PAINT:
      if (ScriptsEnabled) SYSpresent(nullptr);
      return 0;
    case WM_ACTIVATEAPP:
      AppActive = static_cast<int32_t>(wParam);
      // Losing the focus leaves full screen, except while the device is recreated, the program
      // quits or a movie closes.
      if (FullScreenFlag && wParam == 0 && !DeviceRecreating && !QuitPending && !MovieClosing) WINtoWindowed();
      return 0;
    case WM_SETCURSOR:
      INPupdateCursor(1);
      return 1;
    case WM_SYSKEYDOWN:
      switch (wParam) {
        case VK_RETURN:
          ScriptsEnabled = 0;
          if (FullScreenFlag) WINtoWindowed(); else WINtoFullScreen();
          // Drops the edges already there, so the Enter press of the switch does not reach the
          // scripts; the flag below extends this over the coming frames.
          INPclearEdges(1, 1, 0, 0);
          EdgeClearRearm = 1;
          ScriptsEnabled = 1;
          return 0;
        case VK_MENU:
        case VK_F10:
          return 0;
        case VK_F4:
          RegisterFile[10] = 1;  // quit at the next frame, without asking
          return 0;
        default:
          return 0;
      }
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved by Windows and must be masked off
      // before comparing.
      switch (wParam & 0xFFF0) {
        case SC_SIZE:
        case SC_MAXIMIZE:
          return 0;
        case SC_CLOSE: {
          // A quit is already requested, so no confirmation is opened.
          if (RegisterFile[10] != 0) return 0;
          if (MOVanyPlaying()) MOVclose(-1);
          int32_t word = 0;
          if (SYSexCmd(2, 1, 0, &word) & (1 << 30)) {
            word = 0x1F1;  // the open quit confirmation's exit request
            SYSexCmd(19, -1, -1, &word);
          }
          word = 0x101;  // opens system window 1, the quit confirmation
          SYSexCmd(19, -1, -1, &word);
          return 0;
        }
        default:
          return 0;
      }
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
    case WM_IME_CONTROL:
    case WM_IME_COMPOSITIONFULL:
    case WM_IME_SELECT:
    case WM_IME_CHAR:
    case WM_IME_KEYDOWN:
    case WM_IME_KEYUP: {
      HostMsg m{message, wParam, lParam};
      int64_t result = 0;
      // The result counts only when IMEwndProc reports the message as handled; otherwise the
      // answer is 0.
      if (IMEwndProc(&m, &result)) return result;
      return 0;
    }
    case WM_SWITCH_FINISHED:
      finishSwitch(wParam);
      return 0;
    default:
      return 0;
  }
}

int SYSsetMessageHook(WindowHandle, uint32_t mask, int on) {
  // The hooks only ever kept the screen saver off; the host does that directly.
  if (on) {
    hookMask |= mask & 1;
    if ((mask & 1) && !HOSTisHeadless()) SDL_DisableScreenSaver();
  } else {
    // The saver is switched back on only if an earlier call here turned it off, so a repeated off
    // call does nothing.
    if ((hookMask & mask & 1) && !HOSTisHeadless()) SDL_EnableScreenSaver();
    hookMask &= ~(mask & 1);
  }
  return 1;
}
