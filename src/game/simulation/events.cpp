// The event tables and the schedule lists.
#include "game/simulation/events.h"

#include <cstring>
#include <utility>

#include "shared/fast_random.h"
#include "shared/registers.h"

// Keeps five lists of event rows, where a row is an index into EvtDefTable, with a countdown per
// entry and a counter per category. Rows join through EVTinsertEntry and leave through EVTremoveAt
// or EVTclearList, which keep the counters in step. EVTdailyStep first expires old entries, then
// draws for new ones. The definitions must be filled before a row joins, and its category must not
// change while it is listed: the lifetime is read on joining, the category again on removal.
EventSchedule EvtSchedule;
EvtPairTableRec EvtPairTable;
EvtParamTableRec EvtParamTable;
EvtDefTableRec EvtDefTable;
PlanRecord EventPlan;

namespace {

bool validList(int list) { return list >= 0 && list < EvtListCount; }

int32_t categoryOf(int32_t row) {
  return row >= 0 && row < EvtDefCount ? EvtDefTable.entries[row].category : -1;
}

void countCategory(int list, int32_t row, int step) {
  const int32_t c = categoryOf(row);
  if (c >= 0 && c < EvtCategoryCount) EvtSchedule.counters[list][c] += step;
}

// A count as the loops may trust it (saves are checked, this is a backstop).
int countOf(int list) {
  const int32_t c = EvtSchedule.counts[list];
  return c < 0 ? 0 : c > EvtListEntries ? EvtListEntries : c;
}

// Stops at the count: the cleared entries behind it read 0, which is also a valid row.
bool inList(int list, int32_t row) {
  for (int k = 0; k < countOf(list); ++k)
    if (EvtSchedule.rows[list][k] == row) return true;
  return false;
}

}  // namespace

const char* EVTcheckSchedule(const EventSchedule& s) {
  for (int l = 0; l < EvtListCount; ++l) {
    if (s.counts[l] < 0 || s.counts[l] > EvtListEntries) return "an event list's count is outside 0-16";
    // Unused entries are checked too, so code that shortens a list has to leave them in range, as
    // the zeroing in EVTremoveAt does.
    for (int k = 0; k < EvtListEntries; ++k)
      if (s.rows[l][k] < 0 || s.rows[l][k] >= EvtDefCount) return "an event list names a row outside 0-1023";
  }
  return nullptr;
}

void EVTresetTables() {
  std::memset(&EvtPairTable, 0, sizeof EvtPairTable);
  std::memset(&EvtParamTable, 0, sizeof EvtParamTable);
  std::memset(&EvtDefTable, 0, sizeof EvtDefTable);
}

void EVTinsertEntry(int list, int position, int32_t row) {
  if (!validList(list) || position < 0) return;
  int32_t& count = EvtSchedule.counts[list];
  if (count < 0 || count >= EvtListCap) return;
  if (position > count) position = count;
  int32_t* rows = EvtSchedule.rows[list];
  int32_t* values = EvtSchedule.values[list];
  for (int k = count; k > position; --k) {
    rows[k] = rows[k - 1];
    values[k] = values[k - 1];
  }
  rows[position] = row;
  // EVTdailyStep counts down positive values only, so an event with lifetime 0 stays until
  // something else removes it.
  values[position] = row >= 0 && row < EvtDefCount ? EvtDefTable.entries[row].lifetime : 0;
  ++count;
  countCategory(list, row, 1);
}

void EVTaddEntry(int list, int32_t row) {
  if (validList(list)) EVTinsertEntry(list, EvtSchedule.counts[list], row);
}

void EVTremoveAt(int list, int position) {
  if (!validList(list)) return;
  int32_t& count = EvtSchedule.counts[list];
  if (position < 0 || position >= count || count > EvtListEntries) return;
  int32_t* rows = EvtSchedule.rows[list];
  int32_t* values = EvtSchedule.values[list];
  // Must come before the shift, which overwrites the row whose category is needed.
  countCategory(list, rows[position], -1);
  for (int k = position; k + 1 < count; ++k) {
    rows[k] = rows[k + 1];
    values[k] = values[k + 1];
  }
  --count;
  rows[count] = 0;
  values[count] = 0;
}

void EVTclearList(int list) {
  for (int l = 0; l < EvtListCount; ++l) {
    if (list >= 0 && l != list) continue;
    std::memset(EvtSchedule.rows[l], 0, sizeof EvtSchedule.rows[l]);
    std::memset(EvtSchedule.values[l], 0, sizeof EvtSchedule.values[l]);
    std::memset(EvtSchedule.counters[l], 0, sizeof EvtSchedule.counters[l]);
    EvtSchedule.counts[l] = 0;
  }
}

int32_t EVTfindRow(int32_t id) {
  for (int32_t r = 0; r < EvtDefTable.count; ++r)
    if (EvtDefTable.entries[r].id == id) return r;
  return -1;
}

void EVTdailyStep(bool tick, uint32_t* state, int32_t seedRegister) {
  if (tick) {
    for (int l = 0; l < EvtListCount; ++l)
      for (int k = 0; k < countOf(l);) {
        int32_t& v = EvtSchedule.values[l][k];
        // After a removal the next entry sits at k, so k stays. A lifetime of 1 ends at the next
        // ticked step, since joining comes after this countdown.
        if (v > 0 && --v == 0) EVTremoveAt(l, k);
        else ++k;
      }
  }
  for (int32_t r = 0; r < EvtDefTable.count; ++r) {
    const EvtDefEntry& e = EvtDefTable.entries[r];
    // An enable register outside the file reads 0: the event takes no part.
    if (e.enable < 0 || static_cast<int8_t>(REGget(e.enable) & 0xFF) <= 0) continue;
    const int list = e.list & 0xFF;
    if (!validList(list) || inList(list, r)) continue;
    // A negative limit or a category without a counter means no cap; a limit of 0 keeps the event
    // out.
    const bool counted = e.category >= 0 && e.category < EvtCategoryCount && e.limit >= 0;
    if (counted && EvtSchedule.counters[list][e.category] >= e.limit) continue;
    if (EvtSchedule.counts[list] >= EvtListCap) continue;
    // The draw runs on the caller's sequence, or on the seed register when one is given, and the
    // shared state is put back afterwards. Events skipped above use up no draw.
    const uint32_t saved = FastRandomState;
    FastRandomState = seedRegister >= 0 ? static_cast<uint32_t>(REGget(seedRegister)) : *state;
    const uint32_t n = RNDfast(100);
    *state = FastRandomState;
    FastRandomState = saved;
    if (seedRegister >= 0) REGset(seedRegister, static_cast<int32_t>(*state));
    // The signed 64-bit comparison keeps a negative chance from turning into a huge unsigned one.
    if (static_cast<int64_t>(n) < e.chance) EVTaddEntry(list, r);
  }
}

// Selection sort, highest sort value first and the lower row on a tie; each countdown moves along
// with its row.
void EVTsortLists() {
  for (int l = 0; l < EvtListCount; ++l) {
    const int count = countOf(l);
    int32_t* rows = EvtSchedule.rows[l];
    int32_t* values = EvtSchedule.values[l];
    auto key = [](int32_t row) { return row >= 0 && row < EvtDefCount ? EvtDefTable.entries[row].sort : 0; };
    for (int i = 0; i + 1 < count; ++i) {
      int best = i;
      for (int k = i + 1; k < count; ++k)
        if (key(rows[k]) > key(rows[best]) || (key(rows[k]) == key(rows[best]) && rows[k] < rows[best])) best = k;
      std::swap(rows[i], rows[best]);
      std::swap(values[i], values[best]);
    }
  }
}
