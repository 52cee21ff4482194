// The planner's record, its window of days, and the schedule file reader.
#include "game/simulation/planner.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/files/fileio.h"
#include "shared/clock.h"
#include "shared/number_scan.h"
#include "shared/sjis.h"

// Reads schedule text into a plan's entries and matches a window of days, and today, against them.
// CALopen drops the old contents, loads the file through CALloadPlan and CALparsePlan, sets the
// two start dates and calls CALbuildDays, which can later be called alone to move the window. The
// plan owns its days, its entries and their long texts, and CALclose releases them. Since CALopen
// frees what it finds, a plan must be zeroed or previously opened when it is passed in. The folder
// names and the running lunar date are globals shared by all plans.
char CalBaseFolder[CalFolderSize];
char CalSubFolder[CalFolderSize];
LunarDate CalSixDayState;

namespace {

// Each day is cleared before the array goes, and the count drops to 0 with the pointer, so a
// second release does nothing.
void releaseDays(PlanRecord* plan) {
  for (int32_t i = 0; plan->days && i < plan->dayCount; ++i) CALclearDay(&plan->days[i]);
  std::free(plan->days);
  plan->days = nullptr;
  plan->dayCount = 0;
}

SysTime localNow() {
  SysTime d = HOSTlocalTime();
  d.milliseconds = 0;
  CALnormalize(&d);
  return d;
}

// Matches days in order, each with its neighbours (the next not yet matched).
void matchRun(PlanDay* run, int n, const PlanRecord* plan) {
  for (int i = 0; i < n; ++i) CALmatchDay(&run[i], plan, i > 0 ? &run[i - 1] : nullptr, i + 1 < n ? &run[i + 1] : nullptr);
}

// ---- schedule text ----

// A cursor over zero-terminated text; `end` is the terminating zero, which
// no step passes (a lead byte right before it counts as one byte).
struct Scan {
  const char* p;
  const char* end;
  bool atEnd() const { return p >= end; }
  // Reads 0 beyond the end, so callers can look one byte ahead without a bounds check of their
  // own.
  unsigned char at(size_t k = 0) const { return p + k < end ? static_cast<unsigned char>(p[k]) : 0; }
  size_t charLen() const { return SJISisLead(at()) && p + 1 < end ? 2 : 1; }
};

bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

void skipToLineEnd(Scan* s) {
  while (!s->atEnd() && s->at() != '\r' && s->at() != '\n') s->p += s->charLen();
}

// A // comment counts as blank, also between two fields of an entry, and line ends do too, so one
// entry may span several lines.
void skipBlanks(Scan* s) {
  while (!s->atEnd()) {
    if (isBlank(s->at())) ++s->p;
    else if (s->at() == '/' && s->at(1) == '/') skipToLineEnd(s);
    else break;
  }
}

// The comma is optional and at most one is taken: "1 2" and "1,2" read alike, while in "1,,2" the
// second comma is left for the next field.
void skipSeparator(Scan* s) {
  skipBlanks(s);
  if (s->at() == ',') {
    ++s->p;
    skipBlanks(s);
  }
}

// The cursor moves only on success, so a sign without a number leaves it on the sign. Negation is
// done on the unsigned value, which lets -2147483648 through without signed overflow.
bool readInt(Scan* s, int32_t* out) {
  bool neg = false;
  const char* q = s->p;
  if (q < s->end && (*q == '+' || *q == '-')) neg = *q++ == '-';
  if (q >= s->end) return false;
  uint32_t v = 0;
  const char* after = NUMscan(q, s->end, &v);
  if (after == q) return false;
  s->p = after;
  *out = static_cast<int32_t>(neg ? 0u - v : v);
  return true;
}

bool isWordChar(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// A quoted string or a bare word, decoded; `units` gets the length of each
// character (1, or 2 for a double-byte character or CR LF) so the short
// field is cut between characters.
bool readToken(Scan* s, std::string* text, std::string* units, bool* quotedEmpty) {
  text->clear();
  units->clear();
  *quotedEmpty = false;
  if (s->atEnd()) return false;
  auto put = [&](const char* b, size_t n) {
    text->append(b, n);
    units->push_back(static_cast<char>(n));
  };
  if (s->at() != '"') {
    // The first character is taken whatever it is, but only ASCII letters, digits and underscores
    // continue a bare word; longer double-byte text needs quotes.
    const size_t n = s->charLen();
    put(s->p, n);
    s->p += n;
    while (!s->atEnd() && isWordChar(s->at())) put(s->p++, 1);
    return true;
  }
  ++s->p;
  while (!s->atEnd() && s->at() != '"') {
    // After a backslash, n gives CR LF and t a tab; any other character drops through and is
    // stored as itself, which is how a quote gets inside a quoted string.
    if (s->at() == '\\') {
      ++s->p;
      if (s->atEnd()) break;
      const unsigned char c = s->at();
      if (c == 'n' || c == 'N') {
        put("\r\n", 2);
        ++s->p;
        continue;
      }
      if (c == 't' || c == 'T') {
        put("\t", 1);
        ++s->p;
        continue;
      }
    }
    // Stepping by whole characters keeps a double-byte character's second byte from being taken
    // for a quote or a backslash.
    const size_t n = s->charLen();
    put(s->p, n);
    s->p += n;
  }
  // An unclosed string runs to the end of the text and is still accepted.
  if (!s->atEnd()) ++s->p;  // the closing quote
  *quotedEmpty = text->empty();
  return true;
}

// Whole units are added while they fit, leaving one byte for the zero: with room for 4 bytes,
// units of 1, 2 and 2 give 3 bytes. The field must hold PlanShortText bytes.
void copyShort(char* field, const std::string& text, const std::string& units) {
  size_t n = 0;
  for (char u : units) {
    if (n + static_cast<size_t>(u) > PlanShortText - 1) break;
    n += static_cast<size_t>(u);
  }
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}

// One entry of fourteen fields; false on a field error (the cursor at it).
bool readEntry(Scan* s, PlanEntry* e, std::string* longText, bool* hasLong) {
  int32_t v = 0;
  std::string text, units;
  bool empty = false;
  for (int field = 0; field < 14; ++field) {
    if (field > 0) skipSeparator(s);
    // Fields 12 and 13 are the short and the long text. An empty quoted long text leaves hasLong
    // false, and CALaddEntry then copies the short text in its place.
    if (field == 12 || field == 13) {
      if (!readToken(s, &text, &units, &empty)) return false;
      if (field == 12) copyShort(e->shortText, text, units);
      else {
        *longText = text;
        *hasLong = !empty;
      }
      continue;
    }
    if (!readInt(s, &v)) return false;
    switch (field) {
      case 0: e->kind = static_cast<uint32_t>(v); break;
      case 1:
        if (v < 1 || v > 9999) return false;
        e->date.year = static_cast<uint16_t>(v);
        break;
      case 2:
        if (v < 1 || v > 12) return false;
        e->date.month = static_cast<uint16_t>(v);
        break;
      case 3:
        // The limit depends on the year and month, so those fields must already be stored in the
        // date.
        if (v < 1 || v > CALdaysInMonth(e->date)) return false;
        e->date.day = static_cast<uint16_t>(v);
        break;
      case 4:
        if (v < 0 || v > 7) return false;
        e->date.dayOfWeek = static_cast<uint16_t>(v);
        break;
      case 5: e->date.hour = static_cast<uint16_t>(v); break;
      case 6: e->date.minute = static_cast<uint16_t>(v); break;
      case 7: e->date.second = static_cast<uint16_t>(v); break;
      case 8: e->date.milliseconds = static_cast<uint16_t>(v); break;
      // Only fields 9 to 11 get here, filling values[0] to values[2].
      default: e->values[field - 9] = v; break;
    }
  }
  return true;
}

char* heapString(const char* s, size_t n) {
  auto* out = static_cast<char*>(CALalloc(n + 1));
  if (!out) return nullptr;
  std::memcpy(out, s, n);
  out[n] = 0;
  return out;
}

}  // namespace

int CALaddEntry(int32_t* outIndex, PlanRecord* plan, const PlanEntry* entry) {
  if (!plan || !entry || plan->entryCount < 0) return 0;
  auto* grown = static_cast<PlanEntry*>(
      CALrealloc(plan->entries, (static_cast<size_t>(plan->entryCount) + 1) * sizeof(PlanEntry)));
  // The plan's pointer is replaced only after this check, so a failed call leaves the list and its
  // count as they were.
  if (!grown) return 0;
  plan->entries = grown;
  PlanEntry& e = grown[plan->entryCount];
  // A plain copy: from here on the plan owns the entry's longText, and the caller must not free it
  // unless 0 was returned.
  e = *entry;
  // The copy gets its own block because CALfreeEntries frees each longText separately. If it
  // cannot be allocated, the entry stays with a null longText.
  if (!e.longText && e.shortText[0]) e.longText = heapString(e.shortText, std::strlen(e.shortText));
  if (outIndex) *outIndex = plan->entryCount;
  ++plan->entryCount;
  return 1;
}

int CALfreeEntries(PlanRecord* plan) {
  if (!plan) return 1;
  for (int32_t i = 0; plan->entries && i < plan->entryCount; ++i) std::free(plan->entries[i].longText);
  std::free(plan->entries);
  plan->entries = nullptr;
  plan->entryCount = 0;
  return 1;
}

int CALparsePlan(PlanRecord* plan, const uint8_t* text, size_t size, uint32_t flags) {
  if (!plan || !text) return 0;
  const char* begin = reinterpret_cast<const char*>(text);
  // The scan stops at the first zero byte or at size, whichever comes first, so the text needs no
  // terminator.
  const void* zero = std::memchr(begin, 0, size);
  Scan s{begin, zero ? static_cast<const char*>(zero) : begin + size};
  int added = 0;
  skipBlanks(&s);
  while (!s.atEnd()) {
    PlanEntry e{};
    std::string longText;
    bool hasLong = false;
    // A bad field costs the rest of the line on which it stands. Reading starts again on the next
    // line as a new entry, even if the failed one had begun lines earlier.
    if (!readEntry(&s, &e, &longText, &hasLong)) {
      skipToLineEnd(&s);
      skipBlanks(&s);
      continue;
    }
    e.kind |= flags & 0x7FFFFFFFu;
    if (hasLong && !(e.longText = heapString(longText.data(), longText.size()))) {
      skipToLineEnd(&s);
      skipBlanks(&s);
      continue;
    }
    // Ownership of longText passes over only on success, so a refused entry's text is freed here.
    if (CALaddEntry(nullptr, plan, &e)) ++added;
    else std::free(e.longText);
    skipBlanks(&s);
  }
  return added;
}

int CALloadPlan(PlanRecord* plan, const char* name, uint32_t flags) {
  if (!plan || !name) return 0;
  std::string stem = name, ext;
  const size_t dot = stem.find_last_of('.');
  const size_t slash = stem.find_last_of("\\/");
  // A dot counts as an extension only after the last slash; "a.b\plan" has none.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    ext = stem.substr(dot + 1);
    stem.resize(dot);
  }
  // For "x.txt" the names tried are x.txt, x.FBX and x.CPD, in that order.
  const std::string tries[3] = {ext.empty() ? stem : stem + "." + ext, stem + ".FBX", stem + ".CPD"};
  auto pathOf = [&](bool withBase, const std::string& file) {
    std::string p;
    if (withBase) p = std::string(CalBaseFolder) + "\\";
    if (CalSubFolder[0]) p += std::string(CalSubFolder) + "\\";
    return p + file;
  };
  std::string found;
  // The base folder is tried first, with each name under alternate 0 and then 1; the same round
  // without the base follows unless bit 31 forbids it. With no base folder set, bit 31 has no
  // effect.
  for (int base = CalBaseFolder[0] ? 1 : 0; base >= 0 && found.empty(); --base) {
    if (base == 0 && CalBaseFolder[0] && (flags & 0x80000000u)) break;
    for (int alternate = 0; alternate < 2 && found.empty(); ++alternate)
      for (const std::string& t : tries)
        if (FILEexistsA(pathOf(base != 0, t).c_str(), 1, alternate)) {
          found = pathOf(base != 0, t);
          break;
        }
  }
  if (found.empty()) return 0;
  uint32_t size = 0;
  void* image = FILEload(found.c_str(), 1, 1, 1, &size, 0, 0);
  if (!image) return 0;
  // The number of entries added is not looked at: a file that was read counts as success even if
  // it held none.
  CALparsePlan(plan, static_cast<const uint8_t*>(image), size, flags);
  FILEfree(image);
  return 1;
}

int CALbuildDays(PlanRecord* plan, int offset) {
  if (!plan || !plan->days || plan->dayCount <= 0) return 0;
  const int n = plan->dayCount;
  auto* scratch = static_cast<PlanDay*>(CALalloc((static_cast<size_t>(n) + 2) * sizeof(PlanDay)));
  if (!scratch) return 0;
  std::memset(static_cast<void*>(scratch), 0, (static_cast<size_t>(n) + 2) * sizeof(PlanDay));
  // The window's start is saved before the days are cleared. The allocation above comes first, so
  // a failure there leaves the old window untouched.
  SysTime cursor = plan->days[0].date;
  for (int i = 0; i < n; ++i) CALclearDay(&plan->days[i]);
  CALaddDays(&cursor, offset);
  for (int i = 0; i < n + 2; ++i) {
    // scratch[i] is window day i - 1, giving one extra day at either end; window day i therefore
    // has its neighbours at scratch[i] and scratch[i + 2].
    scratch[i].date = cursor;
    CALaddDays(&scratch[i].date, i - 1);
  }
  matchRun(scratch, n + 2, plan);
  for (int i = 0; i < n; ++i) {
    plan->days[i].date = cursor;
    CALaddDays(&plan->days[i].date, i);
    // A second pass is needed because matchRun sees the following day unmatched; here both
    // neighbours have been matched.
    CALmatchDay(&plan->days[i], plan, &scratch[i], &scratch[i + 2]);
  }
  CalSixDayState = LunarDate{};
  // Day 0 against length -1 forces a lunar computation for the first day.
  CalSixDayState.length = -1;
  for (int i = 0; i < n; ++i) {
    // The costly lunar date is computed only when the month runs out. Starting at day 28 of 29,
    // two days are stepped, then 30 > 29 computes afresh. A length of 0 makes each following day
    // compute its own.
    if (CalSixDayState.day > CalSixDayState.length) CALlunarDate(CALjulianDay(plan->days[i].date), &CalSixDayState);
    plan->days[i].sixDay = CalSixDayState.sixDay;
    ++CalSixDayState.day;
    CalSixDayState.sixDay = (CalSixDayState.sixDay + 1) % 6;
  }
  for (int i = 0; i < n + 2; ++i) CALclearDay(&scratch[i]);
  // Today with its own neighbours.
  for (int i = 0; i < 3; ++i) {
    // The scratch array is reused for yesterday, today and tomorrow; it has n + 2 entries and n is
    // at least 1, so three always fit.
    scratch[i].date = plan->today.date;
    CALaddDays(&scratch[i].date, i - 1);
  }
  matchRun(scratch, 3, plan);
  CALmatchDay(&plan->today, plan, &scratch[0], &scratch[2]);
  LunarDate lunar{};
  CALlunarDate(CALjulianDay(plan->today.date), &lunar);
  plan->today.sixDay = lunar.sixDay;
  for (int i = 0; i < 3; ++i) CALclearDay(&scratch[i]);
  std::free(scratch);
  return 1;
}

int CALopen(PlanRecord* plan, const SysTime* start, const SysTime* today) {
  if (!plan) return 1;
  releaseDays(plan);
  auto* day = static_cast<PlanDay*>(std::calloc(1, sizeof(PlanDay)));
  plan->days = day;
  plan->dayCount = day ? 1 : 0;
  CALfreeEntries(plan);
  CALloadPlan(plan, "AS_PlanS", PlanFromFile);
  CALclearDay(&plan->today);
  if (today) {
    plan->today.date = *today;
    CALnormalize(&plan->today.date);
  } else {
    plan->today.date = localNow();
  }
  // Set here as well because CALbuildDays returns at once when there is no window, and today would
  // otherwise lack its six-day index.
  LunarDate lunar{};
  CALlunarDate(CALjulianDay(plan->today.date), &lunar);
  plan->today.sixDay = lunar.sixDay;
  if (day) {
    if (start) {
      day->date = *start;
      CALnormalize(&day->date);
    } else {
      day->date = plan->today.date;
      while (day->date.dayOfWeek != 0) CALaddDays(&day->date, -1);
      // From Wednesday the 25th the loop goes back to Sunday the 22nd, and this step to Saturday
      // the 7th.
      CALaddDays(&day->date, -15);
    }
  }
  CALbuildDays(plan, 0);
  plan->open = 1;
  return 1;
}

int CALclose(PlanRecord* plan) {
  if (!plan) return 1;
  releaseDays(plan);
  CALclearDay(&plan->today);
  CALfreeEntries(plan);
  plan->open = 0;
  return 1;
}
