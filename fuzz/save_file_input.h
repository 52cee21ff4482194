// Shared by the fuzz targets that build and read slot files: the set's magic,
// the scrambler settings the tests' files are written with, and one
// little-endian word of an image.
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/files/scramble.h"
#include "platform/files/scramble_settings.h"

inline constexpr uint8_t FuzzSlotMagic[8] = {'Q', 'A', 'R', 'N', 'S', '1', '0', '0'};

inline void FUZZsaveSettings() {
  FILEsetKeyMode(0);
  FILEsetKey(ScrambleStartKey);
  FILEsetStampMode(0);
}

inline uint32_t FUZZword(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
