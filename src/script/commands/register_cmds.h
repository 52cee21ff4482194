// The register library's shared pieces: the register store, data files read
// into registers, and the formatter behind RegPrintf.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct ScriptOp;

// Checks a store of n registers from dst: 0 when dst lies outside 0-4999 or
// n is below 1; otherwise 1 with n cut to the end of the register file.
int SCRstoreRange(int32_t dst, int32_t* n);
// The register store: at most 4n - 1 bytes of the text (cut between
// characters) and its terminator from register dst, and the last byte of the
// n registers set to 0.
void SCRregStore(int32_t dst, int32_t n, const char* text, size_t length);

// Copies bytes of the data file `name` (resource kind "Dat") from `offset`
// into buffer[bufferSize]: at most maxBytes when that is above 0, never more
// than the buffer holds or the file has. 0 (logged) when the file cannot be
// resolved or loaded.
int SCRloadDatFile(void* buffer, uint32_t bufferSize, int32_t maxBytes, const char* name, int32_t offset);

// RegPrintf's text: the format (at most 1023 bytes read) with the arguments,
// at most 1023 bytes.
std::string SCRformatRegText(const char* format, const ScriptOp* args, int argCount);
