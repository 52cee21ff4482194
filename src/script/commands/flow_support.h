// Helpers shared by the flow-control command files.
#pragma once
#include <cstddef>
#include <cstdint>

#include "script/script_op.h"

struct ArgFrame;

// Copies `in` into out[size]: cut between characters, always terminated.
void SCRcopyName(char* out, size_t size, const char* in);
// The script file a command names: ":" and "/" become "\", the extension is
// cut when asked, and ".zjs" is appended; the whole stays within size - 1 bytes.
void SCRscriptFileName(char* out, size_t size, const char* file, bool cutExtension);
// Stores a text as a register string from register reg, cut at the end of the
// register file; nothing for a register outside 0-4999.
void SCRstoreRegString(int reg, const char* text);

// Makes the slot the running task's module: CurrentModule, the task's module
// name (the slot's base name) and its module field.
void SCRfollowModule(int slot);
// Continues the running task at `position` of CurrentModule.
void SCRjumpWithin(uint32_t position);
// Where If2 over block entry b of CurrentModule goes when its condition is 0,
// and where Continue at entry b goes; 0 when the command goes on.
uint32_t SCRif2Exit(int32_t b);
uint32_t SCRcontinueTarget(int32_t b);
// Pushes a frame onto a call stack; 0 when full.
int SCRpushFrame(int stack, const char* module, int32_t position);
// Pops the top frame into module[FlowNameSize + 1] and *position; on an
// empty stack the "Call stack under." box stops every script and 0.
int SCRpopFrame(int stack, char* module, int32_t* position);
// The requested name of the slot's module ("" for none).
const char* SCRslotName(int slot);

inline constexpr int LabelArgSize = 256;

// A label argument. A pool string stays an operand, so that the label it
// names is looked up once per op and load; any other operand is read as text
// when fetched, as SCRgetStr reads it.
struct LabelArg {
  bool constant = false;
  ScriptOp op{};
  int module = 0;               // the running module when fetched
  uint32_t site = 0xFFFFFFFFu;  // op index of the running command
  char text[LabelArgSize];      // the text of a non-constant label; not cleared beyond its first byte

  LabelArg() { text[0] = 0; }
};
ArgFrame* SCRgetLabel(ArgFrame* frame, LabelArg* out);
// True when the label's text is empty (a label never fetched is).
bool SCRlabelEmpty(const LabelArg& label);
// SCRfindLabel in CurrentModule for a fetched label, before any module
// switch; a miss is never cached, so its box shows at every use.
uint32_t SCRfindLabelArg(const LabelArg& label, int showBox);
