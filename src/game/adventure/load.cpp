// Carrying out a load request: the block fetched from the ring or a slot
// file, every check run before anything changes, a refusal reported, then
// the restore and the ring's bookkeeping.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "game/adventure/pages.h"
#include "game/adventure/restore.h"
#include "game/adventure/save_names.h"
#include "game/adventure/slot_files.h"
#include "game/adventure/snapshot_ring.h"
#include "platform/host/main_window.h"
#include "platform/host/msgbox.h"
#include "script/vm/flow.h"
#include "shared/appinfo.h"
#include "shared/debuglog.h"
#include "shared/pacing.h"

namespace {

constexpr uint32_t kSaveLog = 0x1000000;
constexpr int32_t kRingBit = 0x800000;
constexpr int kShownSize = 64 + SavePathSize;

// With an empty shown text the refusal goes to the log alone and no box stops the player.
void refuse(int32_t slot, const char* why, const char* shown) {
  SYSdebugLog(0, kSaveLog, "SAVload: slot 0x%X refused (%s)\n", static_cast<unsigned>(slot), why);
  if (!shown[0]) return;
  char text[kShownSize + 32];
  std::snprintf(text, sizeof text, "Cannot load save data '%s'", shown);
  SYSmessageBox(MainWindow, text, APPtitle(), MB_OK);
  // The time spent in the box is not caught up afterwards.
  SYSrebasePacing();
}

}  // namespace

// On success the result points into the ring or into the caller's image, so image must outlive its
// use. A ring slot needs no image. On null, *why holds the reason.
const uint8_t* SAVslotBlock(int32_t slot, uint8_t* image, const char** why, char* shown, int shownSize) {
  shown[0] = 0;
  if (slot & kRingBit) {
    const int32_t n = slot & 0xFFFF;
    // Entry 0 is the newest: with top 5, n 0 gives index 4, n 4 gives index 0, and n 5 gives -1,
    // which is refused.
    const int32_t index = SnapshotRing.top - n - 1;
    if (index < 0 || index >= SnapshotRing.top) {
      *why = "no such ring entry";
      return nullptr;
    }
    std::snprintf(shown, static_cast<size_t>(shownSize), "ring %d", n);
    *why = nullptr;
    return SnapshotRing.blocks[index];
  }
  if (!image) {
    *why = "no memory";
    return nullptr;
  }
  char path[SavePathSize];
  SAVmakePath(path, nullptr, slot, 0);
  *why = SAVreadSlot(slot, image);
  // An absent file leaves shown empty, so its refusal is silent; other read failures get the path
  // for the box.
  if (*why && std::strcmp(*why, "missing") == 0) return nullptr;
  std::snprintf(shown, static_cast<size_t>(shownSize), "%s", path);
  return *why ? nullptr : image + SlotFileBlockAt;
}

int SAVload() {
  // Cleared before any check, so a refused load does not stay requested.
  ForcedJumpMask &= ~ForcedLoadRequest;
  const int32_t slot = static_cast<int32_t>(ForcedJumpMask & 0xFFFFFFu);
  const bool ring = (slot & kRingBit) != 0;
  // A failed allocation gives null instead of throwing, and SAVslotBlock turns that into a
  // refusal.
  const std::unique_ptr<uint8_t[]> image(ring ? nullptr : new (std::nothrow) uint8_t[SlotFileSize]);
  const char* why = nullptr;
  char shown[kShownSize];
  const uint8_t* block = SAVslotBlock(slot, image.get(), &why, shown, sizeof shown);
  // A check runs only while no reason is set, so the first failure is the one reported.
  if (block && !why) why = SAVcheckBlock(block);
  if (block && !why) why = SAVpreflight(block);
  if (why) {
    if (!ring) SlotTimeTable[slot & 0xFF].month = 0;
    refuse(slot, why, shown);
    return 0;
  }
  if (ring) {
    // Blocks lie SnapshotBlockSize bytes apart, so the distance from the first gives the index;
    // restoring block 4 leaves position at 5.
    const int32_t index = static_cast<int32_t>((block - SnapshotRing.blocks[0]) / SnapshotBlockSize);
    if (!SAVrestore(block)) return 0;
    SnapshotRing.position = index + 1;
    RingPushLatch = -1;
    return 1;
  }
  uint16_t fields[6];
  SAVslotFileTime(image.get(), fields);
  SAVnoteSlotTime(slot, fields);
  const int restored = SAVrestore(block);
  if (restored) {
    // The emptied ring makes every ring request fail its index test until new blocks are pushed.
    SnapshotRing.top = SnapshotRing.position = 0;
    RingPushLatch = 0;
  }
  return restored;
}
