// files/: host paths, resource kinds, file access, packed archives, the wrapper and the scrambler.
#include "platform/files/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "shared/calllog.h"
#include "shared/environment.h"
#include "platform/files/fileio.h"
#include "platform/files/resolve.h"

FpkSlot FpkSlotTable[FpkSlotMax];

namespace {

inline unsigned char foldByte(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

inline uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Borrows the descriptor: it has no destructor that closes it, and FPKmount does so after the
// mount.
class FileSource final : public FpkSource {
 public:
  FileSource(int fd, uint64_t size, std::string host) : fd_(fd), size_(size), host_(std::move(host)) {}
  uint64_t size() const override { return size_; }
  bool readAt(uint64_t offset, void* buffer, uint32_t n) override {
    return FILEpreadAll(fd_, buffer, n, offset);
  }
  const std::string& hostPath() const override { return host_; }

 private:
  int fd_;
  uint64_t size_;
  std::string host_;
};

// Compares the key prefix + entry name with a name under the archive folding.
int compareKey(const char* prefix, const char* entry, const char* name) {
  const unsigned char* n = reinterpret_cast<const unsigned char*>(name);
  // A name shorter than the prefix stops here, because its terminator differs from the prefix
  // byte. Prefix "ab" with entry "C.TXT" matches the name "ABc.txt".
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(prefix); *p; ++p, ++n) {
    const int d = static_cast<int>(foldByte(*p)) - static_cast<int>(foldByte(*n));
    if (d != 0) return d;
  }
  return FPKcompareNames(entry, reinterpret_cast<const char*>(n));
}

bool isArchiveName(const char* name) {
  const char* ext = PATHextA(name);
  // Setting bit 0x20 folds the letters to lower case. The tests run left to right, so a short
  // extension fails at its terminator before anything past it is read.
  return (ext[0] | 0x20) == 'f' && (ext[1] | 0x20) == 'p' && (ext[2] | 0x20) == 'k' && ext[3] == 0;
}

}  // namespace

int FPKcompareNames(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    const int d = static_cast<int>(foldByte(*x)) - static_cast<int>(foldByte(*y));
    // With no difference, a zero in `a` means `b` ends here too, so the names are equal.
    if (d != 0 || *x == 0) return d;
  }
}

// Harmless on an empty slot. Pointers into the slot's entries are invalid afterwards.
void FPKunmount(int slot) {
  if (slot < 0 || slot >= FpkSlotMax) return;
  FpkSlot& s = FpkSlotTable[slot];
  std::free(s.entries);
  s.entries = nullptr;
  s.count = 0;
  s.reserved = 0;
  s.pathA[0] = 0;
  s.prefix[0] = 0;
  s.hostPath.clear();
}

void FPKunmountAll() {
  CALLrecord("FPKunmountAll");
  for (int i = 0; i < FpkSlotMax; ++i) FPKunmount(i);
}

namespace {

// Reads one header and index that must lie in [base, end) of the source;
// *indexBytes receives the size of the index read.
int readIndex(FpkSource& src, int slot, const char* archivePath, const char* folder, uint64_t base, uint64_t end,
              uint64_t* indexBytesOut) {
  if (slot < 0 || slot >= FpkSlotMax) {
    FileLastError = 243;  // no slot left for it
    return 0;
  }
  // The slot is emptied before anything is read and filled only after the last check, so a failed
  // read leaves it empty.
  FPKunmount(slot);
  uint8_t head[12];
  if (!src.readAt(base, head, 12)) {
    FileLastError = 241;
    return 0;
  }
  if (std::memcmp(head, "FPK\0", 4) != 0 || std::memcmp(head + 4, "0100", 4) != 0) {
    FileLastError = 243;
    return 0;
  }
  const uint32_t headerSize = le32(head + 8);
  if (headerSize <= FpkFixedHeader) {  // not even the prefix's terminator
    FileLastError = 243;
    return 0;
  }
  const uint64_t avail = end > base ? end - base : 0;
  if (headerSize > avail) {
    FileLastError = 241;
    return 0;
  }
  // Count, reserved word and as much of the prefix as can be legal.
  const size_t folderLen = std::strlen(folder);
  uint8_t rest[8 + 260];
  // At least 9 bytes, as headerSize is above 20, so both words and one prefix byte are present. A
  // header of 32 bytes gives 20, leaving 12 for the prefix.
  const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(headerSize - 12, sizeof rest));
  if (!src.readAt(base + 12, rest, want)) {
    FileLastError = 241;
    return 0;
  }
  const uint32_t count = le32(rest);
  const uint32_t reserved = le32(rest + 4);
  const char* prefix = reinterpret_cast<const char*>(rest + 8);
  const size_t prefixRoom = want - 8;
  const size_t prefixLen = strnlen(prefix, prefixRoom);
  // Refuses a prefix without a terminator, and one that with the folder and a 12-byte entry name
  // would exceed 259 characters.
  if (prefixLen == prefixRoom || folderLen + prefixLen + 12 > 259) {
    FileLastError = 243;
    return 0;
  }
  // Computed in 64 bits, so a huge count cannot wrap to a small size and pass the check below.
  const uint64_t indexBytes = static_cast<uint64_t>(FpkEntrySize) * count;
  if (indexBytes > avail - headerSize) {
    FileLastError = 241;
    return 0;
  }
  *indexBytesOut = indexBytes;
  if (count == 0) {
    return 1;  // an empty index mounts nothing; the slot stays empty
  }
  std::vector<uint8_t> raw;
  FpkEntry* entries = static_cast<FpkEntry*>(std::calloc(count, sizeof(FpkEntry)));
  if (!entries) {
    FileLastError = 242;
    return 0;
  }
  try {
    raw.resize(static_cast<size_t>(indexBytes));
  } catch (const std::bad_alloc&) {
    std::free(entries);
    FileLastError = 242;
    return 0;
  }
  if (!src.readAt(base + headerSize, raw.data(), static_cast<uint32_t>(indexBytes))) {
    std::free(entries);
    FileLastError = 241;
    return 0;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = raw.data() + static_cast<size_t>(i) * FpkEntrySize;
    entries[i].flags = le32(e);
    // Stored offsets count from the start of their own archive. For one nested at 1000, a stored
    // 200 becomes 1200 in the file.
    entries[i].offset = base + le32(e + 4);
    entries[i].size = le32(e + 8);
    std::memcpy(entries[i].name, e + 12, 12);
    // A 12-character name fills its field in the index with no terminator, so one is added.
    entries[i].name[12] = 0;
  }
  FpkSlot& s = FpkSlotTable[slot];
  const size_t pathLen = strnlen(archivePath, sizeof s.pathA - 1);
  std::memcpy(s.pathA, archivePath, pathLen);
  s.pathA[pathLen] = 0;
  s.hostPath = src.hostPath();
  // The folder goes in front of the archive's own prefix, so lookups take full names. The length
  // check above guarantees the fit.
  std::memcpy(s.prefix, folder, folderLen);
  std::memcpy(s.prefix + folderLen, prefix, prefixLen);
  s.prefix[folderLen + prefixLen] = 0;
  s.count = count;
  s.reserved = reserved;
  s.entries = entries;
  return 1;
}

}  // namespace

// Reads a single index with the end of the source as its limit; archives nested in it are not
// mounted.
int FPKreadIndexA(FpkSource& src, int slot, const char* archivePath, const char* folder, uint64_t base) {
  uint64_t indexBytes = 0;
  return readIndex(src, slot, archivePath, folder, base, src.size(), &indexBytes);
}

// Mounts breadth first: `last` grows as nested archives are found, and the outer loop reaches each
// new slot in turn. Slots it uses lose their former contents, even when the mount fails.
int FPKmountSource(FpkSource& src, const char* archiveName, int firstSlot) {
  if (firstSlot < 0 || firstSlot >= FpkSlotMax) {
    FileLastError = 243;
    return 0;
  }
  const char* file = PATHfileA(archiveName);
  const std::string folder(archiveName, static_cast<size_t>(file - archiveName));
  // Where each slot's archive lies in the file: a nested one must lie inside
  // its entry, and that inside its parent, past the parent's own start, so
  // nesting always shrinks and ends.
  uint64_t lo[FpkSlotMax], hi[FpkSlotMax];
  uint64_t indexBytes = 0;
  if (!readIndex(src, firstSlot, archiveName, folder.c_str(), 0, src.size(), &indexBytes)) return 0;
  lo[firstSlot] = 0;
  hi[firstSlot] = src.size();
  // The indexes of a sound archive are disjoint parts of its file.
  uint64_t totalIndex = indexBytes;
  int last = firstSlot;
  // Code 0 keeps the FileLastError that readIndex has already set.
  auto fail = [&](uint32_t code) {
    // A refused mount leaves nothing behind: the start-up does not count it.
    for (int s = firstSlot; s <= last && s < FpkSlotMax; ++s) FPKunmount(s);
    if (code) FileLastError = code;
    return 0;
  };
  for (int s = firstSlot; s <= last; ++s) {
    const FpkSlot& slot = FpkSlotTable[s];
    for (uint32_t i = 0; i < slot.count; ++i) {
      const FpkEntry& e = slot.entries[i];
      if (!isArchiveName(e.name)) continue;
      // The second test comes before the subtraction, which would wrap if the offset were past the
      // end. In a parent spanning 0 to 1000, an entry at 200 with size 300 gives its archive the
      // range 200 to 500.
      if (e.offset <= lo[s] || e.offset > hi[s] || e.size > hi[s] - e.offset) return fail(243);
      if (last + 1 >= FpkSlotMax) return fail(243);  // no slot left for it
      // Raised before the read so that fail() covers this slot as well.
      ++last;
      lo[last] = e.offset;
      hi[last] = e.offset + e.size;
      // Copies: reading into `last` never moves slot s, but keep the prefix apart.
      const std::string prefix = slot.prefix;
      if (!readIndex(src, last, archiveName, prefix.c_str(), lo[last], hi[last], &indexBytes)) return fail(0);
      totalIndex += indexBytes;
      // Entries may point at the same bytes, so the range check alone would let one index be
      // loaded many times. This caps the total by the file size.
      if (totalIndex > src.size()) return fail(243);
    }
  }
  // An empty outer archive mounts nothing and returns 0, whereas an empty nested one still takes a
  // slot and is counted.
  if (last == firstSlot && FpkSlotTable[firstSlot].count == 0) return 0;
  return last - firstSlot + 1;
}

int FPKmount(const char* archiveName, int tryAlternate, int firstSlot) {
  CALLrecord("FPKmount(%s,%d,%d)", archiveName ? archiveName : "", tryAlternate, firstSlot);
  if (!archiveName) {
    FileLastError = 240;
    return 0;
  }
  std::string host;
  int fd = FILEopenHost(archiveName, tryAlternate, &host);
  if (fd < 0) {
    FileLastError = 240;
    return 0;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    FileLastError = 240;
    return 0;
  }
  FileSource src(fd, static_cast<uint64_t>(st.st_size), host);
  const int n = FPKmountSource(src, archiveName, firstSlot);
  // The slots keep the host path and the index, not the descriptor, so it can be closed whatever
  // the result.
  close(fd);
  return n;
}

// Binary search, which needs entries sorted under the same folding as compareKey. With 5 entries
// and the match at 4, `mid` goes 2, 3, 4. `index` is written only on success.
int FPKfindA(const char* name, uint32_t* index, int slot) {
  if (!name || slot < 0 || slot >= FpkSlotMax) return 0;
  const FpkSlot& s = FpkSlotTable[slot];
  if (!s.entries || s.count == 0) return 0;
  uint32_t lo = 0, hi = s.count - 1, mid = hi / 2;
  while (lo < hi) {
    const int c = compareKey(s.prefix, s.entries[mid].name, name);
    if (c == 0) break;
    if (c < 0) lo = mid + 1;
    else hi = mid;
    mid = (lo + hi) / 2;
  }
  // The loop can end with lo == hi on an entry not yet compared, so this test decides between a
  // hit and a miss.
  if (compareKey(s.prefix, s.entries[mid].name, name) != 0) return 0;
  if (index) *index = mid;
  return 1;
}
