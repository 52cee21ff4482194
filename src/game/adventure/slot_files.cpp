// The slot save files: encoder, checked decoder, reader and writer.
#include "game/adventure/slot_files.h"

#include <cstring>
#include <memory>
#include <new>

#include "game/adventure/save_names.h"
#include "game/adventure/snapshot_block.h"
#include "platform/files/fileio.h"
#include "platform/files/scramble.h"
#include "shared/clock.h"
#include "shared/debuglog.h"

// Converts between the snapshot block and a slot's file image, and keeps a table of save times
// beside the files. Writing lays out checksum, time, magic and block in plain form, then scrambles
// the buffer in place; reading unscrambles it in place, then tests checksum and magic.
// SlotTimeTable is filled after a successful write, or when a caller passes a checked image's time
// to SAVnoteSlotTime. Slots with equal low bytes share one entry.
SysTime SlotTimeTable[SlotTimeEntries];

namespace {

constexpr uint32_t kSaveLog = 0x1000000;

static_assert(SlotFileBlockAt + SnapshotBlockSize == SlotFilePlainSize && SlotFilePlainSize + 8 == SlotFileSize);

uint32_t blockSum(const uint8_t* image) {
  // A wrapping 32-bit sum over the block alone, 59465 words; the time and magic lie before
  // SlotFileBlockAt and are not covered.
  uint32_t sum = 0;
  for (uint32_t i = SlotFileBlockAt; i < SlotFilePlainSize; i += 4) {
    uint32_t w;
    std::memcpy(&w, image + i, 4);
    sum += w;
  }
  return sum;
}

}  // namespace

int SAVencodeSlot(uint8_t* out, const uint8_t* block, const SysTime& time, const uint8_t* magic) {
  std::memset(out, 0, SlotFileSize);
  std::memcpy(out + SlotFileBlockAt, block, SnapshotBlockSize);
  const uint32_t sum = blockSum(out);
  std::memcpy(out, &sum, 4);
  const uint16_t fields[6] = {time.year, time.month, time.day, time.hour, time.minute, time.second};
  std::memcpy(out + SlotFileTimeAt, fields, sizeof fields);
  std::memcpy(out + SlotFileMagicAt, magic, 8);
  FILEsetStamp(0);
  // Goes in as the plain length and must come back grown by the 8-byte trailer, to 237892.
  uint32_t size = SlotFilePlainSize;
  return FILEscramble(out, &size, 0, SlotFileSize) && size == SlotFileSize ? 1 : 0;
}

const char* SAVdecodeSlot(uint8_t* image, uint32_t size, const uint8_t* magic) {
  if (size != SlotFileSize) return "wrong size";
  // Has to precede the other tests, which read plain bytes; on success size drops from 237892 to
  // 237884.
  if (!FILEunscramble(image, &size, 0) || size != SlotFilePlainSize) return "damaged scrambling";
  uint32_t sum;
  std::memcpy(&sum, image, 4);
  if (sum != blockSum(image)) return "wrong checksum";
  if (std::memcmp(image + SlotFileMagicAt, magic, 8) != 0) return "wrong magic";
  return nullptr;
}

void SAVslotFileTime(const uint8_t* image, uint16_t fields[6]) {
  std::memcpy(fields, image + SlotFileTimeAt, 6 * sizeof fields[0]);
}

void SAVnoteSlotTime(int32_t slot, const uint16_t fields[6]) {
  SysTime& entry = SlotTimeTable[slot & 0xFF];
  entry.year = fields[0];
  entry.month = fields[1];
  entry.day = fields[2];
  entry.hour = fields[3];
  entry.minute = fields[4];
  entry.second = fields[5];
}

const char* SAVreadSlot(int32_t slot, uint8_t* image) {
  char path[SavePathSize];
  uint8_t magic[8];
  SAVmakePath(path, magic, slot, 0);
  uint32_t size = 0;
  FILEreadTo(path, 0, 1, 0, image, SlotFileSize, &size, 0, 0);
  // A file longer than the buffer is refused unread, as a wrong size.
  if (FileLastError == 32) return "missing";
  // With error 32 dealt with, whatever else stopped the read is reported as a wrong size.
  if (FileLastError != 0) return "wrong size";
  return SAVdecodeSlot(image, size, magic);
}

int SAVwriteSlot(int32_t slot) {
  char path[SavePathSize];
  uint8_t magic[8];
  SAVmakePath(path, magic, slot, 1);
  const std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[SlotFileSize]);
  const SysTime now = HOSTlocalTime();
  if (!image || !SAVencodeSlot(image.get(), SnapshotBlock, now, magic)) {
    SYSdebugLog(0, kSaveLog, "ISave: cannot build slot 0x%X (%s)\n", static_cast<unsigned>(slot), path);
    return 0;
  }
  // The time goes into the table only once the file holds it, so a failed
  // save never shows as saved.
  if (!FILEsave(path, image.get(), SlotFileSize)) {
    SYSdebugLog(0, kSaveLog, "ISave: cannot write slot 0x%X to %s (error %u)\n", static_cast<unsigned>(slot), path,
                FileLastError);
    return 0;
  }
  // Copies the whole stamp, weekday and milliseconds included, unlike SAVnoteSlotTime.
  SlotTimeTable[slot & 0xFF] = now;
  return 1;
}
