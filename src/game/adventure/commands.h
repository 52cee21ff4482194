// Execution handlers of the adventure commands: the global data, the
// scenario file registry and the keep lists. The start-up puts them into the
// command table from AdventureCommandRows.
#pragma once
#include "script/command_table.h"
#include "script/vm/vm.h"

void EXEISaveGbl(ArgFrame* frame);
void EXEILoadGbl(ArgFrame* frame);
void EXEIGblFlgGet(ArgFrame* frame);
void EXEIGblFlgSet(ArgFrame* frame);
void EXEIGblFlgMsk(ArgFrame* frame);
void EXEIGblValGet(ArgFrame* frame);
void EXEIGblValSet(ArgFrame* frame);
void EXEIFileSet(ArgFrame* frame);
void EXEIFileNum(ArgFrame* frame);
void EXEIFileVal(ArgFrame* frame);
void EXEIFileStr(ArgFrame* frame);
void EXEIFileReset(ArgFrame* frame);
void EXEISurfSet(ArgFrame* frame);
void EXEISurfReset(ArgFrame* frame);
void EXEISSurfSet(ArgFrame* frame);
void EXEISSurfReset(ArgFrame* frame);
void EXEIChrSet(ArgFrame* frame);
void EXEIChrReset(ArgFrame* frame);
void EXEISChrSet(ArgFrame* frame);
void EXEISChrReset(ArgFrame* frame);

// Keys, mouse and cursor (key_cmds.cpp, cursor_cmds.cpp).
// Fetches n integers in order (defaults preset) and stores the cursor.
inline void ADVfetchInts(ArgFrame* frame, int32_t* v, int n) {
  for (int i = 0; i < n; ++i) SCRgetInt(frame, &v[i]);
  ArgCursor = frame->cursor;
}
void EXEKeyJump(ArgFrame* frame);
void EXEKeyStsGet(ArgFrame* frame);
void EXEKeyStsSet(ArgFrame* frame);
void EXEKeyMouse(ArgFrame* frame);
void EXEKeyReset(ArgFrame* frame);
void EXEMouse(ArgFrame* frame);
void EXEMPos(ArgFrame* frame);
void EXEMClip(ArgFrame* frame);
void EXEMouseReset(ArgFrame* frame);
void EXECurCtrl(ArgFrame* frame);

// Save names, slot saves and slot checks (slot_cmds.cpp).
void EXEIFNameSet(ArgFrame* frame);
void EXEISave(ArgFrame* frame);
void EXEIFileChk(ArgFrame* frame);

// The page index (page_index.cpp).
void EXEIPageInit(ArgFrame* frame);

extern const CommandHandlerRow AdventureCommandRows[];
extern const int AdventureCommandRowCount;
