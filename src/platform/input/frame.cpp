// The per-frame input: poll the devices into the key arrays, fold the codes
// into virtual buttons, repeat and exclusion rules, the skip and auto keys,
// and the mouse position.
#include <cstring>

#include "shared/calllog.h"
#include "shared/environment.h"
#include "platform/host/main_window.h"
#include "platform/host/msgbox.h"
#include "platform/host/input_devices.h"
#include "platform/host/video.h"
#include "platform/input/input_hooks.h"
#include "platform/input/input_live.h"
#include "platform/input/message_keys.h"
#include "shared/play_mode.h"
#include "shared/registers.h"

// Live input left by the host messages becomes one frame's key codes, button words and mouse
// position. INPupdate drives the frame: it moves the old words to the prev fields, calls
// INPsavePrevious and INPpoll, and folds the code arrays through the key bindings into masks.
// INPsavePrevious must come before INPpoll, because the polls compare against previousKeys and
// only add to the pressed and released arrays. The repeat words, the raw copies and the exclusions
// follow in that order, and the skip and auto keys then work on the filtered words.
InputStateRec InputState;
InputHooksRec InputHooks;

namespace {

constexpr uint8_t kSet = 0x80;

// Sets a code as the poll does for mouse axes and the wheel.
void setCode(int code) {
  InputState.heldKeys[code] = kSet;
  // The press is reported only when the code was clear in the previous frame, so a wheel turned in
  // two frames running gives one press but is held in both.
  InputState.pressedKeys[code] |= static_cast<uint8_t>(InputState.heldKeys[code] & ~InputState.previousKeys[code]);
  InputState.releasedKeys[code] |= static_cast<uint8_t>(InputState.previousKeys[code] & ~InputState.heldKeys[code]);
}

// Edges of a code range from the held and previous arrays.
void edgesFromHeld(int first, int last) {
  for (int c = first; c <= last; ++c) {
    // A code held now and clear before is pressed; one clear now and held before is released. A
    // change and its reversal between two polls leave no trace here, which is why the buffered
    // devices add their queued edges.
    InputState.pressedKeys[c] |= static_cast<uint8_t>(InputState.heldKeys[c] & ~InputState.previousKeys[c] & kSet);
    InputState.releasedKeys[c] |= static_cast<uint8_t>(InputState.previousKeys[c] & ~InputState.heldKeys[c] & kSet);
  }
}

// A device read acquires lazily; that succeeds only while the window has the focus.
bool acquire(int32_t* acquired) {
  if (!*acquired && InputLive.focused) *acquired = 1;
  return *acquired != 0;
}

void pollKeyboard() {
  if (InputDevices.keyboardDevice) {
    if (!acquire(&InputDevices.keyboardAcquired)) {
      // Edges that arrived while the device was not acquired are thrown away, so they do not show
      // up as fresh presses later. The held keys are not filled in either.
      InputLive.keyEdges.count = 0;
      return;
    }
    // The first 256 codes are keyboard keys; mouse, wheel and joystick codes lie above them and
    // are filled by the other polls.
    std::memcpy(InputState.heldKeys, InputLive.keyDown, 256);
    // A key pressed and released since the last poll sets both its pressed and its released code,
    // though heldKeys shows it up.
    for (int i = 0; i < InputLive.keyEdges.count; ++i) {
      const InputEdge& e = InputLive.keyEdges.events[i];
      (e.value ? InputState.pressedKeys : InputState.releasedKeys)[e.code] = kSet;
    }
    InputLive.keyEdges.count = 0;
    return;
  }
  std::memcpy(InputState.heldKeys, InputLive.keyDown, 256);
  edgesFromHeld(0, 0xFF);
}

void pollPosition() {
  int x = InputLive.pointerX, y = InputLive.pointerY;
  HOSTpointerOutside(&x, &y);
  if (FullScreenFlag && InputState.clipMode) {
    const InputClipRect& r = InputState.clipRect;
    // The last column inside the clip rectangle: left 10 and width 100 give 109. The sum is made
    // in 64 bits so that a large rectangle cannot overflow.
    const int64_t right = static_cast<int64_t>(r.left) + r.width - 1;
    const int64_t bottom = static_cast<int64_t>(r.top) + r.height - 1;
    // The far edge is tested before the near one, so with a width of 0 (right is left - 1) the
    // pointer ends at r.left.
    if (x > right) x = static_cast<int>(right);
    if (x < r.left) x = r.left;
    if (y > bottom) y = static_cast<int>(bottom);
    if (y < r.top) y = r.top;
  }
  InputState.pollMouseX = x;
  InputState.pollMouseY = y;
}

void pollMouseButtons(bool buffered) {
  // The bits are added to mouseButtons, which INPsavePrevious sets to 0 at the start of a frame;
  // without that a released button would stay down.
  if (InputLive.focused) InputState.mouseButtons |= InputLive.mouseDown & 0x1Fu;
  for (int i = 0; i < 5; ++i)
    InputState.heldKeys[INP_MOUSE_LEFT + i] = (InputState.mouseButtons >> i) & 1 ? kSet : 0;
  edgesFromHeld(INP_MOUSE_LEFT, 0x11F);
  // The queued edges add clicks that began and ended between two polls, which the comparison above
  // cannot see.
  if (buffered)
    for (int i = 0; i < InputLive.mouseEdges.count; ++i) {
      const InputEdge& e = InputLive.mouseEdges.events[i];
      (e.value ? InputState.pressedKeys : InputState.releasedKeys)[e.code] = kSet;
    }
  InputLive.mouseEdges.count = 0;
}

// The sign of the accumulated wheel movement picks the code; its size does not matter here.
// INPpoll resets the sum afterwards.
void pollWheel() {
  if (WheelAccum < 0) setCode(INP_WHEEL_DOWN);
  if (WheelAccum > 0) setCode(INP_WHEEL_UP);
}

void pollMouse() {
  if (InputDevices.mouseDevice) {
    if (!acquire(&InputDevices.mouseAcquired)) {
      InputLive.mouseEdges.count = 0;
      return;
    }
    pollMouseButtons(true);
    pollWheel();
    pollPosition();
    return;
  }
  // Without a mouse device nothing has to be acquired: position and wheel are read regardless of
  // the focus, and the button edges come from comparing frames alone.
  pollPosition();
  pollWheel();
  pollMouseButtons(false);
}

void clearJoystickCodes() {
  for (int c = INP_JOY0; c < INP_JOY0 + 64; ++c)
    InputState.heldKeys[c] = InputState.pressedKeys[c] = InputState.releasedKeys[c] = 0;
}

void pollJoystickSlot(int slot) {
  if (slot >= InputDevices.joystickCount || InputDevices.joystickDevices[slot] < 0) return;
  InputLiveJoystick& j = InputLive.joy[slot];
  if (!acquire(&InputDevices.joystickAcquired[slot])) {
    j.edges.count = 0;
    return;
  }
  // A slot owns 32 codes, so slot 1 starts at INP_JOY0 + 32; clearJoystickCodes covers both slots
  // with its 64.
  const int base = INP_JOY0 + 32 * slot;
  const uint16_t* t = JoyThresholds[slot];
  // Axis i: its negative and positive codes and the index of its low threshold.
  static constexpr int kNeg[4] = {INP_JOY_XNEG, INP_JOY_YNEG, INP_JOY_ZNEG, INP_JOY_RNEG};
  static constexpr int kThr[4] = {0, 2, 4, 6};
  uint8_t* held = InputState.heldKeys;
  for (int a = 0; a < 4; ++a) {
    // With the default thresholds an axis at 0x3000 holds the negative code, 0xD000 the positive
    // one, and 0x8000 neither. A value equal to a threshold is neutral.
    held[base + kNeg[a]] = j.axis[a] < t[kThr[a]] ? kSet : 0;
    held[base + kNeg[a] + 1] = j.axis[a] > t[kThr[a] + 1] ? kSet : 0;
  }
  for (int b = 0; b < 16; ++b) held[base + INP_JOY_BUTTON0 + b] = (j.buttons >> b) & 1 ? kSet : 0;
  const uint8_t* prev = InputState.previousKeys;
  for (int i = 0; i < j.edges.count; ++i) {
    const InputEdge& e = j.edges.events[i];
    if (e.code >= 16) {
      (e.value ? InputState.pressedKeys : InputState.releasedKeys)[base + e.code] = kSet;
      continue;
    }
    // The positive code of an axis directly follows its negative one.
    const int neg = base + kNeg[e.code], pos = neg + 1;
    const uint32_t v = static_cast<uint32_t>(e.value);
    if (v < t[kThr[e.code]]) {
      // A press is reported only if the direction was not held in the previous frame, so further
      // movement on the same side gives no new press.
      if (!prev[neg]) InputState.pressedKeys[neg] = kSet;
    } else if (v > t[kThr[e.code] + 1]) {
      if (!prev[pos]) InputState.pressedKeys[pos] = kSet;
    } else {
      // Back in the neutral zone, only directions held in the previous frame are released. A stick
      // pushed out and back between two polls therefore gives a press but no release.
      if (prev[neg]) InputState.releasedKeys[neg] = kSet;
      if (prev[pos]) InputState.releasedKeys[pos] = kSet;
    }
  }
  j.edges.count = 0;
}

void pollJoysticks() {
  if (UseJoysticks && InputLive.joyRescan && InputDevices.directInput) {
    // The flag is cleared before reopening, so one device message leads to one rescan however many
    // arrived since the last poll.
    InputLive.joyRescan = false;
    INPreleaseJoysticks();
    INPinitJoysticks(InputDevices.inputWindow);
    // The slots may now hold other joysticks or none, so the codes are emptied before they are
    // polled again.
    clearJoystickCodes();
  }
  pollJoystickSlot(0);
  pollJoystickSlot(1);
}

// Bit v of the result is set when one of the codes bound to button v has its 0x80 bit set. The
// first zero code ends a button's list of up to eight. Bank 0 uses the first set of bindings, and
// other values use the second.
uint32_t maskOf(int bank, const uint8_t* keys) {
  const auto& b = KeyBindings[bank == 0 ? 0 : 1];
  uint32_t m = 0;
  for (int v = 0; v < 32; ++v)
    for (int k = 0; k < 8 && b[v][k] != 0; ++k)
      if (keys[b[v][k]] & kSet) {
        m |= 1u << v;
        break;
      }
  return m;
}

// A change fires at once; an unchanged mask fires again once the first delay
// has passed and the period counter, which a change does not reset, runs out.
uint32_t repeatStep(InputRepeat& r, uint32_t held, int32_t firstDelay, int32_t period) {
  uint32_t out = 0;
  // With a delay of 41 and a period of 6, a change fires at once and sets the delay to 41. The
  // delay reaches 0 on the 41st call after it, and from there the period counts down. As that
  // counter may stand anywhere from 6 to 1, the first repeat comes on call 41 to 46, and later
  // ones every 6 calls.
  --r.firstDelay;
  if (held != r.last) {
    out = held;
    r.firstDelay = firstDelay;
  } else if (r.firstDelay <= 0) {
    if (--r.period <= 0) {
      out = held;
      r.period = period;
    }
    // Undoes this call's decrement, so the delay reaches 0 again next time and does not run ever
    // further below it.
    ++r.firstDelay;
  }
  r.last = held;
  return out;
}

void applyExclusions() {
  InputStateRec& s = InputState;
  uint32_t* words[5] = {&s.buttonsPressed, &s.buttonsReleased, &s.buttonsHeld, &s.buttonsRepeatA, &s.buttonsRepeatB};
  auto any = [&](uint32_t m) {
    for (uint32_t* w : words)
      if (*w & m) return true;
    return false;
  };
  // Bits 2, 3, 5, 13, 30 or 31 in one of the words remove bits 14 and 15 from all five. The second
  // test looks at the words after that: with bits 5 and 14 down, 14 goes and 5 stays, but with bit
  // 4 down as well, bit 5 goes too.
  if (any(0xC000202Cu))
    for (uint32_t* w : words) *w &= ~0xC000u;
  if (any(0xC010u))
    for (uint32_t* w : words) *w &= ~0x20u;
}

void setMode(uint32_t bits) {
  // Mode changes go through the hook; with none installed they are dropped.
  if (InputHooks.setPlayMode) InputHooks.setPlayMode(bits, 1);
}
void clearMode(uint32_t bits) {
  if (InputHooks.setPlayMode) InputHooks.setPlayMode(bits, 2);
}

void applyModeBits(uint32_t m) {
  // The lowest of these three bits wins, and 0x20000 and 0x40000 replace each other. For example,
  // 0x220000 sets 0x20000, clears 0x40000 and, through the separate test below, sets 0x200000.
  if (m & 0x10000) {
    clearMode(0x60000);
  } else if (m & 0x20000) {
    setMode(0x20000);
    clearMode(0x40000);
  } else if (m & 0x40000) {
    clearMode(0x20000);
    setMode(0x40000);
  }
  if (m & 0x100000) clearMode(0x200000);
  else if (m & 0x200000) setMode(0x200000);
}

}  // namespace

// The message window's skip and auto keys turned into play-mode changes.
void INPskipAndAutoKeys(uint32_t A) {
  // F is a snapshot: the rules below test the flags as they were on entry, even after a hook call
  // has changed PlayModeFlags.
  const uint32_t F = PlayModeFlags, S = MsgKeyState;
  const uint32_t* K = MsgKeyCodes;
  const uint32_t H = InputState.buttonsHeld, R = InputState.buttonsReleased;
  const bool quiet = (CurHideState & 0xFF0000u) == 0 && (MsgHideState[2] & 0xFFu) == 0;
  const bool unlocked = RegisterFile[150] == 0;
  auto has = [F](uint32_t bits) { return (F & bits) == bits; };
  auto lacks = [F](uint32_t bits) { return (F & bits) == 0; };
  auto meets = [](uint32_t x, uint32_t k) { return (x & k) != 0; };
  const bool skipKeysLive = has(0x100) && lacks(0x200) && (S & 4) && quiet;

  // The rules sit in a lambda so that the first one that applies can return, leaving at most one
  // to act per call, while the check after it still runs.
  [&] {
    // 1: a held skip goes on while its key is down and no toggle or auto key is in play.
    if (has(0x400) && lacks(0x1000) && (S & 8) && unlocked && lacks(8) && meets(A, K[10]) &&
        !((skipKeysLive && lacks(4) && (meets(H | R, K[4]) || meets(H | R, K[6]) || meets(H | R, K[8]))) ||
          (has(0x1000000 | 0x4000000) && lacks(0x2000000) && (S & 0x40) && quiet && meets(H | R, K[11])))) {
      // Flag 4 marks skip held by a key and 0x400 skip being on. This rule needs A, the
      // asynchronous query, where the start rule uses the frame's held buttons.
      setMode(0x1000);
      return;
    }
    // 2: start holding skip.
    if (skipKeysLive && lacks(0x400 | 4) && meets(H, K[2])) {
      clearMode(0xC000000);
      applyModeBits(K[3]);
      setMode(4);
      setMode(0x400);
      return;
    }
    // 3: stop holding skip.
    if (skipKeysLive && has(4) && !meets(H, K[2])) {
      clearMode(4);
      // Releasing the key clears the held mark and sets 0x1000; 0x400 is not cleared here.
      setMode(0x1000);
      return;
    }
    // 4-6: toggle skip on.
    for (int k = 4; k <= 8; k += 2)
      if (skipKeysLive && lacks(0x400) && meets(R, K[k])) {
        // A toggle acts when its key is released, not while it is down. K[4], K[6] and K[8] are
        // tried in turn, and the entry after each holds its mode bits, such as K[5] for K[4].
        clearMode(0xC000000);
        applyModeBits(K[k + 1]);
        setMode(0x400);
        return;
      }
    // 7
    if (has(0x4000000) && lacks(0x10000000) && (S & 0x80) && unlocked && lacks(4 | 8) && meets(A, K[12])) {
      setMode(0x10000000);
      return;
    }
    // 8: the auto key.
    if (has(0x1000000) && lacks(0x4000000) && (S & 0x40) && quiet && meets(R, K[11])) {
      // With 0x800 set, the auto key clears 0x400 and 0x800 instead of setting 0x4000000.
      if (has(0x800)) {
        clearMode(0x400);
        clearMode(0x800);
      } else {
        setMode(0x4000000);
      }
    }
  }();

  // Flag 8 blocks rules 1 and 7 and lasts only while the keys of all groups enabled in S are down
  // in A; one of them being up clears it. With S & 4, all three of K[4], K[6] and K[8] are needed.
  // PlayModeFlags is read afresh, since a rule may just have changed it.
  if (PlayModeFlags & 8) {
    bool down = true;
    if (S & 4) down = down && meets(K[4], A) && meets(K[6], A) && meets(K[8], A);
    if (S & 0x40) down = down && meets(K[11], A);
    if (S & 8) down = down && meets(K[10], A);
    if (S & 0x80) down = down && meets(K[12], A);
    if (!down) PlayModeFlags &= ~8u;
  }
}

namespace {

void keyDrivenCursor() {
  InputStateRec& s = InputState;
  const uint8_t* held = s.heldKeys;
  int step = 12;
  if ((s.buttonsHeld & (1u << 14)) || held[DIK_RSHIFT] || held[DIK_LSHIFT] || held[DIK_Q]) step = 4;
  // Tested second, so the fast step of 36 wins over the slow 4 when keys for both are down.
  if ((s.buttonsHeld & (1u << 15)) || held[DIK_RCONTROL] || held[DIK_LCONTROL] || held[DIK_W]) step = 36;
  // The pointer cannot leave the screen in full screen.
  const int64_t w = FullScreenFlag ? 800 : DesktopWidth, h = FullScreenFlag ? 600 : DesktopHeight;
  int64_t x = s.mouseX, y = s.mouseY;
  // Movement follows the repeat word: one step when the held buttons change, then a pause, then
  // steady steps.
  const uint32_t ra = s.buttonsRepeatA;
  // Near an edge the step shrinks to fit: x = 5 with step 12 goes to 0. On the other side, at
  // width 800, x = 790 is beyond 787 and goes to 799.
  if (ra & 1) x -= step < x ? step : x;
  if (ra & 4) y -= step < y ? step : y;
  if (ra & 2) x = x > w - step - 1 ? w - 1 : x + step;
  if (ra & 8) y = y > h - step - 1 ? h - 1 : y + step;
  if (x == s.mouseX && y == s.mouseY) return;
  INPsetCursorPos(static_cast<int>(x), static_cast<int>(y));
  s.mouseX = static_cast<int32_t>(x);
  s.mouseY = static_cast<int32_t>(y);
}

bool asyncDown(int code, uint32_t asyncMask) {
  bool held;
  if (code >= INP_MOUSE_LEFT) held = (InputLive.mouseDown >> (code - INP_MOUSE_LEFT)) & 1;
  else held = InputLive.keyDown[code] != 0;
  const bool latched = InputLive.asyncLatch[code] != 0;
  // Reading uses the latch up, so a tap is reported by one query only. In asyncMask, 0x8000 asks
  // for keys down now and 1 for keys pressed since the last read.
  InputLive.asyncLatch[code] = 0;
  return ((asyncMask & 0x8000) && held) || ((asyncMask & 1) && latched);
}

}  // namespace

// Run once before the polls of a frame. The current held keys become the base for the next
// comparison, and the other arrays start empty because the polls only add edges to them.
void INPsavePrevious() {
  std::memcpy(InputState.previousKeys, InputState.heldKeys, sizeof InputState.previousKeys);
  std::memset(InputState.heldKeys, 0, sizeof InputState.heldKeys);
  std::memset(InputState.pressedKeys, 0, sizeof InputState.pressedKeys);
  std::memset(InputState.releasedKeys, 0, sizeof InputState.releasedKeys);
  InputState.mouseButtons = 0;
}

void INPresetRepeat() {
  // The starting delays and periods match those INPupdate passes to repeatStep. They count
  // updates, not milliseconds.
  InputState.repeatA = {41, 6, 0};
  InputState.repeatB = {62, 20, 0};
  InputState.repeatMouse = {41, 6, 0};
}

void INPpoll() {
  pollKeyboard();
  pollMouse();
  // The wheel movement is used up by this poll even when the mouse could not be acquired, so it
  // does not carry over to a later frame.
  WheelAccum = 0;
  pollJoysticks();
  // Code 0 stands for an unbound entry in the key bindings, so it must not look pressed.
  InputState.heldKeys[0] = InputState.pressedKeys[0] = InputState.releasedKeys[0] = 0;
}

uint32_t INPheldMask(int bank) { return maskOf(bank, InputState.heldKeys); }
uint32_t INPpressedMask(int bank) { return maskOf(bank, InputState.pressedKeys); }
uint32_t INPreleasedMask(int bank) { return maskOf(bank, InputState.releasedKeys); }

uint32_t INPqueryAsync(int bank, uint32_t buttons, uint32_t asyncMask) {
  // The position tested is the one stored by the last update, because INPupdate calls this before
  // it stores the new mouseX and mouseY. Off the screen no latch is read or cleared.
  if (InputState.mouseX < 0 || InputState.mouseX >= ScreenWidth || InputState.mouseY < 0 ||
      InputState.mouseY >= ScreenHeight)
    return 0;
  const auto& b = KeyBindings[bank == 0 ? 0 : 1];
  uint32_t out = 0;
  for (int v = 0; v < 32; ++v) {
    if (!((buttons >> v) & 1)) continue;
    for (int k = 0; k < 8; ++k) {
      const int code = b[v][k];
      // A zero code is skipped here and does not end the list, unlike in maskOf.
      if (code == 0) continue;
      bool down;
      // Only keyboard keys and mouse buttons have live state and a latch; wheel and joystick codes
      // fall back to what the last poll found.
      if (code <= 0xFF || (code >= INP_MOUSE_LEFT && code <= INP_MOUSE_X2))
        down = asyncDown(code, asyncMask);
      else
        down = ((InputState.pressedKeys[code] | InputState.heldKeys[code]) & kSet) != 0;
      // The loop goes on after a hit, so the latches of the other keys bound to the same button
      // are used up too and cannot report the same tap again later.
      if (down) out |= 1u << v;
    }
  }
  return out;
}

void INPgetMouse(InputMouseInfo* info) {
  info->buttons = InputState.mouseButtons;
  info->x = InputState.pollMouseX;
  info->y = InputState.pollMouseY;
  info->screenX = info->x;
  info->screenY = info->y;
  int wx = 0, wy = 0;
  // In a window the screen position is the polled one plus the window's own; in full screen, or
  // when the window gives no position, the two stay equal.
  if (!FullScreenFlag && MainWindow && MainWindow->position(&wx, &wy)) {
    info->screenX = static_cast<int32_t>(static_cast<int64_t>(info->x) + wx);
    info->screenY = static_cast<int32_t>(static_cast<int64_t>(info->y) + wy);
  }
}

void INPsetCursorPos(int x, int y) {
  // In full screen the new position can be read back at once through INPgetMouse; in a window it
  // appears after the next poll.
  if (FullScreenFlag) {
    InputState.pollMouseX = x;
    InputState.pollMouseY = y;
  }
  // The engine's pointer moves even when the window system refuses the warp.
  InputLive.pointerX = x;
  InputLive.pointerY = y;
  HOSTwarpPointer(x, y);
}

void INPsetCursorClip(const InputClipRect* rect, int mode) {
  // A null rectangle changes the mode and keeps the old rectangle. The clip takes effect in
  // pollPosition, in full screen with a mode other than 0.
  if (rect) InputState.clipRect = *rect;
  InputState.clipMode = mode;
}

// The four flags choose independent groups: current and mouse words, raw words, previous words,
// and previous raw words. The key arrays and repeat counters are untouched.
void INPclearEdgeWords(int a, int b, int c, int d) {
  InputStateRec& s = InputState;
  if (a) {
    s.buttonsHeld = s.buttonsPressed = s.buttonsReleased = s.buttonsRepeatA = s.buttonsRepeatB = 0;
    s.mousePressed = s.mouseReleased = s.mouseHeld = s.mouseRepeat = 0;
  }
  if (b) s.rawHeld = s.rawPressed = s.rawReleased = s.rawRepeatA = s.rawRepeatB = 0;
  if (c) s.prevHeld = s.prevPressed = s.prevReleased = s.prevRepeatA = s.prevRepeatB = 0;
  if (d) s.prevRawHeld = s.prevRawPressed = s.prevRawReleased = s.prevRawRepeatA = s.prevRawRepeatB = 0;
}

int INPclearEdges(int a, int b, int c, int d) {
  CALLrecord("INPclearEdges(%d,%d,%d,%d)", a, b, c, d);
  INPclearEdgeWords(a, b, c, d);
  return 0;
}

void INPupdate() {
  CALLrecord("INPupdate");
  InputStateRec& s = InputState;
  // The old words are saved before anything below overwrites them.
  s.prevPressed = s.buttonsPressed;
  s.prevReleased = s.buttonsReleased;
  s.prevHeld = s.buttonsHeld;
  s.prevRepeatA = s.buttonsRepeatA;
  s.prevRepeatB = s.buttonsRepeatB;
  s.prevRawPressed = s.rawPressed;
  s.prevRawReleased = s.rawReleased;
  s.prevRawHeld = s.rawHeld;
  s.prevRawRepeatA = s.rawRepeatA;
  s.prevRawRepeatB = s.rawRepeatB;

  INPsavePrevious();
  INPpoll();
  InputMouseInfo mouse;
  INPgetMouse(&mouse);

  s.buttonsPressed = INPpressedMask(0);
  s.buttonsReleased = INPreleasedMask(0);
  // A pressed button counts as held for this frame even if it is already up again, so short taps
  // reach code that looks at the held word. The mouse word gets the same treatment.
  s.buttonsHeld = INPheldMask(0) | s.buttonsPressed;
  s.mousePressed = s.mouseReleased = s.mouseHeld = 0;
  for (int i = 0; i < 5; ++i) {
    if (s.pressedKeys[INP_MOUSE_LEFT + i] & kSet) s.mousePressed |= 1u << i;
    if (s.releasedKeys[INP_MOUSE_LEFT + i] & kSet) s.mouseReleased |= 1u << i;
    if (s.heldKeys[INP_MOUSE_LEFT + i] & kSet) s.mouseHeld |= 1u << i;
  }
  s.mouseHeld |= s.mousePressed;

  // Repeats are worked out from the held words before the exclusions, so an excluded button does
  // not disturb the counters.
  s.buttonsRepeatA = repeatStep(s.repeatA, s.buttonsHeld, 41, 6);
  s.buttonsRepeatB = repeatStep(s.repeatB, s.buttonsHeld, 62, 20);
  s.mouseRepeat = repeatStep(s.repeatMouse, s.mouseHeld, 41, 6);

  // The raw words are copied here because applyExclusions then changes the button words in place.
  s.rawPressed = s.buttonsPressed;
  s.rawReleased = s.buttonsReleased;
  s.rawHeld = s.buttonsHeld;
  s.rawRepeatA = s.buttonsRepeatA;
  s.rawRepeatB = s.buttonsRepeatB;
  applyExclusions();

  // Asks for both held keys and latched taps of all 32 buttons, using up their latches.
  const uint32_t A = INPqueryAsync(0, 0xFFFFFFFFu, 0x8001);
  INPskipAndAutoKeys(A);

  s.mouseX = FullScreenFlag ? mouse.screenX : mouse.x;
  s.mouseY = FullScreenFlag ? mouse.screenY : mouse.y;
  // This comes after the exclusions and after the new position is stored, since it moves that
  // position by the filtered repeat word.
  if (s.keyMouse != 0) keyDrivenCursor();
  // Nothing clicked or pressed off the screen counts.
  if (s.mouseX < 0 || s.mouseX > 799 || s.mouseY < 0 || s.mouseY > 599) INPclearEdgeWords(1, 1, 0, 0);
}
