/*
 * Compiles script text in a context of its own and turns each op into a short string, so that
 * tests can compare whole op lists. The context stays in the result because string ops are offsets
 * into its pool.
 */
#include "support/compile_view.h"

#include <cstring>

#include "shared/debuglog.h"
#include "script/command_table.h"

std::string TESTdescribeOp(const ScriptOp& op, const char* pool, size_t poolSize) {
  if (!SCRisOperand(op)) {
    const char* name = op.kind < CommandCount ? CommandTable[op.kind].name : "?";
    return std::string(name) + " " + std::to_string(SCRopArgCount(op));
  }
  switch (op.kind) {
    // The stored word is unsigned; the cast shows 0xFFFFFFFF as "int -1".
    case OpInt: return "int " + std::to_string(static_cast<int32_t>(op.value));
    case OpGlobalRef: return "ref " + std::to_string(static_cast<int32_t>(op.value));
    case OpLocalRef: return "local " + std::to_string(static_cast<int32_t>(op.value));
    case OpString:
      // The length is bounded by the bytes left in the pool, so an unterminated last string stops
      // at the pool's end.
      if (op.value < poolSize) return "str " + std::string(pool + op.value, strnlen(pool + op.value, poolSize - op.value));
      return "str ?";
    default: return "kind " + std::to_string(op.kind);
  }
}

CompileView TESTcompile(const std::string& source, int slot) {
  CompileView v;
  SCRinitCompiler();
  v.context = std::make_unique<CompilerContext>();
  SYSsetDebugLogSink([&v](int, uint32_t, const std::string& text) { v.log.push_back(text); });
  // An exact-size copy, so that a read past the end is caught by the sanitizers.
  std::unique_ptr<char[]> text(new char[source.size() ? source.size() : 1]);
  std::memcpy(text.get(), source.data(), source.size());
  v.ok = SCRcompile(v.context.get(), slot, text.get(), static_cast<uint32_t>(source.size())) == 1;
  // The sink refers to the local v, so it must be removed before v is returned.
  SYSsetDebugLogSink(nullptr);
  for (const ScriptOp& op : v.context->ops) v.ops.push_back(TESTdescribeOp(op, v.context->pool.data(), v.context->pool.size()));
  return v;
}
