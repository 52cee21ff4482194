// The message-box text expander over arbitrary register bytes: the text stays
// in its buffer, terminated, whole characters only, and never longer than
// what it was made from.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/adventure/system_cmds.h"
#include "shared/sjis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  // The last bytes of the register file need not hold a zero.
  std::vector<unsigned char> src(data, data + size);
  char out[MsgBoxTextBytes + 8];
  std::memset(out, 0x55, sizeof out);
  const size_t n = SYSexpandBoxText(src.data(), src.size(), out, MsgBoxTextBytes);
  if (n >= MsgBoxTextBytes || out[n] != 0 || std::strlen(out) != n || n > size) __builtin_trap();
  if (out[MsgBoxTextBytes] != 0x55) __builtin_trap();
  if (SJIScutLength(out, n, n) != n) __builtin_trap();
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  auto add = [&](const char* s) { out.emplace_back(s, s + std::strlen(s)); };
  add("a\\nb\\Nc\\\\d\\e");
  add("\x95\x5C\\n\x95\x5C\\\x95\x5C");
  add("tail\\");
  add("tail\x95");
  out.emplace_back(std::vector<uint8_t>(1500, 'a'));
  std::vector<uint8_t> pairs;
  for (int i = 0; i < 700; ++i) pairs.insert(pairs.end(), {0x95, 0x5C});
  out.push_back(pairs);
}
