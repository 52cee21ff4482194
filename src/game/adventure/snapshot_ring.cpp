// The snapshot ring, its pushes, and the ring file's encoder, checked
// decoder and writer.
#include "shared/clock.h"
#include "game/adventure/snapshot_ring.h"

#include <cstring>
#include <memory>
#include <new>

#include "game/adventure/pages.h"
#include "game/adventure/save_names.h"
#include "platform/files/fileio.h"
#include "platform/files/scramble.h"
#include "shared/debuglog.h"

// Keeps up to 48 timed copies of SnapshotBlock and converts the whole set to and from one
// scrambled file image. A push writes at position, makes that entry the newest and sets
// RingPushLatch, which blocks further pushes until it is 0 again. Saving fills the body, then adds
// checksum and magic, and scrambles last. Loading runs the same steps backwards and touches the
// ring only after the last check has passed.
SnapshotRingRec SnapshotRing;
int32_t RingPushLatch;

namespace {

constexpr uint32_t kSaveLog = 0x1000000;

// The file's layout is the ring record's, laid end to end.
static_assert(RingFileBlocksAt + sizeof SnapshotRing.blocks == RingFileStampsAt);
// Encoder and decoder copy whole arrays, so these sums must hold: 48 stamps of 16 bytes take 768,
// and 11417292 + 768 = 11418060.
static_assert(RingFileStampsAt + sizeof SnapshotRing.stamps == RingFileTopAt);
static_assert(RingFileTopAt + 8 == RingFileLatchAt);
static_assert(RingFileLatchAt + 4 == RingFilePlainSize && RingFilePlainSize + 8 == RingFileSize);

// The sum wraps modulo 2^32, and a tail shorter than 4 bytes would be left out. The ring's body of
// 11418060 bytes divides evenly, so it has no such tail.
uint32_t sumWords(const uint8_t* p, uint32_t bytes) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i + 4 <= bytes; i += 4) {
    uint32_t w;
    std::memcpy(&w, p + i, 4);
    sum += w;
  }
  return sum;
}

// Passes no path buffer, as just the magic is wanted here; the field runs from offset 4 to 12.
void ringMagic(uint8_t* magic) { SAVmakePath(nullptr, magic, 0x10000, 0); }

}  // namespace

// Returns the index written, or -1 when the latch refuses. After a rewind to position 5 with top
// 10, a push fills block 5, sets both to 6 and returns 5. SnapshotBlock is copied as it stands, so
// the capture has to come first.
int SAVpushRing() {
  if (RingPushLatch != 0) return -1;
  SnapshotRingRec& r = SnapshotRing;
  if (r.position >= SnapshotRingEntries) {
    // Full: the oldest entry goes, with one move of the other 47.
    std::memmove(r.blocks[0], r.blocks[1], sizeof r.blocks - sizeof r.blocks[0]);
    // Stamps shift along with the blocks, since the same index must find both.
    std::memmove(&r.stamps[0], &r.stamps[1], sizeof r.stamps - sizeof r.stamps[0]);
    r.position = SnapshotRingEntries - 1;
    --r.top;
  }
  if (r.position < 0) r.position = 0;
  r.stamps[r.position] = HOSTlocalTime();
  RingPushLatch = 1;
  std::memcpy(r.blocks[r.position], SnapshotBlock, SnapshotBlockSize);
  // A push after a rewind makes this the newest: the entries beyond are dropped.
  r.top = ++r.position;
  return r.position - 1;
}

int SAVencodeRing(uint8_t* out) {
  std::memset(out, 0, RingFileSize);
  std::memcpy(out + RingFileBlocksAt, SnapshotRing.blocks, sizeof SnapshotRing.blocks);
  std::memcpy(out + RingFileStampsAt, SnapshotRing.stamps, sizeof SnapshotRing.stamps);
  std::memcpy(out + RingFileTopAt, &SnapshotRing.top, 4);
  std::memcpy(out + RingFileTopAt + 4, &SnapshotRing.position, 4);
  std::memcpy(out + RingFileLatchAt, &RingPushLatch, 4);
  // Has to follow the copies above, as it sums everything from offset 12 on; the magic and the
  // checksum itself are not covered.
  const uint32_t sum = sumWords(out + RingFileBlocksAt, RingFilePlainSize - RingFileBlocksAt);
  std::memcpy(out, &sum, 4);
  ringMagic(out + RingFileMagicAt);
  // Goes in as the plain size and must come back 8 bytes larger, as RingFileSize.
  uint32_t size = RingFilePlainSize;
  return FILEscramble(out, &size, 0, RingFileSize) && size == RingFileSize ? 1 : 0;
}

// The image is overwritten by the unscrambling even if a later check refuses it.
const char* SAVdecodeRing(uint8_t* image, uint32_t size) {
  if (size != RingFileSize) return "wrong size";
  if (!FILEunscramble(image, &size, 0) || size != RingFilePlainSize) return "damaged scrambling";
  return SAVtakeRingImage(image);
}

const char* SAVtakeRingImage(const uint8_t* plain) {
  uint32_t sum;
  std::memcpy(&sum, plain, 4);
  if (sum != sumWords(plain + RingFileBlocksAt, RingFilePlainSize - RingFileBlocksAt)) return "wrong checksum";
  uint8_t magic[8];
  ringMagic(magic);
  if (std::memcmp(plain + RingFileMagicAt, magic, sizeof magic) != 0) return "wrong magic";
  int32_t top, position;
  std::memcpy(&top, plain + RingFileTopAt, 4);
  std::memcpy(&position, plain + RingFileTopAt + 4, 4);
  if (top < 0 || top > SnapshotRingEntries) return "top out of range";
  // Position may be below top, as after a rewind, but not beyond it, where no entry exists.
  if (position < 0 || position > top) return "position out of range";
  std::memcpy(SnapshotRing.blocks, plain + RingFileBlocksAt, sizeof SnapshotRing.blocks);
  std::memcpy(SnapshotRing.stamps, plain + RingFileStampsAt, sizeof SnapshotRing.stamps);
  SnapshotRing.top = top;
  SnapshotRing.position = position;
  std::memcpy(&RingPushLatch, plain + RingFileLatchAt, 4);
  return nullptr;
}

int SAVwriteRing() {
  char path[SavePathSize];
  SAVmakeRingPath(path, 1);
  // The image is over 11 MB, so it goes on the heap, and a failed allocation is logged instead of
  // thrown.
  const std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[RingFileSize]);
  if (!image || !SAVencodeRing(image.get())) {
    SYSdebugLog(0, kSaveLog, "SAVwriteRing: cannot build %s\n", path);
    return 0;
  }
  if (!FILEsave(path, image.get(), RingFileSize)) {
    SYSdebugLog(0, kSaveLog, "SAVwriteRing: cannot write %s (error %u)\n", path, FileLastError);
    return 0;
  }
  return 1;
}

int SAVreadRing() {
  char path[SavePathSize];
  SAVmakeRingPath(path, 0);
  uint32_t size = 0;
  FileHandle* h = FILEopenA(path, 0, 1, 1, 0, &size);
  if (!h) return 0;
  // A file of another size is refused unread.
  std::unique_ptr<uint8_t[]> image(size == RingFileSize ? new (std::nothrow) uint8_t[RingFileSize] : nullptr);
  const bool whole = image && FILEread(h, 0, image.get(), size);
  FILEclose(h);
  // With the right size, "unreadable" stands for a failed read and for a failed allocation alike.
  const char* why = !whole ? (size == RingFileSize ? "unreadable" : "wrong size") : SAVdecodeRing(image.get(), size);
  if (!why) return 1;
  SYSdebugLog(0, kSaveLog, "SAVreadRing: %s refused (%s, %u bytes)\n", path, why, size);
  return 0;
}
