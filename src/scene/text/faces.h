// The face tables of the message text: the per-group face modes and the
// face conversion words a saved page keeps.
#pragma once
#include <cstdint>

inline constexpr int FaceConvWords = 12, FaceModeCount = 16;
extern int32_t FaceConvTable[FaceConvWords];
static_assert(sizeof(FaceConvTable) == 48);
