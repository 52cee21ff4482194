// Loaded script modules: the records of the script slots that hold compiled
// modules, and the lookups the machine and the flow commands use.
#pragma once
#include <cstdint>

#include "script/script_op.h"
#include "script/source_reader.h"

// In memory a label's name stays a byte offset into the pool (0xFFFFFFFF
// none) and its position is a code position (0 none, else op-table byte
// offset + 1); the same holds for a block's position.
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
};

inline constexpr int FixedSlotCount = 32;   // numbers 1-31
inline constexpr int CachedSlotCount = 64;  // numbers -1 to -63

extern ScriptSlot FixedSlots[FixedSlotCount];
extern ScriptSlot CachedSlots[CachedSlotCount];
// Cached slot numbers (positive), most recently used first, 0 = empty.
extern int32_t ScriptSlotLru[CachedSlotCount];

// The record of slot 1-31 or -1 to -63; null for any other number.
ScriptSlot* SCRslotRecord(int slot);

// The cached slot holding the module, or 0.
int SCRfindSlot(int hint, const char* name);
// The slot that holds the loaded module, 0 when it cannot be loaded.
int SCRloadModule(int hint, const char* name);
