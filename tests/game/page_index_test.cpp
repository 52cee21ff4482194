// The page index: the index file taken as it stands only at its exact size,
// the rebuild from the registered modules, and offsets that do not fit their
// module counting as missing pages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/adventure/page_index.h"
#include "script/command_table.h"
#include "support/page_info_writer.h"
#include "support/script_harness.h"

namespace {

const std::string MainScript =
    ":main\n"
    "IFileSet 0, \"_system.zjs\"\nIFileSet 1, \"story.zjs\"\nIFileSet 2, \"bg01.bmp\"\nIFileSet 3, \"gone.zjs\"\n"
    "IPageInit\n@999 = 1\n"
    ":idle\nWait 1000\nJump \"idle\"\n"
    ":pages\nIPageStart 7, 0x102\n";
const std::string StoryScript =
    ":start\n@5 = 1\nIPageStart 3\n@6 = 2\nIPageStart 4, 0x8001\nIPageStart 23999, 5\nIPageStart 24000, 9\n";

ScriptRunResult run(const std::vector<uint8_t>* pageInfo, const std::function<void()>& inRun = nullptr) {
  ScriptSources sources{{"_system.zjs", MainScript}, {"story.zjs", StoryScript}};
  if (pageInfo) sources["ScrBin/PageInfo"] = std::string(pageInfo->begin(), pageInfo->end());
  ScriptRunOptions o;
  if (inRun) o.afterFrame = [&](int frame) { if (frame == 0) inRun(); };
  const ScriptRunResult r = TESTrunScripts(sources, o);
  EXPECT_EQ(r.reg(999), 1) << r.logText();
  return r;
}

// The page's start statement in the slot: its argument ops, then the page
// start command carrying that many arguments.
void expectStatement(const ScriptSlot* s, uint32_t page, uint32_t args, int argc) {
  const int64_t k = PAGEstartOp(s, page);
  ASSERT_GE(k, 0) << "page " << page;
  ASSERT_LT(k + argc, s->opCount);
  EXPECT_TRUE(SCRisOperand(s->ops[k]));
  EXPECT_EQ(s->ops[k].value, page);
  if (argc == 2) {
    EXPECT_EQ(s->ops[k + 1].value, args);
  }
  const ScriptOp& cmd = s->ops[k + argc];
  EXPECT_FALSE(SCRisOperand(cmd));
  EXPECT_EQ(cmd.kind, static_cast<uint16_t>(CommandRoleMap[20]));
  EXPECT_EQ(SCRopArgCount(cmd), argc);
  EXPECT_EQ(PageArgs[page], args);
}

TEST(PageIndexTest, OnlyAnExactSizeFileIsTakenAsItStands) {
  const std::vector<PageTEntry> entries{{3, 9, 800, 0xABC}, {100, 2, 16, 1}};
  struct Case {
    const char* name;
    uint32_t size;  // 0: no file
    bool taken;
  } cases[] = {{"exact", PageInfoSize, true}, {"one short", PageInfoSize - 1, false},
               {"one long", PageInfoSize + 1, false}, {"missing", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = PAGETencode(entries, c.size);
    run(c.size ? &file : nullptr);
    if (c.taken) {
      EXPECT_EQ(PageScriptIds[3], 9u);
      EXPECT_EQ(PageCodeOffsets[3], 800u);
      EXPECT_EQ(PageArgs[3], 0xABCu);
      EXPECT_EQ(PageScriptIds[100], 2u);
      EXPECT_EQ(PageArgs[100], 1u);
      EXPECT_EQ(PageScriptIds[7], 0u);  // the modules were not walked
    } else {
      EXPECT_EQ(PageScriptIds[3], 2u);  // story.zjs, registered as 1
      EXPECT_EQ(PageArgs[3], 0u);
      EXPECT_EQ(PageScriptIds[100], 0u);  // the rebuild starts from zero
      EXPECT_EQ(PageArgs[100], 0u);
      EXPECT_EQ(PageScriptIds[7], 1u);
    }
  }
}

// Both registered scripts are walked (the unregistered kinds and the missing
// source skipped); the one loaded only for the walk is freed again, the
// running one stays.
TEST(PageIndexTest, RebuildRecordsEachStatementAndFreesWhatItLoaded) {
  bool storyLoaded = true, mainLoaded = false;
  run(nullptr, [&] {
    storyLoaded = SCRfindSlot(-1, "story.zjs") != 0;
    const int mainSlot = SCRfindSlot(-1, "_system.zjs");
    mainLoaded = mainSlot != 0;
    if (mainLoaded) expectStatement(SCRslotRecord(mainSlot), 7, 0x102, 2);
    const int story = SCRloadModule(-1, "story.zjs");
    ASSERT_NE(story, 0);
    expectStatement(SCRslotRecord(story), 3, 0, 1);
    expectStatement(SCRslotRecord(story), 4, 0x8001, 2);
    expectStatement(SCRslotRecord(story), 23999, 5, 2);
    SCRfreeSlot(story);
  });
  EXPECT_FALSE(storyLoaded);
  EXPECT_TRUE(mainLoaded);
  EXPECT_EQ(PageScriptIds[7], 1u);
  EXPECT_EQ(PageScriptIds[3], 2u);
  EXPECT_EQ(PageScriptIds[4], 2u);
  EXPECT_EQ(PageScriptIds[23999], 2u);
  EXPECT_EQ(PageScriptIds[0], 0u);
}

TEST(PageIndexTest, AnOffsetThatDoesNotFitItsModuleIsAMissingPage) {
  ScriptOp ops[4] = {SCRmakeOperand(OpInt, 1), SCRmakeCommand(0, 1), SCRmakeOperand(OpInt, 2),
                     SCRmakeCommand(0, 1)};
  ScriptSlot slot{};
  slot.ops = ops;
  slot.opCount = 4;
  struct Case {
    uint32_t offset;
    int64_t op;
  } cases[] = {{0, 0}, {24, 3}, {32, -1}, {4, -1}, {20, -1}, {0xFFFFFFF8u, -1}, {0xFFFFFFFFu, -1}};
  for (const Case& c : cases) {
    PageCodeOffsets[10] = c.offset;
    EXPECT_EQ(PAGEstartOp(&slot, 10), c.op) << c.offset;
  }
  PageCodeOffsets[10] = 16;
  PageArgs[10] = 0x55;
  uint32_t word = 0;
  EXPECT_EQ(PAGElookup(reinterpret_cast<const uint8_t*>(ops), 10, &word), reinterpret_cast<const uint8_t*>(&ops[2]));
  EXPECT_EQ(word, 0x55u);
  EXPECT_EQ(PAGEstartOp(&slot, PageCount), -1);
  EXPECT_EQ(PAGEstartOp(nullptr, 10), -1);
}

}  // namespace
