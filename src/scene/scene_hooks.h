// The scene layer: cells and their composition, the cell and surface commands, text.
// What the scene calls in the game systems above it, filled by the start-up
// (app/hooks.cpp). A null entry is skipped.
#pragma once
#include <cstdint>

struct SceneHooksRec {
  // Chooses the shown mouse cursor; the cursor pass calls it with 0 while a
  // system cursor is loaded.
  int (*updateCursor)(int mode);
  // The thumbnail (120 x 90 x 3 bytes) of the current snapshot block, which
  // a thumbnail snapshot is copied into; null for none.
  uint8_t* (*snapshotThumbnail)();
  // The game's global data: the smooth-text command keeps its setting there,
  // the backlog's voice button reads the character's voice switch.
  void (*setGlobalValue)(int n, int32_t value);
  int (*getGlobalFlag)(int n);
};
extern SceneHooksRec SceneHooks;
