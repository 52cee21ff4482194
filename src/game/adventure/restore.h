// Putting the game back at a saved page: the checks a snapshot block must
// pass before anything is torn down, and the restore itself. SAVload (in
// pages.h) fetches the block from the ring or a slot file and runs both.
#pragma once
#include <cstdint>

#include "game/adventure/snapshot_block.h"

// Loads every module a restore of block will need (the restored cells'
// scripts, the page frame's module, the call after load's file) and checks
// every position it will start a script at against that module's code.
// Null when the restore can run to its end, else why not.
const char* SAVpreflight(const uint8_t* block);

// Rebuilds the scene, the sound, the text, the menus, the stand animations,
// the events and the script state from a checked block and sets the main
// task at the saved page. 1, or 0 (with a log line) when a module no longer
// loads; the block is read whole before any of it is used.
int SAVrestore(const uint8_t* block);

// The file name a restore loads a stored module name under (out holds
// ModuleFileNameSize bytes): ":" and "/" made "\", and ".zjs" appended to a
// name without an extension.
inline constexpr int ModuleFileNameSize = 260 + 4;
void SAVmoduleFileName(char* out, const char* name);

// The block of a load slot (bit 23 the ring, counted back from the newest;
// else a slot file read and checked into image, SlotFileSize bytes), or
// null. *why says why not; *shown is the name a refusal box shows, empty
// when there is nothing to show (a missing file, a ring entry out of range).
const uint8_t* SAVslotBlock(int32_t slot, uint8_t* image, const char** why, char* shown, int shownSize);
