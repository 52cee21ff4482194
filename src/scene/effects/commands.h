// Execution handlers of the effect commands: chips, screen snapshots and the
// colour and blur filters. The start-up puts them into the command table
// from EffectCommandRows.
#pragma once
#include <cstdint>

#include "script/command_table.h"
#include "script/vm/vm.h"

void EXEChipMode(ArgFrame* frame);
void EXEChipAlloc(ArgFrame* frame);
void EXEChipPrm(ArgFrame* frame);
void EXEChipDel(ArgFrame* frame);
void EXEChipUpdate(ArgFrame* frame);
void EXEScrSnap(ArgFrame* frame);
void EXEColFilter(ArgFrame* frame);
void EXEBlurFilter(ArgFrame* frame);

extern const CommandHandlerRow EffectCommandRows[];
extern const int EffectCommandRowCount;

// Fetches n integers in order (defaults preset) and stores the cursor.
inline void EFFfetch(ArgFrame* frame, int32_t* v, int n) {
  for (int i = 0; i < n; ++i) SCRgetInt(frame, &v[i]);
  ArgCursor = frame->cursor;
}
