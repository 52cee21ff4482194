// The last 48 page snapshots in memory for quick rewinds, and the ring file
// that keeps them across a shutdown.
#pragma once
#include <cstdint>

#include "game/adventure/snapshot_block.h"
#include "shared/types.h"

inline constexpr int SnapshotRingEntries = 48;

// Entry n counted from the newest (0) is block top - 1 - n.
struct SnapshotRingRec {
  uint8_t blocks[SnapshotRingEntries][SnapshotBlockSize];
  SysTime stamps[SnapshotRingEntries];
  int32_t top;       // entries in use
  int32_t position;  // where the next push goes
};
static_assert(sizeof(SysTime) == 16);
extern SnapshotRingRec SnapshotRing;
// 0 a push is allowed on this page, 1 this page was pushed, -1 an entry was
// just loaded (the next page start makes it 1).
extern int32_t RingPushLatch;

// The ring file: checksum, magic, the ring, the latch, the scrambler's trailer.
inline constexpr uint32_t RingFileSize = 11418080;
inline constexpr uint32_t RingFileMagicAt = 4;
inline constexpr uint32_t RingFileBlocksAt = 12;
inline constexpr uint32_t RingFileStampsAt = 11417292;
inline constexpr uint32_t RingFileTopAt = 11418060;
inline constexpr uint32_t RingFileLatchAt = 11418068;
inline constexpr uint32_t RingFilePlainSize = 11418072;

// Name set 2's folder and prefix, "RING", "." and its extension; never a
// slot file's name, as slot names carry two hex digits there.
void SAVringPath(char* path);
// The whole file image of the ring (RingFileSize bytes); 0 when the
// scrambler refuses.
int SAVencodeRing(uint8_t* out);
// Checks an image (unscrambling it in place) and, when good, makes it the
// ring and the latch. Null, or why it was refused.
const char* SAVdecodeRing(uint8_t* image, uint32_t size);
// The checks after unscrambling (RingFilePlainSize bytes): checksum, magic,
// top and position; when good the image becomes the ring.
const char* SAVtakeRingImage(const uint8_t* plain);
// Writes the ring file; 1 when it was written. A failure is logged.
int SAVwriteRing();
// Reads the ring file from disk into the ring; 1, or 0 with the ring
// unchanged (a refused file is logged with its reason, a missing one not).
int SAVreadRing();
