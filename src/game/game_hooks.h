// What the game's commands call in the program above them, filled by the
// start-up (app/hooks.cpp). A null entry is skipped.
#pragma once

struct GameHooksRec {
  // The window's display switches: they rebuild the display, suspend the
  // movies and reload the cursor, which the window procedure owns.
  int (*toWindowed)();
  int (*toFullScreen)();
};
extern GameHooksRec GameHooks;
