// The printers' formatter (and the register formatter, which shares its
// directive reader) over arbitrary format bytes and operands of every kind:
// results stay within their buffers, terminated, cut between characters.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scene/text/text_format.h"
#include "script/commands/register_cmds.h"
#include "script/script_op.h"
#include "shared/registers.h"
#include "shared/sjis.h"

namespace {

constexpr uint16_t Kinds[] = {OpInt,      OpFloat,      OpString, OpGlobalRef, OpGlobalFloat,
                              OpLocalRef, OpLocalFloat, OpResult, 0x1234};

// Ends between characters: the last character is whole.
bool wholeCharacters(const char* s, size_t n) { return SJIScutLength(s, n, n) == n; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 16384) return 0;
  // Register strings, one running to the end of the file.
  std::memcpy(&RegisterFile[100], "\x95\x5C" "abc", 6);
  std::memset(&RegisterFile[4998], 'x', 8);
  const int count = data[0] % 17;
  size_t at = 1;
  ScriptOp ops[16];
  for (int i = 0; i < count; ++i) {
    uint8_t b[5] = {};
    for (uint8_t& x : b) x = at < size ? data[at++] : 0;
    uint32_t v;
    std::memcpy(&v, b + 1, 4);
    ops[i] = SCRmakeOperand(Kinds[b[0] % (sizeof Kinds / sizeof Kinds[0])], v);
  }
  const std::string format(reinterpret_cast<const char*>(data + at), size - at);
  char out[TextFormatMax];
  std::memset(out, 0x55, sizeof out);
  const size_t n = TXTformat(format.c_str(), ScriptOperandValues(ops, count), out);
  if (n >= TextFormatMax || n != std::strlen(out)) __builtin_trap();
  const std::string reg = SCRformatRegText(format.c_str(), ops, count);
  if (reg.size() > 1023 || !wholeCharacters(reg.data(), reg.size())) __builtin_trap();
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  auto seed = [&](std::vector<std::pair<uint8_t, uint32_t>> ops, const std::string& format) {
    std::vector<uint8_t> s{static_cast<uint8_t>(ops.size())};
    for (auto [k, v] : ops) {
      s.push_back(k);
      for (int i = 0; i < 4; ++i) s.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    s.insert(s.end(), format.begin(), format.end());
    out.push_back(s);
  };
  seed({{0, 41}, {3, 100}}, "%d/%s");
  seed({{0, 7}, {1, 0x40300000}, {2, 0}, {5, 3}}, "%-08.3x%%|%q%s|%#X|%c\x95\x5C%");
  seed({{0, 100}, {0, 4998}}, "%s%2000s%.1s%s");
  seed({}, std::string(5000, '%'));
  seed({{0, 1}}, "%%%d%%%%%-1024d\x81");
}
