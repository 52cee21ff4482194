/*
 * Expands a printf-like format into a bounded buffer. TXTformat takes the text before the first
 * directive, then handles one directive with its following literal text at a time, asking a
 * TextFormatValues for the value by position. Each result passes through appendChunk, which
 * enforces both length limits. ScriptOperandValues is the value source that reads script operands.
 */
#include "scene/text/text_format.h"

#include <cstring>
#include <string>

#include "script/commands/printf_directive.h"
#include "script/script_op.h"
#include "script/vm/vm.h"
#include "shared/arith.h"
#include "shared/sjis.h"

namespace {

// A lead byte right before the terminator counts as one byte, so a walk never steps over the end.
const char* nextChar(const char* p) { return p + (SJISisLead(static_cast<unsigned char>(*p)) && p[1] ? 2 : 1); }

// Where the chunk's literal text from p ends: at the next "%" that starts a
// directive ("%%" belongs to the text).
const char* literalEnd(const char* p) {
  while (*p) {
    if (*p == '%') {
      if (p[1] != '%') return p;
      p += 2;
      continue;
    }
    p = nextChar(p);
  }
  return p;
}

// The literal text with each "%%" as one "%".
void appendLiteral(std::string* out, const char* p, const char* end) {
  while (p < end) {
    if (*p == '%' && p + 1 < end && p[1] == '%') {
      out->push_back('%');
      p += 2;
      continue;
    }
    const char* n = nextChar(p);
    if (n > end) n = end;
    out->append(p, static_cast<size_t>(n - p));
    p = n;
  }
}

// Appends a chunk's result, itself cut to the chunk limit, within the
// output's room; both cuts fall between characters.
size_t appendChunk(char* out, size_t used, const std::string& chunk) {
  // The caller must keep used at or below TextFormatMax - 1, or the unsigned room left would wrap.
  const size_t c = SJIScutLength(chunk.data(), chunk.size(), TextFormatChunkMax - 1);
  const size_t n = SJIScutLength(chunk.data(), c, TextFormatMax - 1 - used);
  std::memcpy(out + used, chunk.data(), n);
  return used + n;
}

}  // namespace

size_t TXTformat(const char* format, const TextFormatValues& values, char* out) {
  out[0] = 0;
  if (!format) return 0;
  size_t used = 0;
  const char* p = format;
  const char* e = literalEnd(p);
  std::string chunk;
  appendLiteral(&chunk, p, e);
  used = appendChunk(out, used, chunk);
  p = e;
  int next = 0;
  char text[TextFormatChunkMax];
  while (*p == '%' && used < TextFormatMax - 1) {
    PrintDirective d;
    const char* conv = SCRreadDirective(p + 1, &d, TextFormatChunkMax * 2);
    // strchr also finds the terminator, so a missing type has to be ruled out first.
    const bool known = d.type && std::strchr("cdisuxX", d.type);
    // With no conversion character there is nothing to step over, and the literal text starts at
    // conv itself.
    const char* lit = d.type ? nextChar(conv) : conv;
    e = literalEnd(lit);
    // For an unknown conversion the literal text up to the next directive is dropped too, and next
    // stays put, so the following directive gets the value.
    if (known) {
      int32_t value = 0;
      text[0] = 0;
      if (d.type == 's')
        values.text(next, text, sizeof text);
      else
        value = values.number(next);
      ++next;
      chunk = SCRconvertDirective(d, value, std::string(text, strnlen(text, sizeof text)));
      appendLiteral(&chunk, lit, e);
      used = appendChunk(out, used, chunk);
    }
    p = e;
  }
  out[used] = 0;
  return used;
}

int32_t ScriptOperandValues::number(int i) const {
  if (i < 0 || i >= count) return 0;
  const ScriptOp& op = ops[i];
  switch (op.kind) {
    case OpInt: return static_cast<int32_t>(op.value);
    case OpFloat: {
      float f;
      // The operand carries the float's bit pattern, so it is copied rather than converted.
      std::memcpy(&f, &op.value, sizeof f);
      return ARIftoi(f);
    }
    case OpGlobalRef:
    case OpGlobalFloat:
    case OpLocalRef:
    case OpLocalFloat: return SCRreadRef(op);
    default: return 0;
  }
}

void ScriptOperandValues::text(int i, char* out, size_t capacity) const {
  out[0] = 0;
  if (i >= 0 && i < count && ops[i].kind != OpFloat) SCRoperandString(ops[i], out, capacity);
}
