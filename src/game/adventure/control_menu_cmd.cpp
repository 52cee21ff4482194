// MenuCtrl: the scripts define the control menus, read and change their
// words, wait on them, raise item events and steer the pointer and the
// synthetic input.
#include <algorithm>
#include <cstring>

#include "game/adventure/commands.h"
#include "game/adventure/control_menu.h"
#include "game/adventure/excmd.h"
#include "platform/host/main_window.h"
#include "platform/input/input.h"
#include "scene/cells/cmd_support.h"
#include "script/commands/flow_support.h"
#include "shared/registers.h"
#include "shared/sjis.h"

namespace {

// A string into a field of `bytes` bytes, cut between characters, the rest
// zeroed.
void storeString(int32_t* words, size_t bytes, const char* text) {
  // The whole field is cleared first and at most bytes - 1 bytes are copied, so the text always
  // ends in a zero: a 32-byte field takes up to 31 bytes.
  std::memset(words, 0, bytes);
  std::memcpy(words, text, SJIScutLength(text, std::strlen(text), bytes - 1));
}

// Codes other than 0xF0-0xF5 pass the value itself through, so a wait without a comparison ends
// once the word is non-zero. For v = -3, 0xF1, 0xF4 and 0xF5 give 1 and the other three give 0.
int32_t compare(int32_t v, int32_t comparison) {
  switch (comparison) {
    case 0xF0: return v == 0;
    case 0xF1: return v != 0;
    case 0xF2: return v > 0;
    case 0xF3: return v >= 0;
    case 0xF4: return v < 0;
    case 0xF5: return v <= 0;
    default: return v;
  }
}

// A word of a record by number; out of range reads 0 and writes nothing.
struct Record {
  // May be null when size is 0, as for the header of a menu number out of range; the range checks
  // below then keep it from being touched.
  int32_t* words;
  int32_t size;
  int32_t get(int32_t n) const { return n >= 0 && n < size ? words[n] : 0; }
  void set(int32_t n, int32_t v) const {
    if (n >= 0 && n < size) words[n] = v;
  }
  // Only returns the combined value. Codes that change the word store it with set; the wait codes
  // just compare it, so repeating them each frame does not alter the record.
  int32_t apply(int32_t n, int32_t operand, int32_t code) const {
    int32_t v = get(n);
    SCNapplyCode(code, &v, operand);
    return v;
  }
};

bool usable(const int32_t* flags) {
  const uint32_t f = static_cast<uint32_t>(*flags);
  return (f & (MenuDefined | MenuInteractive | MenuDisabled)) == (MenuDefined | MenuInteractive);
}
bool shown(uint32_t flags, uint32_t state) { return (flags & MenuDefined) && !(state & MenuHidden); }

// The interactive and shown tests over the menu and, when given, the item.
int32_t test(const int32_t* menu, const int32_t* item, int32_t t, int32_t u) {
  // Here t asks about interactive and u about shown: negative ignores the property, 0 requires it
  // to be false, positive requires it to be true. With t = 1 and u = -1 the result is 1 for an
  // interactive menu, hidden or not.
  bool on = usable(&menu[MenuFlagsWord]);
  bool visible = shown(static_cast<uint32_t>(menu[MenuFlagsWord]), static_cast<uint32_t>(menu[MenuStateWord]));
  if (item) {
    // An item passes only together with its menu, so disabling or hiding the menu covers its items
    // without touching their words.
    on = on && usable(&item[ItemFlagsWord]);
    visible = visible &&
              shown(static_cast<uint32_t>(item[ItemFlagsWord]), static_cast<uint32_t>(item[ItemStateWord]));
  }
  const bool a = t < 0 || (t > 0) == on, b = u < 0 || (u > 0) == visible;
  return a && b ? 1 : 0;
}

// Codes 1 and 2 are bit tests: some bit of value is set, or some bit outside value is set. For w =
// 6 and value = 2 both hold. Unknown codes accept every word.
bool depthCompare(int32_t w, int32_t value, int32_t comparison) {
  switch (comparison) {
    case 1: return (w & value) != 0;
    case 2: return (w & ~value) != 0;
    case 0xF0: return w == value;
    case 0xF1: return w != value;
    case 0xF2: return w > value;
    case 0xF3: return w >= value;
    case 0xF4: return w < value;
    case 0xF5: return w <= value;
    default: return true;
  }
}

// The level is a four-bit count in bits 8-11 of the menu flags, and MENUupdate handles requests,
// hits and keys only at level 0. A positive mode raises the level of menus that match the
// comparison. Mode 0 lowers it by one and a negative mode clears it; both pick menus by word <=
// value and ignore the comparison.
void changeDepths(int32_t mode, int32_t word, int32_t value, int32_t comparison) {
  for (int m = 0; m < ControlMenuCount; ++m) {
    int32_t* h = MENUheader(m);
    uint32_t f = static_cast<uint32_t>(h[MenuFlagsWord]);
    if (!(f & MenuDefined)) continue;
    const int32_t w = Record{h, MenuHeaderWords}.get(word);
    int32_t level = static_cast<int32_t>((f >> 8) & 0xF);
    if (mode > 0) {
      // The level stops at 15, since one more would carry into flag bit 12, which has its own use.
      if (depthCompare(w, value, comparison) && level < 15) ++level;
    } else if (w <= value) {
      level = mode == 0 ? (level > 0 ? level - 1 : 0) : 0;
    }
    // Only the level's four bits are replaced: flags 0x203 lowered by one become 0x103.
    f = (f & ~0xF00u) | (static_cast<uint32_t>(level) << 8);
    h[MenuFlagsWord] = static_cast<int32_t>(f);
  }
}

int32_t motionValue(int32_t what, int32_t index) {
  const MenuPointerMotionRec& p = MenuPointerMotion;
  const bool second = index == 1;
  switch (what) {
    case 0: return p.motion;
    case 1: return second ? p.startY : p.startX;
    case 2: return second ? p.targetY : p.targetX;
    case 3: return second ? p.steps : p.counter;
    default: return 0;
  }
}

// No kind at all counts as finished. Otherwise stepMotion copies the kind into the upper half on
// arrival: 0x00000001 is still running, 0x00010001 is done.
bool motionFinished() {
  const uint32_t m = static_cast<uint32_t>(MenuPointerMotion.motion);
  return (m & 0xFFFF) == 0 || (m >> 16) == (m & 0xFFFF);
}

// The mask is answered whatever k is; the other selections need a valid generator. Word 3 is the
// first duration and word 8 the last.
int32_t generatorValue(int32_t what, int32_t k, int32_t word) {
  if (what == 0) return static_cast<int32_t>(MenuGeneratorMask);
  if (k < 0 || k >= MenuGeneratorCount) return 0;
  if (what == 1) return static_cast<int32_t>(MenuGeneratorKeys[k]);
  if (what != 2 || word < 0 || word > 8) return 0;
  const MenuInputGenerator& g = MenuInputGenerators[k];
  const int32_t words[9] = {g.timer, g.step, g.count, g.durations[0], g.durations[1],
                            g.durations[2], g.durations[3], g.durations[4], g.durations[5]};
  return words[word];
}

// Only enabled generators count, so with none enabled the answer is true at once. A mask of
// 0x00010003 has generator 0 done but 1 still running, which gives false.
bool generatorsDone() {
  for (int k = 0; k < MenuGeneratorCount; ++k)
    if ((MenuGeneratorMask & (1u << k)) && !(MenuGeneratorMask & (1u << (16 + k)))) return false;
  return true;
}

// Integer arguments after the three leading ones; missing ones stay 0.
struct Ints {
  int32_t v[16] = {};
  int given = 0;
};
Ints fetch(ArgFrame* frame, int n) {
  Ints a;
  for (int i = 0; i < n; ++i) {
    // SCRgetInt gives no count, so an argument is taken as present when reading it moved the
    // cursor. storeValues relies on this to leave words alone for which no value was passed.
    const int before = frame->cursor;
    SCRgetInt(frame, &a.v[i]);
    if (frame->cursor != before) a.given = i + 1;
  }
  return a;
}

// Stores up to `count` of the given values from word `first` on.
void storeValues(const Record& r, const Ints& a, int max) {
  // The first two integers are the start word and the count, so they are not values. With start
  // 76, count 5 and three values, given is 5 - 2 = 3 and words 76-78 are written. A negative count
  // writes nothing.
  const int32_t given = a.given - 2;
  int32_t count = a.v[1];
  if (count > given) count = given;
  if (count > max) count = max;
  for (int32_t i = 0; i < count; ++i) r.set(a.v[0] + i, a.v[2 + i]);
}

}  // namespace

// Each code reads its own arguments before it checks the menu or item number, so the cursor ends
// up past them even when the numbers are out of range. The result goes to the register at the end,
// where a wait code with result 0 also asks to be repeated.
void EXEMenuCtrl(ArgFrame* frame) {
  int32_t head[3] = {-1, 0, -1};  // register, menu, code
  for (int32_t& v : head) SCRgetInt(frame, &v);
  // Stored here for the early return below, and again at the end once the code's own arguments are
  // read.
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  const int32_t menu = head[1], code = head[2];
  const bool menuOk = menu >= 0 && menu < ControlMenuCount;
  int32_t result = 0;
  bool wait = false;
  // The item of the item codes, with its record; null when out of range.
  int32_t* item = nullptr;
  auto takeItem = [&](int32_t n) {
    if (menuOk && n >= 0 && n < ControlItemCount) item = MENUitem(menu, n);
    return item != nullptr;
  };
  const Record header{menuOk ? MENUheader(menu) : nullptr, menuOk ? MenuHeaderWords : 0};
  switch (code) {
    case 0: {
      const Ints a = fetch(frame, 7);
      if (!menuOk) break;
      int32_t* h = MENUheader(menu);
      h[0] = menu;
      h[1] = a.v[0];
      // Bit 0 is MenuDefined; forcing it makes the menu exist whatever flags the script passes, as
      // the update skips undefined menus.
      h[MenuFlagsWord] = a.v[1] | 1;
      h[MenuStateWord] = 0;
      h[MenuCellWord] = a.v[2];
      for (int i = 0; i < 4; ++i) h[77 + i] = a.v[3 + i];
      break;
    }
    case 1:
    case 2: {
      char text[260] = "";
      SCRgetStr(frame, text, code == 1 ? 32 : 260);
      // The short text fills words 2-9 and the long one words 10-74, ending right before the flags
      // word 75.
      if (menuOk) storeString(&MENUheader(menu)[code == 1 ? 2 : 10], code == 1 ? 32 : 260, text);
      break;
    }
    case 3: {
      int32_t index = -1;
      char label[64] = "";
      SCRgetInt(frame, &index);
      SCRgetStr(frame, label, sizeof label);
      if (!menuOk || index < 0 || index > 7) break;
      const CellRecord* task = CELLget(CurrentTaskId);
      // The label is stored with the module name of the task that registers it. Without a task the
      // name is empty, and startCall then starts nothing.
      storeString(&MENUheader(menu)[MenuCallFileWord + 8 * index], 32, task ? task->taskModuleName : "");
      storeString(&MENUheader(menu)[MenuCallLabelWord + 16 * index], 64, label);
      break;
    }
    case 0x10: {
      const Ints a = fetch(frame, 3);
      if (!menuOk) break;
      result = header.apply(a.v[0], a.v[1], a.v[2]);
      header.set(a.v[0], result);
      break;
    }
    case 0x11: {
      const Ints a = fetch(frame, 16);
      if (menuOk) storeValues(header, a, 14);
      break;
    }
    case 0x12: {
      const Ints a = fetch(frame, 4);
      result = menuOk ? compare(header.apply(a.v[0], a.v[1], a.v[2]), a.v[3]) : 0;
      wait = true;
      break;
    }
    case 0x13: {
      const Ints a = fetch(frame, 2);
      result = menuOk ? test(MENUheader(menu), nullptr, a.v[0], a.v[1]) : 0;
      wait = true;
      break;
    }
    case 0x18: {
      const Ints a = fetch(frame, 4);
      if (menuOk) changeDepths(a.v[0], a.v[1], a.v[2], a.v[3]);
      break;
    }
    case 0x1000: {
      const Ints a = fetch(frame, 8);
      if (!takeItem(a.v[0])) break;
      item[0] = a.v[0];
      item[ItemKindWord] = a.v[1];
      item[ItemFlagsWord] = a.v[2] | 1;
      item[ItemStateWord] = 0;
      item[ItemCellWord] = a.v[3];
      for (int i = 0; i < 4; ++i) item[80 + i] = a.v[4 + i];
      break;
    }
    case 0x1001:
    case 0x1002: {
      int32_t n = -1;
      char text[256] = "";
      SCRgetInt(frame, &n);
      SCRgetStr(frame, text, code == 0x1001 ? 32 : 256);
      if (takeItem(n)) storeString(&item[code == 0x1001 ? 2 : 10], code == 0x1001 ? 32 : 256, text);
      break;
    }
    case 0x1010: {
      const Ints a = fetch(frame, 4);
      if (!takeItem(a.v[0])) break;
      const Record r{item, MenuItemWords};
      result = r.apply(a.v[1], a.v[2], a.v[3]);
      r.set(a.v[1], result);
      break;
    }
    case 0x1011: {
      const Ints a = fetch(frame, 16);
      if (!takeItem(a.v[0])) break;
      // Dropping the item number from the front gives storeValues the same layout as for a header:
      // word, count, values. The given count drops by one with it, and 16 - 3 leaves at most 13
      // values.
      Ints rest;
      std::copy(a.v + 1, a.v + 16, rest.v);
      rest.given = a.given - 1;
      storeValues(Record{item, MenuItemWords}, rest, 13);
      break;
    }
    case 0x1012: {
      const Ints a = fetch(frame, 5);
      result = takeItem(a.v[0]) ? compare(Record{item, MenuItemWords}.apply(a.v[1], a.v[2], a.v[3]), a.v[4]) : 0;
      wait = true;
      break;
    }
    case 0x1013: {
      const Ints a = fetch(frame, 3);
      result = takeItem(a.v[0]) ? test(MENUheader(menu), item, a.v[1], a.v[2]) : 0;
      wait = true;
      break;
    }
    case 0x1100: {
      const Ints a = fetch(frame, 16);
      int used = 0;
      if (takeItem(a.v[0])) result = MENUitemEvent(menu, a.v[0], a.v[1], a.v + 2, 14, &used);
      break;
    }
    case 0x2000: {
      const Ints a = fetch(frame, 2);
      // Taking over the pointer starts from where the mouse is; otherwise the next frame would
      // warp it to the position left from the last time.
      if (MenuPointerMode == 0 && a.v[0] != 0) {
        MenuPointerMotion.pointerX = InputState.mouseX;
        MenuPointerMotion.pointerY = InputState.mouseY;
      }
      MenuPointerMode = a.v[0];
      MenuInputFrozen = a.v[1];
      break;
    }
    case 0x2010: {
      const Ints a = fetch(frame, 4);
      MenuPointerMotionRec& p = MenuPointerMotion;
      p.startX = InputState.mouseX;
      p.startY = InputState.mouseY;
      // The script passes the kind in the low half; a zero upper half marks the motion as running.
      p.motion = a.v[0];
      p.targetX = a.v[1];
      p.targetY = a.v[2];
      p.counter = 0;
      // A number of frames for kinds 1, 2 and 4, a speed for kind 0x10.
      p.steps = a.v[3];
      break;
    }
    case 0x2011: {
      const Ints a = fetch(frame, 2);
      result = motionValue(a.v[0], a.v[1]);
      break;
    }
    case 0x2012:
      result = motionFinished() ? 1 : 0;
      wait = true;
      break;
    case 0x2013: {
      // The two arguments are read only to move the cursor past them.
      fetch(frame, 2);
      InputMouseInfo m;
      INPgetMouse(&m);
      InputState.mouseX = FullScreenFlag ? m.screenX : m.x;
      InputState.mouseY = FullScreenFlag ? m.screenY : m.y;
      break;
    }
    case 0x2020: {
      const Ints a = fetch(frame, 10);
      MENUsetGenerators(static_cast<uint32_t>(a.v[0]), a.v[1], static_cast<uint32_t>(a.v[2]), a.v[3], a.v + 4);
      break;
    }
    case 0x2021: {
      const Ints a = fetch(frame, 3);
      result = generatorValue(a.v[0], a.v[1], a.v[2]);
      break;
    }
    case 0x2022:
      result = generatorsDone() ? 1 : 0;
      wait = true;
      break;
    case 0x2030: case 0x2031: case 0x2032: case 0x2033: case 0x2034: case 0x2035:
      break;
    case 0x203F:
      // Repeats until a button release is seen. It sets the status itself instead of using wait,
      // because the result stays 0 in either case.
      if (InputState.buttonsReleased == 0) ExecStatus |= ExecRepeatNextFrame;
      break;
    case 0xFFFF:
      std::memset(ControlMenuTable, 0, sizeof ControlMenuTable);
      break;
    default:
      result = menuOk ? menu : 0;
      break;
  }
  ArgCursor = frame->cursor;
  // A negative register, also the default when none is given, discards the result.
  if (head[0] >= 0) REGset(head[0], result);
  if (wait && result == 0) ExecStatus |= ExecRepeatNextFrame;
}
