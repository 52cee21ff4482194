// The surface table: 1008 numbered slots, each empty or holding one SurfRec
// with its pixel memory, and the restore log of the slots a game load must
// rebuild. Every kind of surface is plain 32-bit memory (B, G, R, A); the
// kinds differ in how the memory is held, locked and carried across a
// display reset.
#pragma once
#include <cstdint>

#include "shared/types.h"

inline constexpr int SurfaceCount = 1008;
inline constexpr int PrimarySlot = 1000;
inline constexpr int BackBufferSlot = 1001;
inline constexpr int SecondBackSlot = 1002;
inline constexpr int BridgeSlot = 1003;

inline constexpr uint32_t SurfHeapKind = 0x80000000u;
inline constexpr uint32_t SurfHostKindWanted = 0x40000000u;
inline constexpr uint32_t SurfDibKind = 0x20000000u;
inline constexpr uint32_t NoColourKey = 0xFFFFFFu;

// The host surface object behind a surface of the DirectDraw kind: memory
// that is reachable only while locked.
struct HostSurface {
  uint8_t* memory;
  int32_t pitch;
  uint32_t colourKey;  // the source-blit key set on the object
  int32_t locked;
};

// One tile of a surface's tile table: x, y, w, h, anchor x, anchor y.
struct CellTile {
  int32_t x, y, w, h, anchorX, anchorY;
};
static_assert(sizeof(CellTile) == 24);

struct SurfRec {
  HostSurface* surface;  // DirectDraw kind only; none while saved
  uint32_t flags;
  uint32_t mode;         // the scripts' mode bits
  char name[32];
  int32_t width, height;
  int32_t allocWidth, allocHeight;
  int32_t bpp, bytesPerPixel;
  int32_t pitch;
  int32_t byteSize;
  uint32_t colourKey;
  uint32_t tileFlags;    // bit 31: the tile table is owned
  CellTile* tiles;
  uint8_t* pixels;
  Rect lockRect;
  // DIB kind: the section (the same block as `pixels`) while live. Any kind,
  // during a display reset: the saved copy of the pixels.
  void* dibOrSaved;
};

extern SurfRec* SurfaceTable[SurfaceCount];

inline bool SURFslotInRange(int slot) { return slot >= 0 && slot < SurfaceCount; }
// The record in a slot, read under the table lock; null for an empty slot or
// a number out of range.
SurfRec* SURFget(int slot);
// The slot a drawing operation means: 1001/1002 through BackBufferToggle,
// 1004 -> 1001, 1005 -> 1002.
int DXGLmapSlot(int slot);

// Kind tests on a record's flags.
inline bool SURFisHeap(const SurfRec* r) { return (r->flags & SurfHeapKind) != 0; }
inline bool SURFisDib(const SurfRec* r) { return !SURFisHeap(r) && (r->flags & SurfDibKind) != 0; }
inline bool SURFisHost(const SurfRec* r) { return !SURFisHeap(r) && !SURFisDib(r); }

SurfRec* DXGLallocRec();
SurfRec* DXGLcreateSurf(int width, int height, uint32_t flags);
int DXGLmakeSurf(int slot, int width, int height, uint32_t flags);
// DXGLmakeSurf without the call record, for the engine's own callers.
int SURFmake(int slot, int width, int height, uint32_t flags);
int DXGLmakeEmpty(int slot);
int DXGLdeleteSurf(int slot);
int DXGLfreeRec(SurfRec* rec);
int DXGLisValid(int slot);
int DXGLsetName(int slot, const char* text);
uint8_t* DXGLlockRec(SurfRec* rec, int lock);
uint8_t* DXGLlock(int slot, int lock);
int DXGLsetCellRects(int slot, const CellTile* table, int copy);
int DXGLclearCellRects(int slot);
int DXGLsaveToMemory(int slot);
int DXGLrestoreFromMemory(int slot);

// Puts a complete record into a slot (none empties it) and returns the one
// it replaces, which the caller then owns.
SurfRec* SURFexchange(int slot, SurfRec* rec);

// Test access: the next `n` host-surface locks fail.
void SURFfailHostLocks(int n);

// The restore log, one entry per SurfRestoreList entry.
inline constexpr int SurfRestoreEntries = 80;
inline constexpr int SurfRestoreDepth = 4;
struct SurfRestoreRecord {
  uint32_t word0, word1, flags, colourKey, word4, word5;
};
static_assert(sizeof(SurfRestoreRecord) == 24);
extern uint32_t SurfRestoreCounts[SurfRestoreEntries];
extern uint32_t SurfRestoreFileIds[SurfRestoreEntries * SurfRestoreDepth];
extern SurfRestoreRecord SurfRestoreLog[SurfRestoreEntries * SurfRestoreDepth];
// The SurfRestoreList entry that holds a slot, or -1.
int SURFrestoreEntry(int slot);
// Appends a record to an entry's log; a fifth record is not logged.
void SURFlogAppend(int entry, const SurfRestoreRecord& rec, uint32_t fileId);
