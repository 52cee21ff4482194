// File access: opening a name as an archive entry or a disk file (with an
// optional retry box), whole and partial reads into heap blocks or caller
// buffers (expanding wrapped files and unscrambling flagged entries), saves
// that never leave a half-written file, file times and heap reallocation.
#pragma once
#include <cstdint>
#include <string>

// Reason of the last failure of this layer on this thread: 0 none, 1 bad
// wrapper, 16 open box cancelled, 32 open, 33 read, 34 memory, 48 create,
// 49 write, 240-243 archive open, read, memory, format.
extern thread_local uint32_t FileLastError;
// What this thread's last successful open found.
extern thread_local uint32_t FileOpenInArchive;
extern thread_local uint32_t FileOpenScrambled;

// An open file or archive entry: reads are bounded to [base, base + size).
struct FileHandle {
  int fd;
  uint64_t base;
  uint32_t size;
  uint32_t inArchive;
  uint32_t scrambled;
};

struct FileTime {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};

FileHandle* FILEopenA(const char* name, int searchArchives, int tryAlternate, int attempts, int showBox,
                      uint32_t* size);
void FILEclose(FileHandle* handle);
// Reads exactly n bytes at `offset` within the file or entry; false on a
// short read (an entry that passes the end of its archive file included).
bool FILEread(FileHandle* handle, uint32_t offset, void* buffer, uint32_t n);
int FILEexistsA(const char* name, int searchArchives, int tryAlternate);
int FILEgetTime(FileTime* time, const char* name);

void* FILEload(const char* name, int searchArchives, int tryAlternate, int showBox, uint32_t* size, uint32_t offset,
               uint32_t length);
// Reads into buffer, which holds `capacity` bytes; a part that does not fit
// fails (33) and nothing is written.
void FILEreadTo(const char* name, int searchArchives, int tryAlternate, int showBox, void* buffer, uint32_t capacity,
                uint32_t* size, uint32_t offset, uint32_t length);
void* FBXloadA(const char* name, int searchArchives, int tryAlternate, int showBox, uint32_t* size, uint32_t offset,
               uint32_t length);
// The caller's buffer must hold the whole expansion (capacity), even for a part.
void FBXreadToA(const char* name, int searchArchives, int tryAlternate, int showBox, void* buffer, uint32_t capacity,
                uint32_t* size, uint32_t offset, uint32_t length);
void FILEfree(void* block);
// Writes the whole file through a temporary file and a rename; 1 or 0.
int FILEsave(const char* name, const void* data, uint32_t size);
// Renames a disk file of the writable folder (replacing `to`); 1 or 0.
int FILErename(const char* from, const char* to);
// Deletes a disk file of the writable folder; 1 or 0.
int FILEdelete(const char* name);
void* MEMrealloc(void* heap, uint32_t flags, void* block, uint32_t oldSize, uint32_t newSize);

// Opens a disk file (no archives) relative to CurrentFolder, then AltFolder
// when tryAlternate; returns a descriptor of a regular file or -1, and its
// host path. Used by the archive mount.
int FILEopenHost(const char* name, int tryAlternate, std::string* hostPath);
// pread until n bytes arrived; false on error or end of file.
bool FILEpreadAll(int fd, void* buffer, uint32_t n, uint64_t offset);
