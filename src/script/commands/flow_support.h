// Helpers shared by the flow-control command files.
#pragma once
#include <cstddef>
#include <cstdint>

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
// Pushes a frame onto a call stack; 0 when full.
int SCRpushFrame(int stack, const char* module, int32_t position);
// The requested name of the slot's module ("" for none).
const char* SCRslotName(int slot);
