// The game state that a page start takes: one flat record, also the layout
// of the slot save files. Only its size and the thumbnail's place are laid
// out so far.
#pragma once
#include <cstdint>

inline constexpr int SnapshotBlockSize = 237860;
inline constexpr int SnapshotThumbnailOffset = 173060;  // 120 x 90 x 3 bytes

extern uint8_t SnapshotBlock[SnapshotBlockSize];
