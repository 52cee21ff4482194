// The keep lists: which surfaces and cells a load rebuilds from the snapshot
// and which it leaves untouched. Each entry holds a number + 1 (0 = free);
// an entry's position matters to the snapshot, so resets never compact.
// SurfRestoreList lies in the display layer, which logs its surfaces.
#pragma once
#include <cstdint>

#include "platform/display/surf_keep.h"

extern int32_t SurfRestoreCount;
extern int32_t SurfKeepList[SurfKeepEntries];
extern int32_t SurfKeepCount;
extern int32_t CellRestoreList[SurfKeepEntries];
extern int32_t CellRestoreCount;
extern int32_t CellKeepList[SurfKeepEntries];
extern int32_t CellKeepCount;

inline constexpr int KeepSurfaceLimit = 1000;  // surfaces 0-999 take part
inline constexpr int KeepCellLimit = 1500;     // cells 0-1499

// Adds n to the first free entry; 1, or 0 when n is out of range or the
// list is full.
int KEEPadd(int32_t* list, int32_t* count, int limit, int32_t n);
// Frees every entry holding n (every used one for -1); returns how many.
// With freed, the entry numbers are stored there (SurfKeepEntries room).
int KEEPremove(int32_t* list, int32_t* count, int32_t n, int* freed = nullptr);
