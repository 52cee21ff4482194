// EvtCtrl: the event tables, the schedule lists, the daily step and the
// planner's dates for the scripts.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "game/simulation/calendar_view.h"
#include "game/simulation/commands.h"
#include "game/simulation/events.h"
#include "script/vm/random.h"
#include "script/vm/vm.h"
#include "shared/fast_random.h"
#include "shared/registers.h"
#include "shared/sjis.h"

namespace {

// Hands the frame back so that reads can be nested: the innermost call runs first and takes the
// earliest arguments.
ArgFrame* ints(ArgFrame* frame, int32_t* v, int n) {
  for (int k = 0; k < n; ++k) frame = SCRgetInt(frame, &v[k]);
  return frame;
}

// A register argument: negative names none, and then is neither read nor written.
int32_t readReg(int32_t r) { return r >= 0 ? REGget(r) : 0; }
void writeReg(int32_t r, int32_t v) {
  if (r >= 0) REGset(r, v);
}

// The copy is limited by the name field and by the bytes left in the register file from this
// register on, with one byte kept for the closing 0.
void putName(int32_t reg, const char* name) {
  unsigned char* out = reg >= 0 ? REGbytes(reg) : nullptr;
  const size_t room = REGbytesLeft(reg);
  if (!out || room == 0) return;
  const size_t n = SJIScutLength(name, EvtNameSize, std::min<size_t>(room - 1, EvtNameSize - 1));
  std::memcpy(out, name, n);
  out[n] = 0;
}

// A negative register leaves the name as it was, which lets writeEvent change other fields alone.
void takeName(int32_t reg, char* name) {
  const unsigned char* in = reg >= 0 ? REGbytes(reg) : nullptr;
  if (!in) return;
  const char* text = reinterpret_cast<const char*>(in);
  const size_t n = SJIScutLength(text, REGbytesLeft(reg), EvtNameSize - 1);
  std::memcpy(name, text, n);
  name[n] = 0;
}

void setName(char* field, const char* text) {
  const size_t n = SJIScutLength(text, std::strlen(text), EvtNameSize - 1);
  std::memcpy(field, text, n);
  field[n] = 0;
}

bool eventRow(int32_t row) { return row >= 0 && row < EvtDefTable.count; }

// Finds an entry of an id in a table, else adds one (null when full).
template <typename Entry, int N>
Entry* findOrAdd(Entry (&entries)[N], int32_t* count, int32_t id) {
  // An id already present keeps its position and its other fields, so sub-codes 1 and 2 can fill
  // the name and the steps of one pair in either order. Only a new entry is zeroed.
  for (int32_t k = 0; k < *count; ++k)
    if (entries[k].id == id) return &entries[k];
  if (*count >= N) return nullptr;
  Entry* e = &entries[(*count)++];
  std::memset(e, 0, sizeof *e);
  e->id = id;
  return e;
}

// The position advances only when nothing was removed, so whatever stands at a freed position is
// tested as well.
void removeWhere(bool (*test)(int32_t row, int32_t key), int32_t key) {
  for (int l = 0; l < EvtListCount; ++l)
    for (int k = 0; k < std::min(EvtSchedule.counts[l], EvtListEntries);) {
      if (test(EvtSchedule.rows[l][k], key)) EVTremoveAt(l, k);
      else ++k;
    }
}

bool rowIs(int32_t row, int32_t key) { return row == key; }
bool idIs(int32_t row, int32_t key) { return row >= 0 && row < EvtDefCount && EvtDefTable.entries[row].id == key; }

// A search that can be resumed: the registers hold the last match, and the search starts one
// position after it. List 1, position 2 in a list of 3 goes on at list 2, position 0. A negative
// position starts at the head of the given list. When nothing is left both registers become -1, so
// the next call begins again from the first list.
void findNext(int32_t regList, int32_t regPos, bool (*test)(int32_t row, int32_t key), int32_t key) {
  int64_t list = regList >= 0 ? REGget(regList) : -1;
  int64_t pos = regPos >= 0 ? REGget(regPos) : -1;
  if (list < 0) list = 0;
  if (pos < 0) pos = 0;
  else if (list < EvtListCount && ++pos >= EvtSchedule.counts[list]) ++list, pos = 0;
  for (; list < EvtListCount; ++list, pos = 0)
    for (; pos < std::min<int64_t>(EvtSchedule.counts[list], EvtListEntries); ++pos)
      if (test(EvtSchedule.rows[list][pos], key)) {
        writeReg(regList, static_cast<int32_t>(list));
        writeReg(regPos, static_cast<int32_t>(pos));
        return;
      }
  writeReg(regList, -1);
  writeReg(regPos, -1);
}

// Register k supplies byte k by its low 8 bits, and a negative register number keeps that byte.
// The value 0x11223344 with only regs[1] given, holding 0x1FF, becomes 0x1122FF44.
int32_t pack(int32_t value, const int32_t* regs) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k)
    if (regs[k] >= 0) v = (v & ~(0xFFu << (8 * k))) | ((static_cast<uint32_t>(REGget(regs[k])) & 0xFF) << (8 * k));
  return static_cast<int32_t>(v);
}

// Bytes come out signed: 0xFF is written as -1 and 0x80 as -128. Packing those values again gives
// the same bytes.
void unpack(int32_t value, const int32_t* regs) {
  for (int k = 0; k < 4; ++k) writeReg(regs[k], static_cast<int8_t>((static_cast<uint32_t>(value) >> (8 * k)) & 0xFF));
}

void readEvent(const int32_t* r) {
  // r: name, id, enable, list, sort, place, category, pass, w0, w1, w2, pick, row, seed
  int32_t row = readReg(r[12]);
  // A negative or unnamed row reads row 0. The row used is written back at the end, so a caller
  // sees the 0, or -1 when the table has no such row.
  if (row < 0) row = 0;
  if (eventRow(row)) {
    const EvtDefEntry& e = EvtDefTable.entries[row];
    putName(r[0], e.name);
    const int32_t fields[10] = {e.id, e.enable, e.list, e.sort, e.place, e.category, e.pass,
                                e.weights[0], e.weights[1], e.weights[2]};
    for (int k = 0; k < 10; ++k) writeReg(r[1 + k], fields[k]);
    if (r[11] >= 0) {
      // The shared generator is borrowed for one draw and then put back, so reading an event does
      // not disturb other draws. A seed register supplies the starting state and receives the
      // advanced one, so repeated calls with it continue a sequence of their own.
      const uint32_t saved = FastRandomState;
      if (r[13] >= 0) FastRandomState = static_cast<uint32_t>(REGget(r[13]));
      const int64_t n = RNDfast(static_cast<uint32_t>(e.weights[0]) + static_cast<uint32_t>(e.weights[1]) +
                                static_cast<uint32_t>(e.weights[2]));
      writeReg(r[13], static_cast<int32_t>(FastRandomState));
      FastRandomState = saved;
      // The pick is the first weight whose running sum exceeds n. Weights 20, 30, 50 with n 45
      // give sums 20 and 50, so the pick is 1. It stays 3 when no sum exceeds n.
      int32_t pick = 3;
      int64_t sum = 0;
      for (int k = 0; k < 3; ++k) {
        sum += e.weights[k];
        if (n - sum < 0) {
          pick = k;
          break;
        }
      }
      writeReg(r[11], pick);
    }
  } else {
    row = -1;
  }
  writeReg(r[12], row);
}

// Only fields with a register of 0 or more are changed. The id is one of them, so a write can
// alter which id later finds this row.
void writeEvent(int32_t row, const int32_t* r) {
  // r: name, id, enable, list, sort, place, category, pass, w0, w1, w2
  if (!eventRow(row)) return;
  EvtDefEntry& e = EvtDefTable.entries[row];
  takeName(r[0], e.name);
  int32_t* fields[10] = {&e.id,    &e.enable,   &e.list,       &e.sort,       &e.place,
                         &e.category, &e.pass, &e.weights[0], &e.weights[1], &e.weights[2]};
  for (int k = 0; k < 10; ++k)
    if (r[1 + k] >= 0) *fields[k] = REGget(r[1 + k]);
}

// ---- dates ----

constexpr uint32_t MaskWindow = 0x80000000u;

// Null until a plan with days is open, which callers must test. Bit 31 of the mask selects the
// first day of the window, otherwise today; the lower bits select fields.
PlanDay* dateTarget(uint32_t mask) {
  if (!EventPlan.days || EventPlan.dayCount <= 0) return nullptr;
  return (mask & MaskWindow) ? &EventPlan.days[0] : &EventPlan.today;
}

// Consecutive registers from `first`, one per set bit; a register beyond
// the file is skipped and takes no place.
struct RegRun {
  int32_t next;
  bool take(int32_t* reg) {
    if (!REGvalid(next)) return false;
    *reg = next++;
    return true;
  }
};

void readFields(SysTime* d, int32_t first, uint32_t mask) {
  // The weekday at bit 3 has no field to fill and takes no register. In the loop the take comes
  // last in the condition, so a clear bit does not use up a register either.
  uint16_t* fields[8] = {&d->year, &d->month, &d->day, nullptr, &d->hour, &d->minute, &d->second, &d->milliseconds};
  RegRun run{first};
  int32_t reg = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (fields[bit] && (mask & (1u << bit)) && run.take(&reg)) *fields[bit] = static_cast<uint16_t>(RegisterFile[reg]);
}

// The words start as 0 and the last byte is never copied over, so the text stays closed: one
// register holds up to 3 bytes, two hold up to 7.
void writeText(int32_t reg, const char* text, int registers) {
  int32_t words[2] = {0, 0};
  std::memcpy(words, text, std::min<size_t>(std::strlen(text), 4 * registers - 1));
  for (int k = 0; k < registers; ++k) RegisterFile[reg + k] = words[k];
}

void writeFields(const PlanDay& day, int32_t first, uint32_t mask) {
  const SysTime& d = day.date;
  const int32_t values[10] = {d.year, d.month, d.day, d.dayOfWeek, d.hour, d.minute, d.second, d.milliseconds,
                              day.sixDay, static_cast<int32_t>(day.classBits)};
  RegRun run{first};
  int32_t reg = 0;
  for (int bit = 0; bit < 10; ++bit)
    if ((mask & (1u << bit)) && run.take(&reg)) RegisterFile[reg] = values[bit];
  if ((mask & (1u << 10)) && run.take(&reg)) writeText(reg, CalWeekdayNames[d.dayOfWeek % 7], 1);
  // The name needs two registers in a row, so the second is tested before the first is taken and
  // none is used up for half a name. After both takes reg is the second, hence reg - 1. The double
  // remainder keeps the index within 0 to 5: -1 becomes 5.
  if ((mask & (1u << 11)) && REGvalid(run.next + 1) && run.take(&reg) && run.take(&reg))
    writeText(reg - 1, CalSixDayNames[((day.sixDay % 6) + 6) % 6], 2);
  // The number of days from the window's first day to today, negative when today lies before it.
  if ((mask & (1u << 13)) && run.take(&reg))
    RegisterFile[reg] = CALdayNumber(EventPlan.today.date) - CALdayNumber(EventPlan.days[0].date);
}

void moveDates(const int32_t* v) {
  // v: first, mask, day shift, today day shift, today minute shift
  const uint32_t mask = static_cast<uint32_t>(v[1]);
  PlanDay* target = dateTarget(mask);
  if (!target) return;
  // Given fields go in before the shifts, so the shifts act on the new date. Both the first day
  // and today are shifted, whichever one the mask selects, and the days are rebuilt before
  // anything is written back.
  if (v[0] >= 0) readFields(&target->date, v[0], mask);
  // Shifts add in wide arithmetic: a shift beyond a 16-bit field never wraps.
  CALnormalizeShifted(&EventPlan.days[0].date, v[2], 0);
  CALnormalizeShifted(&EventPlan.today.date, v[3], v[4]);
  CALbuildDays(&EventPlan, 0);
  if (v[0] >= 0) writeFields(*target, v[0], mask);
}

void setDates(int32_t first, uint32_t mask) {
  PlanDay* target = dateTarget(mask);
  // Unlike moveDates, this does nothing without a first register, as it has no shifts to apply.
  if (!target || first < 0) return;
  readFields(&target->date, first, mask);
  // A date given out of range is carried as 0x40 does (a valid one keeps its
  // fields), and the weekday follows the date.
  CALnormalize(&target->date);
  CALbuildDays(&EventPlan, 0);
  writeFields(*target, first, mask);
}

void reset() {
  EVTresetTables();
  CalBaseFolder[0] = 0;
  std::strcpy(CalSubFolder, "Dat");
  // Zeroed first, so every field not set below, the time of day among them, starts at 0.
  SysTime start{}, today{};
  start.year = today.year = 2005;
  start.month = today.month = 3;
  start.day = 31;
  today.day = 15;
  CALopen(&EventPlan, &start, &today);
}

}  // namespace

// Reads the sub-code, then lets its case read its own arguments through the frame. The cursor is
// published once before the replay guard, so an early return leaves it after the sub-code, and
// again at the end for the arguments taken.
void EXEEvtCtrl(ArgFrame* frame) {
  int32_t code = -1;
  frame = SCRgetInt(frame, &code);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  // The value -1 reads as "no register" in the helpers. Sub-codes that want 0 as the starting
  // value set it before they read, as 0x30 and 0x40 do.
  int32_t v[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  char name[EvtNameSize] = "";
  switch (code) {
    case 0: reset(); break;
    case 1: {
      frame = SCRgetStr(SCRgetInt(frame, &v[0]), name, sizeof name);
      if (EvtPairEntry* e = findOrAdd(EvtPairTable.entries, &EvtPairTable.count, v[0])) setName(e->name, name);
      break;
    }
    case 2: {
      int32_t steps[2 * EvtPairSteps] = {};
      frame = ints(ints(frame, v, 2), steps, 2 * EvtPairSteps);
      // The test comes after all arguments are read, so a refused call still leaves the cursor
      // behind them.
      if (v[1] != 0 && v[1] != 1) break;
      if (EvtPairEntry* e = findOrAdd(EvtPairTable.entries, &EvtPairTable.count, v[0]))
        for (int k = 0; k < EvtPairSteps; ++k) e->rows[v[1]][k] = {steps[2 * k], steps[2 * k + 1]};
      break;
    }
    case 3: {
      int32_t values[12] = {};
      frame = ints(SCRgetStr(SCRgetInt(frame, &v[0]), name, sizeof name), values, 12);
      if (EvtPlaceEntry* e = findOrAdd(EvtParamTable.entries, &EvtParamTable.count, v[0])) {
        setName(e->name, name);
        std::memcpy(e->values, values, sizeof values);
      }
      break;
    }
    case 4: {
      int32_t values[13] = {};
      // Here the name comes before the id, the other way round from sub-codes 1 and 3.
      frame = ints(SCRgetInt(SCRgetStr(frame, name, sizeof name), &v[0]), values, 13);
      if (EvtDefEntry* e = findOrAdd(EvtDefTable.entries, &EvtDefTable.count, v[0])) {
        setName(e->name, name);
        int32_t* fields[13] = {&e->enable, &e->list,     &e->sort,       &e->place,      &e->category,
                               &e->limit,  &e->lifetime, &e->pass,       &e->chance,     &e->iconRoom,
                               &e->weights[0], &e->weights[1], &e->weights[2]};
        // The order of the pointers above is the order in which a script gives the 13 values, so
        // the two must change together.
        for (int k = 0; k < 13; ++k) *fields[k] = values[k];
      }
      break;
    }
    case 0x10:
      frame = SCRgetInt(frame, &v[0]);
      EVTclearList(v[0]);
      break;
    case 0x11:
      frame = ints(frame, v, 2);
      EVTremoveAt(v[0], v[1]);
      break;
    case 0x12:
    case 0x13:
      frame = SCRgetInt(frame, &v[0]);
      // Keys below 1 are refused, so neither row 0 nor id 0 can be removed this way.
      if (v[0] >= 1) removeWhere(code == 0x12 ? rowIs : idIs, v[0]);
      break;
    case 0x15:
      frame = ints(frame, v, 3);
      if (v[1] >= 0 && v[1] < EvtListCount && v[2] >= 0 && v[2] < EvtListEntries)
        writeReg(v[0], EvtSchedule.rows[v[1]][v[2]]);
      break;
    case 0x16:
    case 0x17:
      frame = ints(frame, v, 3);
      if (v[2] >= 1) findNext(v[0], v[1], code == 0x16 ? rowIs : idIs, v[2]);
      break;
    case 0x18:
      frame = ints(frame, v, 2);
      // Row 0 is refused here, but 0x19 can add it through its id, since that path accepts any row
      // found.
      if (v[1] >= 1 && eventRow(v[1])) EVTaddEntry(v[0], v[1]);
      break;
    case 0x19:
      frame = ints(frame, v, 2);
      if (v[1] >= 0 && EVTfindRow(v[1]) >= 0) EVTaddEntry(v[0], EVTfindRow(v[1]));
      break;
    case 0x1c:
      frame = ints(frame, v, 3);
      if (v[1] >= 0 && v[1] < EvtListEntries && v[2] >= 1 && eventRow(v[2])) EVTinsertEntry(v[0], v[1], v[2]);
      break;
    case 0x1d:
      frame = ints(frame, v, 3);
      if (v[1] >= 0 && v[1] < EvtListEntries && v[2] >= 0 && EVTfindRow(v[2]) >= 0)
        EVTinsertEntry(v[0], v[1], EVTfindRow(v[2]));
      break;
    case 0x1f: CALclose(&EventPlan); break;
    case 0x20:
      frame = ints(frame, v, 2);
      if (v[1] != 0) RNDseedFast();
      writeReg(v[0], static_cast<int32_t>(FastRandomState));
      break;
    case 0x21:
      frame = ints(frame, v, 14);
      readEvent(v);
      break;
    case 0x22:
      frame = ints(frame, v, 12);
      writeEvent(v[0], v + 1);
      break;
    case 0x23:
      frame = ints(frame, v, 5);
      if (v[0] >= 0) writeReg(v[0], pack(REGget(v[0]), v + 1));
      break;
    case 0x24:
      frame = ints(frame, v, 5);
      unpack(readReg(v[0]), v + 1);
      break;
    case 0x25:
    case 0x26:
      frame = ints(frame, v, 5);
      // The bytes live in the register named by the event's enable field, not in the table. The
      // loop does not stop at the first match, so every event with the id and a register is
      // served.
      for (int32_t r = 0; r < EvtDefTable.count; ++r) {
        const EvtDefEntry& e = EvtDefTable.entries[r];
        if (e.id != v[0] || e.enable < 0) continue;
        if (code == 0x25) REGset(e.enable, pack(REGget(e.enable), v + 1));
        else unpack(REGget(e.enable), v + 1);
      }
      break;
    case 0x27: {
      frame = ints(frame, v, 2);
      int32_t id = v[0] >= 0 ? REGget(v[0]) : -1, row = v[1] >= 0 ? REGget(v[1]) : -1;
      // Fills in whichever half is missing: the id from a valid row, or the row from the id. When
      // both are given they are written back unchanged, without a check that they belong together.
      if (id < 0 && row >= 0 && eventRow(row)) id = EvtDefTable.entries[row].id;
      if (row < 0) row = EVTfindRow(id);
      writeReg(v[0], id);
      writeReg(v[1], row);
      break;
    }
    case 0x30: {
      v[1] = 0;
      frame = ints(frame, v, 2);
      // Without a seed register the draws come from a copy of the generator
      // that advances from event to event; the generator itself stays.
      uint32_t state = FastRandomState;
      EVTdailyStep(v[1] != 0, &state, v[0]);
      break;
    }
    case 0x31: EVTsortLists(); break;
    case 0x32:
      frame = ints(frame, v, 2);
      // An empty list gives -1, while a list number out of range leaves the register untouched.
      if (v[1] >= 0 && v[1] < EvtListCount)
        writeReg(v[0], EvtSchedule.counts[v[1]] > 0 ? EvtSchedule.rows[v[1]][0] : -1);
      break;
    case 0x33:
      frame = SCRgetInt(frame, &v[0]);
      EVTremoveAt(v[0], 0);
      break;
    case 0x40:
      v[2] = v[3] = v[4] = 0;
      frame = ints(frame, v, 5);
      moveDates(v);
      break;
    case 0x41:
    case 0x42:
      v[1] = 0;
      frame = ints(frame, v, 2);
      // 0x41 stores the given fields and rebuilds the days before writing back; 0x42 only reports
      // and changes no date.
      if (code == 0x41) setDates(v[0], static_cast<uint32_t>(v[1]));
      else if (PlanDay* target = dateTarget(static_cast<uint32_t>(v[1])); target && v[0] >= 0)
        writeFields(*target, v[0], static_cast<uint32_t>(v[1]));
      break;
    case 0xf0: EVTbuildView(); break;
    case 0xf1:
      // Five values are read so that the choice is the fifth argument; the three between are taken
      // but not used here.
      frame = ints(frame, v, 5);
      EVTstepView(v[0], v[4]);
      break;
    case 0xf2:
      frame = ints(frame, v, 6);
      EVTtrackMouse(v);
      break;
    case 0xf8:
      // The number of values starts at 0, so a call that gives none ranks nothing and writes
      // nothing.
      v[2] = v[3] = 0;
      frame = ints(frame, v, 4);
      EVTrankValues(v[0], v[1], v[2], static_cast<uint32_t>(v[3]));
      break;
    default: break;
  }
  // The view's sub-codes take what they are given beyond their own.
  if (code >= 0xf0 && code <= 0xf8) frame->cursor = frame->count;
  ArgCursor = frame->cursor;
}
