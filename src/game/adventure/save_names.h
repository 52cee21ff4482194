// The names of the save files: three name sets (the global file, slot files
// below 0x10000, larger slots) and the path builder over them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shared/types.h"

struct SaveNameSet {
  char folder[260];
  char prefix[260];
  char extension[4];
  uint8_t magic[8];
};
inline constexpr int SaveNameSetCount = 3;
extern SaveNameSet SaveNameSets[SaveNameSetCount];

// Folder, "\", prefix, two hex digits, "." and extension, and the terminator.
inline constexpr size_t SavePathSize = 260 + 1 + 260 + 2 + 1 + 3 + 1;

// The name set of a slot: 0 for -1 (the global file), 1 below 0x10000, else 2.
int SAVslotKind(int32_t slot);
// Builds the engine path of a slot (relative to the current folder) into
// path (SavePathSize bytes) and its kind's magic into magic, each when given;
// with createFolders the folders along the path are made. Returns 1.
int SAVmakePath(char* path, uint8_t* magic, int32_t slot, int createFolders);
// The ring file's path: name set 2's folder and prefix, "RING" in place of
// the digits, then "." and the extension.
void SAVmakeRingPath(char* path, int createFolders);
