// Input events in their engine-message form, built the same way for the SDL
// backend and for the headless backend's scripted input, and the texts of
// input-method messages, which do not fit into a message.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "platform/host/events.h"

// Keys by host scancode (USB usage numbers, as SDL_Scancode).
HostMsg HOSTkeyMsg(int scancode, uint32_t virtualKey, bool down, bool repeat, bool alt);
// The virtual key that the window procedure sees for a scancode (letters,
// digits, Return, Escape, Alt, F1-F12, cursor keys...; 0 for the rest).
uint32_t HOSTscancodeVirtualKey(int scancode);
HostMsg HOSTmouseMoveMsg(int x, int y);
// button: 1 left, 2 middle, 3 right, 4 X1, 5 X2 (SDL numbering).
HostMsg HOSTmouseButtonMsg(int button, bool down, int x, int y);
// notches > 0 away from the user.
HostMsg HOSTwheelMsg(int notches);
HostMsg HOSTjoyDeviceMsg(bool attached, int32_t device);
HostMsg HOSTjoyAxisMsg(int32_t id, int axis, int value);
HostMsg HOSTjoyButtonMsg(int32_t id, int button, bool down);

// One text-input event of the host: a composition being edited (cursor and
// selection in characters) or a committed result.
struct HostTextEvent {
  bool result = false;
  std::string utf8;
  int32_t cursor = 0;
  int32_t selLength = 0;  // > 0: the characters [cursor, cursor + selLength) are the target
};

inline constexpr size_t HostTextMaxBytes = 16384;

// Turns a text event into input-method messages: WM_IME_STARTCOMPOSITION when
// a composition begins, WM_IME_COMPOSITION (lParam GCS_* flags, 0 when the
// composition was emptied) and WM_IME_ENDCOMPOSITION when one ends. The text
// is kept until HOSTtakeText asks for it.
void HOSTtranslateText(const HostTextEvent& ev, std::deque<HostMsg>* out);
// The text of a WM_IME_COMPOSITION message (its wParam); false when none.
bool HOSTtakeText(uint64_t serial, HostTextEvent* out);
// Forgets the composition state and every kept text (text input stopped).
void HOSTresetText();
