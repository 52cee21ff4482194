// ILoad, ILoadCall and ILoadReg.
#include "game/adventure/load_cmds.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "game/adventure/commands.h"
#include "game/adventure/pages.h"
#include "game/adventure/restore.h"
#include "game/adventure/slot_files.h"
#include "scene/effects/snapshots.h"
#include "script/commands/flow_support.h"
#include "script/modules.h"
#include "script/vm/flow.h"
#include "shared/debuglog.h"
#include "shared/registers.h"

namespace {

constexpr uint32_t kSaveLog = 0x1000000;
constexpr uint32_t kNegativeLoad = 1u << 25;
// Bits 24-30 of a slot would raise forced-jump condition bits.
constexpr int32_t kSlotHighBits = 0x7F000000;

// The request for the next frame's task step; the word is replaced.
void request(const char* command, int32_t slot) {
  if (slot < 0) {
    ForcedJumpMask = kNegativeLoad;
    return;
  }
  if (slot & kSlotHighBits) {
    SYSdebugLog(0, kSaveLog, "%s: slot 0x%X starts no load\n", command, static_cast<unsigned>(slot));
    return;
  }
  ForcedJumpMask = static_cast<uint32_t>(slot) | ForcedLoadRequest;
}

// The file the running command comes from, as the script named it.
const char* currentFile() {
  const char* name = SCRslotName(CurrentModule);
  return name[0] ? name : CurrentFileName;
}

}  // namespace

void EXEILoad(ArgFrame* frame) {
  int32_t slot = 0;
  ADVfetchInts(frame, &slot, 1);
  if (SCRreplayGuard()) return;
  LoadCallFile[0] = 0;
  LoadCallLabel[0] = 0;
  request("ILoad", slot);
}

void EXEILoadCall(ArgFrame* frame) {
  int32_t slot = 0;
  char file[LoadCallNameSize] = "", label[LoadCallNameSize] = "";
  SCRgetStr(SCRgetStr(SCRgetInt(frame, &slot), file, sizeof file), label, sizeof label);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  SCRcopyName(LoadCallFile, sizeof LoadCallFile, file[0] ? file : currentFile());
  SCRcopyName(LoadCallLabel, sizeof LoadCallLabel, label);
  request("ILoadCall", slot);
}

void EXEILoadReg(ArgFrame* frame) {
  int32_t v[4] = {0, 0, 0, 0};  // first register, slot, first saved register, count
  ADVfetchInts(frame, v, 4);
  if (SCRreplayGuard()) return;
  const int32_t first = v[0], saved = v[2], count = v[3];
  if (v[1] < 0) return;
  const int32_t slot = v[1] & 0xFFFFFF;
  const std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[SlotFileSize]);
  const char* why = nullptr;
  char shown[16];
  const uint8_t* block = SAVslotBlock(slot, image.get(), &why, shown, sizeof shown);
  if (!block) return;
  int32_t stored[SnapshotSavedRegisters];
  std::memcpy(stored, block + SnapshotRegistersAt, sizeof stored);
  // Only live registers from saved ones: both ranges are checked.
  const int64_t begin = std::max<int64_t>({0, -int64_t{first}, -int64_t{saved}});
  const int64_t end = std::min<int64_t>({count, RegisterCount - int64_t{first}, SnapshotSavedRegisters - int64_t{saved}});
  for (int64_t i = begin; i < end; ++i) RegisterFile[first + i] = stored[saved + i];
  std::memcpy(SnapBuffer2, block + SnapshotThumbnailOffset, SnapBufferSize);
}
