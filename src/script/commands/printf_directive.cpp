#include "script/commands/printf_directive.h"

#include "shared/sjis.h"

namespace {

// Digits not starting with 0; large values saturate (the output is cut anyway).
size_t readNumber(const char*& p, size_t limit) {
  size_t v = 0;
  if (*p < '1' || *p > '9') return 0;
  while (*p >= '0' && *p <= '9') {
    if (v < limit) v = v * 10 + static_cast<size_t>(*p - '0');
    ++p;
  }
  return v;
}

std::string digits(uint32_t u, unsigned radix, bool upper) {
  std::string s;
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

std::string SCRconvertDirective(const PrintDirective& spec, int32_t value, const std::string& text) {
  std::string prefix, body;
  switch (spec.type) {
    case 'd':
    case 'i':
      if (value < 0) prefix = "-";
      body = digits(value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value), 10, false);
      break;
    case 'u': body = digits(static_cast<uint32_t>(value), 10, false); break;
    case 'x':
    case 'X':
      if (spec.alternate) prefix = spec.type == 'x' ? "0x" : "0X";
      body = digits(static_cast<uint32_t>(value), 16, spec.type == 'X');
      break;
    case 'c': body.assign(1, static_cast<char>(value & 0xFF)); break;
    case 's':
      body = text;
      if (spec.hasPrecision) body.resize(SJIScutLength(body.data(), body.size(), spec.precision));
      break;
    default: break;
  }
  if (spec.hasPrecision && spec.type != 's' && spec.type != 'c' && body.size() < spec.precision)
    body.insert(body.begin(), spec.precision - body.size(), '0');
  const size_t used = prefix.size() + body.size();
  if (spec.width <= used) return prefix + body;
  const size_t pad = spec.width - used;
  if (spec.left) return prefix + body + std::string(pad, ' ');
  if (spec.zero) return prefix + std::string(pad, '0') + body;
  return std::string(pad, ' ') + prefix + body;
}
