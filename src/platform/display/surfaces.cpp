/*
 * Keeps numbered surfaces in one table and builds, locks, names, saves, restores and frees them.
 * Creation makes a complete record first and then swaps it into its slot under the table lock;
 * deletion swaps the record out before freeing it. A display reset turns DIB and host pixels into
 * a packed memory copy, and the restore builds a new surface in the same slot and copies the rows
 * back. Creation and deletion also maintain the restore log of slots on the keep list, except
 * while DisplayResetting is set.
 */
#include "platform/display/surfaces.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/display/surf_keep.h"
#include "shared/calllog.h"
#include "platform/host/main_window.h"
#include "platform/host/msgbox.h"
#include "platform/display/display.h"
#include "shared/sjis.h"

SurfRec* SurfaceTable[SurfaceCount];
int32_t SurfRestoreList[SurfKeepEntries];
uint32_t SurfRestoreCounts[SurfRestoreEntries];
// Runs parallel to SurfRestoreLog. Entry e owns indexes e * 4 to e * 4 + 3, so entry 2 owns 8 to
// 11, and SurfRestoreCounts[e] says how many of them are in use.
uint32_t SurfRestoreFileIds[SurfRestoreEntries * SurfRestoreDepth];
SurfRestoreRecord SurfRestoreLog[SurfRestoreEntries * SurfRestoreDepth];

namespace {

// The loader thread replaces slot records; entries are read and replaced
// under this lock, and a record is complete before it is published.
std::mutex& tableLock() {
  static std::mutex m;
  return m;
}

int failHostLocks = 0;

// The saved copy of a record's pixels during a display reset, or null.
void* savedCopy(const SurfRec* r) {
  if (SURFisHeap(r)) return nullptr;
  // A live DIB has `pixels` and `dibOrSaved` on the same block, so `dibOrSaved` is a saved copy
  // only once `pixels` is null.
  if (SURFisDib(r)) return r->pixels ? nullptr : r->dibOrSaved;
  return r->dibOrSaved;
}

// Leaves r->pixels alone, which points into this memory while the surface is locked, so callers
// unlock the record first.
void releaseHostSurface(SurfRec* r) {
  if (!r->surface) return;
  std::free(r->surface->memory);
  delete r->surface;
  r->surface = nullptr;
}

// Copies `rows` rows of `rowBytes` between two pitches.
void copyRows(uint8_t* dst, int64_t dstPitch, const uint8_t* src, int64_t srcPitch, int rows, size_t rowBytes) {
  for (int y = 0; y < rows; ++y) std::memcpy(dst + y * dstPitch, src + y * srcPitch, rowBytes);
}

int makeSurfQuiet(int slot, int width, int height, uint32_t flags);

}  // namespace

SurfRec* SURFget(int slot) {
  if (!SURFslotInRange(slot)) return nullptr;
  // The lock covers the read of the table entry and ends on return; it does not cover later use of
  // the record.
  std::lock_guard<std::mutex> g(tableLock());
  return SurfaceTable[slot];
}

SurfRec* SURFexchange(int slot, SurfRec* rec) {
  // Handing `rec` back leaves it with the caller, who frees whatever is returned and so does not
  // leak a record that found no slot.
  if (!SURFslotInRange(slot)) return rec;
  std::lock_guard<std::mutex> g(tableLock());
  SurfRec* old = SurfaceTable[slot];
  SurfaceTable[slot] = rec;
  return old;
}

void SURFfailHostLocks(int n) { failHostLocks = n; }

// With BackBufferToggle at 1, slot 1001 becomes 1002 and 1002 becomes 1001; at 0 both stay. 1004
// and 1005 ignore the toggle.
int DXGLmapSlot(int slot) {
  switch (slot) {
    case 1001: return 1001 + BackBufferToggle;
    case 1002: return 1002 - BackBufferToggle;
    case 1004: return 1001;
    case 1005: return 1002;
    default: return slot;
  }
}

SurfRec* DXGLallocRec() { return static_cast<SurfRec*>(std::calloc(1, sizeof(SurfRec))); }

SurfRec* DXGLcreateSurf(int width, int height, uint32_t flags) {
  // The wanted bit is only a request and is not stored: a host record is one with neither kind
  // bit. A caller that names no kind gets a DIB.
  if (flags & SurfHostKindWanted) {
    flags &= ~SurfHostKindWanted;
  } else if (!(flags & (SurfHeapKind | SurfDibKind))) {
    flags |= SurfDibKind;
  }
  if (width < 0 || height < 0) return nullptr;
  const int64_t pitch = static_cast<int64_t>(width) * 4;
  const int64_t bytes = pitch * height;
  // Pitch and byte size are stored as int32. For example, 32768 x 16384 needs 2147483648 bytes,
  // one more than fits, and is refused.
  if (pitch > INT32_MAX || bytes > INT32_MAX) return nullptr;
  const bool host = !(flags & (SurfHeapKind | SurfDibKind));
  if (host && !DXGLdeviceReady()) return nullptr;

  SurfRec* r = DXGLallocRec();
  if (!r) return nullptr;
  r->flags = flags;
  r->width = width;
  r->height = height;
  r->bpp = 32;
  r->bytesPerPixel = 4;
  r->pitch = static_cast<int32_t>(pitch);
  r->byteSize = static_cast<int32_t>(bytes);
  r->allocWidth = width;
  r->allocHeight = height;
  r->colourKey = NoColourKey;
  // Zero-filled: nothing may see indeterminate bytes. A zero-sized surface
  // still gets a block so that it counts as valid.
  uint8_t* block = static_cast<uint8_t*>(std::calloc(bytes > 0 ? static_cast<size_t>(bytes) : 1, 1));
  if (!block) {
    std::free(r);
    return nullptr;
  }
  if (host) {
    // The block now belongs to the host object; r->pixels stays null until DXGLlockRec exposes it.
    r->surface = new HostSurface{block, r->pitch, NoColourKey, 0};
  } else {
    r->pixels = block;
    if (SURFisDib(r)) r->dibOrSaved = block;
  }
  return r;
}

namespace {

int makeSurfQuiet(int slot, int width, int height, uint32_t flags) {
  if (!SURFslotInRange(slot)) return 0;
  // Deleting first also empties the slot's restore log. If the creation below fails, the slot is
  // left empty.
  DXGLdeleteSurf(slot);
  SurfRec* r = DXGLcreateSurf(width, height, flags);
  if (!r) return 0;
  DXGLfreeRec(SURFexchange(slot, r));  // another thread may have put one there
  int e = DisplayResetting ? -1 : SURFrestoreEntry(slot);
  if (e >= 0) {
    SURFlogAppend(e, {static_cast<uint32_t>(width) & 0xFFFF, static_cast<uint32_t>(height) & 0xFFFF, r->flags,
                      NoColourKey, 0, 0}, 0);
  }
  return 1;
}

}  // namespace

int SURFmake(int slot, int width, int height, uint32_t flags) { return makeSurfQuiet(slot, width, height, flags); }

int DXGLmakeSurf(int slot, int width, int height, uint32_t flags) {
  CALLrecord("DXGLmakeSurf(%d,%d,%d,%u)", slot, width, height, flags);
  return makeSurfQuiet(slot, width, height, flags);
}

// The zeroed record has no kind bit and no host surface, so the slot is occupied but DXGLisValid
// reports 0 for it.
int DXGLmakeEmpty(int slot) {
  if (!SURFslotInRange(slot)) return 0;
  DXGLdeleteSurf(slot);
  SurfRec* r = DXGLallocRec();
  if (!r) return 0;
  DXGLfreeRec(SURFexchange(slot, r));
  return 1;
}

int DXGLdeleteSurf(int slot) {
  SurfRec* old = SURFexchange(slot, nullptr);
  if (!old) return 0;
  DXGLfreeRec(old);
  int e = DisplayResetting ? -1 : SURFrestoreEntry(slot);
  if (e >= 0) {
    // A count of 0 retires the whole entry; later records need no clearing because SURFlogAppend
    // overwrites them from index 0.
    SurfRestoreCounts[e] = 0;
    SurfRestoreFileIds[e * SurfRestoreDepth] = 0;
    SurfRestoreLog[e * SurfRestoreDepth] = {0, 0, 0, NoColourKey, 0, 0};
  }
  return 1;
}

int DXGLfreeRec(SurfRec* r) {
  if (!r) return 0;
  // For a locked host surface this clears `pixels`, which would otherwise dangle once the host
  // memory is freed.
  DXGLlockRec(r, 0);
  releaseHostSurface(r);
  if (SURFisHeap(r)) {
    std::free(r->pixels);
    r->pixels = nullptr;
  } else if (SURFisDib(r) && r->pixels) {
    std::free(r->pixels);  // the section
    r->pixels = nullptr;
    // Both pointers named the one block just freed; without this the free of `dibOrSaved` below
    // would release it twice.
    r->dibOrSaved = nullptr;
  }
  if (r->tileFlags & 0x80000000u) std::free(r->tiles);
  r->tiles = nullptr;
  std::free(r->dibOrSaved);  // a saved copy still held
  std::free(r);
  return 1;
}

// A surface whose pixels are saved away counts as invalid: a saved DIB has no `pixels` and a saved
// host surface no `surface`.
int DXGLisValid(int slot) {
  const SurfRec* r = SURFget(slot);
  if (!r) return 0;
  if (SURFisHeap(r)) return r->pixels != nullptr;
  if (SURFisDib(r)) return r->pixels != nullptr && r->dibOrSaved != nullptr;
  return r->surface != nullptr;
}

int DXGLsetName(int slot, const char* text) {
  SurfRec* r = SURFget(slot);
  if (!r) return 0;
  // Clearing the whole field supplies the terminator, as at most 31 bytes are copied. Null text
  // leaves an empty name.
  std::memset(r->name, 0, sizeof r->name);
  if (text) {
    size_t n = SJIScutLength(text, std::strlen(text), sizeof r->name - 1);
    std::memcpy(r->name, text, n);
  }
  return 1;
}

uint8_t* DXGLlockRec(SurfRec* r, int lock) {
  if (!r) return nullptr;
  if (!SURFisHost(r)) return lock ? r->pixels : nullptr;
  if (lock) {
    // Locks do not nest: a second lock returns the same pointer, and a single unlock ends both.
    if (r->pixels) return r->pixels;
    if (!r->surface) return nullptr;
    if (failHostLocks > 0) {
      --failHostLocks;
      return nullptr;
    }
    r->surface->locked = 1;
    r->pixels = r->surface->memory;
    r->lockRect = {};
    return r->pixels;
  }
  if (!r->pixels) return nullptr;
  if (r->surface) r->surface->locked = 0;
  r->pixels = nullptr;
  r->lockRect = {};
  return nullptr;
}

uint8_t* DXGLlock(int slot, int lock) { return DXGLlockRec(SURFget(slot), lock); }

int DXGLclearCellRects(int slot) {
  SurfRec* r = SURFget(slot);
  if (!r) return 0;
  if (r->tileFlags & 0x80000000u) std::free(r->tiles);
  r->tileFlags &= ~0x80000000u;
  r->tiles = nullptr;
  return 1;
}

int DXGLsetCellRects(int slot, const CellTile* table, int copy) {
  SurfRec* r = SURFget(slot);
  if (!r || !table) return 0;
  if (copy) {
    size_t n = 0;
    while (table[n].w != 0 && table[n].h != 0) ++n;
    if (n == 0) return 0;
    // One zero element more than counted: every table, owned or not, ends
    // at a terminator, so an index is checked the same way for both.
    auto* own = static_cast<CellTile*>(std::calloc(n + 1, sizeof(CellTile)));
    if (!own) return 0;
    // The copy is finished before the old table is released, so `table` may be the surface's
    // current one and a failure leaves that in place.
    std::memcpy(own, table, n * sizeof(CellTile));
    DXGLclearCellRects(slot);
    r->tiles = own;
    r->tileFlags |= 0x80000000u;
  } else {
    DXGLclearCellRects(slot);
    // A borrowed table: bit 31 stays clear, so it is never freed here and must outlive its use by
    // the surface.
    r->tiles = const_cast<CellTile*>(table);
  }
  return 1;
}

int DXGLsaveToMemory(int slot) {
  SurfRec* r = SURFget(slot);
  if (!r || !DXGLisValid(slot)) return 0;
  if (SURFisHeap(r)) return 1;
  const size_t rowBytes = static_cast<size_t>(r->bytesPerPixel) * static_cast<size_t>(r->width);
  const size_t size = rowBytes * static_cast<size_t>(r->height);
  if (SURFisHost(r)) {
    std::free(r->dibOrSaved);
    r->dibOrSaved = nullptr;
    auto* copy = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
    if (!copy) return 0;
    if (!DXGLlockRec(r, 1)) {
      std::free(copy);
      return 0;
    }
    // The copy has no row padding, its pitch being width times bytes per pixel; the restore relies
    // on that.
    copyRows(copy, static_cast<int64_t>(rowBytes), r->pixels, r->pitch, r->height, rowBytes);
    DXGLlockRec(r, 0);
    releaseHostSurface(r);
    r->dibOrSaved = copy;
    return 1;
  }
  auto* copy = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
  if (!copy) return 0;
  copyRows(copy, static_cast<int64_t>(rowBytes), r->pixels, r->pitch, r->height, rowBytes);
  std::free(r->pixels);  // the section goes
  r->pixels = nullptr;
  // Overwrites the second pointer to the freed section, so nothing is lost. Null `pixels` now
  // marks this as a saved copy.
  r->dibOrSaved = copy;
  return 1;
}

int DXGLrestoreFromMemory(int slot) {
  SurfRec* r = SURFget(slot);
  if (!r) return 0;
  if (SURFisHeap(r)) return 1;
  auto* saved = static_cast<uint8_t*>(savedCopy(r));
  if (!saved) return 0;
  // Recreating the surface frees `r` through DXGLdeleteSurf, so everything needed afterwards is
  // read from this copy.
  const SurfRec old = *r;
  const size_t rowBytes = static_cast<size_t>(old.bytesPerPixel) * static_cast<size_t>(old.width);
  auto recreate = [&]() -> SurfRec* {
    // Detaches the tile table and saved pixels so that freeing the old record does not free them
    // too. They are handed to the new record later, or freed if creation fails.
    r->tiles = nullptr;
    r->tileFlags = 0;
    r->dibOrSaved = nullptr;
    // The kind as asked at creation: a DirectDraw kind shows no kind bit.
    const uint32_t asked = SURFisHost(&old) ? old.flags | SurfHostKindWanted : old.flags;
    if (!makeSurfQuiet(slot, old.width, old.height, asked)) {
      std::free(saved);
      if (old.tileFlags & 0x80000000u) std::free(old.tiles);
      return nullptr;
    }
    return SURFget(slot);
  };
  if (SURFisDib(r)) {
    SurfRec* n = recreate();
    if (!n) return 0;
    copyRows(n->pixels, n->pitch, saved, static_cast<int64_t>(rowBytes), old.height, rowBytes);
    std::free(saved);
    n->tileFlags = old.tileFlags;
    n->tiles = old.tiles;
    return 1;
  }
  SurfRec* n = r;
  if (!old.surface) {
    n = recreate();
    if (!n) return 0;
  }
  if (!DXGLlockRec(n, 1)) {
    releaseHostSurface(n);
    *n = old;
    n->surface = nullptr;
    return 0;
  }
  copyRows(n->pixels, n->pitch, saved, static_cast<int64_t>(rowBytes), old.height, rowBytes);
  DXGLlockRec(n, 0);
  std::free(saved);
  n->dibOrSaved = nullptr;
  n->tileFlags = old.tileFlags;
  n->tiles = old.tiles;
  if (old.colourKey != NoColourKey) {
    n->colourKey = old.colourKey;
    // The key is kept twice, on the record and on the host object, and a newly made object starts
    // with NoColourKey.
    n->surface->colourKey = old.colourKey;
  }
  return 1;
}

int SURFrestoreEntry(int slot) {
  for (int e = 0; e < SurfKeepEntries; ++e)
    if (SurfRestoreList[e] == slot + 1) return e;
  return -1;
}

void SURFlogAppend(int entry, const SurfRestoreRecord& rec, uint32_t fileId) {
  if (entry < 0 || entry >= SurfRestoreEntries) return;
  uint32_t i = SurfRestoreCounts[entry];
  if (i >= SurfRestoreDepth) return;
  SurfRestoreLog[entry * SurfRestoreDepth + i] = rec;
  SurfRestoreFileIds[entry * SurfRestoreDepth + i] = fileId;
  SurfRestoreCounts[entry] = i + 1;
}
