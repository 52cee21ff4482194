// The cell menu's state that a saved page keeps, so that a menu open at the
// page start reappears after a load. The run words are not saved.
#pragma once
#include <cstdint>

inline constexpr int MenuItemCount = 32;

struct MenuStateRecord {
  int32_t itemCells[MenuItemCount];
  int32_t itemValues[MenuItemCount];   // 0: the item takes no part
  int32_t activeCells[MenuItemCount];  // at most 16 filled
  int32_t activeCount;
  uint32_t itemStatus[MenuItemCount];  // 31 defined, 30 disabled, 27 always shown, ...
  int32_t rect[4];                     // left, top, right, bottom
};
static_assert(sizeof(MenuStateRecord) == 532);

extern MenuStateRecord MenuState;
