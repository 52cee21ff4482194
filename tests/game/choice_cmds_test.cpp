// Choices through scripts: the options' colours in play and in a re-display,
// the option taken recorded in the history and the selection table (and
// carried to the next run by the global file), the script's own choice
// bits, and skip and automatic mode stopping at a choice.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/adventure/globaldata.h"
#include "play_fixture.h"
#include "shared/play_mode.h"
#include "support/engine_fixture.h"
#include "support/files_fixture.h"

namespace {

constexpr int kPage = 7;

// History: page kPage (in page group 3) as the current page and entry.
void onPage() {
  // The top hex digit holds the page group and the low bits the page number, so the current page
  // and its history entry both read 0x30000007, while the selection table is keyed by the bare 7.
  CurrentPage = 0x30000000 | kPage;
  PageHistory[0] = static_cast<uint32_t>(CurrentPage);
  // Count and cursor are both 1 here, so entry 0 is the one just before the cursor. Cases that set
  // the cursor back to 0 during play take that entry away, and the option falls back to table 1.
  HistoryCount = HistoryCursor = 1;
}

// A pair is two neighbouring words, the page at the even index and its bits at the odd one, so
// pair 4 lies in elements 8 and 9. A page word of 0 means the pair is free.
void pair(int index, int32_t page, int32_t bits) {
  SelectionTable[2 * index] = page;
  SelectionTable[2 * index + 1] = bits;
}

// On the page, whose pair holds bits.
std::function<void()> taken(int32_t bits) {
  // The bits are captured by value because the returned function runs later, inside the script
  // run, when the argument is gone.
  return [bits] {
    onPage();
    pair(0, kPage, bits);
  };
}

// A re-display from entry 0 whose mark is `mark`; the palette was table 4.
std::function<void()> redisplay(uint8_t mark, bool marked) {
  return [mark, marked] {
    onPage();
    PageHistoryMarks[0] = mark;
    // This has to follow onPage(), which leaves the cursor at 1. At 0 it points at the entry whose
    // mark was just set.
    HistoryCursor = 0;
    TESTreplayInMain(marked);
    // Tables are counted from 1 and the array from 0, so element 3 is table 4. A taken option
    // leaves it as it is, while one not taken moves to table 5, or to 7 on a marked message.
    TextPalette = TextPalettes[3];
  };
}

// The count covers the whole call log, so the tests take it once in their setup and compare the
// difference.
size_t globalWrites() { return TESTcallsMatching({"SAVwriteGlobal"}).size(); }

TEST(ChoiceCmdsTest, OptionColoursInPlayAndInARedisplay) {
  struct Case {
    const char* what;
    std::string script;
    std::function<void()> setup;
    int table;
  };
  // Option n, from 0 to 15, uses bit n for "taken" and bit n + 16 for the second mark. Option 2
  // therefore looks at bits 2 and 18, and bit 18 gives table 3 with or without bit 2. Options 16
  // and -1 stay on table 1 even with all 32 bits set.
  const std::vector<Case> cases = {
      {"no pair", "ISelStart 2, 0", onPage, 1},
      {"taken before", "ISelStart 2, 0", taken(1 << 2), 2},
      {"another option taken", "ISelStart 2, 0", taken(1 << 3), 1},
      {"second mark", "ISelStart 2, 0", taken((1 << 18) | (1 << 2)), 3},
      {"second mark alone", "ISelStart 2, 0", taken(1 << 18), 3},
      {"page word bit 17", "ISelStart 2, 0",
       [] {
         // taken() only builds the setup, so it is called on the spot and the case then changes
         // one thing on top of it.
         taken(1 << 2)();
         PageArgs[kPage] = 1u << 17;
       },
       1},
      {"the mode word is not read", "ISelStart 2, 0",
       [] {
         taken(1 << 2)();
         PageModeWord = 1u << 17;
       },
       2},
      {"between pages", "ISelStart 2, 0",
       [] {
         taken(1 << 2)();
         // The history entry and the pair still match here. Without a current page neither is
         // used, and the option gets table 1.
         CurrentPage = -1;
       },
       1},
      {"no history entry", "ISelStart 2, 0",
       [] {
         taken(1 << 2)();
         HistoryCursor = 0;
       },
       1},
      {"option 16 selects nothing", "ISelStart 16, 0", taken(-1), 1},
      {"option -1 selects nothing", "ISelStart -1, 0", taken(-1), 1},
      {"re-display: the taken option keeps its table", "ISelStart 2, 0", redisplay(2, false), 4},
      {"re-display: not taken", "ISelStart 1, 0", redisplay(2, false), 5},
      {"re-display: not taken, marked message", "ISelStart 1, 0", redisplay(2, true), 7},
      {"re-display: 0xFF is no option", "ISelStart 255, 0", redisplay(0xFF, false), 5},
      {"re-display: a cursor past the history", "ISelStart 2, 0",
       [] {
         redisplay(2, false)();
         // The cursor now equals the history count, so the mark of entry 0 no longer applies and
         // option 2 is coloured as not taken.
         HistoryCursor = 1;
       },
       5},
      {"end in play", "ISelEnd",
       [] { TextPalette = TextPalettes[2]; }, 1},
      {"end in a re-display", "ISelEnd",
       [] {
         TESTreplayInMain(false);
         // Table 3 is not an expected result of any ISelEnd case, so 1, 4 or 6 can only come from
         // the command.
         TextPalette = TextPalettes[2];
       },
       4},
      {"end on the marked message", "ISelEnd",
       [] {
         TESTreplayInMain(true);
         TextPalette = TextPalettes[2];
       },
       6},
  };
  for (const Case& c : cases) {
    // No case expects 0, so a run whose end callback is never called fails the comparison.
    int table = 0;
    const ScriptRunResult r = TESTrunPlayScript(c.script, c.setup, [&] { table = TESTpaletteTable(); });
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(table, c.table) << c.what;
  }
}

// The two runs share the game folder. The second setup adds no pair, so the bit of option 3 has to
// arrive through ILoadGbl.
TEST(ChoiceCmdsTest, TheOptionTakenShowsInTheNextRun) {
  TempDir game;
  const ScriptRunResult first = TESTrunPlayScript("ILoadGbl\nISelSet 3", onPage, nullptr, game.str());
  ASSERT_TRUE(first.started) << first.logText();
  int table = 0;
  const ScriptRunResult second = TESTrunPlayScript(
      "ILoadGbl\nISelStart 3, 0", onPage, [&] { table = TESTpaletteTable(); }, game.str());
  ASSERT_TRUE(second.started) << second.logText();
  EXPECT_EQ(table, 2);
  EXPECT_EQ(SelectionTable[0], kPage);
  EXPECT_EQ(SelectionTable[1], 1 << 3);
}

// ISelSet puts the option into the mark of the newest history entry and its bit into the page's
// pair, and writes the global file only when the pair changes.
TEST(ChoiceCmdsTest, ASelectionIsRecordedOnceWhereItChanges) {
  struct Case {
    const char* what;
    std::vector<uint32_t> history;  // pages; the cursor stays at 0
    std::function<void()> pairs;
    int32_t option;
    uint8_t mark0, mark1;     // history marks 0 and 1 after the run
    int32_t page7Bits;        // bits of page 7's pair, -1 when it has none
    size_t writes;
  };
  const auto none = [] {};
  const auto full = [] {
    // Pages 1000 to 1199 fill all 200 pairs, leaving neither a free pair nor one for page 7.
    for (int i = 0; i < 200; ++i) pair(i, 1000 + i, 1);
  };
  // The new bits are the low 16 old ones with 1 << option added: 0x30001 with option 2 loses bits
  // 16 and 17 and becomes 0x5. Page 0 gets no pair because 0 is the free key, though its mark is
  // still set. Option -1 stored in a byte is 0xFF, the same as an unset mark.
  const std::vector<Case> cases = {
      {"a new pair", {kPage}, none, 2, 2, 0xFF, 1 << 2, 1},
      {"the page's group is ignored", {0x50000000 | kPage}, none, 2, 2, 0xFF, 1 << 2, 1},
      {"second marks go", {kPage}, [] { pair(4, kPage, 0x30000 | 1); }, 2, 2, 0xFF, 0x5, 1},
      {"no change, no write", {kPage}, [] { pair(4, kPage, 0x5); }, 2, 2, 0xFF, 0x5, 0},
      {"the first free pair", {kPage}, [] { pair(0, 9, 1); }, 0, 0, 0xFF, 1, 1},
      {"the newest entry, not the cursor", {5, kPage}, none, 1, 0xFF, 1, 1 << 1, 1},
      {"a full table records nothing", {kPage}, full, 2, 2, 0xFF, -1, 0},
      {"the 200th pair is found", {kPage},
       [&] {
         full();
         // The last pair changes from page 1199 to page 7, so the search has to reach the end of
         // the table before it gives up. Its bits go from 1 to 0x5.
         pair(199, kPage, 1);
       },
       2, 2, 0xFF, 0x5, 1},
      {"page 0 is not remembered", {0x30000000}, none, 2, 2, 0xFF, -1, 0},
      {"option 16: a mark only", {kPage}, none, 16, 16, 0xFF, -1, 0},
      {"option -1: a mark only", {kPage}, none, -1, 0xFF, 0xFF, -1, 0},
      {"no history", {}, none, 2, 0xFF, 0xFF, -1, 0},
  };
  for (const Case& c : cases) {
    size_t before = 0;
    uint8_t marks[2] = {};
    const ScriptRunResult r = TESTrunPlayScript(
        "ISaveGbl\n@0 = 0\nISelSet " + std::to_string(c.option),
        [&] {
          for (size_t i = 0; i < c.history.size(); ++i) PageHistory[i] = c.history[i];
          HistoryCount = static_cast<int32_t>(c.history.size());
          c.pairs();
          PlayModeFlags = 0x10001000 | 0x400;
          // Counted last in the setup, so that writes made while the run starts are left out.
          before = globalWrites();
        },
        [&] {
          marks[0] = PageHistoryMarks[0];
          marks[1] = PageHistoryMarks[1];
        });
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(marks[0], c.mark0) << c.what;
    EXPECT_EQ(marks[1], c.mark1) << c.what;
    // With an empty history the newest index would be -1, and that must not end up as a write to
    // the last mark.
    EXPECT_EQ(PageHistoryMarks[PageHistorySize - 1], 0xFF) << c.what;
    int32_t bits = -1;
    // The page's pair may be at 0, 4 or 199 depending on the case, so the whole table is searched.
    for (int i = 0; i < 200; ++i)
      if (SelectionTable[2 * i] == kPage) bits = SelectionTable[2 * i + 1];
    EXPECT_EQ(bits, c.page7Bits) << c.what;
    EXPECT_EQ(SelectionTable[0] == 0, SelectionTable[1] == 0) << c.what << ": a free pair holds no bits";
    EXPECT_EQ(globalWrites() - before, c.writes) << c.what;
    // The key-held modes end; skip itself goes on.
    EXPECT_EQ(PlayModeFlags, 0x400u) << c.what;
  }
}

// Codes 0 to 4 set, or, clear, and, and xor the bits; 16 to 20 add, subtract, multiply, divide and
// take the remainder. Code 19 divides signed, 12 / -5 = -2, and 35 unsigned, 0xFFFFFFF4 / 2 =
// 0x7FFFFFFA. A zero divisor gives 0. Code 5 copies the bits to the register named by the value,
// and 99 does nothing. The page's group is dropped, so 0x20000009 means page 9.
TEST(ChoiceCmdsTest, ScriptChoiceBitsByEveryCode) {
  struct Case {
    int32_t start;  // the pair's bits; 0x7FFFFFFF: no pair
    int32_t code, value;
    int32_t bits;   // afterwards; 0x7FFFFFFF: still no pair
    int32_t reg;    // register 300 afterwards
    size_t writes;
  };
  constexpr int32_t kNone = 0x7FFFFFFF;
  const std::vector<Case> cases = {
      {12, 0, 5, 5, 0, 1},          {12, 0, 12, 12, 0, 0},       {12, 1, 1, 13, 0, 1},
      {12, 2, 4, 8, 0, 1},          {12, 3, 4, 4, 0, 1},         {12, 4, 5, 9, 0, 1},
      {12, 16, 3, 15, 0, 1},        {12, 17, 13, -1, 0, 1},      {12, 18, 3, 36, 0, 1},
      {12, 34, -1, -12, 0, 1},      {12, 19, -5, -2, 0, 1},      {12, 20, 5, 2, 0, 1},
      {-12, 35, 2, 0x7FFFFFFA, 0, 1}, {12, 19, 0, 0, 0, 1},      {12, 20, 0, 0, 0, 1},
      {12, 35, 0, 0, 0, 1},         {12, 5, 300, 12, 12, 0},     {kNone, 5, 300, kNone, 0, 0},
      {12, 99, 5000, 12, 0, 0},     {kNone, 1, 0x40000, 0x40000, 0, 1},
  };
  for (const Case& c : cases) {
    const std::string what = "code " + std::to_string(c.code) + " value " + std::to_string(c.value);
    size_t before = 0;
    const ScriptRunResult r = TESTrunPlayScript(
        "ISaveGbl\n@0 = 0\nIGblSelSet 0x20000009, " + std::to_string(c.code) + ", " + std::to_string(c.value),
        [&] {
          // Pair 0 belongs to another page, so page 9 is found or created in pair 1, which is
          // elements 2 and 3.
          pair(0, 1000, 1);
          if (c.start != kNone) pair(1, 9, c.start);
          before = globalWrites();
        });
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(SelectionTable[0], 1000) << what;
    if (c.bits == kNone) {
      EXPECT_EQ(SelectionTable[2], 0) << what << ": no pair made";
    } else {
      EXPECT_EQ(SelectionTable[2], 9) << what;
      EXPECT_EQ(SelectionTable[3], c.bits) << what;
    }
    EXPECT_EQ(r.reg(300), c.reg) << what;
    EXPECT_EQ(globalWrites() - before, c.writes) << what;
  }
}

// The first delete writes, the second finds no pair and does not, and the set writes again, which
// makes two.
TEST(ChoiceCmdsTest, DeletingAPairFreesItAndWritesOnce) {
  size_t before = 0;
  TESTrunPlayScript("ISaveGbl\n@0 = 0\nIGblSelDel 9\nIGblSelDel 9\nIGblSelSet 11, 0, 3", [&] {
    pair(0, 9, 3);
    pair(1, 10, 4);
    before = globalWrites();
  });
  EXPECT_EQ(globalWrites() - before, 2u);
  // Page 11 takes the freed pair.
  EXPECT_EQ(SelectionTable[0], 11);
  EXPECT_EQ(SelectionTable[1], 3);
  // Page 10 stays in pair 1: freeing a pair does not move the later ones up.
  EXPECT_EQ(SelectionTable[2], 10);
}

TEST(ChoiceCmdsTest, AChoiceEndsTheKeyModesAndStopsSkipWhenSet) {
  // (Bit 3 is left out: the frame's input update drops it while no key is down.)
  struct Case {
    // Bit 28 goes with an automatic mode started by its key and takes bits 26 and 27 along; bit 12
    // does the same for skip with bits 10 and 11. Bit 21 clears all four mode bits and stays set
    // itself, as does bit 17.
    uint32_t before, after;
  } cases[] = {
      // The automatic mode started by its key ends, the skip goes on.
      {0x1C000C00, 0xC00},
      // Bit 21: skip and automatic mode stop at the choice.
      {0x0C200C00, 0x200000},
      {0x00220C00, 0x220000},
      {0x0C000C00, 0x0C000C00},
      // The skip started by its key ends.
      {0x1C00, 0},
  };
  for (const Case& c : cases) {
    uint32_t flags = 0;
    TESTrunPlayScript("ISelect 0, 0", [&] { PlayModeFlags = c.before; }, [&] { flags = PlayModeFlags; });
    EXPECT_EQ(flags, c.after) << std::hex << c.before;
  }
}

TEST(ChoiceCmdsTest, ARedisplayOnlyTakesTheArguments) {
  uint8_t mark = 0;
  uint32_t flags = 0;
  TESTrunPlayScript(
      "ISaveGbl\nISelSet 2\nIGblSelSet 9, 0, 5\nIGblSelDel 10\nISelect 0, 0\n@300 = 0x77",
      [] {
        onPage();
        pair(1, 10, 1);
        // Set before the re-display begins, because a plain assignment afterwards would wipe the
        // bit 0x2 expected at the end.
        PlayModeFlags = 0x1C200C00;
        TESTreplayInMain(false);
      },
      [&] {
        mark = PageHistoryMarks[0];
        flags = PlayModeFlags;
      });
  EXPECT_EQ(mark, 0xFF);
  EXPECT_EQ(SelectionTable[0], 0);
  EXPECT_EQ(SelectionTable[2], 10);
  // Apart from the added 0x2 the flags are unchanged: in a re-display ISelect ends no mode,
  // although bits 21 and 28 are both set.
  EXPECT_EQ(flags, 0x1C200C02u);
}

}  // namespace
