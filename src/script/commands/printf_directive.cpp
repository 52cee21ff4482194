/*
 * Parses one printf-style conversion and renders one value for it. SCRreadDirective fills a
 * PrintDirective, stopping at the type character, and SCRconvertDirective turns that with a number
 * or text into the output. Sign or radix prefix and digits are built apart, so that zero padding
 * can go between them.
 */
#include "script/commands/printf_directive.h"

#include "shared/sjis.h"

namespace {

// Digits not starting with 0; large values saturate (the output is cut anyway).
size_t readNumber(const char*& p, size_t limit) {
  size_t v = 0;
  if (*p < '1' || *p > '9') return 0;
  while (*p >= '0' && *p <= '9') {
    // Digits beyond the limit are still skipped, so parsing stays in step: with limit 100, "12345"
    // gives 123.
    if (v < limit) v = v * 10 + static_cast<size_t>(*p - '0');
    ++p;
  }
  return v;
}

std::string digits(uint32_t u, unsigned radix, bool upper) {
  std::string s;
  // The loop runs at least once, so 0 gives "0" and not an empty string.
  do {
    const unsigned d = u % radix;
    s.insert(s.begin(), static_cast<char>(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10));
    u /= radix;
  } while (u != 0);
  return s;
}

}  // namespace

const char* SCRreadDirective(const char* p, PrintDirective* d, size_t limit) {
  *d = PrintDirective{};
  if (*p == '-') d->left = true, ++p;
  if (*p == '#') d->alternate = true, ++p;
  if (*p == '0') d->zero = true, ++p;
  d->width = readNumber(p, limit);
  if (*p == '.') {
    ++p;
    d->hasPrecision = true;
    d->precision = readNumber(p, limit);
  }
  d->type = *p;
  return p;
}

std::string SCRconvertDirective(const PrintDirective& d, int32_t value, const std::string& text) {
  std::string prefix, body;
  switch (d.type) {
    case 'd':
    case 'i':
      if (value < 0) prefix = "-";
      // Negating as unsigned also works for the lowest int32_t, which gives 2147483648.
      body = digits(value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value), 10, false);
      break;
    case 'u': body = digits(static_cast<uint32_t>(value), 10, false); break;
    case 'x':
    case 'X':
      if (d.alternate) prefix = d.type == 'x' ? "0x" : "0X";
      body = digits(static_cast<uint32_t>(value), 16, d.type == 'X');
      break;
    case 'c': body.assign(1, static_cast<char>(value & 0xFF)); break;
    case 's':
      body = text;
      if (d.hasPrecision) body.resize(SJIScutLength(body.data(), body.size(), d.precision));
      break;
    default: break;
  }
  // Precision zeros join the body before the width is applied: -5 with width 8, precision 3 and
  // the zero flag has body "005" and gives "-0000005".
  if (d.hasPrecision && d.type != 's' && d.type != 'c' && body.size() < d.precision)
    body.insert(body.begin(), d.precision - body.size(), '0');
  const size_t used = prefix.size() + body.size();
  if (d.width <= used) return prefix + body;
  const size_t pad = d.width - used;
  // Left alignment is tested first and so overrides the zero flag.
  if (d.left) return prefix + body + std::string(pad, ' ');
  if (d.zero) return prefix + std::string(pad, '0') + body;
  return std::string(pad, ' ') + prefix + body;
}
