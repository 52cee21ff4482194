// The keep list of surfaces whose contents a game load rebuilds: the display
// layer searches it to log how those surfaces are made; the keep-list
// commands of the game systems fill it.
#pragma once
#include <cstdint>

inline constexpr int SurfKeepEntries = 80;
// Each entry is 0 (free) or a surface slot number + 1.
extern int32_t SurfRestoreList[SurfKeepEntries];
