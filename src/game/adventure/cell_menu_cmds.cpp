// The cell menus' commands: the item and active-cell lists, the item status
// words, the menu rectangle and the per-frame Menu and SMenu. Each in-game
// command has a system twin on SMenuState.
#include <algorithm>
#include <cstring>

#include "game/adventure/cell_menu.h"
#include "game/adventure/commands.h"
#include "shared/arith.h"

namespace {

// Script commands that fill and query the two menu records and pass each menu frame on to
// MENUcellFrame. Every handler here except the rectangle setter hands its record to a shared
// helper, so an in-game command and its system twin differ only in the record they touch. The
// helpers fetch their arguments first, which also stores ArgCursor, and only then ask the replay
// guard, so a replayed command still reads its operands but leaves the records alone. Item numbers
// outside 0 to MenuItemCount - 1 are ignored.
bool itemValid(int32_t item) { return item >= 0 && item < MenuItemCount; }

void menuInit(MenuStateRecord& m, ArgFrame* frame) {
  ADVfetchInts(frame, nullptr, 0);
  if (SCRreplayGuard()) return;
  std::memset(m.itemCells, 0, sizeof m.itemCells);
  std::memset(m.itemValues, 0, sizeof m.itemValues);
  std::memset(m.itemStatus, 0, sizeof m.itemStatus);
  // The count alone decides which active cells are live, so the old cell numbers may stay in the
  // array. The rectangle is kept too.
  m.activeCount = 0;
}

void setItem(MenuStateRecord& m, ArgFrame* frame) {
  int32_t v[3] = {0, 0, 0};  // item, cell, value
  ADVfetchInts(frame, v, 3);
  if (SCRreplayGuard() || !itemValid(v[0])) return;
  m.itemCells[v[0]] = v[1];
  m.itemValues[v[0]] = v[2];
  // Or-ing keeps bits set earlier, so redefining a disabled item changes its cell and value but
  // leaves it disabled.
  m.itemStatus[v[0]] |= MenuItemDefined;
}

void addActive(MenuStateRecord& m, ArgFrame* frame) {
  int32_t cell = 0;
  ADVfetchInts(frame, &cell, 1);
  if (SCRreplayGuard()) return;
  const int n = std::clamp<int32_t>(m.activeCount, 0, MenuActiveMax);
  // A full list and a duplicate are both dropped silently: with 3 and 7 held, adding 7 changes
  // nothing and adding 9 gives 3, 7, 9.
  if (n >= MenuActiveMax || std::find(m.activeCells, m.activeCells + n, cell) != m.activeCells + n) return;
  m.activeCells[n] = cell;
  m.activeCount = n + 1;
}

void removeActive(MenuStateRecord& m, ArgFrame* frame) {
  int32_t cell = 0;
  ADVfetchInts(frame, &cell, 1);
  if (SCRreplayGuard()) return;
  if (cell == -1) {
    m.activeCount = 0;
    return;
  }
  const int n = std::clamp<int32_t>(m.activeCount, 0, MenuActiveMax);
  // Closes the gap and keeps the order: 3, 7, 9 without 7 becomes 3, 9 with count 2. A cell not in
  // the list leaves the count as it was.
  int32_t* end = std::remove(m.activeCells, m.activeCells + n, cell);
  m.activeCount = static_cast<int32_t>(end - m.activeCells);
}

void statusGet(const MenuStateRecord& m, ArgFrame* frame) {
  int32_t v[2] = {0, -1};  // item, register
  ADVfetchInts(frame, v, 2);
  if (SCRreplayGuard() || !itemValid(v[0])) return;
  REGset(v[1], static_cast<int32_t>(m.itemStatus[v[0]]));
}

void statusSet(MenuStateRecord& m, ArgFrame* frame) {
  int32_t v[3] = {0, 0, 0};  // item, bits, operation
  ADVfetchInts(frame, v, 3);
  if (SCRreplayGuard() || !itemValid(v[0])) return;
  uint32_t& st = m.itemStatus[v[0]];
  const uint32_t bits = static_cast<uint32_t>(v[1]);
  // Any operation but 1 and 2 replaces the whole word, so MenuItemDefined is lost unless the given
  // bits include it.
  if (v[2] == 1) st |= bits;
  else if (v[2] == 2) st &= ~bits;
  else st = bits;
}

void menuFrame(bool system, ArgFrame* frame) {
  int32_t v[5] = {0, -1, 0, -1, -1};  // count, result register, flags, hover surface, hover surface 2
  ADVfetchInts(frame, v, 5);
  if (SCRreplayGuard()) return;
  MENUcellFrame(system, MenuFrameArgs{v[0], v[1], static_cast<uint32_t>(v[2]), v[3], v[4]});
}

}  // namespace

void EXEMenuInit(ArgFrame* frame) { menuInit(MenuState, frame); }
void EXESMenuInit(ArgFrame* frame) { menuInit(SMenuState, frame); }
void EXESetMenu(ArgFrame* frame) { setItem(MenuState, frame); }
void EXESetSMenu(ArgFrame* frame) { setItem(SMenuState, frame); }
void EXEMenuCSet(ArgFrame* frame) { addActive(MenuState, frame); }
void EXESMenuCSet(ArgFrame* frame) { addActive(SMenuState, frame); }
void EXEMenuCReset(ArgFrame* frame) { removeActive(MenuState, frame); }
void EXESMenuCReset(ArgFrame* frame) { removeActive(SMenuState, frame); }
void EXEMenuStsGet(ArgFrame* frame) { statusGet(MenuState, frame); }
void EXESMenuStsGet(ArgFrame* frame) { statusGet(SMenuState, frame); }
void EXEMenuStsSet(ArgFrame* frame) { statusSet(MenuState, frame); }
void EXESMenuStsSet(ArgFrame* frame) { statusSet(SMenuState, frame); }
void EXEMenu(ArgFrame* frame) { menuFrame(false, frame); }
void EXESMenu(ArgFrame* frame) { menuFrame(true, frame); }

void EXESetMenuRect(ArgFrame* frame) {
  int32_t v[4] = {0, 0, 0, 0};  // x, y, width, height
  ADVfetchInts(frame, v, 4);
  if (SCRreplayGuard()) return;
  MenuState.rect[0] = v[0];
  MenuState.rect[1] = v[1];
  // The record holds edges, not sizes: x 100 with width 50 stores a right edge of 150.
  MenuState.rect[2] = ARIadd(v[0], v[2]);
  MenuState.rect[3] = ARIadd(v[1], v[3]);
}
