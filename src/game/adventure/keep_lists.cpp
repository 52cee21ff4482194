// Keep lists and their commands. The picture loader's thread reads
// SurfRestoreList and appends to its entries' logs, so the surface lists
// change with the loader paused.
#include "game/adventure/keep_lists.h"

#include "game/adventure/commands.h"
#include "platform/display/picture_load.h"
#include "platform/display/surfaces.h"

int32_t SurfRestoreCount;
int32_t SurfKeepList[SurfKeepEntries];
int32_t SurfKeepCount;
int32_t CellRestoreList[SurfKeepEntries];
int32_t CellRestoreCount;
int32_t CellKeepList[SurfKeepEntries];
int32_t CellKeepCount;

int KEEPadd(int32_t* list, int32_t* count, int limit, int32_t n) {
  // A number outside the range would store a free entry while the count grows.
  if (n < 0 || n >= limit) return 0;
  for (int e = 0; e < SurfKeepEntries; ++e) {
    if (list[e] != 0) continue;
    list[e] = n + 1;
    ++*count;
    return 1;
  }
  return 0;
}

int KEEPremove(int32_t* list, int32_t* count, int32_t n, int* freed) {
  int done = 0;
  for (int e = 0; e < SurfKeepEntries; ++e) {
    if (list[e] == 0 || (n != -1 && int64_t{list[e]} != int64_t{n} + 1)) continue;
    list[e] = 0;
    --*count;
    if (freed) freed[done] = e;
    ++done;
  }
  return done;
}

namespace {
// Takes the one number; false when only a page is re-displayed.
bool fetchNumber(ArgFrame* frame, int32_t* n) {
  *n = -1;
  SCRgetInt(frame, n);
  ArgCursor = frame->cursor;
  return !SCRreplayGuard();
}
}  // namespace

void EXEISurfSet(ArgFrame* frame) {
  int32_t n;
  if (!fetchNumber(frame, &n)) return;
  DXGLpauseLoader(1);
  KEEPadd(SurfRestoreList, &SurfRestoreCount, KeepSurfaceLimit, n);
  DXGLpauseLoader(0);
}

// A freed entry's log is emptied too, so the next surface there starts clean.
void EXEISurfReset(ArgFrame* frame) {
  int32_t n;
  if (!fetchNumber(frame, &n)) return;
  int freed[SurfKeepEntries];
  DXGLpauseLoader(1);
  const int count = KEEPremove(SurfRestoreList, &SurfRestoreCount, n, freed);
  for (int i = 0; i < count; ++i) {
    const int e = freed[i];
    SurfRestoreLog[e * SurfRestoreDepth] = SurfRestoreRecord{0, 0, 0, 0xFFFFFF, 0, 0};
    SurfRestoreCounts[e] = 0;
    SurfRestoreFileIds[e * SurfRestoreDepth] = 0;
  }
  DXGLpauseLoader(0);
}

void EXEISSurfSet(ArgFrame* frame) {
  int32_t n;
  if (fetchNumber(frame, &n)) KEEPadd(SurfKeepList, &SurfKeepCount, KeepSurfaceLimit, n);
}
void EXEISSurfReset(ArgFrame* frame) {
  int32_t n;
  if (fetchNumber(frame, &n)) KEEPremove(SurfKeepList, &SurfKeepCount, n);
}
void EXEIChrSet(ArgFrame* frame) {
  int32_t n;
  if (fetchNumber(frame, &n)) KEEPadd(CellRestoreList, &CellRestoreCount, KeepCellLimit, n);
}
void EXEIChrReset(ArgFrame* frame) {
  int32_t n;
  if (fetchNumber(frame, &n)) KEEPremove(CellRestoreList, &CellRestoreCount, n);
}
void EXEISChrSet(ArgFrame* frame) {
  int32_t n;
  if (fetchNumber(frame, &n)) KEEPadd(CellKeepList, &CellKeepCount, KeepCellLimit, n);
}
void EXEISChrReset(ArgFrame* frame) {
  int32_t n;
  if (fetchNumber(frame, &n)) KEEPremove(CellKeepList, &CellKeepCount, n);
}
