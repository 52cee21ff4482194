/*
 * Turns a file name into bytes in memory and back. Opening searches the mounted archives, if
 * asked, and then the disk, in the current folder first and the alternate folder second. It yields
 * a FileHandle whose base and size frame the data, so an archive entry and a plain file are read
 * the same way. The loaders read through that handle, and scrambled or wrapped data is decoded
 * whole before the wanted part is cut out. Saves write a temporary file and rename it over the
 * target. Failure shows in the return value or in the thread-local FileLastError.
 */
#include "platform/files/fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "shared/appinfo.h"
#include "shared/debuglog.h"
#include "shared/environment.h"
#include "platform/host/main_window.h"
#include "platform/host/msgbox.h"
#include "platform/files/archive.h"
#include "platform/files/fbx.h"
#include "platform/files/folders.h"
#include "platform/files/hostpath.h"
#include "platform/files/resolve.h"
#include "platform/files/scramble.h"
#include "platform/host/msgbox.h"

// Each thread has its own copy, so a load on one thread cannot overwrite the reason another thread
// is about to read.
thread_local uint32_t FileLastError;
thread_local uint32_t FileOpenInArchive;
thread_local uint32_t FileOpenScrambled;

namespace {

constexpr uint64_t MaxFileSize = 0xFFFFFFFFull;  // sizes are 32-bit

// Every host open is non-blocking, so that a FIFO or a device in a game
// folder cannot hold it for ever; only a regular file below 4 GiB is kept,
// and then reads block as usual. -1 (closed) for anything else.
int keepRegular(int fd, uint64_t* size) {
  // A failed open passes straight through, so callers can hand over the result of open() untested.
  if (fd < 0) return -1;
  struct stat st;
  const int fl = fcntl(fd, F_GETFL);
  // The test is made on the open descriptor rather than the name, so the file checked is the file
  // kept. The size limit makes the later casts to 32 bits exact. Only O_NONBLOCK is removed; the
  // other status flags are put back as they were read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > MaxFileSize || fl < 0 ||
      fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  if (size) *size = static_cast<uint64_t>(st.st_size);
  return fd;
}

// O_NOCTTY keeps a terminal device from becoming the controlling terminal, and O_CLOEXEC keeps the
// descriptor out of programs started by exec.
constexpr int OpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

int openRegular(const std::string& host, uint64_t* size) {
  return keepRegular(open(host.c_str(), O_RDONLY | OpenFlags), size);
}

// Resolves the name for reading and opens it. *host is written only when the open succeeds, so a
// caller can try a second folder with the same string.
int openDisk(const char* name, const char* base, std::string* host, uint64_t* size) {
  std::string path;
  if (FILEhostPath(name, HostPathRead, &path, base) != HostPathFound) return -1;
  const int fd = openRegular(path, size);
  if (fd >= 0 && host) *host = std::move(path);
  return fd;
}

// Takes over fd, which FILEclose later closes, and records for this thread what kind of file the
// open found.
FileHandle* makeHandle(int fd, uint64_t base, uint32_t size, uint32_t inArchive, uint32_t scrambled) {
  FileOpenInArchive = inArchive;
  FileOpenScrambled = scrambled;
  return new FileHandle{fd, base, size, inArchive, scrambled};
}

// The archive loop: the first slot that holds the name and whose file opens.
FileHandle* openInArchives(const char* name, const char* base) {
  for (int slot = 0; slot < FpkSlotMax; ++slot) {
    uint32_t index;
    // A slot that lacks the name, or whose archive file does not open, is passed over and the
    // search goes on with the next slot.
    if (!FPKfindA(name, &index, slot)) continue;
    const FpkSlot& s = FpkSlotTable[slot];
    int fd;
    // This compares pointers, not text: the caller passes CurrentFolder itself to get the host
    // path recorded in the slot. With another base the slot's engine path is resolved again
    // against that folder.
    if (base == CurrentFolder) {
      fd = openRegular(s.hostPath, nullptr);
    } else {
      fd = openDisk(s.pathA, base, nullptr, nullptr);
    }
    if (fd < 0) continue;
    const FpkEntry& e = s.entries[index];
    // The handle covers just the entry: base is its offset in the archive file, and bit 0 of the
    // flags marks it as scrambled.
    return makeHandle(fd, e.offset, e.size, 1, e.flags & 1u);
  }
  return nullptr;
}

// One pass over the places a file can be: archives then disk for the current folder, then the same
// for the alternate folder. An archive entry therefore wins over a loose file of the same name
// when archives are searched.
FileHandle* openOnce(const char* name, int searchArchives, int tryAlternate) {
  if (searchArchives)
    if (FileHandle* h = openInArchives(name, CurrentFolder)) return h;
  uint64_t size = 0;
  int fd = openDisk(name, CurrentFolder, nullptr, &size);
  if (fd >= 0) return makeHandle(fd, 0, static_cast<uint32_t>(size), 0, 0);
  if (tryAlternate && AltFolder[0] != 0) {
    if (searchArchives)
      if (FileHandle* h = openInArchives(name, AltFolder)) return h;
    fd = openDisk(name, AltFolder, nullptr, &size);
    if (fd >= 0) return makeHandle(fd, 0, static_cast<uint32_t>(size), 0, 0);
  }
  return nullptr;
}

bool isWrappedName(const char* name) {
  const char* ext = PATHextA(name);
  // OR with 0x20 folds an ASCII capital, so 'F' (0x46) becomes 'f' (0x66). The && chain stops at
  // the first mismatch, so a shorter extension is not read past its terminator, and the last test
  // refuses a longer one.
  return (ext[0] | 0x20) == 'f' && (ext[1] | 0x20) == 'b' && (ext[2] | 0x20) == 'x' && ext[3] == 0;
}

// The part rule: what remains from offset, at most length when it is given.
uint32_t partLength(uint32_t size, uint32_t offset, uint32_t length) {
  // Testing this first keeps the subtraction below from wrapping. With size 100 and offset 30,
  // length 0 gives 70, length 50 gives 50 and length 90 gives 70.
  if (offset >= size) return 0;
  const uint32_t rest = size - offset;
  return length != 0 && length < rest ? length : rest;
}

void* heapBlock(uint32_t n, bool zero) {
  // malloc(0) may return null, which the callers would take for lack of memory, so at least one
  // byte is requested.
  const size_t bytes = n ? n : 1;  // an empty file still gives a block
  return zero ? std::calloc(bytes, 1) : std::malloc(bytes);
}

// Reads the whole file or entry of an open handle (closing it) and
// unscrambles a flagged entry. Returns the block and its usable byte count
// (the plain size, or the stored size when the trailer disagrees), or null
// with FileLastError set.
uint8_t* readAll(FileHandle* h, uint32_t* count, bool zero) {
  const uint32_t size = h->size;
  uint8_t* block = static_cast<uint8_t*>(heapBlock(size, zero));
  if (!block) {
    FileLastError = 34;
    FILEclose(h);
    return nullptr;
  }
  if (!FILEread(h, 0, block, size)) {
    FileLastError = 33;
    std::free(block);
    FILEclose(h);
    return nullptr;
  }
  uint32_t n = size;
  // This has to come before FILEclose, which deletes the handle that holds the flag. n goes in as
  // the stored size and may come out changed.
  if (h->scrambled) FILEunscramble(block, &n, 1);
  FILEclose(h);
  *count = n;
  return block;
}

// Opens with a single attempt and reads everything. A failed open is reported as 32, while 33 and
// 34 from readAll stay as set.
uint8_t* openReadAll(const char* name, int searchArchives, int tryAlternate, int showBox, uint32_t* count) {
  FileHandle* h = name ? FILEopenA(name, searchArchives, tryAlternate, 1, showBox, nullptr) : nullptr;
  if (!h) {
    FileLastError = 32;
    return nullptr;
  }
  return readAll(h, count, false);
}

std::atomic<uint32_t> tempCounter{0};

// write() may take fewer bytes than asked, so the loop goes on from where it stopped. An
// interrupted call is repeated, and a result of 0 counts as failure so that the loop cannot spin.
// A size of 0 succeeds without touching data.
bool writeAll(int fd, const void* data, uint32_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t left = size;
  while (left > 0) {
    const ssize_t w = write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) return false;
    p += w;
    left -= static_cast<uint32_t>(w);
  }
  return true;
}

// lstat looks at the name itself, so a link to a folder does not count as a folder: rename and
// unlink would act on the link.
bool isFolder(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The temporary name of a save is prefix + "PID.N.tmp": "." + leaf + "." when
// that fits a file name with the longest pid and counter, else a hash of the
// leaf, so any leaf gets a unique temporary and the same one every time.
constexpr size_t TempTagMax = 10 + 1 + 10 + 4;  // "PID.N.tmp"

std::string tempPrefix(const std::string& leaf) {
  if (1 + leaf.size() + 1 + TempTagMax <= NAME_MAX) return "." + leaf + ".";
  uint64_t h = 0xcbf29ce484222325ull;  // 64-bit FNV-1a
  for (unsigned char c : leaf) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  char hashed[32];
  // The hash is padded to 16 digits, so this prefix is 23 characters long and fits the buffer
  // whatever the leaf.
  std::snprintf(hashed, sizeof hashed, ".qarn-%016llx.", static_cast<unsigned long long>(h));
  return hashed;
}

// Reads the decimal digits at *p up to `stop`; false unless there are 1 to 10.
bool digitsUntil(const char*& p, char stop, unsigned long long* value) {
  // On success p is left on the stop character, which the caller steps over or compares. An
  // eleventh digit fails the stop test, and ten digits cannot overflow the value.
  const char* start = p;
  unsigned long long v = 0;
  while (*p >= '0' && *p <= '9' && p - start < 10) v = v * 10 + static_cast<unsigned>(*p++ - '0');
  if (p == start || *p != stop) return false;
  *value = v;
  return true;
}

// A save killed between its write and its rename leaves its temporary; the
// next save of the same leaf removes those whose process is gone.
void removeDeadTemps(const std::string& folder, const std::string& prefix) {
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  const unsigned long long self = static_cast<unsigned long long>(getpid());
  while (dirent* e = readdir(d)) {
    if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    const char* p = e->d_name + prefix.size();
    unsigned long long pid = 0, counter = 0;
    // The whole tail must match, so other files that share the prefix are left alone. For the
    // prefix ".a.cfg.", the entry ".a.cfg.812.3.tmp" gives pid 812 and counter 3, with ".tmp" left
    // to compare.
    if (!digitsUntil(p, '.', &pid)) continue;
    ++p;
    if (!digitsUntil(p, '.', &counter) || std::strcmp(p, ".tmp") != 0) continue;
    // A pid of 0 would make kill address this process's own group, and one beyond pid_t would not
    // survive the cast. Our own temporaries are skipped because another thread may still be
    // writing one.
    if (pid == 0 || pid == self || pid > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max())) continue;
    // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone proves it gone;
    // a refusal for lack of permission means it is there.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
    unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}

}  // namespace

// pread takes its offset from the argument and leaves the descriptor's position alone, so reads
// through one handle do not depend on their order. After a failure the buffer may hold the first
// part of the data.
bool FILEpreadAll(int fd, void* buffer, uint32_t n, uint64_t offset) {
  uint8_t* p = static_cast<uint8_t*>(buffer);
  while (n > 0) {
    const ssize_t r = pread(fd, p, n, static_cast<off_t>(offset));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return false;
    p += r;
    n -= static_cast<uint32_t>(r);
    offset += static_cast<uint64_t>(r);
  }
  return true;
}

int FILEopenHost(const char* name, int tryAlternate, std::string* hostPath) {
  int fd = openDisk(name, CurrentFolder, hostPath, nullptr);
  if (fd < 0 && tryAlternate && AltFolder[0] != 0) fd = openDisk(name, AltFolder, hostPath, nullptr);
  return fd;
}

FileHandle* FILEopenA(const char* name, int searchArchives, int tryAlternate, int attempts, int showBox,
                      uint32_t* size) {
  // Cleared first, so after a failed open neither flag still describes an earlier file.
  FileOpenInArchive = 0;
  FileOpenScrambled = 0;
  if (!name) return nullptr;
  // Values below 1 still give one try. The tries follow each other without a pause.
  const int runs = attempts > 1 ? attempts : 1;
  for (int i = 0; i < runs; ++i) {
    if (FileHandle* h = openOnce(name, searchArchives, tryAlternate)) {
      if (size) *size = h->size;
      return h;
    }
  }
  if (showBox) {
    if (!SYSisMainThread()) {
      // Boxes belong to the main thread; a loader thread fails as a Cancel would.
      SYSdebugLog(0, 0x1000000, "Cannot open file '%s' (no box off the main thread)\n", name);
      FileLastError = 16;
      return nullptr;
    }
    char text[320];
    std::snprintf(text, sizeof text, "Cannot open file '%s'", name);
    // The function returns null after either answer. Only Cancel sets 16, so a caller that wants
    // another try on Retry has to call again.
    if (SYSmessageBox(MainWindow, text, APPtitle(), MB_RETRYCANCEL) == IDCANCEL) FileLastError = 16;
  }
  return nullptr;
}

void FILEclose(FileHandle* handle) {
  if (!handle) return;
  if (handle->fd >= 0) close(handle->fd);
  delete handle;
}

bool FILEread(FileHandle* handle, uint32_t offset, void* buffer, uint32_t n) {
  if (!handle) return false;
  // Succeeds even when offset lies past the end. FILEload and FILEreadTo rely on this when
  // partLength gives 0 for such an offset.
  if (n == 0) return true;
  // Comparing n with the space that remains avoids the sum offset + n, which could wrap in 32
  // bits. With size 100, offset 90 and n 20, 20 is more than 10 and the read is refused.
  if (offset > handle->size || n > handle->size - offset) return false;
  return FILEpreadAll(handle->fd, buffer, n, handle->base + offset);
}

// Existence is tested by really opening the file, so one that cannot be opened counts as missing.
// The call also updates the thread's archive and scrambled flags.
int FILEexistsA(const char* name, int searchArchives, int tryAlternate) {
  FileHandle* h = FILEopenA(name, searchArchives, tryAlternate, 1, 0, nullptr);
  if (!h) return 0;
  FILEclose(h);
  return 1;
}

int FILEgetTime(FileTime* time, const char* name) {
  FileLastError = 0;
  FileHandle* h = FILEopenA(name, 1, 1, 1, 0, nullptr);
  if (!h) {
    FileLastError = 32;
    return 0;
  }
  struct stat st;
  // For an archive entry the descriptor is that of the archive file, so the time returned is the
  // archive's modification time.
  if (fstat(h->fd, &st) != 0) {
    FileLastError = 33;
    FILEclose(h);
    return 0;
  }
  FILEclose(h);
  // 100 ns units since 1601-01-01.
  const uint64_t t = (static_cast<uint64_t>(st.st_mtim.tv_sec) + 11644473600ull) * 10000000ull +
                     static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100u;
  // A null time is accepted. The start of 1970 gives 0x019DB1DED53E8000, stored as high 0x019DB1DE
  // and low 0xD53E8000.
  if (time) {
    time->dwLowDateTime = static_cast<uint32_t>(t);
    time->dwHighDateTime = static_cast<uint32_t>(t >> 32);
  }
  return 1;
}

// Returns a heap block to be released with FILEfree, or null with FileLastError set. *size is
// written only on success, and an offset at or past the end gives a valid block with size 0.
void* FILEload(const char* name, int searchArchives, int tryAlternate, int showBox, uint32_t* size, uint32_t offset,
               uint32_t length) {
  FileLastError = 0;
  if (!name) {
    FileLastError = 32;
    return nullptr;
  }
  // The extension alone picks the wrapped path; the content is not looked at here.
  if (isWrappedName(name)) return FBXloadA(name, searchArchives, tryAlternate, showBox, size, offset, length);
  uint32_t fileSize = 0;
  FileHandle* h = FILEopenA(name, searchArchives, tryAlternate, 1, showBox, &fileSize);
  if (!h) {
    FileLastError = 32;
    return nullptr;
  }
  if (h->scrambled) {
    // A scrambled entry decodes only whole: read it all, then take the part.
    uint32_t n = 0;
    uint8_t* block = readAll(h, &n, true);
    if (!block) return nullptr;
    const uint32_t part = partLength(n, offset, length);
    // The ranges may overlap, so memmove is needed. The block is not shrunk: only its first part
    // bytes belong to the result.
    if (offset != 0 && part != 0) std::memmove(block, block + offset, part);
    if (size) *size = part;
    return block;
  }
  // Unscrambled data can be read from any offset, so just the wanted range is allocated and read.
  const uint32_t n = partLength(fileSize, offset, length);
  void* block = heapBlock(n, true);
  if (!block) {
    FileLastError = 34;
    FILEclose(h);
    return nullptr;
  }
  if (!FILEread(h, offset, block, n)) {
    FileLastError = 33;
    std::free(block);
    FILEclose(h);
    return nullptr;
  }
  FILEclose(h);
  if (size) *size = n;
  return block;
}

void FILEreadTo(const char* name, int searchArchives, int tryAlternate, int showBox, void* buffer, uint32_t capacity,
                uint32_t* size, uint32_t offset, uint32_t length) {
  FileLastError = 0;
  if (!name || !buffer) {
    FileLastError = 32;
    return;
  }
  if (isWrappedName(name)) {
    FBXreadToA(name, searchArchives, tryAlternate, showBox, buffer, capacity, size, offset, length);
    return;
  }
  uint32_t fileSize = 0;
  FileHandle* h = FILEopenA(name, searchArchives, tryAlternate, 1, showBox, &fileSize);
  if (!h) {
    FileLastError = 32;
    return;
  }
  if (h->scrambled) {
    uint32_t n = 0;
    // The entry goes through a block of its own because it may be larger than the caller's buffer
    // even when the wanted part fits.
    uint8_t* block = readAll(h, &n, false);
    if (!block) return;
    const uint32_t part = partLength(n, offset, length);
    if (part > capacity) {
      FileLastError = 33;
    } else {
      // When part is 0 the offset may lie past the block, so the pointer is then left at its
      // start.
      std::memcpy(buffer, block + (part ? offset : 0), part);
      if (size) *size = part;
    }
    std::free(block);
    return;
  }
  const uint32_t n = partLength(fileSize, offset, length);
  // The capacity test comes first, so a part that is too large leaves the buffer untouched.
  if (n > capacity || !FILEread(h, offset, buffer, n)) {
    FileLastError = 33;
    FILEclose(h);
    return;
  }
  FILEclose(h);
  if (size) *size = n;
}

void* FBXloadA(const char* name, int searchArchives, int tryAlternate, int showBox, uint32_t* size, uint32_t offset,
               uint32_t length) {
  FileLastError = 0;
  uint32_t count = 0;
  uint8_t* data = openReadAll(name, searchArchives, tryAlternate, showBox, &count);
  if (!data) return nullptr;
  const uint32_t expanded = FBXgetSize(data, count);
  // FBXgetSize returns 0 both for a refused header and for an expanded size that really is 0. The
  // size bytes at 12 to 15 tell these apart, so an empty wrapped file loads as an empty block.
  if (expanded == 0 && !(FBXisWrapper(data, count) && data[12] == 0 && data[13] == 0 && data[14] == 0 &&
                         data[15] == 0)) {
    FileLastError = 1;
    std::free(data);
    return nullptr;
  }
  uint8_t* out = static_cast<uint8_t*>(heapBlock(expanded, false));
  if (!out) {
    FileLastError = 34;
    std::free(data);
    return nullptr;
  }
  uint32_t produced = 0;
  // Copies in the stream refer back to earlier output, so it is expanded from the start even for a
  // small part. The part is then moved to the front.
  const int ok = FBXdecode(out, data, count, &produced);
  std::free(data);
  if (!ok) {
    FileLastError = 1;
    std::free(out);
    return nullptr;
  }
  const uint32_t part = partLength(produced, offset, length);
  if (offset != 0 && part != 0) std::memmove(out, out + offset, part);
  if (size) *size = part;
  return out;
}

void FBXreadToA(const char* name, int searchArchives, int tryAlternate, int showBox, void* buffer, uint32_t capacity,
                uint32_t* size, uint32_t offset, uint32_t length) {
  FileLastError = 0;
  uint32_t count = 0;
  uint8_t* data = openReadAll(name, searchArchives, tryAlternate, showBox, &count);
  if (!data) return;
  if (!FBXisWrapper(data, count)) {
    FileLastError = 1;
    std::free(data);
    return;
  }
  const uint32_t expanded = FBXgetSize(data, count);
  uint32_t headerSize;
  std::memcpy(&headerSize, data + 12, 4);
  // FBXgetSize turns a refused size into 0, which differs from the raw header value. A true size
  // of 0 is equal in both and passes.
  if (expanded != headerSize) {  // a size no stream of this length gives
    FileLastError = 1;
    std::free(data);
    return;
  }
  // The expansion goes straight into the caller's buffer, so the whole of it must fit. An expanded
  // size of 5000 with a capacity of 4096 fails even when length is 100.
  if (expanded > capacity) {
    FileLastError = 1;
    std::free(data);
    return;
  }
  uint32_t produced = 0;
  const int ok = FBXdecode(static_cast<uint8_t*>(buffer), data, count, &produced);
  std::free(data);
  if (!ok) {
    FileLastError = 1;
    return;
  }
  uint8_t* b = static_cast<uint8_t*>(buffer);
  const uint32_t part = partLength(produced, offset, length);
  if (offset != 0 && part != 0) std::memmove(b, b + offset, part);
  if (size) *size = part;
}

void FILEfree(void* block) { std::free(block); }

int FILEsave(const char* name, const void* data, uint32_t size) {
  FileLastError = 0;
  constexpr int use = HostPathWrite | HostPathAllowMissing | HostPathReplace;
  std::string host;
  // A root or a folder is no file to replace: refuse it before anything is made.
  if (!name || (size != 0 && !data) || FILEhostPath(name, use, &host) == HostPathInvalid || isFolder(host)) {
    FileLastError = 48;
    return 0;
  }
  // The overlay starts empty: give a save the folders it has in the game folder.
  if (FILEoverlayActive()) {
    FILEmakeDirs(name);
    // The path is resolved again because folders made just now can match components that were
    // missing the first time.
    if (FILEhostPath(name, use, &host) == HostPathInvalid || isFolder(host)) {
      FileLastError = 48;
      return 0;
    }
  }
  // HostPathReplace refuses a bare root, so host has a '/' before its last component and the split
  // cannot fail.
  const size_t slash = host.rfind('/');
  const std::string folder = host.substr(0, slash);
  const std::string leaf = host.substr(slash + 1);
  // A temporary file beside the target, renamed over it once complete, so a
  // crash or a full disk leaves the old file or the new one, never a part.
  const std::string prefix = tempPrefix(leaf);
  removeDeadTemps(folder, prefix);
  std::string temp;
  int fd = -1;
  for (int i = 0; i < 100 && fd < 0; ++i) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "%d.%u.tmp", static_cast<int>(getpid()), tempCounter.fetch_add(1));
    temp = folder + "/" + prefix + tag;
    // O_EXCL makes the open fail rather than reuse an existing file or link. Only that case moves
    // on to the next counter value; another error would repeat, so it ends the loop.
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | OpenFlags, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd >= 0) fd = keepRegular(fd, nullptr);
  if (fd < 0) {
    FileLastError = 48;
    return 0;
  }
  // The data is flushed before the rename, so the target name does not come to point at content
  // that has not reached the disk.
  bool ok = writeAll(fd, data, size) && fsync(fd) == 0;
  // Closes after a failed write too, and an error reported only at close also fails the save.
  if (close(fd) != 0) ok = false;
  if (ok && rename(temp.c_str(), host.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(temp.c_str());
    FileLastError = 49;
    return 0;
  }
  // Flushing the folder makes the rename itself last through a crash. Its result is ignored
  // because the new file is already in place.
  const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | OpenFlags);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  FILEnoteCreated(folder, leaf);
  return 1;
}

int FILErename(const char* from, const char* to) {
  constexpr int use = HostPathWrite | HostPathAllowMissing | HostPathReplace;
  std::string source, target;
  // The source must exist, so it is resolved without HostPathAllowMissing; the target may be new.
  // Folders are refused on both sides.
  if (!from || !to || FILEhostPath(from, HostPathWrite | HostPathReplace, &source) != HostPathFound ||
      FILEhostPath(to, use, &target) == HostPathInvalid || isFolder(source) || isFolder(target))
    return 0;
  if (rename(source.c_str(), target.c_str()) != 0) return 0;
  const size_t slash = target.rfind('/');
  FILEnoteCreated(target.substr(0, slash), target.substr(slash + 1));
  return 1;
}

int FILEdelete(const char* name) {
  std::string target;
  // The name must resolve to something that exists and is not a folder.
  if (!name || FILEhostPath(name, HostPathWrite | HostPathReplace, &target) != HostPathFound || isFolder(target))
    return 0;
  if (unlink(target.c_str()) != 0) return 0;
  const size_t slash = target.rfind('/');
  FILEnoteRemoved(target.substr(0, slash), target.substr(slash + 1));
  return 1;
}

void* MEMrealloc(void*, uint32_t flags, void* block, uint32_t oldSize, uint32_t newSize) {
  if (flags & 0x10) {
    // In place only: within what the allocator already gave the block.
    if (!block || newSize > malloc_usable_size(block)) return nullptr;
    if ((flags & 0x8) && newSize > oldSize) std::memset(static_cast<uint8_t*>(block) + oldSize, 0, newSize - oldSize);
    return block;
  }
  void* fresh = heapBlock(newSize, (flags & 0x8) != 0);
  // Copies the smaller size: from 100 bytes to 40 it copies 40. A null block makes this a plain
  // allocation, and with 0x8 the bytes past the copy are zero.
  if (fresh && block) std::memcpy(fresh, block, oldSize < newSize ? oldSize : newSize);
  std::free(block);
  return fresh;
}
