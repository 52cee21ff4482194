// Test support: compiles a source string with a context of its own and shows
// the result as readable op lists ("int 14", "ref 7", "str AB", "Wait 1").
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "script/compiler/compiler.h"

struct CompileView {
  bool ok = false;
  std::vector<std::string> ops;
  std::vector<std::string> log;
  std::unique_ptr<CompilerContext> context;  // the sections themselves
};

// Runs SCRinitCompiler first, so it needs no running engine.
CompileView TESTcompile(const std::string& source, int slot = 0);
// One op as text; string operands read the pool.
std::string TESTdescribeOp(const ScriptOp& op, const char* pool, size_t poolSize);
