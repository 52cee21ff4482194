// Checks arbitrary bytes as a compiled file; an accepted one is attached to a
// slot, and every name, string and position it holds is read back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/compiler/compiler.h"
#include "script/modules.h"

namespace {

// Needs SCRinitCompiler to have run. Source that fails to compile, or gives no image, yields an
// empty vector; the built image is copied out and freed here.
std::vector<uint8_t> imageOf(const char* source) {
  static CompilerContext context;
  std::vector<uint8_t> out;
  if (SCRcompile(&context, 0, source, static_cast<uint32_t>(std::strlen(source)))) {
    uint32_t n = 0;
    uint8_t* image = SCRbuildImage(context, &n);
    if (image) out.assign(image, image + n);
    std::free(image);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    SCRinitCompiler();
    ready = true;
  }
  if (size > (1u << 20)) return 0;
  // The loader checks what the file claims; mend the signature so that the
  // mutations reach the section checks.
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() >= 8) std::memcpy(&bytes[4], &CommandSignature, 4);
  if (!SCRcheckImage(bytes.data(), static_cast<uint32_t>(bytes.size()))) return 0;
  // The slot gets a heap block of exactly the input's size, apart from the vector, so a read past
  // the image also leaves the allocation.
  uint8_t* image = static_cast<uint8_t*>(std::malloc(bytes.size()));
  std::memcpy(image, bytes.data(), bytes.size());
  ScriptSlot* slot = SCRslotRecord(1);
  SCRattachImage(slot, image, static_cast<uint32_t>(bytes.size()));
  uint32_t sum = 0;
  for (int i = 0; i < slot->labelCount; ++i) {
    const LabelEntry& e = slot->labels[i];
    // 0xFFFFFFFF marks a label without a name; any other value is an offset into the pool, where
    // strlen must meet a zero.
    if (e.name != 0xFFFFFFFFu) sum += static_cast<uint32_t>(std::strlen(slot->pool + e.name));
    int32_t at = 0;
    if (e.name != 0xFFFFFFFFu && SCRfindName(&slot->labelTable, slot->pool + e.name,
                                             static_cast<int>(std::strlen(slot->pool + e.name)), &at))
      sum += static_cast<uint32_t>(at);
    // Positions count bytes, 8 to an op, and the end itself is allowed: with 3 ops, 24 passes and
    // 25 traps.
    if (e.position != 0xFFFFFFFFu && e.position > static_cast<uint32_t>(slot->opCount) * 8) __builtin_trap();
  }
  for (int i = 0; i < slot->opCount; ++i) {
    const ScriptOp& op = slot->ops[i];
    if (op.kind == OpString && op.value != 0xFFFFFFFFu) sum += static_cast<uint32_t>(std::strlen(slot->pool + op.value));
    // What is not an operand must be a command, its kind an index below CommandCount.
    if (!SCRisOperand(op) && op.kind >= CommandCount) __builtin_trap();
  }
  SCRfreeSlot(1);
  // The sum gives the reads a use; the mask makes the result 0 whatever they found.
  return static_cast<int>(sum & 0);
}

// Initialises the compiler itself, since seeds may be asked for before the first input has run.
void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  SCRinitCompiler();
  out.push_back(imageOf(":start\n@7 = @5 + 2\nWait 1\nJump \"start\"\n"));
  // Labels a and b have no command between them, and end follows the last command.
  out.push_back(imageOf(":a\n:b\nSwitch @1\nCase 1\nDebugS \"x\"\nEndSwitch\nIf2 1\nElse\nEndIf\n:end\n"));
  out.push_back(imageOf("{1\nAB\\nC\n}\n"));
  out.push_back(imageOf(""));
}
