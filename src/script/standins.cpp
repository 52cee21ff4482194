// Stand-ins for the script engine's parts that are not built yet; each later
// part deletes its block here when it lands.
#include <cstring>
#include <strings.h>

#include "platform/app/calllog.h"
#include "script/compiler/parse_handlers.h"
#include "script/modules.h"

// ---- module cache ----
// Finds a module already in a cached slot (tests install hand-assembled ones).
int SCRfindSlot(int hint, const char* name) {
  if (hint >= 0 || !name) return 0;
  const char* dot = std::strchr(name, '.');
  const size_t n = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
  for (int i = 0; i < CachedSlotCount && ScriptSlotLru[i] != 0; ++i) {
    const ScriptSlot* s = SCRslotRecord(-ScriptSlotLru[i]);
    if (s && std::strlen(s->baseName) == n && strncasecmp(s->baseName, name, n) == 0) return -ScriptSlotLru[i];
  }
  return 0;
}
int SCRloadModule(int hint, const char* name) {
  CALLrecord("SCRloadModule(%d,%s)", hint, name ? name : "");
  return SCRfindSlot(hint, name);
}

// ---- compiler parse handlers ----
const char* SCRparseCommand(int, const char* cursor) { return cursor; }
const char* SCRparseIf2(int, const char* cursor) { return cursor; }
const char* SCRparseElse(int, const char* cursor) { return cursor; }
const char* SCRparseEndIf(int, const char* cursor) { return cursor; }
const char* SCRparseSwitch(int, const char* cursor) { return cursor; }
const char* SCRparseCase(int, const char* cursor) { return cursor; }
const char* SCRparseEndSwitch(int, const char* cursor) { return cursor; }
const char* SCRparseContinue(int, const char* cursor) { return cursor; }
const char* SCRparseBreak(int, const char* cursor) { return cursor; }
