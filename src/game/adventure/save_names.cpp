// Save-file name sets and paths.
#include "game/adventure/save_names.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/files/folders.h"
#include "shared/clock.h"

// Turns a slot number into a file path and an eight-byte magic by way of three name sets, which
// scripts can replace while the game runs. SAVslotKind picks the set, SAVmakePath makes digits of
// the slot, and buildPath joins them with the set's folder, prefix and extension. The ring file
// shares set 2 but has a word where the digits go.
SaveNameSet SaveNameSets[SaveNameSetCount] = {
    {"", "QARN_gbl", "dat", {'Q', 'A', 'R', 'N', 'G', '1', '0', '0'}},
    {"Save", "QARN_s", "dat", {'Q', 'A', 'R', 'N', 'S', '1', '0', '0'}},
    {"", "", "", {0, 0, 0, 0, 0, 0, 0, 0}},
};

int SAVslotKind(int32_t slot) {
  if (slot == -1) return 0;
  return slot < 0x10000 ? 1 : 2;
}

namespace {

// Folder and "\" (kinds 1 and 2), prefix, the slot's digits, and "." with
// the extension when there is one.
void buildPath(char* path, int kind, const char* digits, int createFolders) {
  const SaveNameSet& set = SaveNameSets[kind];
  // The longest path fills this exactly: 259 folder bytes, a separator, 259 of prefix, the 4 of
  // RING, a dot, 3 of extension and the terminator are 528.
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
  const size_t d = std::strlen(digits);
  std::memcpy(built + n, digits, d);
  n += d;
  const size_t e = strnlen(set.extension, sizeof set.extension - 1);
  if (e != 0) {
    built[n++] = '.';
    std::memcpy(built + n, set.extension, e);
    n += e;
  }
  built[n] = 0;
  if (createFolders) FILEmakeDirs(built);
  if (path) std::memcpy(path, built, n + 1);
}

}  // namespace

int SAVmakePath(char* path, uint8_t* magic, int32_t slot, int createFolders) {
  const int kind = SAVslotKind(slot);
  if (magic) std::memcpy(magic, SaveNameSets[kind].magic, sizeof SaveNameSets[kind].magic);
  char digits[3] = "";
  // Slots of one kind that differ only above the low byte share a file: 5 and 0x105 both give 05.
  if (kind != 0) std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(slot) & 0xFFu);
  buildPath(path, kind, digits, createFolders);
  return 1;
}

void SAVmakeRingPath(char* path, int createFolders) { buildPath(path, 2, "RING", createFolders); }

