// The page history: earlier visits cut out, the oldest group dropped when
// full, and page starts appended.
#include "game/adventure/page_history.h"

#include <cstring>

#include "game/adventure/page_index.h"
#include "platform/display/scenario_files.h"
#include "script/vm/vm.h"
#include "shared/sjis.h"

namespace {

// For ASCII capitals only, setting bit 0x20 gives the small letter: 0x41 becomes 0x61.
unsigned char folded(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c | 0x20) : c; }

// The first n bytes of the module's name against a registered name (32
// bytes, maybe unterminated); ASCII case ignored, double-byte characters
// compared whole.
bool samePrefix(const char* module, const char* entry, size_t n) {
  const size_t entryLength = strnlen(entry, ScenarioNameSize);
  for (size_t i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(module[i]);
    // Past its end the entry reads as 0, so a shorter name differs from any further module byte.
    const auto b = i < entryLength ? static_cast<unsigned char>(entry[i]) : 0;
    // A trail byte can have the value of an ASCII letter, and folding it would make different
    // characters equal.
    if (SJISisLead(a) && i + 1 < n && module[i + 1] != 0) {
      const auto b2 = i + 1 < entryLength ? static_cast<unsigned char>(entry[i + 1]) : 0;
      if (a != b || static_cast<unsigned char>(module[i + 1]) != b2) return false;
      ++i;
      continue;
    }
    if (folded(a) != folded(b)) return false;
    if (a == 0) return true;
  }
  return true;
}

// Removing [2, 4) from six entries moves entries 4 and 5 down to 2 and 3 and leaves a count of 4.
// An empty or outlying range changes nothing.
void removeEntries(int from, int to) {  // [from, to)
  const int count = PAGEhistoryCount();
  if (from < 0 || to <= from || to > count) return;
  std::memmove(&PageHistory[from], &PageHistory[to], static_cast<size_t>(count - to) * sizeof PageHistory[0]);
  // The marks hold one byte per entry and must move in step with the pages.
  std::memmove(&PageHistoryMarks[from], &PageHistoryMarks[to], static_cast<size_t>(count - to));
  HistoryCount = count - (to - from);
}

}  // namespace

// A page outside the table yields 0, so callers see none of its flag bits set.
uint32_t PAGEwordOf(uint32_t pageId) {
  const uint32_t page = pageId & PageNumberMask;
  return page < static_cast<uint32_t>(PageCount) ? PageArgs[page] : 0;
}

uint32_t PAGEscriptIdOf(uint32_t pageId) {
  const uint32_t page = pageId & PageNumberMask;
  return page < static_cast<uint32_t>(PageCount) ? PageScriptIds[page] : 0;
}

uint32_t PAGEregistryId(const char* module) {
  if (!module || !module[0]) return 0;
  // The prefix includes the dot: "abc.x" compares "abc.", which matches "ABC.DAT" but not
  // "ABCD.DAT".
  const char* dot = std::strrchr(module, '.');
  // Without an extension the terminator takes part, so the names are equal.
  const size_t n = dot ? static_cast<size_t>(dot - module) + 1 : std::strlen(module) + 1;
  for (int e = 0; e < ScenarioFileCount; ++e)
    if (ScenarioFileIds[e] != 0 && samePrefix(module, ScenarioFileNames[e], n)) return ScenarioFileIds[e];
  return 0;
}

// Clamped here so that loops and moves stay inside the arrays whatever HistoryCount holds.
int PAGEhistoryCount() {
  if (HistoryCount < 0) return 0;
  return HistoryCount > PageHistorySize ? PageHistorySize : HistoryCount;
}

// Searches backwards, so the latest visit wins; -1 means none.
int PAGEfindInHistory(uint32_t pageId, uint32_t scriptId) {
  const uint32_t page = pageId & PageNumberMask;
  for (int i = PAGEhistoryCount() - 1; i >= 0; --i)
    if ((PageHistory[i] & PageNumberMask) == page && PAGEscriptIdOf(PageHistory[i]) == scriptId) return i;
  return -1;
}

void PAGErecordHistory(uint32_t scriptId) {
  HistoryCount = PAGEhistoryCount();
  const uint32_t current = static_cast<uint32_t>(CurrentPage);
  if (const int i = PAGEfindInHistory(current, scriptId); i >= 0) {
    // Without a stop page the cut runs to the end. With the visit at 3 and a stop at 5 of eight
    // entries, 3 to 5 go and the new page lands at 5.
    int j = HistoryCount;
    for (int k = i; k < HistoryCount; ++k)
      if (PAGEwordOf(PageHistory[k]) & PageHistoryStop) {
        j = k + 1;
        break;
      }
    removeEntries(i, j);
  }
  if (HistoryCount >= PageHistorySize) {
    // Entry 0 always goes, along with the pages that continue it, so the history never begins in
    // the middle of that group.
    int k = 1;
    while (k < HistoryCount && (PAGEwordOf(PageHistory[k]) & PageContinues)) ++k;
    removeEntries(0, k);
  }
  PageHistory[HistoryCount] = current;
  PageHistoryMarks[HistoryCount] = 0xFF;
  ++HistoryCount;
  // The cursor rests one past the newest entry, and appending ends any walk back.
  HistoryCursor = HistoryCount;
  ReplayMessageIndex = 0;
}
