// What the compositor asks of the script machine's cell table above it,
// filled by the start-up (app/hooks.cpp).
#pragma once
#include <cstdint>

struct DrawHooksRec {
  // Whether a cell of that number exists; the effect-parameter sweep keeps
  // the records of existing cells (without the entry it releases nothing).
  bool (*cellExists)(uint32_t cell);
};
extern DrawHooksRec DrawHooks;
