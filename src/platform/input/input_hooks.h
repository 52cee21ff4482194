// What the input update calls in the game systems above it, filled by the
// start-up (app/hooks.cpp). A null entry is skipped.
#pragma once
#include <cstdint>

struct InputHooksRec {
  // The skip and auto keys change the play mode: op 1 sets the bits, op 2
  // clears them (the play-mode commands' own rule).
  void (*setPlayMode)(uint32_t bits, int op);
};
extern InputHooksRec InputHooks;
