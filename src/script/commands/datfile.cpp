// Data files read into registers: SCRloadDatFile and RegLoad.
#include <cstring>

#include "shared/debuglog.h"
#include "shared/environment.h"
#include "platform/files/fileio.h"
#include "platform/files/resolve.h"
#include "script/commands/handlers.h"
#include "script/commands/register_cmds.h"
#include "shared/registers.h"
#include "script/vm/vm.h"

// A result of 1 means that the file was loaded, not that bytes were copied: a null buffer, or an
// offset that is negative or not below the size, leaves the buffer untouched.
int SCRloadDatFile(void* buffer, uint32_t bufferSize, int32_t maxBytes, const char* name, int32_t offset) {
  char path[PathSize] = "";
  uint32_t flags = 0;
  if (!name || !FILEresolve(path, sizeof path, &flags, name, "Dat", ResolveArchives | ResolveAlternate | 0x10000)) {
    SYSdebugLog(-1, 0x1000, "Data Load Error:[%s]\n", path[0] ? path : (name ? name : ""));
    return 0;
  }
  uint32_t size = 0;
  void* data = FILEload(path, 1, 1, 0, &size, 0, 0);
  if (!data) {
    SYSdebugLog(-1, 0x1000, "Data Load Error:[%s]\n", path);
    return 0;
  }
  if (buffer && offset >= 0 && static_cast<uint32_t>(offset) < size) {
    // The smallest limit wins. With size 100, offset 40, maxBytes 50 and bufferSize 32, n goes
    // from 60 to 50 to 32.
    uint32_t n = size - static_cast<uint32_t>(offset);
    if (maxBytes > 0 && static_cast<uint32_t>(maxBytes) < n) n = static_cast<uint32_t>(maxBytes);
    if (n > bufferSize) n = bufferSize;
    std::memcpy(buffer, static_cast<const uint8_t*>(data) + offset, n);
  }
  FILEfree(data);
  return 1;
}

void EXERegLoad(ArgFrame* frame) {
  int32_t dst = -1, n = 0;
  char file[PathSize] = "";
  SCRgetStr(SCRgetInt(SCRgetInt(frame, &dst), &n), file, sizeof file);
  ArgCursor = frame->cursor;
  if (!SCRstoreRange(dst, &n)) return;
  // Worked out after SCRstoreRange, which may change n. Registers take 4 bytes each, and a shorter
  // file leaves the remaining ones as they were.
  const uint32_t bytes = static_cast<uint32_t>(n) * 4;
  SCRloadDatFile(REGbytes(dst), bytes, static_cast<int32_t>(bytes), file, 0);
}
