// Shared by the fuzz targets that drive a script command: the input read as
// bytes and little-endian words (zeros past its end), and one call of a
// handler with integer arguments.
#pragma once
#include <cstdint>
#include <vector>

#include "script/script_op.h"
#include "script/vm/vm.h"

struct FuzzInput {
  const uint8_t* p;
  const uint8_t* end;
  bool more() const { return p < end; }
  uint8_t byte() { return p < end ? *p++ : 0; }
  int32_t word() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(byte()) << (8 * k);
    return static_cast<int32_t>(v);
  }
};

inline void FUZZrunCommand(void (*handler)(ArgFrame*), const std::vector<int32_t>& args) {
  for (size_t k = 0; k < args.size() && k < ValueStackSize; ++k)
    ValueStack.entries[k] = SCRmakeOperand(OpInt, static_cast<uint32_t>(args[k]));
  ArgFrame frame{0, static_cast<int>(args.size()), 0, 0, 0};
  handler(&frame);
}

// A seed built byte by byte and in little-endian words.
struct FuzzSeed {
  std::vector<uint8_t> bytes;
  FuzzSeed& b(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  FuzzSeed& w(int32_t v) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
    return *this;
  }
};
