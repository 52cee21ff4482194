// RegPrintf: the engine's own reading of a printf-style format. The script's
// format text is parsed here and never reaches a printf function.
#include <cstring>
#include <string>

#include "script/commands/handlers.h"
#include "script/commands/printf_directive.h"
#include "script/commands/register_cmds.h"
#include "script/modules.h"
#include "shared/registers.h"
#include "script/script_op.h"
#include "script/vm/vm.h"
#include "shared/arith.h"
#include "shared/sjis.h"

namespace {

constexpr size_t WorkBytes = 1024;  // format and output, each with its terminator
constexpr int MaxArgs = 16;

float bitsToFloat(uint32_t v) {
  float f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}

// An argument as an integer; false for a kind that is not one.
bool argInt(const ScriptOp& op, int32_t* out) {
  switch (op.kind) {
    case OpInt: *out = static_cast<int32_t>(op.value); return true;
    case OpFloat: *out = ARIftoi(bitsToFloat(op.value)); return true;
    case OpGlobalRef:
    case OpGlobalFloat:
    case OpLocalRef:
    case OpLocalFloat: *out = SCRreadRef(op); return true;
    default: return false;
  }
}

std::string registerString(int32_t n) {
  const char* p = reinterpret_cast<const char*>(REGbytes(n));
  return p ? std::string(p, strnlen(p, REGbytesLeft(n))) : std::string();
}

// An argument as a string; false for a kind that is not one.
bool argStr(const ScriptOp& op, std::string* out) {
  switch (op.kind) {
    case OpString: {
      const ScriptSlot* s = SCRslotRecord(CurrentModule);
      out->clear();
      if (s && s->pool && op.value < s->poolSize) out->assign(s->pool + op.value, strnlen(s->pool + op.value, s->poolSize - op.value));
      return true;
    }
    case OpInt: *out = registerString(static_cast<int32_t>(op.value)); return true;
    case OpFloat: *out = registerString(ARIftoi(bitsToFloat(op.value))); return true;
    case OpGlobalRef:
    case OpGlobalFloat: *out = registerString(REGget(static_cast<int32_t>(op.value))); return true;
    case OpLocalRef:
    case OpLocalFloat: *out = registerString(SCRgetLocal(static_cast<int32_t>(op.value))); return true;
    default: return false;
  }
}

// Appends within the output's room, cut between characters.
void append(std::string* out, const char* p, size_t n) {
  const size_t room = WorkBytes - 1 - out->size();
  const size_t len = SJIScutLength(p, n, room);
  out->append(p, len);
}

// Where the text from p runs to: the next "%" or the end (pairs kept whole).
const char* pieceEnd(const char* p) {
  while (*p && *p != '%') p += SJISisLead(static_cast<unsigned char>(*p)) && p[1] ? 2 : 1;
  return p;
}

}  // namespace

std::string SCRformatRegText(const char* format, const ScriptOp* args, int argCount) {
  char fmt[WorkBytes];
  const char* f = format ? format : "";
  const size_t flen = SJIScutLength(f, std::strlen(f), WorkBytes - 1);
  std::memcpy(fmt, f, flen);
  fmt[flen] = 0;
  if (argCount > MaxArgs) argCount = MaxArgs;
  if (argCount < 0) argCount = 0;

  std::string out;
  const char* p = fmt;
  const char* e = pieceEnd(p);
  append(&out, p, static_cast<size_t>(e - p));
  p = e;
  int next = 0;
  while (*p == '%' && out.size() < WorkBytes - 1) {
    ++p;
    if (*p == '%') {  // "%%" is a literal "%", followed by its piece's text
      e = pieceEnd(p + 1);
      append(&out, p, static_cast<size_t>(e - p));
      p = e;
      continue;
    }
    PrintDirective spec;
    p = SCRreadDirective(p, &spec, WorkBytes * 2);
    const bool isInt = spec.type && std::strchr("diuxXc", spec.type);
    const bool isStr = spec.type == 's';
    if (spec.type) p += SJISisLead(static_cast<unsigned char>(*p)) && p[1] ? 2 : 1;
    e = pieceEnd(p);
    if (!isInt && !isStr) {  // an unknown letter drops the piece and takes no argument
      p = e;
      continue;
    }
    int32_t value = 0;
    std::string text;
    const bool ok = next < argCount && (isInt ? argInt(args[next], &value) : argStr(args[next], &text));
    if (next < argCount) ++next;
    if (ok) {
      const std::string piece = SCRconvertDirective(spec, value, text);
      append(&out, piece.data(), piece.size());
      append(&out, p, static_cast<size_t>(e - p));
    }
    p = e;
  }
  return out;
}

void EXERegPrintf(ArgFrame* frame) {
  int32_t dst = -1, n = 0;
  char format[WorkBytes] = "";
  SCRgetStr(SCRgetInt(SCRgetInt(frame, &dst), &n), format, sizeof format);
  ScriptOp args[MaxArgs];
  int count = 0;
  while (frame->cursor < frame->count && count < MaxArgs) SCRgetOp(frame, &args[count++]);
  ArgCursor = frame->cursor;
  const std::string text = SCRformatRegText(format, args, count);
  SCRregStore(dst, n, text.data(), text.size());
}
