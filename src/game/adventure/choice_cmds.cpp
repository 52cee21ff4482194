// Choices: the colour of an option's text by whether it was taken before, the
// option taken recorded in the page history and in the selection table, and
// the stop of skip and automatic mode at a choice.
#include "game/adventure/commands.h"
#include "game/adventure/globaldata.h"
#include "game/adventure/play_cmds.h"
#include "scene/cells/cmd_support.h"
#include "scene/text/message_windows.h"
#include "scene/text/text_draw.h"
#include "script/vm/page_words.h"
#include "shared/play_mode.h"

namespace {

constexpr int kPairs = SelectionWordCount / 2;
constexpr uint32_t kPageBits = 0xFFFFFFF;
constexpr uint32_t kNoHistory = 1u << 17;  // page word: the page keeps no history, so no colours
constexpr uint32_t kFirstMarks = 0xFFFF;

// Tables 1 normal, 2 taken before, 3 taken with the second mark, 4 re-display,
// 5 not taken (re-display), 6 marked message, 7 not taken on it.
void usePalette(int table) { TextPalette = TextPalettes[table - 1]; }

bool validOption(int32_t option) { return option >= 0 && option < 16; }

// The pair of a page (its low 28 bits); page 0 has none, as a pair of page 0
// is a free one.
int findPair(uint32_t page) {
  page &= kPageBits;
  if (page == 0) return -1;
  for (int i = 0; i < kPairs; ++i)
    if (static_cast<uint32_t>(SelectionTable[2 * i]) == page) return i;
  return -1;
}

int freePair() {
  for (int i = 0; i < kPairs; ++i)
    if (SelectionTable[2 * i] == 0) return i;
  return -1;
}

bool validEntry(int32_t entry) { return entry >= 0 && entry < HistoryCount && entry < PageHistorySize; }

// The mark of a history entry as a signed byte; one outside the history
// reads as no mark.
int32_t markOf(int32_t entry) { return validEntry(entry) ? static_cast<int8_t>(PageHistoryMarks[entry]) : -1; }

int pairOfEntry(int32_t entry) { return validEntry(entry) ? findPair(PageHistory[entry]) : -1; }

// Stores bits as a page's pair, taking the first free pair for a page without
// one; the global file is written when that changed anything. False when
// the page cannot be remembered.
bool storePair(uint32_t page, int32_t bits) {
  page &= kPageBits;
  if (page == 0) return false;
  int p = findPair(page);
  if (p < 0) {
    p = freePair();
    if (p < 0) return false;
    SelectionTable[2 * p] = static_cast<int32_t>(page);
    SelectionTable[2 * p + 1] = ~bits;  // new: always written
  }
  if (SelectionTable[2 * p + 1] != bits) {
    SelectionTable[2 * p + 1] = bits;
    SAVwriteGlobal();
  }
  return true;
}

}  // namespace

// The palette part runs before the replay guard: a re-displayed page shows
// which option was taken.
void EXEISelStart(ArgFrame* frame) {
  int32_t v[2] = {0, -1};  // option, window cell
  ADVfetchInts(frame, v, 2);
  const int32_t option = v[0];
  if (SCRreplayGuard()) {
    if (option != markOf(HistoryCursor)) usePalette(PAGEisReplaying() ? 7 : 5);
    return;
  }
  if (CurrentPage == -1) return;
  const uint32_t page = static_cast<uint32_t>(CurrentPage) & kPageBits;
  if (page >= static_cast<uint32_t>(PageCount) || (PageArgs[page] & kNoHistory)) return;
  const int p = pairOfEntry(HistoryCursor - 1);
  if (p < 0 || !validOption(option)) return;
  const uint32_t bits = static_cast<uint32_t>(SelectionTable[2 * p + 1]);
  if (bits & (1u << (16 + option))) usePalette(3);
  else if (bits & (1u << option)) usePalette(2);
}

// Acts in the re-displaying task too: it ends an option's colour there.
void EXEISelEnd(ArgFrame* frame) {
  ADVfetchInts(frame, nullptr, 0);
  if (SCRreplayGuard()) usePalette(PAGEisReplaying() ? 6 : 4);
  else usePalette(1);
}

void EXEISelect(ArgFrame* frame) {
  int32_t v[2] = {0, 0};
  ADVfetchInts(frame, v, 2);
  if (SCRreplayGuard()) return;
  MSGkeyModeReset();
  // Skip and automatic mode stop at choices when the message settings say so.
  if (PlayModeFlags & (1u << 21)) PlayModeFlags &= ~((1u << 10) | (1u << 11) | (1u << 26) | (1u << 27));
}

void EXEISelSet(ArgFrame* frame) {
  int32_t option = 0;
  ADVfetchInts(frame, &option, 1);
  if (SCRreplayGuard()) return;
  const int32_t newest = HistoryCount - 1;
  if (validEntry(newest)) {
    PageHistoryMarks[newest] = static_cast<uint8_t>(option);
    const uint32_t page = PageHistory[newest];
    if (validOption(option)) {
      const int p = findPair(page);
      // A new choice drops the script's second marks.
      const int32_t old = p >= 0 ? SelectionTable[2 * p + 1] : 0;
      storePair(page, static_cast<int32_t>((static_cast<uint32_t>(old) & kFirstMarks) | (1u << option)));
    }
  }
  PlayModeFlags &= ~((1u << 12) | (1u << 28));
}

void EXEIGblSelSet(ArgFrame* frame) {
  int32_t v[3] = {0, 0, 0};  // page, code, value
  ADVfetchInts(frame, v, 3);
  if (SCRreplayGuard()) return;
  const uint32_t page = static_cast<uint32_t>(v[0]);
  const int p = findPair(page);
  int32_t bits = p >= 0 ? SelectionTable[2 * p + 1] : 0;
  if (!SCNapplyCode(v[1], &bits, v[2])) {
    REGset(v[2], bits);
    return;
  }
  storePair(page, bits);
}

void EXEIGblSelDel(ArgFrame* frame) {
  int32_t page = 0;
  ADVfetchInts(frame, &page, 1);
  if (SCRreplayGuard()) return;
  const int p = findPair(static_cast<uint32_t>(page));
  if (p < 0) return;
  SelectionTable[2 * p] = SelectionTable[2 * p + 1] = 0;
  SAVwriteGlobal();
}
