// The control menus' records, their item events with directional navigation
// and the set-up of the synthetic input.
#include "game/adventure/control_menu.h"

#include <algorithm>

#include "game/adventure/cursor.h"
#include "game/adventure/excmd.h"
#include "scene/cells/cell_tiles.h"
#include "script/vm/cells.h"
#include "shared/arith.h"
#include "shared/registers.h"

// Keeps the control menus' records and input generators, and carries out the events of single
// items. MENUitemEvent decodes an event code and marks the item's state, steps one of its
// counters, changes a register or navigates. Navigation turns item words 76 to 79 into sortable
// keys, ranks the items that can be reached and warps the pointer to the best one.
// MENUsetGenerators is separate from this and fills the generators' counts, durations and keys.
int32_t ControlMenuTable[ControlMenuCount][ControlMenuWords];
int32_t MenuPointerMode;
MenuPointerMotionRec MenuPointerMotion;
int32_t MenuInputFrozen;
MenuInputGenerator MenuInputGenerators[MenuGeneratorCount];
uint32_t MenuGeneratorKeys[MenuGeneratorCount];
uint32_t MenuGeneratorMask;

namespace {

// The navigation key of an item on axis a (0-8).
int32_t navigationKey(const int32_t* item, int axis) {
  const int32_t group = item[76], a = item[77], b = item[78], c = item[79];
  // Packs the words so that one integer comparison orders by the highest field first. Axis 4 with
  // a = 2 and b = 3 gives 131075; axis 0 with group 1, c 2, b 3, a 4 gives 0x01020304. A lower
  // field that outgrows its 8 or 16 bits would spill into the next one.
  switch (axis) {
    case 0:
    case 8: return ARIadd(ARIadd(ARImul(group, 1 << 24), ARImul(c, 1 << 16)), ARIadd(ARImul(b, 1 << 8), a));
    case 1: return a;
    case 2: return b;
    case 3: return c;
    case 4: return ARIadd(ARImul(a, 65536), b);
    case 5: return ARIadd(ARImul(b, 65536), a);
    case 6: return ARIadd(ARImul(group, 65536), a);
    default: return ARIadd(ARImul(group, 65536), b);
  }
}

bool candidate(int menu, int j) {
  const int32_t* it = MENUitem(menu, j);
  const uint32_t f = static_cast<uint32_t>(it[ItemFlagsWord]);
  const uint32_t need = MenuDefined | MenuInteractive | MenuStatesOn;
  // One masked compare checks that all the needed bits are set and both excluding bits are clear.
  if ((f & (need | MenuDisabled | MenuStatesOff)) != need) return false;
  if (it[ItemKindWord] == 99) return false;
  const int32_t cell = it[ItemCellWord];
  // warpToItem uses the cell's record without a check of its own, so a cell without one must be
  // ruled out here.
  return cell >= 0 && cell < MainTaskId && CellTable[cell] != nullptr;
}

// The pointer target at the centre of an item's cell, measured with its
// hit-test picture when it has one; the record is put back whole.
void warpToItem(int menu, int j) {
  const int32_t* it = MENUitem(menu, j);
  const int32_t n = it[ItemCellWord];
  CellRecord* c = CellTable[n];
  // The hit-test picture is put on the cell only to measure it, so the whole record is copied
  // first and restored before the pointer moves.
  const CellRecord saved = *c;
  if (it[ItemPictureWord] != 0) {
    c->srcSurface = it[ItemPictureWord];
    DXGLapplyCellRect(n, it[ItemPictureWord + 1], -1);
  }
  const int32_t x = ARIsub(ARIadd(c->x, c->srcW / 2), c->anchorX);
  const int32_t y = ARIsub(ARIadd(c->y, c->srcH / 2), c->anchorY);
  *c = saved;
  INPwarpCursor(x, y);
}

struct Candidate {
  int32_t key;
  int item;
};

// Ascending by key; gaps 3h + 1 grown while below a third of the count.
void shellSort(Candidate* v, int n) {
  // For 40 items the gaps are 13, 4 and 1. Items with equal keys have no promised order, since the
  // wider gaps can swap them.
  int h = 1;
  while (h < n / 3) h = 3 * h + 1;
  for (; h >= 1; h /= 3)
    for (int i = h; i < n; ++i) {
      const Candidate t = v[i];
      int j = i;
      for (; j >= h && v[j - h].key > t.key; j -= h) v[j] = v[j - h];
      v[j] = t;
    }
}

void navigate(int menu, int item, uint32_t p) {
  const int32_t* self = MENUitem(menu, item);
  // Each byte of p, lowest first, is one navigation rule: the low four bits give the axis, 0x10
  // reverses the direction and 0x20 allows wrapping. A zero byte ends the list; 0x32 is axis 2,
  // reversed, with wrap.
  for (; p != 0; p >>= 8) {
    const uint32_t b = p & 0xFF;
    if (b == 0) break;
    const int axis = static_cast<int>(b & 0x0F);
    if (axis > 8) continue;
    const bool negate = b & 0x10, wrap = b & 0x20;
    auto keyOf = [axis, negate](const int32_t* it) {
      const int32_t k = navigationKey(it, axis);
      // Negated keys turn the search for the next larger key into one for the next smaller, so one
      // path serves both directions.
      return negate ? ARIneg(k) : k;
    };
    const int32_t own = keyOf(self);
    Candidate list[ControlItemCount];
    int n = 0;
    for (int j = 0; j < ControlItemCount; ++j) {
      if (j == item || !candidate(menu, j)) continue;
      const int32_t* it = MENUitem(menu, j);
      const bool sameGroup = it[76] == self[76];
      // Axes 1 to 5 stay inside the item's group and axis 8 looks only outside it; 0, 6 and 7
      // cover all groups.
      if (axis >= 1 && axis <= 5 && !sameGroup) continue;
      if (axis == 8 && sameGroup) continue;
      int32_t k = keyOf(it);
      if (k <= own) {
        if (!wrap) continue;
        // Raises a key that is not ahead so that it sorts after those that are, given keys much
        // smaller than 1 << 30. From own key 5, with 3 and 8 present, 8 wins; without 8, the
        // wrapped 3 does.
        k = ARIadd(k, 1 << 30);
      }
      if (axis == 8) {
        // One per group: the smallest key.
        Candidate* same = std::find_if(list, list + n, [&](const Candidate& c) { return MENUitem(menu, c.item)[76] == it[76]; });
        if (same != list + n) {
          if (k < same->key) *same = {k, j};
          continue;
        }
      }
      list[n++] = {k, j};
    }
    if (n == 0) continue;
    shellSort(list, n);
    warpToItem(menu, list[0].item);
  }
}

void playFor(int menu, int item, uint32_t bit, void (*play)()) {
  const int32_t* it = MENUitem(menu, item);
  // With flag bit 27 set, the linked item's flags decide whether the sound plays.
  const int source = (static_cast<uint32_t>(it[ItemFlagsWord]) & (1u << 27)) ? MENUlinkedItem(menu, item) : item;
  if (static_cast<uint32_t>(MENUitem(menu, source)[ItemFlagsWord]) & bit) play();
}

}  // namespace

int MENUitemEvent(int menu, int item, int32_t event, const int32_t* params, int available, int* used) {
  if (menu < 0 || menu >= ControlMenuCount || item < 0 || item >= ControlItemCount || !used) return 0;
  auto param = [&](int k) {
    // A parameter past the available ones reads as 0, yet used still advances by the event's full
    // parameter count.
    const int at = *used + k;
    return params && at >= 0 && at < available ? params[at] : 0;
  };
  int32_t* it = MENUitem(menu, item);
  int32_t& state = it[ItemStateWord];
  const int code = event & 0xFF, channel = code >> 4, op = code & 0x0F;
  if (code == 1 || code == 2) {
    state |= code == 1 ? 1 : 2;
    playFor(menu, item, code == 1 ? 1u << 16 : 1u << 17, code == 1 ? SYSplayOk : SYSplayCancel);
    return 1;
  }
  if (code == 0x0F) return 1;
  if (channel >= 1 && channel <= 4 && op >= 1 && op <= 4) {
    const int32_t limit = param(0);
    *used += 1;
    // Ops 1 and 2 act on words 85 to 88, ops 3 and 4 on words 80 to 83. Odd ops step down to the
    // limit and even ones up, and the state bit is set only if the word moved. Code 0x23 lowers
    // word 81 by one and sets 8.
    int32_t& w = it[(op <= 2 ? 84 : 79) + channel];
    const int32_t bit = op <= 2 ? 4 : 8;
    if ((op & 1) && w > limit) {
      w = ARIsub(w, 1);
      state |= bit;
    } else if (!(op & 1) && w < limit) {
      w = ARIadd(w, 1);
      state |= bit;
    }
    return 1;
  }
  if (code >= 0xF1 && code <= 0xF3) {
    const int32_t reg = param(0), value = param(1);
    *used += 2;
    // An invalid register still counts as a handled event, with its two parameters consumed.
    if (!REGvalid(reg)) return 1;
    int32_t& r = RegisterFile[reg];
    if (code == 0xF1 && r > value) r = ARIsub(r, 1);
    else if (code == 0xF2 && r < value) r = ARIadd(r, 1);
    else if (code == 0xF3) r = value;
    return 1;
  }
  if (code == 0xFF) {
    const uint32_t p = static_cast<uint32_t>(param(0));
    *used += 1;
    navigate(menu, item, p);
    return 1;
  }
  return 0;
}

void MENUsetGenerators(uint32_t mask, int32_t generator, uint32_t keys, int32_t c, const int32_t* d) {
  // Stored for any generator number; one that is neither valid nor -1 changes nothing else.
  MenuGeneratorMask = mask;
  auto set = [keys](int k, int32_t count, std::initializer_list<int32_t> durations) {
    MenuGeneratorKeys[k] = keys;
    MenuInputGenerator& g = MenuInputGenerators[k];
    // Clears the generator's earlier contents, so nothing from the previous set-up carries over.
    g = {};
    g.count = count;
    std::copy(durations.begin(), durations.end(), g.durations);
  };
  if (generator >= 0 && generator < MenuGeneratorCount) {
    set(generator, c, {d[0], d[1], d[2], d[3], d[4], d[5]});
  } else if (generator == -1) {
    // Counts how often the last duration pair is repeated: c = 8 gives 2, and anything below 6
    // gives 0.
    const int32_t m = c >= 6 ? (c - 4) / 2 : 0;
    int32_t D = ARIadd(d[0], d[1]);
    if (c > 3) D = ARIadd(D, ARIadd(d[2], d[3]));
    // D becomes the length of the whole sequence. With c = 8 and durations 5, 3, 5, 3, 4, 2 it is
    // 16 + 2 x 6 = 28, so generator 1 starts with 28 and generator 2 gets 5 and 23.
    D = ARIadd(D, ARImul(ARIadd(d[4], d[5]), m));
    const int32_t two = std::min(c, 2);
    set(0, two, {d[0], 1, 0, 0, 0, 0});
    set(1, c > 1 ? 2 : 0, {D, 1, 0, 0, 0, 0});
    set(2, two, {d[0], ARIsub(D, d[0]), 0, 0, 0, 0});
    set(3, c, {d[0], d[1], d[2], d[3], d[4], d[5]});
    set(4, c, {d[0], d[1], d[2], d[3], d[4], d[5]});
  }
}
