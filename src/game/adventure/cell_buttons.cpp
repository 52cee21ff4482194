// The cell buttons' update: which button the mouse is over, each button's
// state and its tile.
#include "game/adventure/cell_buttons.h"

#include <algorithm>
#include <climits>

#include "game/adventure/commands.h"
#include "game/adventure/excmd.h"
#include "scene/cells/cell_tiles.h"
#include "scene/cells/cmd_support.h"
#include "scene/cells/hit_test.h"
#include "shared/calllog.h"

CellButton CellButtonTable[CellButtonCount];

namespace {

uint32_t reg(int n) { return static_cast<uint32_t>(REGget(n)); }

// The mask of the button under the mouse: the first hit cell whose pixel
// names one (blue / 4 = button + 1).
uint32_t hoverRegion(int n) {
  bool tested = false;
  int32_t last = 0;
  for (int i = 0; i < n; ++i) {
    const int32_t cell = CellButtonTable[i].hitCell;
    // Buttons sharing a mask picture follow each other: one test serves them.
    if (tested && cell == last) continue;
    tested = true;
    last = cell;
    CALLrecord("CELLhitTest(%d)", cell);
    const uint32_t k = SCNcell(cell) ? (CELLhitTest(cell) >> 2) & 0x3F : 0;
    if (k == 0) continue;
    // Codes past the 32 buttons name none.
    return k <= 32 ? 1u << (k - 1) : 0u;
  }
  return 0;
}

int stateOf(uint32_t bit) {
  if (reg(ButtonState3Register) & bit) return 3;
  if (reg(ButtonState2Register) & bit) return 2;
  return (reg(ButtonEnabledRegister) & ~reg(ButtonDisabledRegister) & bit) ? 1 : 0;
}

// The tile onto the look cell; an unchanged tile leaves its changed mark.
void applyTile(int cell, int64_t tile) {
  if (SCNcell(cell) && tile >= 0 && tile <= INT32_MAX) DXGLapplyCellRect(cell, static_cast<int>(tile), -1);
}

}  // namespace

void MWBTupdate(int32_t count, const uint32_t hoverMasks[4], uint32_t flags) {
  const int n = std::clamp<int32_t>(count, 0, CellButtonCount);
  const uint32_t before = reg(ButtonHoverRegister);
  REGset(ButtonHoverBeforeRegister, static_cast<int32_t>(before));
  uint32_t hovered = hoverRegion(n) & reg(ButtonEnabledRegister) & ~reg(ButtonDisabledRegister);
  for (int i = 0; i < n; ++i) {
    const CellButton& b = CellButtonTable[i];
    if (!SCNcell(b.lookCell)) continue;
    const uint32_t bit = 1u << i;
    const int s = stateOf(bit);
    if (!(hoverMasks[s] & bit)) hovered &= ~bit;
    const bool on = (hovered & bit) != 0;
    if (on && (flags & 0x40000u) && !(before & bit)) SYSplayMove();
    applyTile(b.lookCell, int64_t{b.tileBase} + 2 * s + (on ? 1 : 0));
  }
  REGset(ButtonHoverRegister, static_cast<int32_t>(hovered));
}

void MWBTreset() {
  for (CellButton& b : CellButtonTable) b = {-1, 0, -1};
}

namespace {

// No buttons at start-up: their cells are none rather than cell 0.
[[maybe_unused]] const bool StartEmpty = (MWBTreset(), true);

}  // namespace

void EXEMWBTSet(ArgFrame* frame) {
  int32_t v[4] = {0, -1, 0, -1};  // button, look cell, tile base, hit cell
  ADVfetchInts(frame, v, 4);
  if (SCRreplayGuard()) return;
  if (v[0] < 0 || v[0] >= CellButtonCount) return;
  CellButtonTable[v[0]] = {v[1], v[2], v[3]};
}

void EXEMWBTUpdate(ArgFrame* frame) {
  int32_t v[6] = {0, 0, 0, 0, 0, 0};  // count, hover masks of states 0-3, flags
  ADVfetchInts(frame, v, 6);
  if (SCRreplayGuard()) return;
  const uint32_t masks[4] = {static_cast<uint32_t>(v[1]), static_cast<uint32_t>(v[2]), static_cast<uint32_t>(v[3]),
                             static_cast<uint32_t>(v[4])};
  MWBTupdate(v[0], masks, static_cast<uint32_t>(v[5]));
}
