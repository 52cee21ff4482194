// The picture cache: copies of recently loaded pictures, found by their
// resolved path, within a byte budget derived from the free memory; each
// picture ages at its own rate and the oldest goes first.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/display/surfaces.h"

inline constexpr int PictureCacheSize = 256;

struct PictureCacheEntry {
  SurfRec* copy;  // none for a free entry
  int32_t age;
  int32_t ageIncrement;
};
extern PictureCacheEntry PictureCache[PictureCacheSize];

// L0 percent of the available physical memory, L1 percent of the available
// virtual memory, L2 lower bound, L3 kept for the scripts, L4 upper bound
// (negative: none).
struct PictureCacheLimitsRec {
  int32_t limit[5];
  uint32_t budget;
  uint32_t bytesInUse;
};
extern PictureCacheLimitsRec PictureCacheLimits;

// These two and DXGLcacheBytesInUse pause the loader thread while they act,
// so any thread but the loader's may call them; the others expect the caller
// to hold the pause (as the picture loads do).
int DXGLsetCacheBudget(int32_t l0, int32_t l1, int32_t l2, int32_t l3, int32_t l4);
int DXGLclearCache();
// The bytes of all cached copies, read with the loader paused.
uint32_t DXGLcacheBytesInUse();
int DXGLfindCache(const char* path);
int DXGLageCache(int index, int32_t increment);
int DXGLevictCache(int index);
int DXGLputCache(int slot, int32_t increment);
int DXGLcopyFromCache(int slot, int index, int32_t increment);

// Available physical memory (MemAvailable) and the address space the scripts'
// percentages were written for (2 GiB, less under a smaller RLIMIT_AS).
uint64_t DXGLavailablePhysical();
uint64_t DXGLavailableVirtual();
// Test access: fixed memory figures in place of the host's; off restores them.
void DXGLoverrideMemory(bool on, uint64_t physical, uint64_t virtualBytes);

// Compares two engine-form names ignoring ASCII case; the trail bytes of
// double-byte characters compare exactly. Over at most n bytes.
bool PICnamesEqual(const char* a, const char* b, size_t n);
