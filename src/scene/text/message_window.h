// The message-window records whose wait-icon fields the frame composition
// reads. The message-window commands own them; the fields
// between cellId and showRestAtOnce are theirs to name.
#pragma once
#include <cstdint>

struct MessageWindow {
  int32_t cellId;  // 0 = record free
  int32_t textWords[139];
  int32_t showRestAtOnce;
  int32_t waitState;
  int32_t waitIconShown;  // non-zero: the composition draws the wait icon
  int32_t waitIconX, waitIconY;
  int32_t waitIconKind;
  int32_t waitPosFlags, waitPosX, waitPosY;
};
static_assert(sizeof(MessageWindow) == 149 * 4, "message window is 149 words");

inline constexpr int MessageWindowCount = 32;
extern MessageWindow MessageWindowTable[MessageWindowCount];

