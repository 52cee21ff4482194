// The game's keep list: the surfaces whose contents a game load rebuilds.
#pragma once
#include <cstdint>

inline constexpr int SurfKeepEntries = 80;
// Each entry is 0 (free) or a surface slot number + 1.
extern int32_t SurfRestoreList[SurfKeepEntries];
