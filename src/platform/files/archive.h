// Packed archives: a header ("FPK", "0100", header size, count, reserved,
// prefix), a sorted index of 24-byte entries and the entries' data. Entries
// named *.FPK hold whole archives, mounted into further slots. Lookups walk
// the 64 slots from 0 upwards.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int FpkSlotMax = 64;
inline constexpr uint32_t FpkEntrySize = 24;
inline constexpr uint32_t FpkFixedHeader = 20;

struct FpkEntry {
  uint32_t flags;   // bit 0: the data is scrambled
  uint64_t offset;  // absolute within the archive file
  uint32_t size;    // as stored
  char name[13];    // at most 12 bytes and a terminator
};

struct FpkSlot {
  char pathA[260];       // the archive's engine path as given to the mount
  std::string hostPath;  // the host file found at mount
  FpkEntry* entries;     // null while empty
  uint32_t count;
  uint32_t reserved;
  char prefix[260];
};

extern FpkSlot FpkSlotTable[FpkSlotMax];

// Where an index is read from: an archive file or (fuzzing, tests) memory.
class FpkSource {
 public:
  virtual ~FpkSource() = default;
  virtual uint64_t size() const = 0;
  // Reads exactly n bytes at an absolute offset; false on a short read.
  virtual bool readAt(uint64_t offset, void* buffer, uint32_t n) = 0;
  virtual const std::string& hostPath() const = 0;
};

// Mounts an archive into slots from firstSlot on; returns the slots filled
// (the archive and every archive nested in it), 0 on failure.
int FPKmount(const char* archiveName, int tryAlternate, int firstSlot);
// The same over an opened source (the mount's second half).
int FPKmountSource(FpkSource& source, const char* archiveName, int firstSlot);
// Reads one header and index at baseOffset into a slot; 1 or 0 (FileLastError).
int FPKreadIndexA(FpkSource& source, int slot, const char* archivePath, const char* folder, uint64_t baseOffset);
void FPKunmount(int slot);
void FPKunmountAll();
// 1 and the entry's index when slot holds `name` (its prefix included).
int FPKfindA(const char* name, uint32_t* index, int slot);

// The archive comparison: bytes unsigned, 'A'-'Z' folded to lower case.
int FPKcompareNames(const char* a, const char* b);
