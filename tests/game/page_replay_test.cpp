// The history commands and the re-display: a two-page group replayed into
// its window and returned from, the entries' group bits, the cut back, and
// the pages a re-display refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/adventure/page_index.h"
#include "platform/input/message_keys.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_window.h"
#include "scene/text/text_draw.h"
#include "script/command_table.h"
#include "script/modules.h"
#include "script/vm/flow.h"
#include "script/vm/page_words.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"
#include "shared/registers.h"
#include "page_fixture.h"

namespace {

MessageWindow& windowOf(int cell) {
  for (MessageWindow& w : MessageWindowTable)
    if (w.cellId == cell) return w;
  return MessageWindowTable[0];
}

// Pages 1 and 2 of group 3 (2 continues 1), typed once; then a frame later
// the body runs.
std::string twoPages(const std::string& body) {
  return PAGETmain(std::string(PageWindows) +
                   "IFileSet 1, \"gone.zjs\"\n"
                   "IPageStart 1, 0x300\nIHistChk 104\nIHistCntGet 108\nIPageEnd 10, 0\n"
                   "IPageStart 2, 1\nIHistCntGet 108\nIPageEnd 10, 0\n"
                   "Wait 1\n" + body);
}

// The colour table in force at each IHistCntGet, by table number.
std::vector<int>& palettesSeen() {
  static std::vector<int> seen;
  return seen;
}
void notePalette(ArgFrame* frame) {
  ArgCursor = frame->count;
  int table = -1;
  for (int t = 0; t < TextPaletteCount; ++t)
    if (TextPalette == TextPalettes[t]) table = t;
  palettesSeen().push_back(table);
}

int commandIndex(const char* name) {
  for (int i = 0; i < CommandCount; ++i)
    if (CommandTable[i].name && std::strcmp(CommandTable[i].name, name) == 0) return i;
  return -1;
}

TEST(PageReplayTest, AGroupIsReplayedIntoItsWindowAndReturns) {
  palettesSeen().clear();
  const int noted = commandIndex("IHistCntGet");
  ASSERT_GE(noted, 0);
  const ScriptRunResult r = PAGETrun(
      twoPages("@105 = -7\nIHistGet 0, 100, 101\nIHistGet 2, 105, 106\nIMsgDisp @100, 10, 1, @101\n@103 = 1\n"
               "IHistChk 102\n"),
      4,
      [&] {
        PageKind = 3;
        SCRoverrideHandler(noted, notePalette);
      },
      [](int f) {
        if (f != 0) return;
        MessageWindow& w = windowOf(10);
        w.penX = 40;
        w.penY = 20;
        MsgKeyState = 0x03;
        std::memset(MsgRects, 0x7F, sizeof MsgRects);
      });
  SCRoverrideHandler(noted, nullptr);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_TRUE(r.boxes.empty());
  // Typed normally, then replayed: the re-display's table, then the marked
  // message's for the group's second page.
  EXPECT_EQ(palettesSeen(), (std::vector<int>{0, 0, 4, 6}));
  EXPECT_EQ(r.reg(100), 1);
  EXPECT_EQ(r.reg(101), 0x3300);  // the page's word with the entry's group in bits 12-15
  EXPECT_EQ(r.reg(105), -7);      // an index past the history reads nothing
  EXPECT_EQ(r.reg(104), 1);       // inside the re-display
  EXPECT_EQ(r.reg(102), 0);       // after it
  EXPECT_EQ(r.reg(103), 1);
  EXPECT_EQ(r.reg(999), 1);
  // Each page's text extent by its place in the group: the first as the
  // page left it, the second from the pen the first one's end set.
  const int32_t first[4] = {0, 0, 0, 0}, second[4] = {40, 20, 40, 20};
  EXPECT_EQ(std::memcmp(MsgRects[0], first, sizeof first), 0);
  EXPECT_EQ(std::memcmp(MsgRects[2], second, sizeof second), 0);
  EXPECT_EQ(std::memcmp(MsgRects[3], second, sizeof second), 0);
  EXPECT_EQ(MsgRects[4][0], 0x7F7F7F7F);
  EXPECT_EQ(WindowVoiceMasks[0][0], 0xFFFFFFFFu);
  EXPECT_EQ(WindowVoiceMasks[1][0], 0xFFFFFFFFu);
  EXPECT_EQ(ReplayMessageIndex, 1);
  EXPECT_EQ(ReplayPageGroup, 3);
  EXPECT_EQ(TextPalette, TextPalettes[1]);
  EXPECT_EQ(MsgKeyState, 0xCFu);
  EXPECT_EQ(PlayModeFlags & 2u, 0u);
  EXPECT_EQ(ReplayTask, -1);
  EXPECT_EQ(CallDepths[OutsideListStack], 0);
  EXPECT_EQ(HistoryCount, 2);
  EXPECT_EQ(CurrentPage, -1);
}

// Only 32 messages of a group fit the rectangles and voice masks; one
// further on is shown but not recorded.
TEST(PageReplayTest, AMessagePastTheTablesIsNotRecorded) {
  const ScriptRunResult r = PAGETrun(twoPages("IMsgDisp 1, 10\n@103 = 1\n"), 3, nullptr, [](int f) {
    if (f != 0) return;
    ReplayMessageIndex = 32;
    std::memset(MsgRects, 0x7F, sizeof MsgRects);
    std::memset(WindowVoiceMasks, 0x7F, sizeof WindowVoiceMasks);
  });
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(103), 1);
  for (const auto& rect : MsgRects)
    for (int32_t v : rect) ASSERT_EQ(v, 0x7F7F7F7F);
  for (const auto& mask : WindowVoiceMasks)
    for (uint32_t v : mask) ASSERT_EQ(v, 0x7F7F7F7Fu);
}

TEST(PageReplayTest, IHistChkIsOneOnlyInTheReplayingTask) {
  const ScriptRunResult r = PAGETrun(twoPages("IHistChk 102\n"), 3, nullptr, [](int f) {
    if (f != 0) return;
    PlayModeFlags |= 2u;
    ReplayTask = 7;
  });
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(999), 1);
  EXPECT_EQ(r.reg(102), 0);
}

// Pages that cannot be shown leave no frame, no re-display state and no
// jump: the statement after the IMsgDisp runs.
TEST(PageReplayTest, AMissingPageIsNotShown) {
  struct Case {
    const char* name;
    const char* statement;
    std::function<void()> spoil;
  } cases[] = {
      {"an offset off the op grid", "IMsgDisp 1, 10\n", [] { PageCodeOffsets[1] = 4; }},
      {"an offset past the module", "IMsgDisp 1, 10\n", [] { PageCodeOffsets[1] = 0x7FFFFFF8u; }},
      {"a module that fails to load", "IMsgDisp 1, 10\n", [] { PageScriptIds[1] = 2; }},
      {"a page no file holds", "IMsgDisp 50, 10\n", nullptr},
      {"a page past the tables", "IMsgDisp 24000, 10\n", nullptr},
      {"a negative page", "IMsgDisp -1, 10\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptRunResult r = PAGETrun(twoPages(std::string(c.statement) + "@103 = 1\n"), 3, nullptr, [&](int f) {
      if (f == 0 && c.spoil) c.spoil();
    });
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(r.reg(103), 1);
    EXPECT_EQ(r.reg(999), 1);
    EXPECT_EQ(PlayModeFlags & 2u, 0u);
    EXPECT_EQ(ReplayTask, -1);
    EXPECT_EQ(CallDepths[OutsideListStack], 0);
  }
}

// The statement start of the running module's only IHistRewind.
int32_t rewindStatement() {
  const ScriptSlot* s = SCRslotRecord(CurrentModule);
  for (int i = 1; s && i < s->opCount; ++i) {
    const ScriptOp& op = s->ops[i];
    if (!SCRisOperand(op) && op.kind < CommandCount && std::strcmp(CommandTable[op.kind].name, "IHistRewind") == 0)
      return static_cast<int32_t>((i - 1) * sizeof(ScriptOp));
  }
  return -1;
}

TEST(PageReplayTest, IHistRewindCutsBackToTheEarlierVisit) {
  struct Case {
    const char* name;
    const char* statement;
    int32_t count, page;
  } cases[] = {
      {"a page in the history", "IHistRewind 2\n", 1, 0x30000002},
      {"a page not in the history", "IHistRewind 7\n", 2, 7},
      {"no page", "IHistRewind -1\n", 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t expectedStart = -2;
    const ScriptRunResult r = PAGETrun(
        twoPages(c.statement), 3, [] { PageKind = 3; },
        [&](int f) {
          if (f == 0) expectedStart = rewindStatement();
        });
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(r.reg(999), 1);
    EXPECT_EQ(HistoryCount, c.count);
    EXPECT_EQ(CurrentPage, c.page);
    EXPECT_GT(expectedStart, 0);
    EXPECT_EQ(PageStartOffset, expectedStart);
    EXPECT_EQ(PageHistory[0], 0x30000001u);
  }
}

}  // namespace
