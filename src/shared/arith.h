// Engine arithmetic shared by every module that computes on script numbers,
// times and sizes: 32-bit two's-complement wrap-around, division that never
// traps, and float-to-integer truncation without undefined behaviour.
#pragma once
#include <cmath>
#include <cstdint>

inline int32_t ARIadd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t ARIsub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t ARImul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
inline int32_t ARIneg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

// Signed division and remainder: by zero, and INT_MIN / -1, give 0.
inline int32_t ARIdiv(int32_t a, int32_t b) {
  if (b == 0 || (a == INT32_MIN && b == -1)) return 0;
  return a / b;
}
inline int32_t ARImod(int32_t a, int32_t b) {
  if (b == 0 || (a == INT32_MIN && b == -1)) return 0;
  return a % b;
}
inline uint32_t ARIudiv(uint32_t a, uint32_t b) { return b == 0 ? 0 : a / b; }
inline uint32_t ARIumod(uint32_t a, uint32_t b) { return b == 0 ? 0 : a % b; }

// Truncation toward zero; NaN and values outside the i32 range give 0x80000000.
inline int32_t ARIftoi(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The signed reading of an unsigned 32-bit difference (clock values wrap).
inline int32_t ARIdiff(uint32_t later, uint32_t earlier) { return static_cast<int32_t>(later - earlier); }
