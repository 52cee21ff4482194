// The register file of script variables: 5000 signed 32-bit cells, also
// readable as floats. A string lies in place over consecutive registers
// (n registers hold at most 4n - 1 bytes and the terminating zero), bytes in
// memory order. The low registers are the engine's system variables.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

inline constexpr int RegisterCount = 5000;

extern int32_t RegisterFile[RegisterCount];

inline bool REGvalid(int n) { return n >= 0 && n < RegisterCount; }

// Bounds-checked access: reads outside the file give 0, writes are ignored.
inline int32_t REGget(int n) { return REGvalid(n) ? RegisterFile[n] : 0; }
inline void REGset(int n, int32_t v) {
  if (REGvalid(n)) RegisterFile[n] = v;
}
inline float REGgetFloat(int n) {
  float f = 0.0f;
  if (REGvalid(n)) std::memcpy(&f, &RegisterFile[n], sizeof f);
  return f;
}
inline void REGsetFloat(int n, float f) {
  if (REGvalid(n)) std::memcpy(&RegisterFile[n], &f, sizeof f);
}

// The bytes of the register file from register n to the end of the file, and
// how many there are (0 for an invalid n).
inline unsigned char* REGbytes(int n) { return REGvalid(n) ? reinterpret_cast<unsigned char*>(&RegisterFile[n]) : nullptr; }
inline size_t REGbytesLeft(int n) { return REGvalid(n) ? static_cast<size_t>(RegisterCount - n) * 4 : 0; }

void REGclearAll();
