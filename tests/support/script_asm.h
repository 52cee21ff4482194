// Test support: a small assembler for hand-made script modules, for the
// cases a script source cannot express (stale frames, odd block tables).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/script_image.h"

class ScriptAsm {
 public:
  // A pool string operand.
  ScriptOp s(const std::string& text);
  // Marks a label at the next op.
  ScriptAsm& label(const std::string& name);
  // Operands, then the command op of that name (first row of the name).
  ScriptAsm& cmd(const char* name, std::initializer_list<ScriptOp> args = {});
  // A raw op.
  ScriptAsm& op(const ScriptOp& o);
  // Appends a block-table entry pointing at the next op.
  ScriptAsm& block(int depth, int kind);
  int here() const { return static_cast<int>(image.ops.size()); }
  // Installs the module under a name; the slot number.
  int install(const char* name) const { return TESTinstallModule(name, image); }

  TestImage image;
};
