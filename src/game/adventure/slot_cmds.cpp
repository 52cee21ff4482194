// The save-name, slot save and slot check commands.
#include <cstring>
#include <memory>
#include <new>

#include "game/adventure/commands.h"
#include "game/adventure/pages.h"
#include "game/adventure/save_names.h"
#include "game/adventure/slot_files.h"
#include "game/adventure/snapshot_ring.h"
#include "shared/debuglog.h"
#include "shared/registers.h"

namespace {

// Script commands that rename the save files, save to a slot and report when a slot was saved.
// They fetch their arguments before asking SCRreplayGuard whether to stop. Bit 23 of a slot number
// selects the snapshot ring in memory; otherwise the slot is a file, handled by SAVwriteSlot and
// SAVreadSlot. A check answers in six consecutive registers, or zeroes just the month when it
// finds no save.
constexpr uint32_t kSaveLog = 0x1000000;
constexpr int32_t kRingBit = 0x800000;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Why a folder or prefix would lead out of the game's folders, or null.
const char* escapes(const char* s) {
  // OR with 0x20 folds upper case onto lower, so C: and c: are both caught.
  if (((s[0] | 0x20) >= 'a' && (s[0] | 0x20) <= 'z') && s[1] == ':') return "a drive";
  if (isSeparator(s[0])) return "a leading separator";
  for (const char* c = s; *c;) {
    const char* end = c;
    while (*end && !isSeparator(*end)) ++end;
    // Whole components are compared, so a\..\b is refused while a name such as ..saves passes.
    if (end - c == 2 && c[0] == '.' && c[1] == '.') return "a \"..\" component";
    c = *end ? end + 1 : end;
  }
  return nullptr;
}

// Puts the six time fields into first register + 0 to + 5.
void putTime(int32_t first, const uint16_t fields[6]) {
  for (int i = 0; i < 6; ++i) {
    // Summed in 64 bits because the script chooses first: near the int32 limit, first + 5 would
    // overflow before the range test.
    const int64_t reg = int64_t{first} + i;
    if (reg >= 0 && reg < RegisterCount) REGset(static_cast<int>(reg), fields[i]);
  }
}
void clearMonth(int32_t first) {
  const int64_t reg = int64_t{first} + 1;
  if (reg >= 0 && reg < RegisterCount) REGset(static_cast<int>(reg), 0);
}

}  // namespace

void EXEIFNameSet(ArgFrame* frame) {
  int32_t kind = -1;
  SaveNameSet set{};
  char magic[260] = "";
  SCRgetInt(frame, &kind);
  SCRgetStr(frame, set.folder, sizeof set.folder);
  SCRgetStr(frame, set.prefix, sizeof set.prefix);
  SCRgetStr(frame, set.extension, sizeof set.extension);
  SCRgetStr(frame, magic, sizeof magic);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  if (kind < 0 || kind >= SaveNameSetCount) return;
  const char* why = escapes(set.folder);
  if (!why) why = escapes(set.prefix);
  if (why) {
    SYSdebugLog(0, kSaveLog, "IFNameSet: name set %d refused (%s)\n", kind, why);
    return;
  }
  // set starts zeroed, so a magic shorter than eight bytes is padded with zeros; a longer one is
  // cut to eight.
  std::memcpy(set.magic, magic, strnlen(magic, sizeof set.magic));
  SaveNameSets[kind] = set;
}

void EXEISave(ArgFrame* frame) {
  int32_t slot = 0;
  ADVfetchInts(frame, &slot, 1);
  if (SCRreplayGuard()) return;
  if (slot & kRingBit) {
    SAVpushRing();
    return;
  }
  // A negative slot has no entry in the time table.
  if (slot < 0) return;
  SAVwriteSlot(slot);
}

void EXEIFileChk(ArgFrame* frame) {
  int32_t v[2] = {0, -1};  // slot, first register
  ADVfetchInts(frame, v, 2);
  if (SCRreplayGuard()) return;
  const int32_t slot = v[0], first = v[1];
  if (slot & kRingBit) {
    // Counts back from the newest: with top at 5, 0x800000 gives entry 4, 0x800004 gives entry 0,
    // and 0x800005 gives -1, which is refused.
    const int32_t entry = SnapshotRing.top - (slot & 0xFFFF) - 1;
    if (entry < 0 || entry >= SnapshotRing.top) {
      clearMonth(first);
      return;
    }
    const SysTime& t = SnapshotRing.stamps[entry];
    const uint16_t fields[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    putTime(first, fields);
    return;
  }
  if (slot < 0) return;
  SysTime& entry = SlotTimeTable[slot & 0xFF];
  const std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[SlotFileSize]);
  const char* why = image ? SAVreadSlot(slot, image.get()) : "no memory";
  if (why) {
    // A damaged slot reads as empty; only the log says why.
    if (std::strcmp(why, "missing") != 0)
      SYSdebugLog(0, kSaveLog, "IFileChk: slot 0x%X reads as empty (%s)\n", static_cast<unsigned>(slot), why);
    clearMonth(first);
    // The table is marked too, or it would keep the time of a file that can no longer be read.
    entry.month = 0;
    return;
  }
  uint16_t fields[6];
  SAVslotFileTime(image.get(), fields);
  SAVnoteSlotTime(slot, fields);
  putTime(first, fields);
}
