// The global data commands.
#include "game/adventure/commands.h"
#include "game/adventure/globaldata.h"

namespace {
// Fetches n integers in order (defaults preset) and stores the cursor.
void fetch(ArgFrame* frame, int32_t* v, int n) {
  for (int i = 0; i < n; ++i) SCRgetInt(frame, &v[i]);
  ArgCursor = frame->cursor;
}
}  // namespace

void EXEISaveGbl(ArgFrame* frame) {
  fetch(frame, nullptr, 0);
  if (SCRreplayGuard()) return;
  SAVwriteGlobal();
  GlobalSaveEnabled = 1;
}

void EXEILoadGbl(ArgFrame* frame) {
  fetch(frame, nullptr, 0);
  if (SCRreplayGuard()) return;
  SAVreadGlobal();
  GlobalSaveEnabled = 1;
}

void EXEIGblFlgGet(ArgFrame* frame) {
  int32_t v[2] = {-1, -1};
  fetch(frame, v, 2);
  if (SCRreplayGuard()) return;
  REGset(v[0], SAVgetGlobalFlag(v[1]));
}

void EXEIGblFlgSet(ArgFrame* frame) {
  int32_t v[2] = {-1, 1};
  fetch(frame, v, 2);
  if (SCRreplayGuard()) return;
  if (v[1] != 0) SAVsetGlobalFlag(v[0]);
  else SAVclearGlobalFlag(v[0]);
}

void EXEIGblFlgMsk(ArgFrame* frame) {
  int32_t flag = -1;
  fetch(frame, &flag, 1);
  if (SCRreplayGuard()) return;
  SAVclearGlobalFlag(flag);
}

// Both copies stop at the end of the registers or of the values; a count
// below 1 copies nothing.
void EXEIGblValGet(ArgFrame* frame) {
  int32_t v[3] = {-1, -1, 0};  // register, index, count
  fetch(frame, v, 3);
  if (SCRreplayGuard()) return;
  for (int32_t i = 0; i < v[2]; ++i) {
    const int64_t reg = int64_t{v[0]} + i, index = int64_t{v[1]} + i;
    if (reg < 0 || reg >= RegisterCount || index < 0 || index >= GlobalValueCount) break;
    RegisterFile[reg] = GlobalValues[index];
  }
}

void EXEIGblValSet(ArgFrame* frame) {
  int32_t v[3] = {-1, -1, 0};  // index, register, count
  fetch(frame, v, 3);
  if (SCRreplayGuard()) return;
  // One write after the loop holds the same file as one per change.
  bool changed = false;
  for (int32_t i = 0; i < v[2]; ++i) {
    const int64_t index = int64_t{v[0]} + i, reg = int64_t{v[1]} + i;
    if (reg < 0 || reg >= RegisterCount || index < 0 || index >= GlobalValueCount) break;
    if (GlobalValues[index] != RegisterFile[reg]) changed = true;
    GlobalValues[index] = RegisterFile[reg];
  }
  if (changed) SAVwriteGlobal();
}
