/*
 * Keeps private copies of loaded pictures so that a later load of the same name can be served by a
 * memory copy. PICcachePut copies a surface in and evicts the entries of highest age until it fits
 * the byte budget; DXGLfindCache looks a name up and DXGLcopyFromCache copies the pixels back out,
 * and both copying routes age the other entries. The budget comes from percentages of available
 * memory and is set by DXGLsetCacheBudget, which empties the cache first. Each entry owns its
 * copy, and bytesInUse must stay equal to the sum of their byte sizes, so entries are to be
 * removed through DXGLevictCache or DXGLclearCache.
 */
#include "platform/display/picture_cache.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/display/picture_internal.h"
#include "shared/arith.h"
#include "shared/sjis.h"

PictureCacheEntry PictureCache[PictureCacheSize];
PictureCacheLimitsRec PictureCacheLimits;

namespace {

constexpr uint64_t ScriptAddressSpace = 2ull << 30;

bool memoryOverridden = false;
uint64_t overridePhysical = 0, overrideVirtual = 0;

// Folds ASCII letters only, independent of the locale, so bytes of double-byte characters above
// 0x7F pass unchanged.
char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes of the process's address space in use (the first statm field).
uint64_t addressSpaceInUse() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long long pages = 0;
  const int n = std::fscanf(f, "%llu", &pages);
  std::fclose(f);
  const long page = sysconf(_SC_PAGESIZE);
  // The field counts pages, hence the multiplication. A failed read gives 0, which makes the
  // caller treat the whole limit as free.
  return n == 1 && page > 0 ? pages * static_cast<uint64_t>(page) : 0;
}

}  // namespace

// Compares Shift_JIS names without regard to ASCII case, up to the terminator or n bytes. The
// second byte of a double-byte character may have the value of a letter, so it must match exactly:
// 0x83 0x41 and 0x83 0x61 are different characters, although 0x41 and 0x61 alone would fold
// together.
bool PICnamesEqual(const char* a, const char* b, size_t n) {
  bool trail = false;
  for (size_t i = 0; i < n; ++i) {
    const char x = a[i], y = b[i];
    if (trail) {
      if (x != y) return false;
      trail = false;
    } else {
      if (foldAscii(x) != foldAscii(y)) return false;
      trail = SJISisLead(static_cast<unsigned char>(x));
    }
    if (x == 0) return true;
  }
  return true;
}

void DXGLoverrideMemory(bool on, uint64_t physical, uint64_t virtualBytes) {
  memoryOverridden = on;
  overridePhysical = physical;
  overrideVirtual = virtualBytes;
}

uint64_t DXGLavailablePhysical() {
  if (memoryOverridden) return overridePhysical;
  if (FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    unsigned long long kb = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
    std::fclose(f);
    if (found) return kb * 1024ull;
  }
  // Fallback when MemAvailable cannot be read. Free RAM leaves out reclaimable page cache, so this
  // figure is usually the lower one.
  struct sysinfo si;
  if (sysinfo(&si) == 0) return static_cast<uint64_t>(si.freeram) * si.mem_unit;
  return 0;
}

// Gives the smaller of 2 GiB and what the process's address space limit still leaves. With a limit
// of 3 GiB and 2.5 GiB in use that is 0.5 GiB; a limit already exceeded gives 0 instead of
// wrapping.
uint64_t DXGLavailableVirtual() {
  if (memoryOverridden) return overrideVirtual;
  uint64_t avail = ScriptAddressSpace;
  struct rlimit rl;
  if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
    const uint64_t used = addressSpaceInUse();
    const uint64_t limit = rl.rlim_cur;
    avail = std::min(avail, limit > used ? limit - used : 0);
  }
  return avail;
}

// The loader thread inserts and evicts between its pause checks, so the
// operations the main thread calls on their own (the scripts' cache command,
// the device) hold a pause; pauses nest, so callers that already hold one
// are served as well.
int DXGLsetCacheBudget(int32_t l0, int32_t l1, int32_t l2, int32_t l3, int32_t l4) {
  PauseHold hold;
  DXGLclearCache();
  PictureCacheLimits.limit[0] = l0;
  PictureCacheLimits.limit[1] = l1;
  PictureCacheLimits.limit[2] = l2;
  PictureCacheLimits.limit[3] = l3;
  PictureCacheLimits.limit[4] = l4;
  // Products wrap in 64 bits as the scripts' figures were written for; the
  // bounds are sign-extended, so a negative upper bound imposes none.
  const uint64_t a = static_cast<uint64_t>(static_cast<int64_t>(l1)) * DXGLavailableVirtual() / 100u;
  // l0 is a percentage of physical memory and l1 one of virtual memory, and the larger product
  // counts. With 5 percent of 2 GiB against 10 percent of 1,000,000,000 bytes, 107,374,182 wins
  // over 100,000,000.
  const uint64_t b = static_cast<uint64_t>(static_cast<int64_t>(l0)) * DXGLavailablePhysical() / 100u;
  uint64_t x = std::max(a, b);
  const uint64_t lower = static_cast<uint64_t>(static_cast<int64_t>(l2));
  const uint64_t upper = static_cast<uint64_t>(static_cast<int64_t>(l4));
  if (x < lower) x = lower;
  // The upper bound is applied last and so wins if the two bounds cross. An upper bound of 0 gives
  // a budget of 0, with which PICcachePut refuses every picture.
  if (x > upper) x = upper;
  PictureCacheLimits.budget = x > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(x);
  return 1;
}

int DXGLclearCache() {
  PauseHold hold;
  for (PictureCacheEntry& e : PictureCache) {
    DXGLfreeRec(e.copy);
    e.copy = nullptr;
    e.age = 0;
  }
  PictureCacheLimits.bytesInUse = 0;
  return 1;
}

// The pause keeps the loader thread from changing the count during the read.
uint32_t DXGLcacheBytesInUse() {
  PauseHold hold;
  return PictureCacheLimits.bytesInUse;
}

int DXGLfindCache(const char* path) {
  if (!path) return -1;
  for (int i = 0; i < PictureCacheSize; ++i) {
    const SurfRec* c = PictureCache[i].copy;
    if (c && PICnamesEqual(c->name, path, sizeof c->name)) return i;
  }
  return -1;
}

// Marks one entry as just used and lets the others grow older, each by its own increment. A larger
// increment means earlier eviction: after three uses of another entry, increments of 1 and 5 have
// added 3 and 15.
int DXGLageCache(int index, int32_t increment) {
  for (int i = 0; i < PictureCacheSize; ++i) {
    PictureCacheEntry& e = PictureCache[i];
    if (!e.copy) continue;
    if (i == index) {
      e.age = 0;
      e.ageIncrement = increment;
      continue;
    }
    const int32_t sum = ARIadd(e.age, e.ageIncrement);
    // A sum that turns negative is discarded, so a very old entry keeps its high age and does not
    // suddenly look new.
    if (sum >= 0) e.age = sum;
  }
  return 1;
}

int DXGLevictCache(int index) {
  if (index < 0 || index >= PictureCacheSize || !PictureCache[index].copy) return 0;
  PictureCacheEntry& e = PictureCache[index];
  // The size is read from the copy, so the subtraction has to come before the record is freed.
  PictureCacheLimits.bytesInUse -= static_cast<uint32_t>(e.copy->byteSize);
  DXGLfreeRec(e.copy);
  e.copy = nullptr;
  e.age = 0;
  return 1;
}

int DXGLputCache(int slot, int32_t increment) {
  if (!DXGLisValid(slot)) return -1;
  return PICcachePut(SURFget(slot), increment);
}

// Returns the entry's index, or -1 if nothing was stored. It does not look for an existing entry
// of the same name, so a caller that wants no duplicates must ask DXGLfindCache first.
int PICcachePut(SurfRec* src, int32_t increment) {
  if (PictureCacheLimits.budget == 0 || !src || !DXGLlockRec(src, 1) || increment < 0) return -1;
  const uint64_t size = static_cast<uint64_t>(src->byteSize);
  const uint64_t budget = PictureCacheLimits.budget;
  // The comparison is strict: a picture that would fill the budget exactly does not fit.
  auto fits = [&]() { return PictureCacheLimits.bytesInUse + size < budget; };
  int freeEntry = -1;
  // Each pass evicts one entry until both a free place and enough bytes exist. With a budget of
  // 100, 80 in use and a picture of 30, evicting an entry of 25 leaves 55, and 85 fits. Equal ages
  // go by the lowest index.
  for (;;) {
    if (freeEntry >= 0 && fits()) break;
    int oldest = -1;
    for (int i = 0; i < PictureCacheSize; ++i) {
      const PictureCacheEntry& e = PictureCache[i];
      if (!e.copy) {
        if (freeEntry < 0) freeEntry = i;
      } else if (oldest < 0 || e.age > PictureCache[oldest].age) {
        oldest = i;
      }
    }
    if (freeEntry >= 0 && fits()) break;
    // The cache is empty and the picture still does not fit. The evictions made on the way are not
    // undone.
    if (oldest < 0) return -1;
    DXGLevictCache(oldest);
    if (freeEntry < 0) freeEntry = oldest;
  }
  // The copy keeps the source's kind: a DirectDraw kind is asked for again.
  const uint32_t kind = SURFisHost(src) ? src->flags | SurfHostKindWanted : src->flags;
  SurfRec* copy = DXGLcreateSurf(src->width, src->height, kind);
  if (!copy) return -1;
  std::memcpy(copy->name, src->name, sizeof copy->name);
  const uint8_t* from = DXGLlockRec(src, 1);
  uint8_t* to = DXGLlockRec(copy, 1);
  // The new surface may be laid out differently, and the block copy below is valid only for equal
  // byte sizes.
  if (!from || !to || copy->byteSize != src->byteSize) {
    DXGLfreeRec(copy);
    return -1;
  }
  std::memcpy(to, from, static_cast<size_t>(src->byteSize));
  PictureCacheLimits.bytesInUse += static_cast<uint32_t>(size);
  DXGLlockRec(copy, 0);
  PictureCache[freeEntry].copy = copy;
  PictureCache[freeEntry].age = 0;
  // Gives the new entry its increment and counts the insertion as a use, which ages the others.
  DXGLageCache(freeEntry, increment);
  return freeEntry;
}

int DXGLcopyFromCache(int slot, int index, int32_t increment) {
  SurfRec* dst = SURFget(slot);
  if (!dst || index < 0 || index >= PictureCacheSize || !PictureCache[index].copy) return 0;
  SurfRec* copy = PictureCache[index].copy;
  // Only a surface of the copy's very layout takes its bytes.
  if (dst->width != copy->width || dst->height != copy->height || dst->pitch != copy->pitch ||
      dst->byteSize != copy->byteSize)
    return 0;
  uint8_t* to = DXGLlockRec(dst, 1);
  const uint8_t* from = DXGLlockRec(copy, 1);
  if (!to || !from) return 0;
  // The slot takes over the picture's name along with its pixels.
  std::memcpy(dst->name, copy->name, sizeof dst->name);
  std::memcpy(to, from, static_cast<size_t>(copy->byteSize));
  DXGLlockRec(copy, 0);
  DXGLageCache(index, increment);
  return 1;
}
