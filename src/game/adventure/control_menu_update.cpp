// The control menus' frame: the scripted pointer motion, the frame's input
// (real or synthetic), each menu's call, hide and show requests, and per
// item the hit test, hover, key slots and animation.
#include <cmath>
#include <cstring>

#include "game/adventure/control_menu.h"
#include "game/adventure/cursor.h"
#include "game/adventure/excmd.h"
#include "game/adventure/menu_input.h"
#include "game/adventure/syscmd.h"
#include "platform/input/ime.h"
#include "platform/input/input.h"
#include "platform/input/input_codes.h"
#include "scene/cells/cell_tiles.h"
#include "scene/cells/hit_test.h"
#include "scene/cells/lifecycle.h"
#include "script/vm/cells.h"
#include "shared/arith.h"
#include "shared/calllog.h"
#include "shared/maths.h"

// Rebuilt by input() each frame in the order pressed, released, held, repeat A, repeat B, which
// the index table in keySlots depends on. A bit's number is also the number of the key slot it can
// fire.
uint32_t MenuInputState[5];

namespace {

// One axis of a motion step: (a S + b T) / div in 32 bits.
int32_t blend(int32_t a, int32_t s, int32_t b, int32_t t, int32_t div) {
  return ARIdiv(ARIadd(ARImul(a, s), ARImul(b, t)), div);
}

// Advances the pointer by one frame. Positions are always computed from the start point and the
// counter, not from the previous position, so rounding does not build up.
void stepMotion() {
  MenuPointerMotionRec& p = MenuPointerMotion;
  const uint32_t motion = static_cast<uint32_t>(p.motion), kind = motion & 0xFFFF;
  if (kind == 0 || (motion >> 16) == kind) return;
  const int32_t n = p.steps;
  // Copying the kind into the upper half ends the motion for this function and for motionFinished.
  // The pointer is set to the exact target, whatever the last blend rounded to.
  auto arrive = [&p, motion, kind] {
    p.motion = static_cast<int32_t>((motion & 0xFFFF) | (kind << 16));
    p.pointerX = p.targetX;
    p.pointerY = p.targetY;
  };
  switch (kind) {
    case 1:
    case 2:
    case 4: {
      // Tested before the step, so n <= 0 arrives at once and never reaches the divisions by n.
      // With n = 4 the fourth call blends fully to the target and the fifth marks the arrival.
      if (p.counter >= n) return arrive();
      const int32_t i = p.counter = ARIadd(p.counter, 1);
      int32_t a, b, div;
      if (kind == 1) {
        // The weights add up to div in each kind. Going from 100 to 200 with n = 4, the first step
        // gives (3 * 100 + 1 * 200) / 4 = 125.
        a = ARIsub(n, i), b = i, div = n;
      } else if (kind == 2) {
        b = MTHsin(ARIdiv(ARImul(i, 16384), n));
        a = ARIsub(65536, b), div = 65536;
      } else {
        // One minus the cosine covers twice the range of the sine weight above, so the weights add
        // up to 131072 instead of 65536.
        b = ARIsub(65536, MTHcos(ARIdiv(ARImul(i, 32768), n)));
        a = ARIsub(131072, b), div = 131072;
      }
      p.pointerX = blend(a, p.startX, b, p.targetX, div);
      p.pointerY = blend(a, p.startY, b, p.targetY, div);
      return;
    }
    case 0x10: {
      // A negative speed would move away for ever: it arrives at once.
      if (n < 0) return arrive();
      const double dx = static_cast<double>(ARIsub(p.targetX, p.startX));
      const double dy = static_cast<double>(ARIsub(p.targetY, p.startY));
      const int32_t d = ARIftoi(std::sqrt(dx * dx + dy * dy));
      p.counter = ARIadd(p.counter, 1);
      const int32_t t = ARImul(n, p.counter);
      // The first test also catches d = 0 before it is used as divisor, the second a product that
      // wrapped negative. From (0,0) to (30,40) at speed 20, d is 50: t = 20 gives (12,16), t = 40
      // gives (24,32), and t = 60 arrives.
      if (t >= d || t < 0) return arrive();
      p.pointerX = blend(ARIsub(d, t), p.startX, t, p.targetX, d);
      p.pointerY = blend(ARIsub(d, t), p.startY, t, p.targetY, d);
      return;
    }
    default:
      return;  // never finishes
  }
}

// The top bit of keyMouse mirrors whether the menus drive the pointer. While they do, a mouse
// moved by the user is put back to the scripted position on the next frame, even when no motion is
// running.
void pointer() {
  if (MenuPointerMode == 0) {
    InputState.keyMouse &= ~static_cast<int32_t>(0x80000000u);
    return;
  }
  InputState.keyMouse |= static_cast<int32_t>(0x80000000u);
  stepMotion();
  const MenuPointerMotionRec& p = MenuPointerMotion;
  if (p.pointerX != InputState.mouseX || p.pointerY != InputState.mouseY) {
    // The input state is changed along with the real cursor, so item positions computed later in
    // this frame already use the new place.
    InputState.mouseX = p.pointerX;
    InputState.mouseY = p.pointerY;
    INPwarpCursor(p.pointerX, p.pointerY);
  }
}

void runGenerators() {
  for (int k = 0; k < MenuGeneratorCount; ++k) {
    MenuInputGenerator& g = MenuInputGenerators[k];
    const uint32_t on = 1u << k, done = 1u << (16 + k);
    if (!(MenuGeneratorMask & on) || (MenuGeneratorMask & done) || g.step >= g.count) continue;
    g.timer = ARIadd(g.timer, 1);
    // Steps 0-3 use their own durations and later ones alternate: step 4 uses duration 4, step 5
    // duration 5, step 6 duration 4 again. The key is on during odd steps.
    const int index = g.step <= 3 ? (g.step < 0 ? 0 : g.step) : 4 + g.step % 2;
    // The timer is raised before the test, so a duration of 2 lasts two frames and a duration of 0
    // still takes one.
    if (g.timer >= g.durations[index]) {
      g.timer = 0;
      g.step = ARIadd(g.step, 1);
      if (g.step >= g.count) MenuGeneratorMask |= done;
    }
  }
  // Generators 0-4 each feed the input word of the same number. This runs after the steps have
  // advanced, so a key turns on in the very frame its step becomes odd. A generator that ends on
  // an odd step keeps its keys on.
  for (int k = 0; k < 5; ++k)
    if (MenuInputGenerators[k].step & 1) MenuInputState[k] |= MenuGeneratorKeys[k];
}

void input() {
  // Real input is used as it stands unless frozen. The generators advance only while frozen, so
  // their timing halts when real input returns.
  if (MenuInputFrozen == 0) {
    const InputStateRec& s = InputState;
    const uint32_t words[5] = {s.buttonsPressed, s.buttonsReleased, s.buttonsHeld, s.buttonsRepeatA, s.buttonsRepeatB};
    std::memcpy(MenuInputState, words, sizeof words);
    return;
  }
  std::memset(MenuInputState, 0, sizeof MenuInputState);
  runGenerators();
}

uint32_t u(int32_t w) { return static_cast<uint32_t>(w); }
// An item's or menu's cell: 1-1499 and existing.
CellRecord* cellOf(int32_t n) { return n > 0 && n < MainTaskId ? CellTable[n] : nullptr; }

// The three kind lists differ on purpose of the passes that use them: 204, 301 and 302 are only
// hit-tested, 401 is hit-tested and hovered but not animated, and 99 is missing from hoverKind
// because hover() treats it separately.
bool hitKind(int32_t k) {
  return k == 2 || k == 3 || k == 99 || (k >= 101 && k <= 104) || (k >= 201 && k <= 204) || k == 301 || k == 302 ||
         k == 401 || k == 501 || k == 502;
}
bool hoverKind(int32_t k) {
  return k == 2 || k == 3 || (k >= 101 && k <= 104) || (k >= 201 && k <= 203) || k == 401 || k == 501 || k == 502;
}
bool animKind(int32_t k) {
  return k == 2 || k == 3 || k == 99 || (k >= 101 && k <= 104) || (k >= 201 && k <= 203) || k == 501 || k == 502;
}

// Pushes shown onto the show stack and marks the cell hidden.
void hideCell(CellRecord* c) {
  // The value -1 is the hidden mark that keepHidden looks for; the old value waits on the stack
  // until showCell takes it back.
  if (c->showDepth >= 0 && c->showDepth < 3) c->showStack[c->showDepth++] = c->shown;
  c->shown = -1;
}
void keepHidden(CellRecord* c) {
  // Something may set shown while the cell is hidden; animate does so for hidden items every
  // frame. The new value replaces the top of the stack and the cell is hidden again, so showCell
  // later brings back the latest value, not the one from the time of hiding.
  if (c->shown == -1) return;
  if (c->showDepth > 0 && c->showDepth <= 3) c->showStack[c->showDepth - 1] = c->shown;
  c->shown = -1;
}
void showCell(CellRecord* c) {
  if (c->showDepth > 0 && c->showDepth <= 3) c->shown = c->showStack[--c->showDepth];
}

void startCall(int m) {
  int32_t* h = MENUheader(m);
  const uint32_t f = u(h[MenuFlagsWord]);
  const int k = static_cast<int>((f >> 16) & 0xF);
  if (k >= 8) return;
  // One byte more than the fields, so that a field filled to its last byte still gets a
  // terminator.
  char file[33], label[65];
  std::memcpy(file, &h[MenuCallFileWord + 8 * k], 32);
  std::memcpy(label, &h[MenuCallLabelWord + 16 * k], 64);
  file[32] = label[64] = 0;
  if (file[0] && label[0] && cellOf(h[MenuCellWord])) CELLstartExtScript(h[MenuCellWord], file, label, 0);
  // The flags are read again instead of reusing f, so changes made to them during the call survive
  // and only the request bit is cleared.
  h = MENUheader(m);
  h[MenuFlagsWord] = static_cast<int32_t>(u(h[MenuFlagsWord]) & ~(1u << 23));
  h[MenuStateWord] = static_cast<int32_t>(u(h[MenuStateWord]) & ~0xF0000u);
}

// Requests are flag bits that are cleared once served: 23 calls a script, 22 hides, 21 shows.
// Hiding comes before showing, so a menu with both set ends the frame shown.
void requests(int m) {
  int32_t* h = MENUheader(m);
  if (u(h[MenuFlagsWord]) & (1u << 23)) startCall(m);
  int32_t& state = h[MenuStateWord];
  if (u(h[MenuFlagsWord]) & (1u << 22)) {
    // A menu that is already hidden must not be hidden again, as that would push -1 onto the show
    // stacks.
    if (!(u(state) & MenuHidden)) {
      if (CellRecord* c = cellOf(h[MenuCellWord])) hideCell(c);
      state |= static_cast<int32_t>(MenuHidden);
      for (int i = 0; i < ControlItemCount; ++i) {
        int32_t* it = MENUitem(m, i);
        if (CellRecord* c = cellOf(it[ItemCellWord])) {
          hideCell(c);
          it[ItemStateWord] |= static_cast<int32_t>(MenuHidden);
        }
      }
    }
    h[MenuFlagsWord] = static_cast<int32_t>(u(h[MenuFlagsWord]) & ~(1u << 22));
  }
  if (u(state) & MenuHidden) {
    if (CellRecord* c = cellOf(h[MenuCellWord])) keepHidden(c);
    for (int i = 0; i < ControlItemCount; ++i) {
      const int32_t* it = MENUitem(m, i);
      if (!(u(it[ItemStateWord]) & MenuHidden)) continue;
      if (CellRecord* c = cellOf(it[ItemCellWord])) keepHidden(c);
    }
  }
  if (u(h[MenuFlagsWord]) & (1u << 21)) {
    if (u(state) & MenuHidden) {
      if (CellRecord* c = cellOf(h[MenuCellWord])) showCell(c);
      state &= ~static_cast<int32_t>(MenuHidden);
    }
    // This loop is outside the menu's own test, so items hidden on their own are shown too. Only
    // items with the hidden bit are popped, which keeps each pop matched to a push.
    for (int i = 0; i < ControlItemCount; ++i) {
      int32_t* it = MENUitem(m, i);
      if (!(u(it[ItemStateWord]) & MenuHidden)) continue;
      if (CellRecord* c = cellOf(it[ItemCellWord])) showCell(c);
      it[ItemStateWord] &= ~static_cast<int32_t>(MenuHidden);
    }
    h[MenuFlagsWord] = static_cast<int32_t>(u(h[MenuFlagsWord]) & ~(1u << 21));
  }
}

// Working data for one menu in one frame. The key words collect the slots that have raised an
// event so far, for the menu and per item; chain is 1 while further items may be hit-tested;
// previous holds the item states from before the reset, for telling a new hover from a lasting
// one.
struct Scratch {
  uint32_t menuKeys;
  int chain;
  uint32_t itemKeys[ControlItemCount];
  uint32_t previous[ControlItemCount];
};

void resetItems(int m, Scratch& s) {
  // This needs a loop of its own: it reads hover bits of linked items, which the second loop
  // clears.
  for (int i = 0; i < ControlItemCount; ++i) {
    const int32_t* it = MENUitem(m, i);
    uint32_t prev = u(it[ItemStateWord]);
    if ((u(it[ItemFlagsWord]) & (1u << 30)) && (u(MENUitem(m, MENUlinkedItem(m, i))[ItemStateWord]) & ItemHovered))
      prev |= ItemHovered;
    s.previous[i] = prev;
  }
  const uint32_t cleared = (1u << 0) | (1u << 1) | (1u << 3) | (1u << 8) | (1u << 9) | (3u << 24) | ItemHovered;
  for (int i = 0; i < ControlItemCount; ++i) {
    int32_t* it = MENUitem(m, i);
    it[ItemStateWord] = static_cast<int32_t>(u(it[ItemStateWord]) & ~cleared);
    // Words 85-88 move to 89-92 as the previous frame's values before they are reset. Afterwards
    // -1 stands for no position and a hit of 0 for a miss.
    std::memcpy(&it[89], &it[85], 4 * sizeof(int32_t));
    it[88] = 0;
    it[85] = it[86] = it[87] = -1;
  }
}

bool usable(uint32_t flags) { return (flags & (MenuInteractive | MenuDisabled)) == MenuInteractive; }

void hitTest(int m, int i, CellRecord* c, Scratch& s) {
  int32_t* it = MENUitem(m, i);
  const uint32_t f = u(it[ItemFlagsWord]);
  const int32_t n = it[ItemCellWord], kind = it[ItemKindWord];
  if (it[ItemPictureWord] <= 0) {
    it[ItemHitWord] = static_cast<int32_t>(CELLhitTest(n) & 0xFFFFFF);
  } else {
    // The hit-test picture stands in for the drawing only for the test.
    const CellRecord saved = *c;
    c->srcSurface = it[ItemPictureWord];
    // Kind 501, and kind 502 while its word 80 is 1, are tested against the tile after the given
    // one.
    const bool next = kind == 501 || (kind == 502 && it[80] == 1);
    DXGLapplyCellRect(n, ARIadd(it[ItemPictureWord + 1], next ? 1 : 0), -1);
    c->colourKey = 0;
    it[ItemHitWord] = static_cast<int32_t>(CELLhitTest(n) & 0xFFFFFF);
    *c = saved;
  }
  // Flag bit 12 turns a miss into a hit. The value lies above the 24 bits a real result can have,
  // is still positive as hover() requires, and has zero in the three low bytes.
  if (it[ItemHitWord] == 0 && (f & (1u << 12))) it[ItemHitWord] = 0x7F000000;
  const int32_t hit = it[ItemHitWord];
  if (hit == 0) return;
  // Either the mouse position relative to the cell is stored, or single bytes of the hit value:
  // 0x030201 gives 1, 2 and 3 in words 85-87. Words whose flag bit is clear stay -1.
  if (f & (1u << 11)) {
    it[85] = ARIftoi(static_cast<double>(InputState.mouseX) - static_cast<double>(c->x) * c->ratio);
    it[86] = ARIftoi(static_cast<double>(InputState.mouseY) - static_cast<double>(c->y) * c->ratio);
  } else {
    if (f & (1u << 8)) it[85] = hit & 0xFF;
    if (f & (1u << 9)) it[86] = (hit >> 8) & 0xFF;
    if (f & (1u << 10)) it[87] = (hit >> 16) & 0xFF;
  }
  // A hit on such an item ends the hit tests for the rest of the menu, so lower item numbers win.
  if (f & (1u << 13)) s.chain = 0;
}

// The hit is read from source and the hover mark goes to both the item and partner; without link
// flags both are the item itself. Items run in ascending order, so a source with a higher number
// still has a hit of 0 here.
void hover(int m, int i, int source, int partner, const Scratch& s) {
  int32_t* it = MENUitem(m, i);
  const int32_t kind = it[ItemKindWord];
  const uint32_t f = u(it[ItemFlagsWord]);
  const int32_t* src = MENUitem(m, source);
  if (!hoverKind(kind) && kind != 99) return;
  if (src[ItemHitWord] > 0) {
    it[ItemStateWord] |= static_cast<int32_t>(ItemHovered);
    MENUitem(m, partner)[ItemStateWord] |= static_cast<int32_t>(ItemHovered);
    // The sound plays only when the hover begins, judged by the state saved before the reset.
    if (hoverKind(kind) && !(s.previous[i] & ItemHovered) && (f & (1u << 18))) SYSplayMove();
  }
  if (kind == 99) {
    // An item of kind 99 takes over the words of a hovered item; when several are hovered, the
    // highest number is copied last and stays.
    for (int j = 0; j < ControlItemCount; ++j) {
      const int32_t* o = MENUitem(m, j);
      if (o[ItemKindWord] == 99 || (u(o[ItemFlagsWord]) & (1u << 27)) || !(u(o[ItemStateWord]) & ItemHovered)) continue;
      std::memcpy(&it[76], &o[76], 8 * sizeof(int32_t));
      std::memcpy(&it[85], &o[85], 4 * sizeof(int32_t));
    }
  }
  const uint32_t mf = u(MENUheader(m)[MenuFlagsWord]), sf = u(src[ItemFlagsWord]);
  uint32_t display = 0;
  // Display state 0 means off and needs no more than one of the menu or item to be switched off.
  // Otherwise source bit 26 gives 3, bit 25 gives 2 and neither gives 1; animate uses the number
  // to pick its variant.
  if ((mf & MenuStatesOn) && !(mf & MenuStatesOff) && (f & MenuStatesOn) && !(f & MenuStatesOff))
    display = (sf & (1u << 26)) ? 3 : (sf & (1u << 25)) ? 2 : 1;
  it[ItemStateWord] = static_cast<int32_t>((u(it[ItemStateWord]) & ~(3u << 24)) | (display << 24));
}

bool mouseButtonHeld() {
  for (int code = INP_MOUSE_LEFT; code <= INP_MOUSE_LEFT + 4; ++code)
    if (InputState.heldKeys[code] & 0x80) return true;
  return false;
}

void keySlots(int m, int i, Scratch& s) {
  // A slot can fire only for a key that is in one of the five words.
  const uint32_t any = MenuInputState[0] | MenuInputState[1] | MenuInputState[2] | MenuInputState[3] | MenuInputState[4];
  // Clearing the lowest set bit each round visits just the active slots in ascending order: 0b1010
  // gives slots 1 and 3. The 32 slots of four words fill the item up to its last word.
  for (uint32_t left = any; left != 0; left &= left - 1) {
    const int slot = __builtin_ctz(left);
    const int32_t* w = &MENUitem(m, i)[ItemKeySlotWord + 4 * slot];
    const uint32_t trigger = u(w[0]), b = 1u << slot;
    // Trigger bits 24-28: pressed, held-or-pressed, repeat A, repeat B, released.
    static constexpr int words[5] = {0, 2, 3, 4, 1};
    uint32_t mask = 0;
    for (int k = 0; k < 5; ++k)
      if (trigger & (1u << (24 + k))) mask |= MenuInputState[words[k]];
    if (!(mask & b)) continue;
    if ((trigger & (1u << 16)) && !(u(MENUitem(m, i)[ItemStateWord]) & ItemHovered)) continue;
    // Bits 20 and 21 refuse a key when this key, or any key, has already raised an event in the
    // menu this frame, so the item with the lower number takes it.
    if ((trigger & (1u << 20)) && (s.menuKeys & b)) continue;
    if ((trigger & (1u << 21)) && s.menuKeys != 0) continue;
    if ((trigger & (1u << 22)) && (s.itemKeys[i] & b)) continue;
    if ((trigger & (1u << 23)) && s.itemKeys[i] != 0) continue;
    // With an input method open, keys belong to the text being typed; a held mouse button lets the
    // slot through.
    if (IMEisOpen() && !mouseButtonHeld()) continue;
    // The slot's words may change under the events: take its parameters first.
    const int32_t params[3] = {w[1], w[2], w[3]};
    int used = 0;
    // The low 16 bits hold up to two event codes, low byte first. They share the three parameters
    // through used: if the first event takes two, the second starts at the third.
    for (uint32_t codes = trigger & 0xFFFF; codes != 0; codes >>= 8) {
      const int32_t code = static_cast<int32_t>(codes & 0xFF);
      if (code == 0) continue;
      if (MENUitemEvent(m, i, code, params, 3, &used)) {
        s.menuKeys |= b;
        s.itemKeys[i] |= b;
      }
    }
  }
}

// The entry index of frame f of variant v, or -1 outside the 64 entries.
int entryOf(int v, int32_t f) {
  // Computed in 64 bits because f comes from a script-writable word and could overflow. Variant 3,
  // frame 2 is entry 26; a frame above 7 runs on into the next variant's entries.
  const int64_t e = 8 * static_cast<int64_t>(v) + f;
  return e >= 0 && e < 64 ? static_cast<int>(e) : -1;
}

void animate(int m, int i, int source, CellRecord* c) {
  int32_t* it = MENUitem(m, i);
  const int32_t* src = MENUitem(m, source);
  const uint32_t sstate = u(src[ItemStateWord]);
  // Each display state has a plain and a hovered variant: state 2 while hovered gives 5, which
  // starts at entry 40.
  const int v = 2 * static_cast<int>((sstate >> 24) & 3) + ((sstate & ItemHovered) ? 1 : 0);
  const int32_t* anim = &it[ItemAnimWord];
  // Flag bit 31 makes the item follow the source's frame; its own timer then stands still.
  int32_t f = (u(it[ItemFlagsWord]) & (1u << 31)) ? src[ItemFrameWord] : it[ItemFrameWord];
  int e = entryOf(v, f);
  if (e < 0) {
    f = 0, e = 8 * v;
    it[ItemFrameWord] = 0;
  }
  if (!(u(it[ItemFlagsWord]) & (1u << 31))) {
    // An entry with no duration ends the sequence, for instance after a change to a variant with
    // fewer frames, so the variant starts over.
    if (anim[4 * e + 2] == 0) {
      f = 0, e = 8 * v;
      it[ItemFrameWord] = 0;
    }
    it[ItemTimerWord] = ARIadd(it[ItemTimerWord], 1);
    if (it[ItemTimerWord] >= anim[4 * e + 2]) {
      it[ItemTimerWord] = 0;
      // The fourth word is a jump counted from the next frame: 0 goes on, -1 stays, and -3 at
      // frame 2 returns to frame 0.
      f = ARIadd(f, ARIadd(anim[4 * e + 3], 1));
      it[ItemFrameWord] = f;
      e = entryOf(v, f);
      if (e < 0) {
        f = 0, e = 8 * v;
        it[ItemFrameWord] = 0;
      }
    }
  }
  const int32_t tile = anim[4 * e];
  const uint32_t mf = u(MENUheader(m)[MenuFlagsWord]);
  const int32_t wasShown = c->shown, wasSurface = c->srcSurface;
  if (!(mf & MenuStatesOn) || (mf & MenuStatesOff) || (sstate & MenuHidden)) {
    c->shown = 0;
  } else if (tile == -103 || tile == -101) {
    c->shown = 1;
  } else if (tile == -102) {
    c->srcSurface = it[ItemTileSurfaceWord];
    c->shown = 1;
  } else if (tile >= 0 && it[ItemTileSurfaceWord] > 0) {
    c->srcSurface = it[ItemTileSurfaceWord];
    c->shown = 1;
    DXGLapplyCellRect(it[ItemCellWord], tile, -1);
  } else {
    c->shown = 0;
  }
  if (c->srcSurface != wasSurface || (wasShown == 0 && c->shown == 1) || (wasShown != 0 && c->shown == 0))
    c->changed = 1;
}

void menuPass(int m) {
  int32_t* h = MENUheader(m);
  h[MenuStateWord] = static_cast<int32_t>(u(h[MenuStateWord]) & ~((1u << 8) | (1u << 9) | (1u << 28)));
  const uint32_t f = u(h[MenuFlagsWord]);
  if (!(f & MenuDefined)) return;
  const bool live = ((f >> 8) & 0xF) == 0;
  if (live) requests(m);
  Scratch s{};
  // Runs for menus above level 0 as well, so their items do not keep a hover or hit from the last
  // frame they were live.
  resetItems(m, s);
  if (!live) return;
  s.chain = 1;
  // The flags are read afresh, because requests may have changed them.
  const bool menuUsable = usable(u(h[MenuFlagsWord]));
  for (int i = 0; i < ControlItemCount; ++i) {
    int32_t* it = MENUitem(m, i);
    const uint32_t itf = u(it[ItemFlagsWord]);
    if (!(itf & MenuDefined)) continue;
    const int link = MENUlinkedItem(m, i);
    const int source = (itf & (1u << 27)) ? link : i, partner = (itf & (1u << 30)) ? link : i;
    CellRecord* c = cellOf(it[ItemCellWord]);
    if (!c) continue;
    const bool keys = menuUsable && usable(itf);
    if (keys && s.chain == 1 && hitKind(it[ItemKindWord])) hitTest(m, i, c, s);
    hover(m, i, source, partner, s);
    if (keys) keySlots(m, i, s);
  }
  // Animation waits for a second loop because a later item can still mark an earlier one as
  // hovered through its link.
  for (int i = 0; i < ControlItemCount; ++i) {
    const int32_t* it = MENUitem(m, i);
    const uint32_t itf = u(it[ItemFlagsWord]);
    if (!(itf & MenuDefined) || !animKind(it[ItemKindWord])) continue;
    // A key slot's event may have deleted or re-made the cell: look it up again.
    CellRecord* c = cellOf(it[ItemCellWord]);
    if (!c) continue;
    animate(m, i, (itf & (1u << 27)) ? MENUlinkedItem(m, i) : i, c);
  }
}

}  // namespace

void MENUupdate() {
  CALLrecord("MENUupdate");
  // The pointer moves first so that the hit tests see this frame's position, and the input words
  // are built once so that all menus see the same keys.
  pointer();
  input();
  for (int m = 0; m < ControlMenuCount; ++m) menuPass(m);
}
