// The parameter record table and its register tables: addressing, the fill
// and read sub-codes, and the register access every rule goes through.
#include <algorithm>
#include <cstring>

#include "game/simulation/params.h"
#include "shared/arith.h"
#include "shared/registers.h"
#include "shared/sjis.h"

// Holds the parameter records and the register tables, and gives the rules their access to both.
// Fills go through SLGaddress, which appends an unknown key, while reads go through SLGfind, which
// adds nothing. The sub-code picks the field within the record, and values pass to and from the
// script's register file with range checks. Records from SlgRecordCount on are not in use,
// whatever they still contain.
SlgRecord SlgRecordTable[SlgRecordMax];
int32_t SlgRecordCount;
int32_t SlgSysRegs[8];
int32_t SlgContextRegs[8];
int32_t SlgSlots[8][8];

// Zeros in the register tables mean no register, since SLGget and SLGset accept only a base above
// 0.
void SLGclearAll() {
  SlgRecordCount = 0;
  std::memset(SlgRecordTable, 0, sizeof SlgRecordTable);
  std::memset(SlgSysRegs, 0, sizeof SlgSysRegs);
  std::memset(SlgContextRegs, 0, sizeof SlgContextRegs);
  std::memset(SlgSlots, 0, sizeof SlgSlots);
}

int32_t SLGget(int32_t base, int64_t offset) {
  // The sum is taken in 64 bits so that a large offset cannot wrap back into the register file.
  const int64_t r = int64_t{base} + offset;
  return base > 0 && r >= 0 && r < RegisterCount ? RegisterFile[r] : 0;
}

void SLGset(int32_t base, int64_t offset, int32_t value) {
  const int64_t r = int64_t{base} + offset;
  if (base > 0 && r >= 0 && r < RegisterCount) RegisterFile[r] = value;
}

bool SLGbit(int32_t first, int64_t bit) {
  // Bit 40 is bit 8 of register first + 1. The sign test comes first because a negative remainder
  // would be an invalid shift count.
  return bit >= 0 && ((static_cast<uint32_t>(SLGget(first, bit / 32)) >> (bit % 32)) & 1u);
}

void SLGsetBit(int32_t first, int64_t bit) {
  if (bit >= 0) SLGset(first, bit / 32, static_cast<int32_t>(static_cast<uint32_t>(SLGget(first, bit / 32)) | 1u << (bit % 32)));
}

// Counts 30-day months and 12-month years, for comparing dates rather than counting real days:
// 2001, 4, 15 gives (2001 * 12 + 4) * 30 + 15 = 720495.
int32_t SLGdayNumber(int32_t year, int32_t month, int32_t day) {
  return ARIadd(ARImul(ARIadd(ARImul(year, 12), month), 30), day);
}

int32_t SLGtoday() {
  const int32_t d = SlgContextRegs[0];
  return d > 0 ? SLGdayNumber(SLGget(d, 0), SLGget(d, 1), SLGget(d, 2)) : 0;
}

int SLGfind(int32_t id, int32_t subId) {
  if (subId < 0) return -1;
  // Without an id, subId is itself the record number and must lie below the count.
  if (id <= 0) return subId < SlgRecordCount ? subId : -1;
  for (int i = 0; i < SlgRecordCount; ++i)
    if (SlgRecordTable[i].id == id && SlgRecordTable[i].subId == subId) return i;
  return -1;
}

int SLGaddress(int32_t id, int32_t subId) {
  const int found = SLGfind(id, subId);
  // Only a real key can be appended; a record number beyond the count, or a full table, gives -1.
  if (found >= 0 || id <= 0 || subId < 0 || SlgRecordCount >= SlgRecordMax) return found;
  SlgRecord& r = SlgRecordTable[SlgRecordCount];
  // The slot may hold an old record, because sub-code 0 resets the count alone.
  r = {};
  r.id = id;
  r.subId = subId;
  return SlgRecordCount++;
}

namespace {

// The words a value sub-code fills or reads (0x13-0x1f less the dates).
int32_t* fieldOf(SlgRecord& r, int code, int* count) {
  *count = 8;
  // The low four bits are shared by fill and read codes, so 0x14 and 0x24 both reach B. The dates
  // (7) fall to the default, as their callers handle them before coming here.
  switch (code & 0xF) {
    case 0x3: *count = 7; return r.A;
    case 0x4: return r.B;
    case 0x5: return r.C;
    case 0x6: return r.D;
    case 0x8: return r.E;
    case 0x9: *count = 4; return r.F;
    case 0xa: return r.low;
    case 0xb: return r.low + 8;
    case 0xc: return r.high;
    case 0xd: return r.high + 8;
    case 0xe: return r.K;
    case 0xf: return r.L;
    default: *count = 0; return nullptr;
  }
}

char* textOf(SlgRecord& r, int code, size_t* capacity) {
  switch (code) {
    case 0x10: case 0x20: *capacity = sizeof r.name; return r.name;
    case 0x11: case 0x21: *capacity = sizeof r.caption; return r.caption;
    case 0x12: case 0x22: *capacity = sizeof r.text1; return r.text1;
    default: *capacity = sizeof r.text2; return r.text2;
  }
}

// A string in place from register reg on, cut between characters to the
// registers left.
void putString(int32_t reg, const char* text) {
  unsigned char* out = REGbytes(reg);
  const size_t room = REGbytesLeft(reg);
  if (!out || room == 0) return;
  // One byte of the room is kept for the closing zero.
  const size_t n = SJIScutLength(text, room, room - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}

}  // namespace

void SLGfillValues(int code, int32_t id, int32_t subId, const int32_t* values, int count) {
  const int i = SLGaddress(id, subId);
  if (i < 0) return;
  SlgRecord& r = SlgRecordTable[i];
  if (code == 0x17) {
    int32_t v[6] = {};
    for (int k = 0; k < std::min(6, count); ++k) v[k] = values[k];
    // Three values set only the first day; the last day changes once a fourth is given, and
    // missing parts of a date count as 0.
    if (count > 0) r.firstDay = SLGdayNumber(v[0], v[1], v[2]);
    if (count > 3) r.lastDay = SLGdayNumber(v[3], v[4], v[5]);
    return;
  }
  int n;
  int32_t* field = fieldOf(r, code, &n);
  for (int k = 0; k < std::min(n, count); ++k) field[k] = values[k];
}

void SLGfillText(int code, int32_t id, int32_t subId, const char* text) {
  const int i = SLGaddress(id, subId);
  if (i < 0) return;
  size_t capacity;
  char* field = textOf(SlgRecordTable[i], code, &capacity);
  const size_t n = SJIScutLength(text, capacity, capacity - 1);
  std::memcpy(field, text, n);
  // Clearing the whole remainder ends the text and removes what a longer earlier one left behind.
  std::memset(field + n, 0, capacity - n);
}

void SLGreadField(int code, int32_t reg, int32_t id, int32_t subId) {
  const int i = SLGfind(id, subId);
  if (i < 0 || reg < 0) return;
  SlgRecord& r = SlgRecordTable[i];
  // Values that would fall past the last register are dropped, and those before it are still
  // written.
  const auto put = [reg](int k, int32_t v) {
    if (int64_t{reg} + k < RegisterCount) REGset(reg + k, v);
  };
  if (code == 0x20 || code == 0x21 || code == 0x22 || code == 0xa2) {
    size_t capacity;
    putString(reg, textOf(r, code, &capacity));
  } else if (code == 0x27) {
    const int32_t days[2] = {r.firstDay, r.lastDay};
    for (int k = 0; k < 2; ++k) {
      // Undoes SLGdayNumber: 720495 / 360 is 2001, 720495 / 30 = 24016 leaves 4 modulo 12, and
      // 720495 modulo 30 is 15.
      put(3 * k, ARIdiv(days[k], 360));
      put(3 * k + 1, ARImod(ARIdiv(days[k], 30), 12));
      put(3 * k + 2, ARImod(days[k], 30));
    }
  } else {
    int n;
    const int32_t* field = fieldOf(r, code, &n);
    int k = 0;
    // This read puts the key before the seven words of A, nine registers in all; the other value
    // reads start with the field itself.
    if (code == 0x23) {
      put(k++, r.id);
      put(k++, r.subId);
    }
    for (int j = 0; j < n; ++j) put(k++, field[j]);
  }
}
