// Engine message kinds carried by HostMsg, with the numbers the window
// procedure and stored scripts know them by.
#pragma once
#include <cstdint>

enum : uint32_t {
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,       // lParam: x in the low 16 bits, y in the high 16 bits (signed)
  WM_ACTIVATE = 0x0006,   // wParam: non-zero when activated
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_ACTIVATEAPP = 0x001C,
  WM_SETCURSOR = 0x0020,
  WM_KEYDOWN = 0x0100,    // wParam: virtual key; lParam: scancode (low 16 bits), bit 30 auto-repeat
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_SYSKEYDOWN = 0x0104, // wParam: virtual key, Alt held
  WM_SYSKEYUP = 0x0105,
  WM_COMMAND = 0x0111,    // wParam: the menu item's identifier in the low 16 bits
  WM_SYSCOMMAND = 0x0112, // wParam: SC_*
  WM_INITMENU = 0x0116,
  WM_MOUSEMOVE = 0x0200,  // lParam: client x low 16 bits, y high 16 bits
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MOUSEWHEEL = 0x020A, // wParam: signed wheel distance in the high 16 bits (120 a notch)
  WM_XBUTTONDOWN = 0x020B,
  WM_XBUTTONUP = 0x020C,
  WM_IME_STARTCOMPOSITION = 0x010D,
  WM_IME_ENDCOMPOSITION = 0x010E,
  WM_IME_COMPOSITION = 0x010F,
  WM_IME_SETCONTEXT = 0x0281,
  WM_IME_NOTIFY = 0x0282,
  WM_IME_CONTROL = 0x0283,
  WM_IME_COMPOSITIONFULL = 0x0284,
  WM_IME_SELECT = 0x0285,
  WM_IME_CHAR = 0x0286,
  WM_IME_KEYDOWN = 0x0290,
  WM_IME_KEYUP = 0x0291,
  WM_USER = 0x0400,
  WM_SWITCH_FINISHED = WM_USER + 0x100,  // wParam: the new full-screen state
  // Joysticks (engine's own kinds; the host reports raw devices).
  WM_JOY_DEVICE = WM_USER + 0x110,  // wParam: 1 attached, 0 removed; lParam: host device number
  WM_JOY_AXIS = WM_USER + 0x111,    // wParam: device id | axis << 32; lParam: value -32768..32767
  WM_JOY_BUTTON = WM_USER + 0x112,  // wParam: device id | button << 32; lParam: 1 down, 0 up
};

// Change flags of WM_IME_COMPOSITION (lParam); wParam names the text record
// that the host keeps for the message (HOSTtakeText).
enum : uint32_t {
  GCS_COMPREADSTR = 0x0001,
  GCS_COMPREADATTR = 0x0002,
  GCS_COMPREADCLAUSE = 0x0004,
  GCS_COMPSTR = 0x0008,
  GCS_COMPATTR = 0x0010,
  GCS_COMPCLAUSE = 0x0020,
  GCS_CURSORPOS = 0x0080,
  GCS_RESULTSTR = 0x0800,
};

enum : uint32_t {
  SC_SIZE = 0xF000,
  SC_MAXIMIZE = 0xF030,
  SC_CLOSE = 0xF060,
  SC_SCREENSAVE = 0xF140,
};

enum : uint32_t {
  VK_RETURN = 0x0D,
  VK_MENU = 0x12,
  VK_ESCAPE = 0x1B,
  VK_F4 = 0x73,
  VK_F10 = 0x79,
};
