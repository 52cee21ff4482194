/*
 * Turns a TestImage into an installed module and puts the script engine's globals back to their
 * start. TESTinstallModule packs the pool, labels, blocks and ops into one allocation, points the
 * slot's fields into it and builds the label name table. TESTresetScript first calls
 * TESTendScript, which deletes the cells and frees the define names and modules, and only then
 * clears the tables and runs SCRinit. The small builders at the end make the ops that go into an
 * image.
 */
#include "support/script_image.h"

#include <cstdlib>
#include <cstring>

#include "app/window.h"
#include "script/command_table.h"
#include "shared/registers.h"
#include "script/vm/cells.h"
#include "script/vm/flow.h"
#include "script/vm/random.h"
#include "script/vm/vm.h"

int TESTinstallModule(const char* name, const TestImage& image) {
  int n = 0;
  // An empty base name marks a free slot. The search starts at 1, so 0 can stand for "no slot
  // free" in the result.
  for (int i = 1; i < CachedSlotCount; ++i)
    if (CachedSlots[i].baseName[0] == 0) {
      n = i;
      break;
    }
  if (n == 0) return 0;
  ScriptSlot& s = CachedSlots[n];
  // Clears the slot first: the memcpy of the base name below writes no terminator and relies on
  // these zeros. "scene.zjs" gets the base name "scene" but keeps its whole text as the requested
  // name.
  s = ScriptSlot{};
  const char* dot = std::strchr(name, '.');
  const size_t len = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
  std::memcpy(s.baseName, name, len < 259 ? len : 259);
  std::strncpy(s.requestedName, name, 259);
  const size_t opBytes = image.ops.size() * sizeof(ScriptOp);
  const size_t labelBytes = image.labels.size() * sizeof(LabelEntry);
  const size_t blockBytes = image.blocks.size() * sizeof(BlockEntry);
  // Zero bytes pad the pool to a multiple of 8, as in a compiled file.
  const size_t poolBytes = (image.pool.size() + 7) / 8 * 8;
  // The sections lie in this order: pool, labels, blocks, ops. A pool of 13 bytes takes (13 + 7) /
  // 8 * 8 = 16, so the tables after it start at a multiple of 8.
  const size_t total = poolBytes + labelBytes + blockBytes + opBytes;
  // calloc supplies the zeros of the pool padding. An empty image still asks for one byte, so the
  // size passed is not zero.
  s.image = static_cast<uint8_t*>(std::calloc(total ? total : 1, 1));
  s.imageSize = static_cast<uint32_t>(total);
  uint8_t* p = s.image;
  std::memcpy(p, image.pool.data(), image.pool.size());
  s.pool = reinterpret_cast<const char*>(p);
  s.poolSize = static_cast<uint32_t>(poolBytes);
  p += poolBytes;
  s.labels = reinterpret_cast<LabelEntry*>(p);
  if (labelBytes) std::memcpy(p, image.labels.data(), labelBytes);
  s.labelCount = static_cast<int>(image.labels.size());
  p += labelBytes;
  s.blocks = reinterpret_cast<BlockEntry*>(p);
  if (blockBytes) std::memcpy(p, image.blocks.data(), blockBytes);
  s.blockCount = static_cast<int>(image.blocks.size());
  p += blockBytes;
  s.ops = reinterpret_cast<ScriptOp*>(p);
  if (opBytes) std::memcpy(p, image.ops.data(), opBytes);
  s.opCount = static_cast<int>(image.ops.size());
  SCRallocNames(&s.labelTable, s.labelCount, 4096);
  // Labels whose name offset lies outside the pool stay in the label table but get no entry in the
  // name table.
  for (int i = 0; i < s.labelCount; ++i)
    if (s.labels[i].name < s.poolSize)
      SCRaddName(&s.labelTable, s.pool + s.labels[i].name, s.pool + s.poolSize,
                 static_cast<int32_t>(SCRentryPosition(s.labels[i].position)));
  // Shifts the list down one place, dropping its last entry, to make room at the front. The ranges
  // overlap, hence memmove.
  std::memmove(&ScriptSlotLru[1], &ScriptSlotLru[0], sizeof(ScriptSlotLru[0]) * (CachedSlotCount - 1));
  ScriptSlotLru[0] = n;
  // Cached slots are numbered negatively for the caller: slot 3 comes back as -3, and 0 above
  // means nothing was installed.
  return -n;
}

void TESTclearModules() { SCRfreeAllSlots(); }

void TESTendScript() {
  for (int c = 0; c < CellCount; ++c) CELLdelete(c);
  SCRfreeNames(&DefineTable);
  TESTclearModules();
  ScriptsEnabled = 0;
}

void TESTresetScript() {
  // Must come before the clearing below, so that cells and modules of an earlier test are released
  // while the tables still describe them.
  TESTendScript();
  ActiveTaskCount = 0;
  std::memset(ActiveTaskList, 0, sizeof ActiveTaskList);
  std::memset(CallStacks, 0, sizeof CallStacks);
  std::memset(CallDepths, 0, sizeof CallDepths);
  std::memset(ForcedJumps, 0, sizeof ForcedJumps);
  ForcedJumpMask = 0;
  std::memset(JumpReservations, 0, sizeof JumpReservations);
  SwitchValue = 0;
  std::memset(CurrentFileName, 0, sizeof CurrentFileName);
  std::memset(LocalRegisters, 0, sizeof LocalRegisters);
  ValueStack.count = 0;
  ExecStatus = NextOp = JumpTarget = 0;
  ArgCursor = 0;
  CurrentTaskId = MainTaskId;
  CurrentTask = nullptr;
  CurrentModule = 0;
  FastRandomState = 0;
  RNDmtReset();
  REGclearAll();
  // Passes null for every command row, so that a handler set by one test does not carry over to
  // the next.
  for (int i = 0; i < CommandCount; ++i) SCRoverrideHandler(i, nullptr);
  SCRinit();
  ScriptsEnabled = 1;
}

// A name may have several rows that differ in their states, so the mask decides which one is
// found. Returns -1 when no row matches.
int TESTcommand(const char* name, uint32_t states) {
  for (int i = 0; i < CommandCount; ++i)
    if (std::strcmp(CommandTable[i].name, name) == 0 && (states == 0 || (CommandTable[i].states & states))) return i;
  return -1;
}

ScriptOp TInt(int32_t v) { return SCRmakeOperand(OpInt, static_cast<uint32_t>(v)); }
ScriptOp TRef(int32_t reg) { return SCRmakeOperand(OpGlobalRef, static_cast<uint32_t>(reg)); }
ScriptOp TLocal(int32_t reg) { return SCRmakeOperand(OpLocalRef, static_cast<uint32_t>(reg)); }
ScriptOp TStr(uint32_t poolOffset) { return SCRmakeOperand(OpString, poolOffset, OpFlagPoolString); }
ScriptOp TCmd(int index, int argCount) { return SCRmakeCommand(static_cast<uint16_t>(index), argCount); }
