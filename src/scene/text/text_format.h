// The printers' formatter: a printf-like format cut into chunks, each from a
// "%" to the next (a "%%" never starts or ends one and prints one "%"),
// every chunk formatted whole by the wsprintf rules. A chunk whose
// conversion is none of c, d, i, s, u, x, X prints nothing and takes no
// value. At most 1023 bytes per chunk and 4095 in all, cut between
// characters.
#pragma once
#include <cstddef>
#include <cstdint>

// The values the directives take, by position; a missing one is 0 or "".
struct TextFormatValues {
  virtual ~TextFormatValues() = default;
  virtual int32_t number(int index) const = 0;
  // Writes at most capacity - 1 bytes and the terminator.
  virtual void text(int index, char* out, size_t capacity) const = 0;
};

inline constexpr size_t TextFormatMax = 4096;      // with the terminator
inline constexpr size_t TextFormatChunkMax = 1024;  // with the terminator

// Script operands as the argument fetchers read them: a string constant is
// no number, a float constant no string; registers are read within the file.
struct ScriptOp;
struct ScriptOperandValues : TextFormatValues {
  const ScriptOp* ops;
  int count;
  ScriptOperandValues(const ScriptOp* o, int n) : ops(o), count(n) {}
  int32_t number(int index) const override;
  void text(int index, char* out, size_t capacity) const override;
};

// Formats into out[TextFormatMax]; returns the length.
size_t TXTformat(const char* format, const TextFormatValues& values, char* out);

// A typed value of TXTprintA's list.
struct TextArg {
  bool isText;
  int32_t number;
  const char* text;
  TextArg(int32_t n) : isText(false), number(n), text(nullptr) {}
  TextArg(const char* s) : isText(true), number(0), text(s) {}
};
