// The page start: the history's revisits, stops, exclusions and full drop;
// the full, history-only and absent snapshot; the ring latch; the key modes
// and the skip stops; the automatic call.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/adventure/globaldata.h"
#include "game/adventure/page_index.h"
#include "game/adventure/pages.h"
#include "game/adventure/snapshot_block.h"
#include "game/adventure/snapshot_ring.h"
#include "script/vm/flow.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"
#include "shared/registers.h"
#include "page_fixture.h"
#include "play_fixture.h"

namespace {

// The memcpy lets the position be unaligned for an int32_t; a whole word must still lie between it
// and the end of the block.
int32_t blockWord(int at) {
  int32_t v = 0;
  std::memcpy(&v, SnapshotBlock + at, sizeof v);
  return v;
}

// Copies just the live entries, so leftovers beyond HistoryCount cannot affect a comparison, while
// a wrong count or order fails it.
std::vector<uint32_t> history() { return std::vector<uint32_t>(PageHistory, PageHistory + HistoryCount); }

// The skip rows set both bits together and expect both gone when the skip stops, or both kept when
// it goes on.
constexpr uint32_t Skip = (1u << 10) | (1u << 11);

// One row is one script run: start prepares the globals, body runs after IPageInit, and check
// reads what the run left behind.
struct Case {
  const char* name;
  std::string body;
  std::function<void()> start;  // after the main module started
  // The whole expected history, oldest first, with any page group bits included in the ids.
  std::vector<uint32_t> history;
  std::function<void(const ScriptRunResult&)> check;
  // Placed after the idle loop, so it is indexed or called by label but not reached in sequence.
  std::string never = "";
  // False registers the main module's slot under another file name, so the running module has no
  // registry entry.
  bool registered = true;
};

// Rows do not restore the globals their hooks change, such as PageModeWord or RingPushLatch, so
// they depend on a new run starting from fresh state.
TEST(PageStartTest, HistorySnapshotLatchModesAndAutomaticCall) {
  // Counts its calls in register 500, so a value of 1 means it ran exactly once.
  const std::string autoLabel = ":auto\n@500 = @500 + 1\nReturn\n";
  const std::vector<uint32_t> unchecked{0xFFFFFFFFu};  // the case checks the history itself
  // Builds a start hook, capturing by copy because the parameters are gone when it runs; label
  // stays a bare pointer, so pass a literal. The classes compare as bits with the page word from
  // bit 24 up: 0x3000000 gives 3, which meets 2 (3 & 2 is 2) but not 4 (3 & 4 is 0). A veto of 2
  // blocks that page even though class 1 meets it.
  const auto autoCall = [](const char* label, int32_t meet, int32_t veto, int32_t depth) {
    return [=] {
      std::strcpy(AutoCallFile, "_system.zjs");
      std::strcpy(AutoCallLabel, label);
      REGset(23, meet);
      REGset(24, veto);
      CallDepths[OutsideListStack] = depth;
    };
  };
  // In the first row the second visit to page 2 removes entries 2 and 3 and appends 2, giving {1,
  // 2}. In the second, page 3 carries the stop in its word 2: the earlier 2 and page 3 go, page 4
  // stays, and the result is {1, 4, 2}.
  const Case cases[] = {
      {"a revisit cuts the earlier visit and all after it", "IPageStart 1\nIPageStart 2\nIPageStart 3\nIPageStart 2\n",
       nullptr, {1, 2}, nullptr},
      {"a history stop ends the cut", "IPageStart 1\nIPageStart 2\nIPageStart 3, 2\nIPageStart 4\nIPageStart 2\n",
       nullptr, {1, 4, 2}, nullptr},
      {"bit 17 is not recorded", "IPageStart 1\nIPageStart 5, 0x20000\n", nullptr, {1},
       [](const ScriptRunResult&) { EXPECT_EQ(CurrentPage, 5); }},
      {"the page mode word's bit 17 joins", "IPageStart 1\n", [] { PageModeWord = 0x20000; }, {}, nullptr},
      {"a module without a registry entry records nothing", "IPageStart 1\n", nullptr, {},
       [](const ScriptRunResult&) { EXPECT_EQ(CurrentPage, 1); }, "", false},
      {"the page group goes into the id", "IPageStart 1\n", [] { PageKind = 3; }, {0x30000001u}, nullptr},
      {"a page outside the tables does nothing", "IPageStart 1\nIPageStart 24000\nIPageStart -1\n", nullptr, {1},
       [](const ScriptRunResult& r) {
         // 24000 is the first number past the tables; neither it nor -1 may replace the current
         // page, and register 999 shows the body ran on past both.
         EXPECT_EQ(CurrentPage, 1);
         EXPECT_EQ(r.reg(999), 1);
       }},
      {"a full history drops its oldest group",
       "IPageStart 1\n",
       [] {
         // Entry 0 and the two continuation pages after it go.
         for (int i = 0; i < PageHistorySize; ++i) PageHistory[i] = 12;
         // The filler is 12 rather than 1, since a 1 already present would make the new page a
         // revisit and cut the history instead.
         PageHistory[0] = 10;
         PageHistory[1] = PageHistory[2] = 11;
         // This continuation belongs to the 12 before it, so it must survive; with three entries
         // dropped it moves from index 5 to index 2.
         PageHistory[5] = 11;
         HistoryCount = PageHistorySize;
       },
       unchecked,
       [](const ScriptRunResult&) {
         // Three entries leave and one is added, hence the size less 2. A failed ASSERT here
         // leaves just this lambda.
         ASSERT_EQ(HistoryCount, PageHistorySize - 2);
         EXPECT_EQ(PageHistory[0], 12u);
         EXPECT_EQ(PageHistory[2], 11u);
         EXPECT_EQ(PageHistory[HistoryCount - 2], 12u);
         EXPECT_EQ(PageHistory[HistoryCount - 1], 1u);
         EXPECT_EQ(PageHistoryMarks[HistoryCount - 1], 0xFF);
         EXPECT_EQ(HistoryCursor, HistoryCount);
       },
       "IPageStart 10\nIPageStart 11, 1\nIPageStart 12\n"},
      {"a plain page takes the full snapshot", "IPageStart 1\n", nullptr, {1},
       [](const ScriptRunResult&) {
         EXPECT_EQ(SnapshotValid, 1);
         EXPECT_EQ(blockWord(SnapshotCurrentPageAt), 1);
         // The saved count already includes the page being started.
         EXPECT_EQ(blockWord(SnapshotHistoryCountAt), 1);
         EXPECT_EQ(blockWord(SnapshotPageStartAt), static_cast<int32_t>(PageCodeOffsets[1]));
       }},
      {"a continuation page takes only the history", "IPageStart 1\nIPageStart 2, 1\n", nullptr, {1, 2},
       [](const ScriptRunResult&) {
         // The current page still comes from page 1's full snapshot while the count has moved on
         // to 2, so the two parts of the block differ on purpose.
         EXPECT_EQ(blockWord(SnapshotCurrentPageAt), 1);
         EXPECT_EQ(blockWord(SnapshotHistoryCountAt), 2);
         // The page's frame above the main task's top still tells where it began.
         EXPECT_STREQ(CallStacks[OutsideListStack][0].module, "_system.zjs");
         EXPECT_EQ(CallStacks[OutsideListStack][0].position, static_cast<int32_t>(PageCodeOffsets[2]));
         // The frame is written at the top without raising the depth, so nothing returns through
         // it.
         EXPECT_EQ(CallDepths[OutsideListStack], 0);
       }},
      {"bit 16 takes no snapshot", "IPageStart 1\nIPageStart 2, 0x10001\nIPageStart 3, 0x10000\n", nullptr,
       {1, 2, 3},
       [](const ScriptRunResult&) {
         // Both words date from page 1, although pages 2 and 3 do enter the history.
         EXPECT_EQ(blockWord(SnapshotCurrentPageAt), 1);
         EXPECT_EQ(blockWord(SnapshotHistoryCountAt), 1);
         EXPECT_EQ(CallStacks[OutsideListStack][0].position, static_cast<int32_t>(PageCodeOffsets[3]));
       }},
      {"the page mode word's bit 0 joins the snapshot choice", "IPageStart 1\n", [] { PageModeWord = 1; }, {1},
       [](const ScriptRunResult&) {
         // Page 1's own word is 0; the joined bit makes it count as a continuation, so the history
         // is saved without a valid full snapshot.
         EXPECT_EQ(SnapshotValid, 0);
         EXPECT_EQ(blockWord(SnapshotHistoryCountAt), 1);
         EXPECT_EQ(RingPushLatch, 0);  // the latch reads the stored word
       }},
      {"a full main stack leaves the frame unwritten", "IPageStart 1, 0x10000\n",
       [] { CallDepths[OutsideListStack] = CallStackDepth; }, {1},
       [](const ScriptRunResult& r) {
         EXPECT_TRUE(r.logged("IPageStart: call stack full at page 0x1; no page frame written\n")) << r.logText();
         // At this depth the slot above the top would lie outside the stack, so the frame is
         // skipped while the page is still recorded.
         EXPECT_EQ(CallDepths[OutsideListStack], CallStackDepth);
       }},
      {"a loaded ring entry's page cannot push", "IPageStart 1\n", [] { RingPushLatch = -1; }, {1},
       [](const ScriptRunResult&) { EXPECT_EQ(RingPushLatch, 1); }},
      {"the next page re-arms the latch", "IPageStart 1\n", [] { RingPushLatch = 1; }, {1},
       [](const ScriptRunResult&) { EXPECT_EQ(RingPushLatch, 0); }},
      {"a continuation page keeps the latch", "IPageStart 2, 1\n", [] { RingPushLatch = 1; }, {2},
       [](const ScriptRunResult&) { EXPECT_EQ(RingPushLatch, 1); }},
      {"a latch the script holds at -1 lets one page start by",
       "IQSaveCtrl 0x31, -1\nIPageStart 1\nIQSaveCtrl 0x30, 100\nIPageStart 2\nIQSaveCtrl 0x30, 101\n", nullptr,
       {1, 2},
       [](const ScriptRunResult& r) {
         // The latch goes from -1 to 1 at page 1, then from 1 to 0 at page 2; the two reads catch
         // it after each step.
         EXPECT_EQ(r.reg(100), 1);
         EXPECT_EQ(r.reg(101), 0);
       }},
      // The option taken on page 1 colours page 2's choice: the mode word
      // keeps page 2 out of the history, its own word would stop the colours.
      {"the script's page mode skips the history, the choice reads the page's word",
       "IPageStart 1\nISelSet 2\nIGblPageMode 0x20000\nIPageStart 2\nISelStart 2, 0\n", nullptr, {1},
       [](const ScriptRunResult&) {
         EXPECT_EQ(CurrentPage, 2);
         // Table 2 here against table 1 in the next row: the same bit 17 counts for the colours
         // when it is in the page's word, not when it is in the mode word.
         EXPECT_EQ(TESTpaletteTable(), 2);
       }},
      {"the page's own bit 17 leaves the normal colours",
       "IPageStart 1\nISelSet 2\nIPageStart 2, 0x20000\nISelStart 2, 0\n", nullptr, {1},
       [](const ScriptRunResult&) { EXPECT_EQ(TESTpaletteTable(), 1); }},
      {"the key modes end", "IPageStart 1\n",
       [] { PlayModeFlags = (1u << 28) | (1u << 27) | (1u << 26) | (1u << 12) | Skip | 8u | (1u << 17); }, {1},
       [](const ScriptRunResult&) { EXPECT_EQ(PlayModeFlags, 1u << 17); }},
      {"bit 17 stops the skip at an unread page", "IPageStart 1\n", [] { PlayModeFlags = (1u << 17) | Skip; }, {1},
       [](const ScriptRunResult&) {
         EXPECT_EQ(PlayModeFlags, 1u << 17);
         EXPECT_EQ(PageRead, 0);
       }},
      {"bit 17 skips a read page", "IPageStart 1\n",
       [] {
         PlayModeFlags = (1u << 17) | Skip;
         // The mark must be set before the body reaches IPageStart 1, which is why it is made in
         // the start hook.
         SAVmarkPageRead(1);
       },
       {1},
       [](const ScriptRunResult&) {
         EXPECT_EQ(PlayModeFlags, (1u << 17) | Skip);
         EXPECT_EQ(PageRead, 1);
       }},
      {"bit 18 stops at the first unread page after a read one", "IPageStart 1\n@600 = 1\nIPageStart 2\n",
       [] {
         PlayModeFlags = (1u << 18) | Skip;
         SAVmarkPageRead(1);
       },
       {1, 2},
       [](const ScriptRunResult&) {
         EXPECT_EQ(PlayModeFlags, 1u << 18);
         // Page 1's read state, carried over when page 2 started; without it the unread page 2
         // would not stop the skip, as the next row shows.
         EXPECT_EQ(PreviousPageRead, 1);
       }},
      {"bit 18 goes on over unread pages", "IPageStart 1\nIPageStart 2\n", [] { PlayModeFlags = (1u << 18) | Skip; },
       {1, 2}, [](const ScriptRunResult&) { EXPECT_EQ(PlayModeFlags, (1u << 18) | Skip); }},
      {"the automatic call runs and returns after the page start", "IPageStart 1, 0x3000000\n@501 = 1\n",
       autoCall("auto", 2, 0, 0), {1},
       [](const ScriptRunResult& r) {
         EXPECT_EQ(r.reg(500), 1);
         EXPECT_EQ(r.reg(501), 1);
         // The label's Return has taken the call's frame off again.
         EXPECT_EQ(CallDepths[OutsideListStack], 0);
       },
       autoLabel},
      {"a class in register 24 vetoes it", "IPageStart 1, 0x3000000\n@501 = 1\n", autoCall("auto", 1, 2, 0), {1},
       [](const ScriptRunResult& r) {
         EXPECT_EQ(r.reg(500), 0);
         EXPECT_EQ(r.reg(501), 1);
       },
       autoLabel},
      {"classes that do not meet call nothing", "IPageStart 1, 0x3000000\n", autoCall("auto", 4, 0, 0), {1},
       [](const ScriptRunResult& r) { EXPECT_EQ(r.reg(500), 0); }, autoLabel},
      {"a full call stack stops the scripts", "IPageStart 1, 0x1000000\n@501 = 1\n", autoCall("auto", 1, 0, 32), {1},
       [](const ScriptRunResult& r) {
         ASSERT_EQ(r.boxes.size(), 1u);
         EXPECT_EQ(r.boxes[0].text, "Call stack over.\n");
         EXPECT_EQ(r.reg(500), 0);
         // The statement after the page start never runs, unlike with a missing label, where a box
         // also appears but the body goes on. Page 1 is in the history either way.
         EXPECT_EQ(r.reg(501), 0);
       },
       autoLabel},
      {"a missing label leaves no frame", "IPageStart 1, 0x1000000\n@501 = 1\n", autoCall("nowhere", 1, 0, 0), {1},
       [](const ScriptRunResult& r) {
         EXPECT_EQ(r.boxes.size(), 1u);
         EXPECT_EQ(r.reg(501), 1);
         EXPECT_EQ(CallDepths[OutsideListStack], 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptRunResult r = PAGETrun(PAGETmain(c.body, c.never, c.registered), 2, c.start);
    // A failure here ends the whole test, so later rows are not run.
    ASSERT_TRUE(r.started) << r.logText();
    if (c.check) c.check(r);
    // Compared by value, so a row cannot expect exactly this one-entry history; it would be
    // skipped.
    if (c.history != unchecked) {
      EXPECT_EQ(history(), c.history);
    }
  }
}

}  // namespace
