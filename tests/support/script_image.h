// Test support: hand-assembled script modules installed in cached slots, and
// a fresh script-engine state.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "script/modules.h"
#include "script/script_op.h"

struct TestImage {
  std::vector<ScriptOp> ops;
  std::string pool;  // zero bytes included
  std::vector<LabelEntry> labels;  // positions: op-table byte offsets (TOff)
  std::vector<BlockEntry> blocks;
};

// Installs the image under a name (cut at its first ".") in the first free
// cached slot, front of the LRU list; returns the slot number (-1 ... -63).
int TESTinstallModule(const char* name, const TestImage& image);
void TESTclearModules();
// Clears cells, tasks, call stacks, registers, stacks and machine words and
// runs SCRinit with scripts enabled.
void TESTresetScript();
// Tears down what TESTresetScript built.
void TESTendScript();

// Index of the first row of that name in a state of the mask (any state: 0).
int TESTcommand(const char* name, uint32_t states = 0);

// Op builders.
ScriptOp TInt(int32_t v);
ScriptOp TRef(int32_t reg);
ScriptOp TLocal(int32_t reg);
ScriptOp TStr(uint32_t poolOffset);
ScriptOp TCmd(int index, int argCount = 0);
// Byte offset + 1 of op i: its code position.
inline uint32_t TPos(int i) { return static_cast<uint32_t>(i) * 8 + 1; }
// Byte offset of op i, as labels and blocks store it.
inline uint32_t TOff(int i) { return static_cast<uint32_t>(i) * 8; }
