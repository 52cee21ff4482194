// Save-file name sets and paths.
#include "game/adventure/save_names.h"

#include <cstdio>
#include <cstring>

#include "platform/files/folders.h"

SaveNameSet SaveNameSets[SaveNameSetCount] = {
    {"", "QARN_gbl", "dat", {'Q', 'A', 'R', 'N', 'G', '1', '0', '0'}},
    {"Save", "QARN_s", "dat", {'Q', 'A', 'R', 'N', 'S', '1', '0', '0'}},
    {"", "", "", {0, 0, 0, 0, 0, 0, 0, 0}},
};

int SAVslotKind(int32_t slot) {
  if (slot == -1) return 0;
  return slot < 0x10000 ? 1 : 2;
}

int SAVmakePath(char* path, uint8_t* magic, int32_t slot, int createFolders) {
  const int kind = SAVslotKind(slot);
  const SaveNameSet& set = SaveNameSets[kind];
  if (magic) std::memcpy(magic, set.magic, sizeof set.magic);
  char built[SavePathSize];
  size_t n = 0;
  // The global file always lies in the current folder.
  if (kind != 0 && set.folder[0] != 0) {
    const size_t f = strnlen(set.folder, sizeof set.folder - 1);
    std::memcpy(built, set.folder, f);
    n = f;
    if (built[n - 1] != '\\') built[n++] = '\\';
  }
  const size_t p = strnlen(set.prefix, sizeof set.prefix - 1);
  std::memcpy(built + n, set.prefix, p);
  n += p;
  if (kind != 0) n += static_cast<size_t>(std::snprintf(built + n, 3, "%02X", static_cast<unsigned>(slot) & 0xFFu));
  const size_t e = strnlen(set.extension, sizeof set.extension - 1);
  if (e != 0) {
    built[n++] = '.';
    std::memcpy(built + n, set.extension, e);
    n += e;
  }
  built[n] = 0;
  if (createFolders) FILEmakeDirs(built);
  if (path) std::memcpy(path, built, n + 1);
  return 1;
}
