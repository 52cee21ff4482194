/*
 * Packs host input into engine messages and keeps beside them the texts that a message cannot
 * carry. The key, mouse and joystick builders depend on their arguments alone. The text functions
 * share one store: HOSTtranslateText files a text under a serial that travels as wParam, and
 * HOSTtakeText hands it out once, in message order. Nothing here locks, so calls that touch the
 * store must not overlap.
 */
#include "platform/host/input_msgs.h"

#include "platform/host/messages.h"

namespace {

// Each coordinate is masked to 16 bits before joining, so a negative x cannot spill into y: (-1,
// 2) gives 0x0002FFFF.
int64_t packPoint(int x, int y) {
  return static_cast<int64_t>((static_cast<uint32_t>(x) & 0xFFFFu) | ((static_cast<uint32_t>(y) & 0xFFFFu) << 16));
}

struct TextStore {
  struct Entry {
    uint64_t serial;
    HostTextEvent ev;
  };
  std::deque<Entry> entries;
  // Starts at 1 because an emptied composition's message carries 0. A reset leaves it running, so
  // a message still queued from before cannot match a later text.
  uint64_t nextSerial = 1;
  bool composing = false;
};

TextStore& store() {
  static TextStore s;
  return s;
}

// At most this many texts wait; a message whose text went is read as empty.
constexpr size_t kMaxKept = 64;

// Cuts UTF-8 at a character boundary at or below `max` bytes.
void boundUtf8(std::string* s, size_t max) {
  if (s->size() <= max) return;
  // Steps back while the first byte to be dropped is a continuation byte. With max 4 and two
  // three-byte characters, byte 4 continues and byte 3 leads, so 3 bytes stay.
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>((*s)[n]) & 0xC0) == 0x80) --n;
  s->resize(n);
}

// Serials rise and entries go to the back, so the deque stays sorted by serial; HOSTtakeText
// relies on that.
uint64_t keep(const HostTextEvent& ev) {
  TextStore& s = store();
  HostTextEvent copy = ev;
  boundUtf8(&copy.utf8, HostTextMaxBytes);
  uint64_t serial = s.nextSerial++;
  s.entries.push_back({serial, std::move(copy)});
  while (s.entries.size() > kMaxKept) s.entries.pop_front();
  return serial;
}

}  // namespace

uint32_t HOSTscancodeVirtualKey(int sc) {
  // The usages run 1 to 9 and then 0, so 39 needs its own case: 30 gives '1', 38 gives '9'.
  if (sc >= 4 && sc <= 29) return static_cast<uint32_t>('A' + sc - 4);
  if (sc >= 30 && sc <= 38) return static_cast<uint32_t>('1' + sc - 30);
  if (sc == 39) return '0';
  if (sc >= 58 && sc <= 69) return 0x70 + static_cast<uint32_t>(sc - 58);
  switch (sc) {
    case 40:
    case 88: return VK_RETURN;
    case 41: return VK_ESCAPE;
    case 42: return 0x08;
    case 43: return 0x09;
    case 44: return 0x20;
    case 79: return 0x27;
    case 80: return 0x25;
    case 81: return 0x28;
    case 82: return 0x26;
    case 226:
    case 230: return VK_MENU;
    default: return 0;
  }
}

HostMsg HOSTkeyMsg(int scancode, uint32_t vk, bool down, bool repeat, bool alt) {
  // F10 and Alt itself are system keys even when alt is false.
  bool sys = alt || vk == VK_F10 || vk == VK_MENU;
  uint32_t m = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  return {m, vk, static_cast<int64_t>(scancode & 0xFFFF) | (repeat ? (1LL << 30) : 0)};
}

HostMsg HOSTmouseMoveMsg(int x, int y) { return {WM_MOUSEMOVE, 0, packPoint(x, y)}; }

HostMsg HOSTmouseButtonMsg(int button, bool down, int x, int y) {
  uint32_t m = 0;
  uint64_t w = 0;
  switch (button) {
    case 1: m = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case 3: m = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case 2: m = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    case 4: m = down ? WM_XBUTTONDOWN : WM_XBUTTONUP; w = 1u << 16; break;
    case 5: m = down ? WM_XBUTTONDOWN : WM_XBUTTONUP; w = 2u << 16; break;
    default: return {};
  }
  return {m, w, packPoint(x, y)};
}

HostMsg HOSTwheelMsg(int notches) {
  // The distance must fit a signed 16-bit field: 300 notches make 36000 and are held at 32767,
  // while -1 notch is stored as 0xFF88.
  int d = notches * 120;
  if (d > 32767) d = 32767;
  if (d < -32768) d = -32768;
  return {WM_MOUSEWHEEL, static_cast<uint64_t>(static_cast<uint16_t>(d)) << 16, 0};
}

HostMsg HOSTjoyDeviceMsg(bool attached, int32_t device) {
  return {WM_JOY_DEVICE, attached ? 1u : 0u, static_cast<int64_t>(device)};
}

HostMsg HOSTjoyAxisMsg(int32_t id, int axis, int value) {
  // Going through uint32_t keeps a negative id from sign-extending over the axis bits. Id 3 with
  // axis 1 gives 0x100000003.
  return {WM_JOY_AXIS, static_cast<uint32_t>(id) | (static_cast<uint64_t>(axis & 0xFF) << 32),
          static_cast<int64_t>(value)};
}

HostMsg HOSTjoyButtonMsg(int32_t id, int button, bool down) {
  return {WM_JOY_BUTTON, static_cast<uint32_t>(id) | (static_cast<uint64_t>(button & 0xFF) << 32), down ? 1 : 0};
}

void HOSTtranslateText(const HostTextEvent& ev, std::deque<HostMsg>* out) {
  TextStore& s = store();
  if (ev.result) {
    if (ev.utf8.empty()) return;
    out->push_back({WM_IME_COMPOSITION, keep(ev), GCS_RESULTSTR});
    // A result can arrive with no composition open; then no end message is sent, as no start was.
    if (s.composing) out->push_back({WM_IME_ENDCOMPOSITION, 0, 0});
    s.composing = false;
    return;
  }
  if (ev.utf8.empty()) {
    // An empty edit outside a composition (the one that follows a commit)
    // changes nothing; inside one it empties the composition.
    if (!s.composing) return;
    out->push_back({WM_IME_COMPOSITION, 0, 0});
    out->push_back({WM_IME_ENDCOMPOSITION, 0, 0});
    s.composing = false;
    return;
  }
  if (!s.composing) out->push_back({WM_IME_STARTCOMPOSITION, 0, 0});
  s.composing = true;
  out->push_back({WM_IME_COMPOSITION, keep(ev), GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS});
}

bool HOSTtakeText(uint64_t serial, HostTextEvent* out) {
  TextStore& s = store();
  while (!s.entries.empty() && s.entries.front().serial < serial) s.entries.pop_front();
  if (s.entries.empty() || s.entries.front().serial != serial) return false;
  *out = std::move(s.entries.front().ev);
  s.entries.pop_front();
  return true;
}

void HOSTresetText() {
  TextStore& s = store();
  s.entries.clear();
  s.composing = false;
}
