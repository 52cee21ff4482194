// The ring file's reader over damaged files. The first byte picks the form:
// 0 the input is the whole file (refused unless exactly the file's size);
// 1 patches to the plain image of a written ring, its checksum kept or not
// (the checks after unscrambling, top and position among them); 2 byte
// flips in the stored file of that ring. A refused file leaves the ring
// alone; an accepted one stays within its ranges.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/adventure/snapshot_ring.h"
#include "platform/files/scramble.h"
#include "platform/files/scramble_settings.h"

namespace {

constexpr uint8_t RawForm = 0, PlainForm = 1, StoredForm = 2;

// The written file of a ring with two entries, and its plain image.
struct Written {
  std::vector<uint8_t> stored, plain;
};
const Written& written() {
  static const Written w = [] {
    FILEsetKeyMode(0);
    FILEsetKey(ScrambleStartKey);
    SnapshotRing.top = 2;
    SnapshotRing.position = 1;
    RingPushLatch = 1;
    std::memset(SnapshotRing.blocks[0], 0x21, SnapshotBlockSize);
    std::memset(SnapshotRing.blocks[1], 0x42, SnapshotBlockSize);
    SnapshotRing.stamps[1] = SysTime{2026, 12, 6, 19, 11, 0, 0, 0};
    Written out;
    out.stored.resize(RingFileSize);
    SAVencodeRing(out.stored.data());
    out.plain = out.stored;
    uint32_t size = RingFileSize;
    FILEunscramble(out.plain.data(), &size, 0);
    return out;
  }();
  return w;
}

uint32_t word(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void mark() {
  SnapshotRing.top = 7;
  SnapshotRing.position = 5;
  RingPushLatch = 3;
}
bool marked() { return SnapshotRing.top == 7 && SnapshotRing.position == 5 && RingPushLatch == 3; }

void checkResult(const char* why) {
  if (why) {
    if (!marked()) __builtin_trap();
    return;
  }
  if (SnapshotRing.top < 0 || SnapshotRing.top > SnapshotRingEntries) __builtin_trap();
  if (SnapshotRing.position < 0 || SnapshotRing.position > SnapshotRing.top) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  FILEsetKeyMode(0);
  FILEsetKey(ScrambleStartKey);
  const Written& w = written();
  const uint8_t form = data[0];
  ++data;
  --size;
  if (form == RawForm) {
    std::vector<uint8_t> image(data, data + size);
    mark();
    checkResult(SAVdecodeRing(image.data(), static_cast<uint32_t>(image.size())));
    return 0;
  }
  // Patches of 5 bytes: an offset into the tail of the image (the stamps,
  // top, position and latch) or, with its top bit, anywhere; then a byte.
  // The plain image is patched in place and put back after.
  static std::vector<uint8_t> plain = w.plain;
  std::vector<uint8_t> storedCopy;
  if (form == StoredForm) storedCopy = w.stored;
  uint8_t* image = form == StoredForm ? storedCopy.data() : plain.data();
  const uint32_t tail = RingFileStampsAt, tailSize = RingFilePlainSize - RingFileStampsAt;
  const bool fixSum = size % 5 == 1 && data[size - 1] != 0;
  std::vector<uint32_t> touched;
  for (size_t i = 0; i + 5 <= size; i += 5) {
    const uint32_t at = word(data + i);
    const uint32_t offset = (at & 0x80000000u) ? (at & 0x7FFFFFFFu) % RingFileSize : tail + at % tailSize;
    image[offset] ^= data[i + 4];
    touched.push_back(offset);
  }
  mark();
  if (form == PlainForm) {
    if (fixSum) {
      uint32_t sum = 0;
      for (uint32_t k = RingFileBlocksAt; k + 4 <= RingFilePlainSize; k += 4) sum += word(image + k);
      std::memcpy(image, &sum, 4);
      for (uint32_t k = 0; k < 4; ++k) touched.push_back(k);
    }
    checkResult(SAVtakeRingImage(image));
    for (uint32_t k : touched)
      if (k < RingFileSize) plain[k] = w.plain[k];
  } else if (form == StoredForm) {
    checkResult(SAVdecodeRing(image, RingFileSize));
  }
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  const auto patch = [](uint8_t form, std::vector<std::vector<uint8_t>> patches, bool fixSum) {
    std::vector<uint8_t> in{form};
    for (const auto& p : patches) in.insert(in.end(), p.begin(), p.end());
    if (fixSum) in.push_back(1);
    return in;
  };
  const uint32_t topAt = RingFileTopAt - RingFileStampsAt, positionAt = topAt + 4;
  const auto at = [](uint32_t offset, uint8_t x) {
    return std::vector<uint8_t>{static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8),
                                static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 24), x};
  };
  // Patches flip bits: top 2 becomes 49 with 0x02 ^ 49.
  out.push_back({RawForm, 1, 2, 3});
  out.push_back(patch(PlainForm, {}, false));                       // the written ring, taken
  out.push_back(patch(PlainForm, {at(topAt, 0x02 ^ 49)}, true));       // top 49
  out.push_back(patch(PlainForm, {at(positionAt, 0x01 ^ 3)}, true));   // position above top
  out.push_back(patch(PlainForm, {at(topAt, 0x02 ^ 1)}, false));       // checksum broken
  out.push_back(patch(StoredForm, {at(0x80000000u | 5000, 0x40)}, false));
}
