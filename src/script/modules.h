// Loaded script modules: the records of the script slots that hold compiled
// modules, and the lookups the machine and the flow commands use.
#pragma once
#include <cstdint>

#include "script/script_op.h"
#include "script/source_reader.h"

// A loaded module is its compiled file's own bytes: a label's name is a byte
// offset into the pool and its position a byte offset into the op table
// (0xFFFFFFFF none each); the same holds for a block's position.
struct LabelEntry {
  uint32_t link;
  uint32_t name;
  uint32_t nameLength;
  uint32_t position;
};
static_assert(sizeof(LabelEntry) == 16);

struct BlockEntry {
  int16_t depth;  // 1 = outermost
  uint16_t kind;  // 1 If2, 2 Else, 4 EndIf, 16 Switch, 32 Case, 64 EndSwitch
  uint32_t position;
};
static_assert(sizeof(BlockEntry) == 8);

inline constexpr int ScriptNameSize = 260;

// A constant label resolved at one op: valid while serial is its slot's
// loadSerial and the op still names the pool string at `pool` (at a
// Continue, the block entry it names; see vm/fused.cpp).
struct LabelCacheEntry {
  uint32_t serial;
  uint32_t pool;
  uint32_t position;  // code position; 0 = nothing cached
};

struct ScriptSlot {
  char baseName[ScriptNameSize];       // file part cut at its first "."; empty = free
  char requestedName[ScriptNameSize];  // as the caller gave it
  char* source;
  uint32_t sourceSize;
  NameEntry* defines;
  int defineCount;
  uint8_t* image;  // one heap block holding the compiled file
  uint32_t imageSize;
  const char* pool;
  uint32_t poolSize;
  LabelEntry* labels;
  int labelCount;
  BlockEntry* blocks;
  int blockCount;
  ScriptOp* ops;
  int opCount;
  NameTable labelTable;  // over the labels; its first entry is the first label
  uint32_t loadSerial;   // bumped by every image attached, so no cache outlives its load
  LabelCacheEntry* labelCache;  // one per op, made on first use; freed with the slot
  uint16_t* fusedForms;  // one per op, the shape the machine runs it in (vm/fused.h); freed like labelCache
};

inline constexpr int FixedSlotCount = 32;   // numbers 1-31
inline constexpr int CachedSlotCount = 64;  // numbers -1 to -63

extern ScriptSlot FixedSlots[FixedSlotCount];
extern ScriptSlot CachedSlots[CachedSlotCount];
// Cached slot numbers (positive), most recently used first, 0 = empty.
extern int32_t ScriptSlotLru[CachedSlotCount];

// The code position (op-table byte offset + 1, 0 none) of a label's or a
// block's stored position.
inline uint32_t SCRentryPosition(uint32_t stored) { return stored == 0xFFFFFFFFu ? 0 : stored + 1; }

// The op index of a code position (op-table byte offset + 1) of the slot's
// code, or -1 when the position is none, misaligned or past the op table.
inline int64_t SCRopIndex(const ScriptSlot* slot, uint32_t position) {
  if (!slot || !slot->ops || position == 0 || slot->opCount <= 0) return -1;
  const uint32_t offset = position - 1;
  if (offset % sizeof(ScriptOp) != 0) return -1;
  const uint32_t index = offset / sizeof(ScriptOp);
  return index < static_cast<uint32_t>(slot->opCount) ? static_cast<int64_t>(index) : -1;
}

// The record of slot 1-31 or -1 to -63; null for any other number.
inline ScriptSlot* SCRslotRecord(int slot) {
  if (slot >= 1 && slot < FixedSlotCount) return &FixedSlots[slot];
  if (slot <= -1 && slot > -CachedSlotCount) return &CachedSlots[-slot];
  return nullptr;
}

// The position cached for the op at `index` naming the pool string at
// `pool`, or 0.
inline uint32_t SCRcachedLabel(const ScriptSlot* s, uint32_t index, uint32_t pool) {
  if (!s->labelCache || index >= static_cast<uint32_t>(s->opCount)) return 0;
  const LabelCacheEntry& e = s->labelCache[index];
  return e.serial == s->loadSerial && e.pool == pool ? e.position : 0;
}
// Remembers a found label's position for the op at `index` (never a miss).
void SCRcacheLabel(ScriptSlot* s, uint32_t index, uint32_t pool, uint32_t position);

// Copies the base name of a module name into out (ScriptNameSize bytes): the
// file part, cut at its first ".".
void SCRbaseName(char* out, const char* name);
// Compares two base names ignoring ASCII case, double-byte characters whole.
bool SCRsameName(const char* a, const char* b);

// The slot holding the module, or 0. A negative hint searches the cached
// slots in ScriptSlotLru order, 1-31 that fixed slot.
int SCRfindSlot(int hint, const char* name);
// Gives a slot (0: the first free cached one) the names; a cached slot moves
// to the front of ScriptSlotLru. The slot, or 0.
int SCRnameSlot(int slot, const char* name);
// The slot to free before loading into it, or 0.
int SCRpickSlot(int hint, const char* name);
// Frees everything a slot holds and clears it; the slot, or 0.
int SCRfreeSlot(int slot);
// Frees every slot (shutdown).
void SCRfreeAllSlots();
// The slot that holds the loaded module, 0 when it cannot be loaded. Loads
// the compiled file, or compiles the source and writes the compiled file.
int SCRloadModule(int hint, const char* name);
// Points a slot's sections into a checked image (the slot owns it from now)
// and builds its label table.
void SCRattachImage(ScriptSlot* slot, uint8_t* image, uint32_t size);
// Where the compiled file of a module name goes ("ScrBin\" + the name with
// the extension "zjx"); 0 for a name with a drive, a leading separator or a
// ".." component, or one too long.
int SCRcompiledName(char* out, uint32_t outSize, const char* name);
