// Patches of saved registers: into the current snapshot, a ring entry or a
// slot file, which is rewritten whole so a crash leaves the old file or the
// new one.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "game/adventure/commands.h"
#include "game/adventure/play_cmds.h"
#include "game/adventure/save_names.h"
#include "game/adventure/slot_files.h"
#include "game/adventure/snapshot_block.h"
#include "game/adventure/snapshot_ring.h"
#include "platform/files/fileio.h"
#include "shared/debuglog.h"
#include "shared/registers.h"

namespace {

constexpr uint32_t kSaveLog = 0x1000000;
constexpr int32_t kRingBit = 0x800000;

// A negative start on either side moves both starts up and shortens the run;
// the run is cut to the saved registers and the live ones.
void patchBlock(uint8_t* block, const RegisterPatch& p) {
  int64_t saved = p.saved, live = p.live, count = p.count;
  if (saved < 0) {
    live -= saved;
    count += saved;
    saved = 0;
  }
  if (live < 0) {
    saved -= live;
    count += live;
    live = 0;
  }
  if (saved >= SnapshotSavedRegisters || live >= SnapshotSavedRegisters) return;
  count = std::min({count, int64_t{SnapshotSavedRegisters} - saved, int64_t{RegisterCount} - live});
  if (count <= 0) return;
  std::memcpy(block + SnapshotRegistersAt + saved * 4, &RegisterFile[live], static_cast<size_t>(count) * 4);
}

int patchFile(int32_t slot, const RegisterPatch* patches, int count) {
  const std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[SlotFileSize]);
  const std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[SlotFileSize]);
  const char* why = image && out ? SAVreadSlot(slot, image.get()) : "no memory";
  if (why) {
    SYSdebugLog(0, kSaveLog, "ISaveChgReg: slot 0x%X left as it is (%s)\n", static_cast<unsigned>(slot), why);
    return 0;
  }
  uint8_t* block = image.get() + SlotFileBlockAt;
  for (int i = 0; i < count; ++i) patchBlock(block, patches[i]);
  // The save keeps its time; the time table is not the file's to change.
  uint16_t f[6];
  SAVslotFileTime(image.get(), f);
  const SysTime time = {f[0], f[1], 0, f[2], f[3], f[4], f[5], 0};
  char path[SavePathSize];
  uint8_t magic[8];
  SAVmakePath(path, magic, slot, 1);
  if (!SAVencodeSlot(out.get(), block, time, magic) || !FILEsave(path, out.get(), SlotFileSize)) {
    SYSdebugLog(0, kSaveLog, "ISaveChgReg: cannot rewrite slot 0x%X at %s (error %u)\n", static_cast<unsigned>(slot),
                path, FileLastError);
    return 0;
  }
  return 1;
}

}  // namespace

int SAVpatchSlot(int32_t slot, const RegisterPatch* patches, int count) {
  if (slot < 0) return 0;
  if (slot & kRingBit) {
    const int32_t entry = SnapshotRing.top - (slot & 0xFFFF) - 1;
    if (entry < 0 || entry >= SnapshotRing.top) return 0;
    for (int i = 0; i < count; ++i) patchBlock(SnapshotRing.blocks[entry], patches[i]);
    return 1;
  }
  return patchFile(slot, patches, count);
}

void EXEIChgSaveReg(ArgFrame* frame) {
  int32_t v[2] = {0, 0};  // first register, count
  ADVfetchInts(frame, v, 2);
  if (SCRreplayGuard()) return;
  patchBlock(SnapshotBlock, {v[0], v[0], v[1]});
}

// Slot, the number of triples, then {saved register, live register, count}
// triples; a count above 32, or a negative one, takes 32.
void EXEISaveChgReg(ArgFrame* frame) {
  int32_t slot = -1, n = 0;
  SCRgetInt(SCRgetInt(frame, &slot), &n);
  const int taken = static_cast<uint32_t>(n) > RegisterPatchMax ? RegisterPatchMax : n;
  RegisterPatch patches[RegisterPatchMax];
  for (int i = 0; i < taken; ++i) {
    patches[i] = {-1, -1, -1};
    SCRgetInt(SCRgetInt(SCRgetInt(frame, &patches[i].saved), &patches[i].live), &patches[i].count);
  }
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  SAVpatchSlot(slot, patches, taken);
}
