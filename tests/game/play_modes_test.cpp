// The play-mode rule and the commands that read and change the play modes
// and the page mode word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/adventure/pages.h"
#include "play_fixture.h"
#include "shared/calllog.h"
#include "support/engine_fixture.h"

namespace {

struct ModeCase {
  uint32_t before, bits;
  int op;
  uint32_t after;
};

const std::vector<ModeCase> kModeCases = {
    {0x0, 0x1, 1, 0x1},
    {0x3, 0x1, 2, 0x2},
    {0xFF, 0x30, 3, 0x30},
    {0xFF, 0x30, 0, 0x30},
    // Skip: its request puts it in force and marks a mode switched on.
    {0x0, 0x400, 1, 0xC08},
    {0xC08, 0x400, 2, 0x8},
    // Automatic mode likewise.
    {0x0, 0x4000000, 1, 0xC000008},
    {0xC000008, 0x4000000, 2, 0x8},
    {0x0, 0x4000400, 3, 0xC000C08},
    // A mode in force without its request ends.
    {0x8000800, 0x1, 1, 0x1},
};

using PlayModesTest = EngineTest;

TEST_F(PlayModesTest, TheRuleForEveryOperation) {
  for (const ModeCase& c : kModeCases) {
    PlayModeFlags = c.before;
    CALLentries().clear();
    PAGEsetPlayMode(c.bits, c.op);
    EXPECT_EQ(PlayModeFlags, c.after) << std::hex << c.before << " " << c.bits << " " << c.op;
    // The input tests read the calls the key rules make.
    EXPECT_EQ(TESTcallsMatching({"PAGEsetPlayMode"}).size(), 1u);
  }
}

TEST_F(PlayModesTest, SkipCommandsAndThePageModeWord) {
  // The frame's input update drops bit 3 while no key is down, so the
  // script sees the flags without it.
  struct Case {
    uint32_t before;
    std::string script;
    int32_t reg100;
    uint32_t after;
    uint32_t modeWord;
  };
  const std::vector<Case> cases = {
      {0x1000100, "ISkipSet 0x400, 1\nISkipGet 100", 0x1000D08, 0x1000D08, 0},
      {0x1000D00, "ISkipSet 0x400, 2\nISkipGet 100", 0x1000100, 0x1000100, 0},
      {0x1000100, "ISkipSet 0x4000000, 3\nISkipGet 100", 0xC000008, 0xC000008, 0},
      {0x20, "ISkipGet 100\nISkipGet 5000", 0x20, 0x20, 0},
      {0x0, "IGblPageMode 0x20001", 0, 0, 0x20001},
      {0x0, "IGblPageMode -1", 0, 0, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    uint32_t flags = 0, word = 0;
    const ScriptRunResult r = TESTrunPlayScript(c.script, [&] { PlayModeFlags = c.before; }, [&] {
      flags = PlayModeFlags;
      word = PageModeWord;
    });
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(r.reg(100), static_cast<int32_t>(c.reg100)) << c.script;
    EXPECT_EQ(flags, c.after) << c.script;
    EXPECT_EQ(word, c.modeWord) << c.script;
  }
  // Re-displaying, they only take their arguments.
  uint32_t flags = 0, word = 0;
  const ScriptRunResult r = TESTrunPlayScript(
      "ISkipSet 0x400, 1\nISkipGet 100\nIGblPageMode 5", [] { TESTreplayInMain(false); }, [&] {
        flags = PlayModeFlags;
        word = PageModeWord;
      });
  EXPECT_EQ(r.reg(100), 0);
  EXPECT_EQ(flags, 0x2u);
  EXPECT_EQ(word, 0u);
}

}  // namespace
