/*
 * Keeps compiled script modules in two sets of slots, fixed ones under positive numbers and cached
 * ones under negative numbers, and brings a module in on request. SCRloadModule drives it: a slot
 * already holding the module is reused, otherwise one is emptied if needed, named, and filled from
 * the compiled file or by compiling the source. Both routes end in SCRattachImage, which hands the
 * image to the slot and points its sections into it. Cached slots share ScriptSlotLru, so naming
 * and freeing a slot must keep that list in step with the records.
 */
#include "script/modules.h"

#include <cstdlib>
#include <cstring>

#include "platform/files/files.h"
#include "script/compiled_image.h"
#include "script/compiler/compiler.h"
#include "script/vm/cells.h"
#include "shared/sjis.h"

ScriptSlot FixedSlots[FixedSlotCount];
ScriptSlot CachedSlots[CachedSlotCount];
int32_t ScriptSlotLru[CachedSlotCount];

namespace {

// Counts attached images across all slots. It is raised before use, so the first image gets 1 and
// a zero-filled cache entry does not match it.
uint32_t LoadSerial;

constexpr uint32_t ResolveEverywhere = 0x01010100;

// Plain char may be signed, which would turn Shift-JIS lead bytes into negative values.
inline unsigned char byteAt(const char* p) { return static_cast<unsigned char>(*p); }
inline int lowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

void copyName(char* out, const char* name) {
  const size_t n = name ? SJIScutLength(name, ScriptNameSize, ScriptNameSize - 1) : 0;
  std::memset(out, 0, ScriptNameSize);
  if (n) std::memcpy(out, name, n);
}

// Closes the gap and puts a 0 at the end, because SCRfindSlot stops at the first 0 and would miss
// anything behind a hole.
void lruRemove(int n) {
  for (int i = 0; i < CachedSlotCount; ++i) {
    if (ScriptSlotLru[i] != n) continue;
    std::memmove(&ScriptSlotLru[i], &ScriptSlotLru[i + 1], sizeof(ScriptSlotLru[0]) * (CachedSlotCount - 1 - i));
    ScriptSlotLru[CachedSlotCount - 1] = 0;
    return;
  }
}

// Removing first prevents duplicates. With at most 63 distinct numbers in 64 entries, the shift
// only pushes a 0 off the end.
void lruFront(int n) {
  lruRemove(n);
  std::memmove(&ScriptSlotLru[1], &ScriptSlotLru[0], sizeof(ScriptSlotLru[0]) * (CachedSlotCount - 1));
  ScriptSlotLru[0] = n;
}

// A slot is in use while the main task or a listed task runs its module.
bool slotRunning(int slot) {
  const CellRecord* main = CellTable[MainTaskId];
  if (main && main->taskModule == slot) return true;
  for (int i = 0; i < ActiveTaskCount && i < ActiveTaskMax; ++i) {
    const CellRecord* rec = CELLget(ActiveTaskList[i]);
    if (rec && rec->taskModule == slot) return true;
  }
  return false;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A name that stays below the folder it is written into.
bool staysInside(const char* name) {
  if (!name[0] || isSeparator(name[0])) return false;
  const char* part = name;
  for (const char* p = name;; ++p) {
    if (*p == ':') return false;
    if (*p == 0 || isSeparator(*p)) {
      // For "a\..\b" the second part starts at 2 and ends at 4, and both its bytes are dots, so
      // the name is refused. A part such as "..x" is three bytes long and passes.
      if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
      if (*p == 0) return true;
      part = p + 1;
    } else if (SJISisLead(byteAt(p)) && p[1] != 0) {
      // A Shift-JIS trail byte can be 0x5C, the code of a backslash, so it is stepped over rather
      // than taken for a separator.
      ++p;
    }
  }
}

// Both files are plain files on disk: the compiled one must not be older.
bool olderThanSource(const char* compiledPath, const char* name) {
  char source[260];
  uint32_t flags = 0;
  // False here means the compiled file stays usable: a source that is absent, archived or without
  // a readable time cannot make it stale.
  if (!FILEresolve(source, sizeof source, &flags, name, "Script", ResolveEverywhere)) return false;
  if (flags & ResolvedInArchive) return false;
  FileTime compiled{}, written{};
  if (!FILEgetTime(&compiled, compiledPath) || !FILEgetTime(&written, source)) return false;
  const uint64_t a = (uint64_t{compiled.dwHighDateTime} << 32) | compiled.dwLowDateTime;
  const uint64_t b = (uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime;
  return a < b;
}

// Steps 3-5: a usable compiled file becomes the slot's image.
bool loadCompiled(ScriptSlot* slot, const char* name) {
  char path[260];
  uint32_t flags = 0;
  if (!FILEresolve(path, sizeof path, &flags, name, "ScrBin", ResolveEverywhere)) return false;
  uint32_t size = 0;
  uint8_t* data = static_cast<uint8_t*>(FILEload(path, 1, 1, 0, &size, 0, 0));
  if (!data) return false;
  if (!SCRcheckImage(data, size) || (!(flags & ResolvedInArchive) && olderThanSource(path, name))) {
    FILEfree(data);
    return false;
  }
  SCRattachImage(slot, data, size);
  return true;
}

// Step 6: the source is loaded into the slot, compiled, and the compiled
// file written; a failed write still leaves the module usable.
bool compileSource(int slotNumber, ScriptSlot* slot, const char* name) {
  char path[260];
  uint32_t flags = 0;
  // Source text already held by the slot is compiled again without going to disk.
  if (!slot->source) {
    if (!FILEresolve(path, sizeof path, &flags, name, "Script", ResolveEverywhere)) return false;
    uint32_t size = 0;
    char* text = static_cast<char*>(FILEload(path, 1, 1, 0, &size, 0, 0));
    if (!text) return false;
    slot->source = text;
    slot->sourceSize = size;
  }
  if (!SCRcompile(&Compiler, slotNumber, slot->source, slot->sourceSize)) {
    SCRresetCompiler();
    return false;
  }
  uint32_t size = 0;
  uint8_t* image = SCRbuildImage(Compiler, &size);
  // Must follow SCRbuildImage, which reads the buffers this call frees.
  SCRresetCompiler();
  if (!image) return false;
  char target[260];
  if (SCRcompiledName(target, sizeof target, name) && FILEmakeDirs(target)) FILEsave(target, image, size);
  SCRattachImage(slot, image, size);
  return true;
}

}  // namespace

void SCRbaseName(char* out, const char* name) {
  const char* part = name ? SCRfilePart(name) : "";
  size_t n = 0;
  while (part[n] && part[n] != '.' && n < ScriptNameSize - 1) {
    if (SJISisLead(byteAt(part + n)) && part[n + 1] != 0) {
      // A double-byte character that would cross the 259-byte limit is dropped whole, so the name
      // never ends in half a character.
      if (n + 2 > ScriptNameSize - 1) break;
      n += 2;
    } else {
      ++n;
    }
  }
  // Zeroes the whole buffer before copying, so name must not point into out.
  std::memset(out, 0, ScriptNameSize);
  std::memcpy(out, part, n);
}

bool SCRsameName(const char* a, const char* b) {
  for (;;) {
    const unsigned char x = byteAt(a), y = byteAt(b);
    if (x == 0 || y == 0) return x == y;
    if (SJISisLead(x) && a[1] != 0) {
      // Trail bytes can fall in the ASCII letter range, so folding their case would make different
      // characters equal. If b ends after its lead byte, the 0 differs from a[1] and the
      // comparison stops there.
      if (x != y || a[1] != b[1]) return false;
      a += 2;
      b += 2;
      continue;
    }
    if (lowerAscii(x) != lowerAscii(y)) return false;
    ++a;
    ++b;
  }
}

int SCRfindSlot(int hint, const char* name) {
  if (!name) return 0;
  char base[ScriptNameSize];
  SCRbaseName(base, name);
  if (!base[0]) return 0;
  if (hint < 0) {
    // Any negative hint searches all cached slots; its value picks none in particular. The list
    // holds positive numbers, hence the sign change on return.
    for (int i = 0; i < CachedSlotCount && ScriptSlotLru[i] != 0; ++i) {
      const ScriptSlot* s = SCRslotRecord(-ScriptSlotLru[i]);
      if (s && s->baseName[0] && SCRsameName(s->baseName, base)) return -ScriptSlotLru[i];
    }
    return 0;
  }
  const ScriptSlot* s = SCRslotRecord(hint);
  if (hint >= 1 && s && s->baseName[0] && SCRsameName(s->baseName, base)) return hint;
  return 0;
}

int SCRnameSlot(int slot, const char* name) {
  if (!name) return 0;
  if (slot == 0) {
    for (int n = 1; n < CachedSlotCount && slot == 0; ++n)
      if (CachedSlots[n].baseName[0] == 0) slot = -n;
    if (slot == 0) return 0;
  }
  ScriptSlot* s = SCRslotRecord(slot);
  if (!s) return 0;
  char base[ScriptNameSize];
  SCRbaseName(base, name);
  // A slot that already has this base name keeps its first requestedName, even if the new request
  // spells the path differently.
  if (!s->baseName[0] || !SCRsameName(s->baseName, base)) {
    std::memcpy(s->baseName, base, ScriptNameSize);
    copyName(s->requestedName, name);
  }
  // Every request refreshes a cached module's place in the list.
  if (slot < 0) lruFront(-slot);
  return slot;
}

int SCRpickSlot(int hint, const char* name) {
  if (hint >= 1) {
    const ScriptSlot* s = SCRslotRecord(hint);
    char base[ScriptNameSize];
    SCRbaseName(base, name);
    // A fixed slot needs freeing only when its name differs; an empty one is also returned, and
    // freeing it does no harm.
    return s && !SCRsameName(s->baseName, base) ? hint : 0;
  }
  for (int n = 1; n < CachedSlotCount; ++n)
    if (CachedSlots[n].baseName[0] == 0) return 0;
  for (int i = CachedSlotCount - 1; i >= 0; --i) {
    // Walks from the least recently used end and passes over modules that a task is running. If
    // all are running the result is 0, and the load then fails for want of a free slot.
    const int n = ScriptSlotLru[i];
    if (n <= 0 || n >= CachedSlotCount) continue;
    if (!slotRunning(-n)) return -n;
  }
  return 0;
}

int SCRfreeSlot(int slot) {
  ScriptSlot* s = SCRslotRecord(slot);
  if (!s) return 0;
  std::free(s->source);
  std::free(s->defines);
  // Pool, labels, blocks and ops all point into this one block, so they have no frees of their
  // own.
  std::free(s->image);
  std::free(s->labelCache);
  std::free(s->fusedForms);
  SCRfreeNames(&s->labelTable);
  *s = ScriptSlot{};
  if (slot < 0) lruRemove(-slot);
  return slot;
}

void SCRfreeAllSlots() {
  for (int n = 1; n < FixedSlotCount; ++n) SCRfreeSlot(n);
  for (int n = 1; n < CachedSlotCount; ++n) SCRfreeSlot(-n);
  std::memset(ScriptSlotLru, 0, sizeof ScriptSlotLru);
}

void SCRattachImage(ScriptSlot* s, uint8_t* image, uint32_t size) {
  // The offsets are used unchecked, so the image must have passed SCRcheckImage or come from
  // SCRbuildImage. The slot must hold no earlier image, since its pointer is overwritten without
  // being freed.
  ImageHeader h;
  std::memcpy(&h, image, sizeof h);
  // Both side tables are sized by the old op count and cannot serve the new ops.
  std::free(s->labelCache);
  s->labelCache = nullptr;
  std::free(s->fusedForms);
  s->fusedForms = nullptr;
  s->loadSerial = ++LoadSerial;
  s->image = image;
  s->imageSize = size;
  s->pool = reinterpret_cast<const char*>(image + h.poolOffset);
  s->poolSize = h.poolSize;
  s->labels = reinterpret_cast<LabelEntry*>(image + h.labelOffset);
  s->labelCount = static_cast<int>(h.labelSize / sizeof(LabelEntry));
  s->blocks = reinterpret_cast<BlockEntry*>(image + h.blockOffset);
  s->blockCount = static_cast<int>(h.blockSize / sizeof(BlockEntry));
  s->ops = reinterpret_cast<ScriptOp*>(image + h.opOffset);
  s->opCount = static_cast<int>(h.opSize / sizeof(ScriptOp));
  // Keyed by each label's name in the pool, valued by its code position.
  SCRallocNames(&s->labelTable, s->labelCount, 4096);
  for (int i = 0; i < s->labelCount; ++i) {
    const LabelEntry& e = s->labels[i];
    // Skips labels without a name, whose offset 0xFFFFFFFF lies beyond the pool. A stored position
    // of 0 enters the table as 1, leaving 0 to mean none.
    if (e.name < s->poolSize)
      SCRaddName(&s->labelTable, s->pool + e.name, s->pool + s->poolSize,
                 static_cast<int32_t>(SCRentryPosition(e.position)));
  }
}

void SCRcacheLabel(ScriptSlot* s, uint32_t index, uint32_t pool, uint32_t position) {
  if (!s || position == 0 || s->opCount <= 0 || index >= static_cast<uint32_t>(s->opCount)) return;
  if (!s->labelCache) {
    // Zeroed entries carry position 0, which SCRcachedLabel's callers read as nothing cached.
    s->labelCache = static_cast<LabelCacheEntry*>(std::calloc(static_cast<size_t>(s->opCount), sizeof(LabelCacheEntry)));
    if (!s->labelCache) return;  // runs uncached
  }
  s->labelCache[index] = LabelCacheEntry{s->loadSerial, pool, position};
}

int SCRcompiledName(char* out, uint32_t outSize, const char* name) {
  if (!out || outSize == 0 || !name || !staysInside(name)) return 0;
  const char* ext = PATHextA(name);
  size_t stem = std::strlen(name);
  if (*ext) stem = static_cast<size_t>(ext - name) - 1;  // without the dot
  static const char prefix[] = "ScrBin\\";
  // For "main.txt" the stem is 4, so need is 7 + 4 + 4 = 15 and the buffer must hold 16 with the
  // terminator.
  const size_t need = sizeof prefix - 1 + stem + 4;
  if (need + 1 > outSize || need > 259) return 0;
  std::memcpy(out, prefix, sizeof prefix - 1);
  std::memcpy(out + sizeof prefix - 1, name, stem);
  std::memcpy(out + sizeof prefix - 1 + stem, ".zjx", 5);
  return 1;
}

int SCRloadModule(int hint, const char* name) {
  if (!name || !name[0] || hint == 0 || hint >= FixedSlotCount) return 0;
  if (const int found = SCRfindSlot(hint, name)) return SCRnameSlot(found, name);
  // Freeing comes before naming, so that SCRnameSlot finds the emptied cached slot. The name must
  // not point into the slot being freed, because its record is cleared before the name is read
  // again.
  if (const int pick = SCRpickSlot(hint, name)) SCRfreeSlot(pick);
  const int slot = SCRnameSlot(hint >= 1 ? hint : 0, name);
  ScriptSlot* s = SCRslotRecord(slot);
  if (!s) return 0;
  if (!loadCompiled(s, name) && !compileSource(slot, s, name)) {
    // Never leave a named slot without a module behind.
    SCRfreeSlot(slot);
    return 0;
  }
  return slot;
}
