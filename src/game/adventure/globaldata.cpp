// The global tables and the global save file.
#include "shared/clock.h"
#include "game/adventure/globaldata.h"

#include <cstring>
#include <string>

#include "game/adventure/save_names.h"
#include "platform/files/fileio.h"
#include "platform/files/scramble.h"
#include "shared/calllog.h"
#include "shared/debuglog.h"

// The tables in memory are the working copy, and the save file is a snapshot of all four. A setter
// that really changes an entry rewrites the whole file through SAVwriteGlobal, which packs the
// tables with SAVencodeGlobal; a repeated value costs no write. SAVreadGlobal goes the other way
// and lets SAVdecodeGlobal replace the tables only after every check has passed. GlobalSaveEnabled
// starts at 0, so until it is set, changes stay in memory.
uint32_t GlobalFlags[GlobalFlagCount / 32];
int32_t GlobalValues[GlobalValueCount];
uint32_t PageReadBits[GlobalPageCount / 32];
int32_t SelectionTable[SelectionWordCount];
int32_t GlobalSaveEnabled;

namespace {
constexpr uint32_t kFileLog = 0x1000000;
constexpr uint32_t kPlainHeader = 20;  // time and magic; the scrambler adds its 8-byte trailer

int getBit(const uint32_t* words, int n, int count) {
  // The range test must come first: a negative n would give a negative shift count, which is
  // undefined. Within range, n = 37 reads word 1, bit 5.
  if (n < 0 || n >= count) return 0;
  return (words[n / 32] >> (n % 32)) & 1;
}
// Sets or clears a bit; true when that changed it.
bool putBit(uint32_t* words, int n, int count, bool on) {
  if (n < 0 || n >= count) return false;
  const uint32_t bit = 1u << (n % 32), old = words[n / 32];
  words[n / 32] = on ? old | bit : old & ~bit;
  // Comparing the word before and after lets callers skip the file write when the bit already had
  // the wanted state.
  return words[n / 32] != old;
}

void putU16(uint8_t* p, uint32_t v) {
  // The low byte goes first whatever the machine's byte order: 0x1234 is stored as 34 12.
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
}  // namespace

int SAVgetGlobalFlag(int n) { return getBit(GlobalFlags, n, GlobalFlagCount); }
void SAVsetGlobalFlag(int n) {
  CALLrecord("SAVsetGlobalFlag(%d)", n);
  if (putBit(GlobalFlags, n, GlobalFlagCount, true)) SAVwriteGlobal();
}
void SAVclearGlobalFlag(int n) {
  CALLrecord("SAVclearGlobalFlag(%d)", n);
  if (putBit(GlobalFlags, n, GlobalFlagCount, false)) SAVwriteGlobal();
}
int32_t SAVgetGlobalValue(int n) { return n >= 0 && n < GlobalValueCount ? GlobalValues[n] : 0; }
void SAVsetGlobalValue(int n, int32_t value) {
  CALLrecord("SAVsetGlobalValue(%d,%d)", n, value);
  if (n < 0 || n >= GlobalValueCount || GlobalValues[n] == value) return;
  GlobalValues[n] = value;
  SAVwriteGlobal();
}
int SAVisPageRead(int page) { return getBit(PageReadBits, page, GlobalPageCount); }
void SAVmarkPageRead(int page) {
  if (putBit(PageReadBits, page, GlobalPageCount, true)) SAVwriteGlobal();
}

int SAVencodeGlobal(uint8_t* out) {
  std::memset(out, 0, GlobalFileSize);
  const SysTime t = HOSTlocalTime();
  const uint16_t fields[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
  // Six fields of two bytes fill bytes 0 to 11, right up to the magic at 12.
  for (int i = 0; i < 6; ++i) putU16(out + 2 * i, fields[i]);
  uint8_t magic[8];
  SAVmakePath(nullptr, magic, -1, 0);
  std::memcpy(out + GlobalFileMagicAt, magic, sizeof magic);
  // The size goes in as 20 and must come back as 28, so that the trailer ends exactly where the
  // page marks begin.
  uint32_t size = kPlainHeader;
  if (!FILEscramble(out, &size, 0, GlobalFileHeader) || size != GlobalFileHeader) return 0;
  std::memcpy(out + GlobalFilePagesAt, PageReadBits, sizeof PageReadBits);
  std::memcpy(out + GlobalFileFlagsAt, GlobalFlags, sizeof GlobalFlags);
  std::memcpy(out + GlobalFileValuesAt, GlobalValues, sizeof GlobalValues);
  std::memcpy(out + GlobalFileSelectionAt, SelectionTable, sizeof SelectionTable);
  return 1;
}

const char* SAVdecodeGlobal(uint8_t* image, uint32_t size) {
  // The fixed offsets used below hold only for an image of exactly this size.
  if (size != GlobalFileSize) return "wrong size";
  uint32_t header = GlobalFileHeader;
  if (!FILEunscramble(image, &header, 0) || header != kPlainHeader) return "damaged header";
  uint8_t magic[8];
  SAVmakePath(nullptr, magic, -1, 0);
  if (std::memcmp(image + GlobalFileMagicAt, magic, sizeof magic) != 0) return "wrong magic";
  // No table is touched before this point, so a refused image leaves the current state whole.
  std::memcpy(PageReadBits, image + GlobalFilePagesAt, sizeof PageReadBits);
  std::memcpy(GlobalFlags, image + GlobalFileFlagsAt, sizeof GlobalFlags);
  std::memcpy(GlobalValues, image + GlobalFileValuesAt, sizeof GlobalValues);
  std::memcpy(SelectionTable, image + GlobalFileSelectionAt, sizeof SelectionTable);
  return nullptr;
}

int SAVwriteGlobal() {
  if (!GlobalSaveEnabled) return 0;
  CALLrecord("SAVwriteGlobal");
  // Static storage keeps the 6628 bytes off the stack, but calls share the buffer and must not
  // overlap.
  static uint8_t image[GlobalFileSize];
  char path[SavePathSize];
  SAVmakePath(path, nullptr, -1, 1);
  if (!SAVencodeGlobal(image)) return 0;
  if (!FILEsave(path, image, GlobalFileSize))
    SYSdebugLog(0, kFileLog, "SAVwriteGlobal: cannot write %s (error %u)\n", path, FileLastError);
  return 1;
}

int SAVreadGlobal() {
  CALLrecord("SAVreadGlobal");
  char path[SavePathSize];
  SAVmakePath(path, nullptr, -1, 0);
  // Room for an archive entry stored scrambled as a whole.
  static uint8_t image[GlobalFileSize + 16];
  // The disk (the writable folder first) before the archives: a shipped
  // file must never shadow the player's marks and settings.
  uint32_t size = 0;
  FileHandle* h = FILEopenA(path, 0, 1, 1, 0, &size);
  const bool onDisk = h != nullptr;
  if (!h) h = FILEopenA(path, 1, 1, 1, 0, &size);
  // A file found in neither place is not logged as an error.
  if (!h) return 0;
  // A file of another size is refused unread, so its length costs nothing.
  const uint32_t expected = h->scrambled ? FILEscrambledSize(GlobalFileSize) : GlobalFileSize;
  // The size is compared before reading, which also keeps a plain file's 6628 bytes within the
  // buffer.
  bool whole = size == expected && FILEread(h, 0, image, size);
  // This removes only the outer layer of a file scrambled as a whole; SAVdecodeGlobal then
  // unscrambles the header inside it.
  if (whole && h->scrambled) whole = FILEunscramble(image, &size, 0) != 0;
  FILEclose(h);
  const char* why = whole ? SAVdecodeGlobal(image, size) : "wrong size";
  if (!why) return 1;
  SYSdebugLog(0, kFileLog, "SAVreadGlobal: %s refused (%s, %u bytes); defaults kept\n", path, why, size);
  // Only a file found on disk is renamed; a refused archive entry stays where it is.
  if (onDisk) {
    const std::string bad = std::string(path) + ".bad";
    if (!FILErename(path, bad.c_str()))
      SYSdebugLog(0, kFileLog, "SAVreadGlobal: cannot keep %s as %s\n", path, bad.c_str());
  }
  return 0;
}
