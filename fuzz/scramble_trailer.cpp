// Unscrambles arbitrary blocks, and checks scramble -> unscramble round trips.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/files/scramble.h"
#include "platform/files/scramble_settings.h"

// Takes an input of up to 1 MiB twice under one key setting: as a scrambled block, which may be
// refused but must not grow if accepted, then as plain data, which must return with the same
// length and bytes. The seeds are blocks scrambled under that same setting.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  FILEsetKeyMode(0);
  FILEsetKey(ScrambleStartKey);
  std::vector<uint8_t> block(data, data + size);
  uint32_t n = static_cast<uint32_t>(size);
  if (FILEunscramble(block.data(), &n, 0) && n > size) __builtin_trap();

  // Round trip of the same bytes taken as plain data.
  const uint32_t plain = static_cast<uint32_t>(size);
  std::vector<uint8_t> buf(data, data + size);
  // Scrambling works in place, so the buffer needs its full scrambled size beforehand.
  buf.resize(FILEscrambledSize(plain));
  uint32_t t = plain;
  if (!FILEscramble(buf.data(), &t, 0, static_cast<uint32_t>(buf.size()))) __builtin_trap();
  if (!FILEunscramble(buf.data(), &t, 1) || t != plain) __builtin_trap();
  // An empty input may have a null pointer, which memcmp must not get even for zero bytes.
  if (plain && std::memcmp(buf.data(), data, plain) != 0) __builtin_trap();
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  FILEsetKeyMode(0);
  FILEsetKey(ScrambleStartKey);
  for (uint32_t n : {0u, 1u, 5u, 64u, 301u}) {
    std::vector<uint8_t> b(FILEscrambledSize(n));
    // Values wrap at 256: byte 20 is 260, stored as 4.
    for (uint32_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 13);
    uint32_t s = n;
    FILEscramble(b.data(), &s, 0, static_cast<uint32_t>(b.size()));
    out.push_back(b);
  }
}
