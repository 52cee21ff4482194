// Constants of the data scrambler. The archives and save files of a game are
// made with these values, so they never change once a game ships.
#pragma once
#include <cstdint>

// The key the start-up hands to FILEsetKey (key mode 0).
inline constexpr uint32_t ScrambleStartKey = 0x5A3C96E1u;
