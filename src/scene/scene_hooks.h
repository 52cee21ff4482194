// The scene layer: cells and their composition, the cell and surface commands, text.
// What the scene calls in the game systems above it, filled by the start-up
// (app/hooks.cpp). A null entry is skipped.
#pragma once

struct SceneHooksRec {
  // Chooses the shown mouse cursor; the cursor pass calls it with 0 while a
  // system cursor is loaded.
  int (*updateCursor)(int mode);
};
extern SceneHooksRec SceneHooks;
