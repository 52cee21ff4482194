// Shift-JIS (CP932) byte rules used by every scan and cut of engine text.
// The lead-byte ranges are fixed; the process locale is never consulted.
#pragma once
#include <cstddef>
#include <cstdint>

inline bool SJISisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Length of the longest prefix of the zero-terminated (or max-bounded) text
// `s` that has at most `maxBytes` bytes and ends between two characters.
// Characters are walked from the start, so a trail byte in the lead range is
// never mistaken for a lead byte. A lead byte right before the end of the text
// counts as one character of one byte.
inline size_t SJIScutLength(const char* s, size_t avail, size_t maxBytes) {
  size_t i = 0;
  while (i < avail && s[i] != 0) {
    size_t n = 1;
    if (SJISisLead(static_cast<unsigned char>(s[i])) && i + 1 < avail && s[i + 1] != 0) n = 2;
    if (i + n > maxBytes) break;
    i += n;
  }
  return i;
}
