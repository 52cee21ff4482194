// Constants of the data scrambler. The archives and save files of a game are
// made with these values, so they never change once a game ships.
#pragma once
#include <cstdint>

// The key the start-up hands to FILEsetKey (key mode 0).
inline constexpr uint32_t ScrambleStartKey = 0x5A3C96E1u;

// The generator behind text-derived keys (mode 1) and clock mixing (mode 2).
inline constexpr uint32_t ScrambleGenStart = 0x2F6B1D93u;
inline constexpr uint32_t ScrambleGenMultiplier = 0x0019660Du;
inline constexpr uint32_t ScrambleGenAddend = 0x3C6EF35Fu;

// The transform: one shift count for both of its shifts (1-31), and how much
// the position term drops per word.
inline constexpr uint32_t ScrambleShift = 7;
inline constexpr uint32_t ScramblePosDecrement = 0x9E3779B9u;

static_assert(ScrambleShift >= 1 && ScrambleShift <= 31);
