// Compiles arbitrary source; every image the compiler accepts must pass the
// loader's checks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/compiler/compiler.h"

namespace {

// Well-formed and broken source: the fifth text ends in a lone Shift-JIS lead byte, the last has a
// second Else and unbalanced brackets.
const char* const Seeds[] = {
    ":start\n@7 = @5 + 2\nWait 1\nJump \"start\"\n",
    "{5\nAB\\nC\\Face(1,2)de\\q#x\n  text // c\n}\n",
    "Switch @1\nCase 1\nWait 1 2 3\nCase 2\nBreak\nEndSwitch\nIf2 @2 == 3\nElse\nEndIf\n",
    "RegSet 100 08 0x1F 3000000000 -4 %BitSHL(1, 2) %Random(5) @100[5] @@3\n#define X 1\n#include \"y\"\n",
    "DebugS \"a\\\"b\\n\x82\x60\"\n{1\n\\Col(1}\n\x82",
    "If2 1\nElse\nElse\nCase 1\nEndSwitch\nWait ((1]\n@1[2)\nWait 1)\nEndIf\nIf2 0\nSwitch 1\n",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    SCRinitCompiler();
    ready = true;
  }
  if (size > (1u << 16)) return 0;
  // An exact-size copy, so that a read past the end is caught.
  std::unique_ptr<char[]> text(new char[size ? size : 1]);
  // Empty input may come with a null pointer, so the copy is skipped; the one-byte array still
  // gives the compiler a valid address.
  if (size) std::memcpy(text.get(), data, size);
  // One context serves every input of the process and is not built anew for each.
  static CompilerContext context;
  if (SCRcompile(&context, 0, text.get(), static_cast<uint32_t>(size))) {
    uint32_t n = 0;
    uint8_t* image = SCRbuildImage(context, &n);
    // Rejected source is a normal outcome; a missing or refused image after a successful compile
    // is a crash for the fuzzer to record.
    if (!image || !SCRcheckImage(image, n)) __builtin_trap();
    std::free(image);
  }
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  // No seed holds a zero byte, so strlen finds its whole length; the terminator is left out.
  for (const char* s : Seeds) out.emplace_back(s, s + std::strlen(s));
}
