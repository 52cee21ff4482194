// Register commands: set, fill, copy, compute, numbers and paths as text,
// data files, and the stopwatch.
#include "script/commands/register_cmds.h"

#include <iconv.h>

#include <algorithm>

#include <cstring>
#include <string>

#include "shared/environment.h"
#include "shared/pacing.h"
#include "script/commands/handlers.h"
#include "shared/registers.h"
#include "script/vm/vm.h"
#include "shared/arith.h"
#include "shared/sjis.h"

namespace {

// The whole register file in bytes, four to a register. With registers 0-4999 that is 20000, the
// most text a store can ever hold.
constexpr int TextBytes = RegisterCount * 4;

// Reinterprets the bits and converts nothing: 0x3F800000 becomes 1.0f. Going through memcpy avoids
// the undefined aliasing of a pointer cast.
float bitsToFloat(int32_t v) {
  float f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}
int32_t floatToBits(float f) {
  int32_t v;
  std::memcpy(&v, &f, sizeof v);
  return v;
}

}  // namespace

// dst is checked before the subtraction, so RegisterCount - dst is at least 1 and the cut cannot
// bring n down to 0. For dst 4998 and n 10, n becomes 2. On failure n keeps its value.
int SCRstoreRange(int32_t dst, int32_t* n) {
  if (!n || !REGvalid(dst) || *n < 1) return 0;
  if (*n > RegisterCount - dst) *n = RegisterCount - dst;
  return 1;
}

void SCRregStore(int32_t dst, int32_t n, const char* text, size_t length) {
  if (!SCRstoreRange(dst, &n)) return;
  unsigned char* out = REGbytes(dst);
  // With n 2 the room is 8 bytes, so at most 7 bytes of text go in. A two-byte character that
  // would need the eighth byte is left out whole. A null text stores an empty string.
  const size_t room = static_cast<size_t>(n) * 4;
  const size_t len = text ? SJIScutLength(text, length, room - 1) : 0;
  // memmove, because the text may overlap the destination registers.
  if (len) std::memmove(out, text, len);
  out[len] = 0;
  // Bytes between the terminator and this last one keep their old contents.
  out[room - 1] = 0;
}

// ---- set, fill, copy ----

void EXERegSet(ArgFrame* frame) {
  int32_t dst = -1;
  SCRgetInt(frame, &dst);
  // The counter has 64 bits so that a dst near the int32 limit cannot overflow. A value aimed
  // outside the register file is still read, then dropped: dst -1 with three values loses the
  // first and sets registers 0 and 1.
  for (int64_t reg = dst; frame->cursor < frame->count; ++reg) {
    int32_t v = 0;
    SCRgetInt(frame, &v);
    if (reg >= 0 && reg < RegisterCount) REGset(static_cast<int>(reg), v);
  }
}

void EXERegFill(ArgFrame* frame) {
  int32_t dst = -1, n = 0, value = 0;
  SCRgetInt(SCRgetInt(SCRgetInt(frame, &dst), &n), &value);
  // Set before the range check, so an early return also leaves ArgCursor behind the arguments that
  // were read. The handlers below keep the same order.
  ArgCursor = frame->cursor;
  if (!SCRstoreRange(dst, &n)) return;
  for (int32_t i = 0; i < n; ++i) RegisterFile[dst + i] = value;
}

// Because registers already written are read again, dst 1, src 0 and n 3 with 7 in register 0
// leaves 7 in registers 0 to 3.
void EXERegCopy(ArgFrame* frame) {
  int32_t dst = -1, src = -1, n = 0;
  SCRgetInt(SCRgetInt(SCRgetInt(frame, &dst), &src), &n);
  ArgCursor = frame->cursor;
  if (!SCRstoreRange(dst, &n)) return;
  // Ascending, one register at a time: an overlapping copy repeats values.
  for (int32_t i = 0; i < n; ++i) {
    // Computed in 64 bits so that a large src cannot overflow. A source outside the register file
    // is not skipped: its destination register becomes 0.
    const int64_t from = static_cast<int64_t>(src) + i;
    RegisterFile[dst + i] = from >= 0 && from < RegisterCount ? RegisterFile[from] : 0;
  }
}

// ---- RegCalc ----

namespace {

// One side of a RegCalc. For kind 3, number is the raw value itself; for the other kinds it is an
// index into the chosen table.
struct CalcOperand {
  int kind;  // 1 work, 2 local, 3 immediate, other RegisterFile
  // The 32 bits are a float's bit pattern, not an integer.
  bool isFloat;
  int32_t number;
};

// Reads the raw 32 bits of an operand; 0 outside its table.
int32_t calcRead(const CalcOperand& o) {
  switch (o.kind) {
    case 1: return CurrentTask && o.number >= 0 && o.number < 4 ? CurrentTask->work[o.number] : 0;
    case 2: return SCRgetLocal(o.number);
    case 3: return o.number;
    default: return REGget(o.number);
  }
}

// The counterpart of calcRead. A result aimed at an immediate or at a work slot outside 0-3 is
// discarded without an error.
void calcWrite(const CalcOperand& o, int32_t bits) {
  switch (o.kind) {
    case 1:
      if (CurrentTask && o.number >= 0 && o.number < 4) CurrentTask->work[o.number] = bits;
      break;
    case 2: SCRsetLocal(o.number, bits); break;
    case 3: break;
    default: REGset(o.number, bits); break;
  }
}

// A double holds every int32 exactly, so both calculation paths can share this. NaN compares false
// twice and gives 0.
int32_t signOf(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

}  // namespace

// The op word packs the code in bits 0-7, B's kind in bits 16-19 and its float flag in bit 20, A's
// kind in bits 24-27 and its float flag in bit 28. So 0x00030010 adds the immediate b to register
// a. The result goes back to A.
void EXERegCalc(ArgFrame* frame) {
  int32_t a = 0, b = 0, op = 0;
  SCRgetInt(SCRgetInt(SCRgetInt(frame, &a), &b), &op);
  ArgCursor = frame->cursor;
  const uint32_t word = static_cast<uint32_t>(op);
  const CalcOperand oa{static_cast<int>((word >> 24) & 0xF), (word & 0x10000000u) != 0, a};
  const CalcOperand ob{static_cast<int>((word >> 16) & 0xF), (word & 0x00100000u) != 0, b};
  const int code = static_cast<int>(word & 0xFF);
  // Both sides are read before anything is written, so a and b may name the same register.
  const int32_t ra = calcRead(oa), rb = calcRead(ob);

  if (!oa.isFloat && !ob.isFloat) {
    int32_t r = ra;
    switch (code) {
      case 0x00: r = rb; break;
      case 0x01: r = ra | rb; break;
      case 0x02: r = ra & ~rb; break;
      case 0x03: r = ra & rb; break;
      case 0x04: r = ra ^ rb; break;
      case 0x10: r = ARIadd(ra, rb); break;
      case 0x11: r = ARIsub(ra, rb); break;
      // With two integers these codes agree. Once a float is involved, 0x12 multiplies as doubles
      // and 0x22 multiplies the truncated integers.
      case 0x12:
      case 0x22: r = ARImul(ra, rb); break;
      case 0x13: r = ARIdiv(ra, rb); break;
      case 0x14: r = ARImod(ra, rb); break;
      // The casts make the division unsigned: -2 enters as 4294967294.
      case 0x23: r = static_cast<int32_t>(ARIudiv(static_cast<uint32_t>(ra), static_cast<uint32_t>(rb))); break;
      case 0x80: r = signOf(rb); break;
      // An unknown code leaves A unwritten.
      default: return;
    }
    calcWrite(oa, r);
    return;
  }

  // At least one float: values as doubles, integer codes on truncated values.
  const double fa = oa.isFloat ? bitsToFloat(ra) : ra;
  const double fb = ob.isFloat ? bitsToFloat(rb) : rb;
  const int32_t ia = oa.isFloat ? ARIftoi(fa) : ra;
  const int32_t ib = ob.isFloat ? ARIftoi(fb) : rb;
  // Tells which of fr and ir holds the result; A's own type decides later how it is stored.
  // Integer 7 times float 2.5 puts 17.5 in fr, which an integer A receives through ARIftoi.
  bool isFloatResult = false;
  double fr = 0;
  int32_t ir = 0;
  switch (code) {
    case 0x00: isFloatResult = true; fr = fb; break;
    case 0x01: ir = ia | ib; break;
    case 0x02: ir = ia & ~ib; break;
    case 0x03: ir = ia & ib; break;
    case 0x04: ir = ia ^ ib; break;
    case 0x10: isFloatResult = true; fr = fa + fb; break;
    case 0x11: isFloatResult = true; fr = fa - fb; break;
    case 0x12: isFloatResult = true; fr = fa * fb; break;
    // A zero divisor, including -0.0, gives 0 instead of infinity or NaN, which would otherwise
    // end up in a register.
    case 0x13: isFloatResult = true; fr = fb == 0 ? 0 : fa / fb; break;
    case 0x14: ir = ARImod(ia, ib); break;
    case 0x22: ir = ARImul(ia, ib); break;
    case 0x23: ir = static_cast<int32_t>(ARIudiv(static_cast<uint32_t>(ia), static_cast<uint32_t>(ib))); break;
    // Taken from fb rather than ib, so that 0.5 counts as positive and not as 0.
    case 0x80: ir = signOf(fb); break;
    default: return;
  }
  // An integer result stored in a float operand is rounded to float precision: 16777217 becomes
  // 16777216.
  if (oa.isFloat)
    calcWrite(oa, floatToBits(static_cast<float>(isFloatResult ? fr : static_cast<double>(ir))));
  else
    calcWrite(oa, isFloatResult ? ARIftoi(fr) : ir);
}

// ---- text into registers ----

void EXERegSetStr(ArgFrame* frame) {
  static char text[TextBytes];
  int32_t dst = -1, n = 0;
  // The buffer is static and still holds the last call's text, which strlen would measure if
  // nothing new were written.
  text[0] = 0;
  SCRgetStr(SCRgetInt(SCRgetInt(frame, &dst), &n), text, sizeof text);
  ArgCursor = frame->cursor;
  SCRregStore(dst, n, text, std::strlen(text));
}

void EXERegSetNum(ArgFrame* frame) {
  int32_t dst = -1, n = 0, fullWidth = 0, width = 0, radix = 10, isSigned = 0, value = 0;
  SCRgetInt(SCRgetInt(SCRgetInt(SCRgetInt(SCRgetInt(SCRgetInt(SCRgetInt(frame, &dst), &n), &fullWidth), &width),
                                &radix), &isSigned), &value);
  ArgCursor = frame->cursor;
  if (!SCRstoreRange(dst, &n)) return;
  std::string text;
  if (radix >= 2 && radix <= 36) {
    // A minus sign needs radix 10, the signed flag and a width that is not negative. Otherwise the
    // 32 bits print as unsigned: -1 in radix 16 is "ffffffff", and in radix 10 with width -12 it
    // is "004294967295".
    const bool negative = width >= 0 && isSigned != 0 && radix == 10 && value < 0;
    // Negating as unsigned keeps -2147483648 defined; it yields 2147483648.
    uint32_t u = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // The body runs at least once, so 0 prints as "0".
    do {
      const uint32_t d = u % static_cast<uint32_t>(radix);
      text.insert(text.begin(), static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10));
      u /= static_cast<uint32_t>(radix);
    } while (u != 0);
    if (negative) text.insert(text.begin(), '-');
    // Padding past what n registers hold would be cut anyway.
    const int64_t w = width < 0 ? -static_cast<int64_t>(width) : width;
    // w has 64 bits, so even width -2147483648 can be negated before it is capped here.
    const size_t target = static_cast<size_t>(w < TextBytes ? w : TextBytes);
    // A negative width pads with zeros, a positive one with spaces in front of any sign: -42 at
    // width 6 gives three spaces and "-42". Zeros cannot land before a minus sign, since a
    // negative width rules the sign out.
    if (text.size() < target) text.insert(text.begin(), target - text.size(), width < 0 ? '0' : ' ');
    // Each character becomes a two-byte one, lead byte first: "7" turns into 0x8256. The width was
    // applied before this, so it counts characters and the byte length doubles.
    if (fullWidth == 1) {
      std::string wide;
      for (const char ch : text) {
        unsigned code = 0;
        if (ch >= '0' && ch <= '9') code = 0x824F + (ch - '0');
        else if (ch >= 'A' && ch <= 'Z') code = 0x8260 + (ch - 'A');
        else if (ch >= 'a' && ch <= 'z') code = 0x8281 + (ch - 'a');
        else if (ch == '-') code = 0x817C;
        else if (ch == ' ') code = 0x8140;
        wide.push_back(static_cast<char>(code >> 8));
        wide.push_back(static_cast<char>(code & 0xFF));
      }
      text.swap(wide);
    }
  }
  // A radix outside 2-36 arrives here with no text and stores an empty string.
  SCRregStore(dst, n, text.data(), text.size());
}

namespace {

// The folder a path code names, or null.
const char* folderOf(uint32_t code, bool* wide) {
  *wide = (code & 0x80000000u) != 0;
  // Bit 31 asks for UTF-16 text. Above 0xFF such codes must match exactly, while plain codes go by
  // range: 0x123 names ProgramFolder, 0x80000123 names nothing.
  if (*wide) {
    const uint32_t c = code & 0x7FFFFFFFu;
    if (c <= 0xFF) return CurrentFolder;
    switch (c) {
      case 0x100: return ProgramFolder;
      case 0x200: return WritableFolder;
      case 0x300: return ModuleFolder;
      case 0x400: return AltFolder;
      default: return nullptr;
    }
  }
  if (code <= 0xFF) return CurrentFolder;
  if (code <= 0x1FF) return ProgramFolder;
  if (code <= 0x2FF) return WritableFolder;
  if (code <= 0x3FF) return ModuleFolder;
  return code == 0x400 ? AltFolder : nullptr;
}

// CP932 to UTF-16LE bytes; false when the text does not convert.
bool toUtf16(const char* text, std::string* out) {
  iconv_t cd = iconv_open("UTF-16LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  const size_t inLen = strnlen(text, PathSize);
  std::string in(text, inLen);
  // Two bytes for each input byte are enough, as a single byte or a two-byte pair becomes one
  // UTF-16 unit.
  out->assign(inLen * 2 + 4, '\0');
  char* src = in.data();
  char* dst = out->data();
  size_t inLeft = in.size(), outLeft = out->size();
  const size_t r = iconv(cd, &src, &inLeft, &dst, &outLeft);
  // Closed before the result is looked at, so that the failure path releases the descriptor too.
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return false;
  // iconv has lowered outLeft by what it wrote. Three ASCII letters get 10 bytes, leave 4 and end
  // at 6.
  out->resize(out->size() - outLeft);
  return true;
}

}  // namespace

void EXERegSetPath(ArgFrame* frame) {
  // The default code -1 has bit 31 set and matches no folder, so nothing is stored.
  int32_t dst = -1, n = 0, code = -1;
  SCRgetInt(SCRgetInt(SCRgetInt(frame, &dst), &n), &code);
  ArgCursor = frame->cursor;
  bool wide = false;
  const char* folder = folderOf(static_cast<uint32_t>(code), &wide);
  if (!folder || !SCRstoreRange(dst, &n)) return;
  if (!wide) {
    SCRregStore(dst, n, folder, strnlen(folder, PathSize));
    return;
  }
  std::string units;
  // A failed conversion stores an empty string rather than leaving the old contents in place.
  if (!toUtf16(folder, &units)) units.clear();
  // Whole units that leave room for a two-byte terminator; never half a pair.
  const size_t room = static_cast<size_t>(n) * 4;
  size_t len = units.size() < room - 2 ? units.size() : (room - 2) & ~size_t{1};
  if (len >= 2 && len < units.size()) {
    // Little-endian units keep their high byte second. 0xD8-0xDB there marks the first half of a
    // surrogate pair whose second half was cut off, so that unit goes too.
    const unsigned hi = static_cast<unsigned char>(units[len - 1]);
    if (hi >= 0xD8 && hi <= 0xDB) len -= 2;
  }
  unsigned char* out = REGbytes(dst);
  std::memcpy(out, units.data(), len);
  out[len] = 0;
  out[len + 1] = 0;
  out[room - 1] = 0;
}

// ---- strings in registers ----

namespace {

// The register string at src, bounded by the end of the register file.
std::string registerString(int32_t src) {
  const char* p = reinterpret_cast<const char*>(REGbytes(src));
  if (!p) return {};
  return std::string(p, strnlen(p, REGbytesLeft(src)));
}

// A lead byte at the very end counts as one byte, so a walk by this length never steps past the
// string.
size_t charLength(const std::string& s, size_t i) {
  return SJISisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

}  // namespace

void EXERegStrLen(ArgFrame* frame) {
  int32_t dst = -1, src = -1;
  SCRgetInt(SCRgetInt(frame, &dst), &src);
  ArgCursor = frame->cursor;
  if (!REGvalid(dst) || !REGvalid(src)) return;
  // Counts bytes, not characters: a two-byte character adds 2.
  RegisterFile[dst] = static_cast<int32_t>(registerString(src).size());
}

void EXERegStrCut(ArgFrame* frame) {
  int32_t dst = -1, n = 0, src = -1, mode = 0, start = 0, length = 0;
  SCRgetInt(SCRgetInt(SCRgetInt(SCRgetInt(SCRgetInt(SCRgetInt(frame, &dst), &n), &src), &mode), &start), &length);
  ArgCursor = frame->cursor;
  if (!SCRstoreRange(dst, &n)) return;
  // A copy, so dst may overlap src without disturbing the text being cut.
  const std::string s = registerString(src);
  const size_t capacity = static_cast<size_t>(n) * 4 - 1;
  // Summed in 64 bits against overflow. A negative start uses up part of the length: start -2 with
  // length 5 selects positions 0 to 2. A length of 0 or less selects nothing.
  const int64_t from = start, to = static_cast<int64_t>(start) + length;  // [from, to)
  std::string out;
  auto take = [&](const char* p, size_t len) {
    if (out.size() + len <= capacity) out.append(p, len);
  };
  // Mode 0 picks single bytes and may split a two-byte character. Modes 1 and 2 also count bytes
  // but take whole characters, 0x100 counts characters and 0x200 counts lines. Another mode stores
  // an empty string.
  if (mode == 0) {
    for (size_t i = 0; i < s.size(); ++i)
      if (static_cast<int64_t>(i) >= from && static_cast<int64_t>(i) < to) take(&s[i], 1);
  } else if (mode == 1 || mode == 2 || mode == 0x100 || mode == 0x200) {
    int64_t k = 0, line = 0;
    for (size_t i = 0; i < s.size(); ++k) {
      const size_t len = charLength(s, i);
      const int64_t first = static_cast<int64_t>(i), last = first + static_cast<int64_t>(len) - 1;
      bool selected = false;
      if (mode == 0x100) {
        selected = k >= from && k < to;
      } else if (mode == 0x200) {
        if (s[i] == '\n') {
          ++line;
        } else {
          selected = line >= from && line < to;
        }
      } else {
        // Both bytes of a character must lie in the range: one at bytes 3-4 is left out when the
        // range ends before 4.
        selected = first >= from && last < to;
      }
      if (selected) take(&s[i], len);
      i += len;
    }
  }
  unsigned char* dstBytes = REGbytes(dst);
  std::memcpy(dstBytes, out.data(), out.size());
  dstBytes[out.size()] = 0;
}

void EXERegStrEsc(ArgFrame* frame) {
  int32_t reg = -1;
  SCRgetInt(frame, &reg);
  ArgCursor = frame->cursor;
  if (!REGvalid(reg)) return;
  constexpr size_t WorkBytes = 4096;
  const std::string s = registerString(reg);
  // The bound is the end of the register file, not the old string's length. Doubling a backslash
  // lengthens the text, so it can run into the registers that follow: three bytes filling one
  // register with their terminator become four, and the terminator moves to the next register.
  const size_t limit = std::min(WorkBytes, REGbytesLeft(reg)) - 1;
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const size_t len = charLength(s, i);
    // The walk goes character by character because 0x5C can also be the trail byte of a two-byte
    // character, which must not be doubled.
    const bool backslash = len == 1 && s[i] == '\\';
    const size_t need = backslash ? 2 : len;
    // Stops before a character that does not fit, so a doubled backslash is never stored by half.
    if (out.size() + need > limit) break;
    out.append(&s[i], len);
    if (backslash) out.push_back('\\');
    i += len;
  }
  unsigned char* dst = REGbytes(reg);
  std::memcpy(dst, out.data(), out.size());
  dst[out.size()] = 0;
}

// ---- the stopwatch ----

void EXEDebugT(ArgFrame* frame) {
  // One stopwatch serves every caller: a call gets the time since the last call that passed the
  // guard, whichever register that one named.
  static bool started = false;
  static int32_t last = 0;
  int32_t reg = -1;
  SCRgetInt(frame, &reg);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  const int32_t now = TIMERnowMs(&ClockState);
  // The first call only starts the measurement, with both times equal.
  if (!started) {
    started = true;
    last = now;
  }
  const int32_t elapsed = ARIdiff(static_cast<uint32_t>(now), static_cast<uint32_t>(last));
  // Moved even when the register is invalid, so such a call restarts the measurement without
  // storing it.
  last = now;
  if (REGvalid(reg)) RegisterFile[reg] = elapsed;
}
