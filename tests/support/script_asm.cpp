/*
 * Builds a module image piece by piece in call order. Operands and commands go to the op list and
 * strings to the pool, while labels and blocks record the offset of the op that comes next, so
 * they must be added before that op.
 */
#include "support/script_asm.h"

#include "script/command_table.h"

// Adds only the text; the returned operand still has to be passed to cmd() or op(). With "ab"
// stored first, the next string starts at offset 3, after the zero.
ScriptOp ScriptAsm::s(const std::string& text) {
  const uint32_t at = static_cast<uint32_t>(image.pool.size());
  image.pool += text;
  image.pool.push_back('\0');
  return TStr(at);
}

ScriptAsm& ScriptAsm::label(const std::string& name) {
  const uint32_t at = static_cast<uint32_t>(image.pool.size());
  image.pool += name;
  image.pool.push_back('\0');
  image.labels.push_back(LabelEntry{0, at, 0, TOff(here())});
  return *this;
}

ScriptAsm& ScriptAsm::cmd(const char* name, std::initializer_list<ScriptOp> args) {
  for (const ScriptOp& a : args) image.ops.push_back(a);
  image.ops.push_back(TCmd(TESTcommand(name, StStatementStart), static_cast<int>(args.size())));
  return *this;
}

ScriptAsm& ScriptAsm::op(const ScriptOp& o) {
  image.ops.push_back(o);
  return *this;
}

ScriptAsm& ScriptAsm::block(int depth, int kind) {
  image.blocks.push_back(BlockEntry{static_cast<int16_t>(depth), static_cast<uint16_t>(kind), TOff(here())});
  return *this;
}
