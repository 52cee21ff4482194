// Conversion between engine text (CP932, the Windows form of Shift-JIS, in
// which 0x5C is a backslash) and UTF-8 at the operating-system boundary.
#pragma once
#include <string>
#include <string_view>

// Converts; returns false (and the part converted so far) on an invalid sequence.
bool HOSTcp932ToUtf8(std::string_view in, std::string* out);
bool HOSTutf8ToCp932(std::string_view in, std::string* out);

// Convenience forms for display texts: invalid bytes become '?'.
std::string HOSTtoUtf8(std::string_view cp932);
std::string HOSTtoCp932(std::string_view utf8);
