// What the script machine calls in the game systems above it, filled by the
// start-up (app/hooks.cpp). A null entry is skipped.
#pragma once

struct ScriptHooksRec {
  // Carries out a pending load request; the scheduler calls it at the start
  // of each frame's tasks while the load request bit is set; 1 when a load
  // was carried out.
  int (*load)();
};
extern ScriptHooksRec ScriptHooks;
