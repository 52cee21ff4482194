// The number scanner of the script compiler and the data-table readers.
#pragma once
#include <cstdint>

// Reads a number as a 32-bit strtol in base 0 would ("0x" hexadecimal, a
// leading "0" octal, else decimal; no sign), falling back to the unsigned
// reading on overflow (all ones when even that overflows): returns the
// cursor where strtol stops, p itself when no digit is read.
const char* NUMscan(const char* p, const char* end, uint32_t* value);
