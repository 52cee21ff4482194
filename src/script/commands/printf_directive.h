// The engine's own reading of one printf-style directive, shared by the
// register formatter and the text printers: "-", "#" and "0" flags, a width,
// a precision and a conversion character, converted by the wsprintf rules.
// A script's format never reaches a printf function.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct PrintDirective {
  bool left = false, alternate = false, zero = false;
  size_t width = 0;
  bool hasPrecision = false;
  size_t precision = 0;
  char type = 0;  // 0 at the end of the format
};

// Reads the directive after its "%"; returns where the conversion character
// is (not taken). Widths and precisions saturate at `limit`.
const char* SCRreadDirective(const char* p, PrintDirective* d, size_t limit);
// One conversion: sign or prefix, precision digits, then width padding
// (zeros after the sign or prefix). `text` serves "%s" (cut between
// characters by the precision).
std::string SCRconvertDirective(const PrintDirective& d, int32_t value, const std::string& text);
