/*
 * Works in one pass: the prefix picks the base, then digits gather in 64 bits until a character
 * that is no digit of that base.
 */
#include "shared/number_scan.h"

const char* NUMscan(const char* p, const char* end, uint32_t* value) {
  unsigned base = 10;
  if (p[0] == '0') {
    if (p + 2 < end && (p[1] == 'x' || p[1] == 'X')) {
      const unsigned char h = static_cast<unsigned char>(p[2]);
      if ((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F')) {
        base = 16;
        p += 2;
      }
    }
    // The 0 is not skipped, so "08" gives 0 and stops at the 8, and "0xg" stops at the x.
    if (base == 10) base = 8;
  }
  uint64_t v = 0;
  bool over = false;
  while (p < end) {
    const unsigned char ch = static_cast<unsigned char>(*p);
    unsigned d;
    if ((ch >= '0' && ch <= '9')) d = ch - '0';
    else if (ch >= 'a' && ch <= 'z') d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'Z') d = ch - 'A' + 10;
    else break;
    if (d >= base) break;
    v = v * base + d;
    if (v > 0xFFFFFFFFull) {
      over = true;
      v = 0x100000000ull;  // stays above the limit without growing
    }
    ++p;
  }
  *value = over ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
  return p;
}

