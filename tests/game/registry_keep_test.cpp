// The scenario file registry and the keep lists through their commands:
// stored ids, queries of every kind, resets and reuse, holes, duplicates,
// refused numbers and the surface log that a reset empties.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>
#include <string>

#include "game/adventure/file_registry.h"
#include "game/adventure/keep_lists.h"
#include "game/adventure/snapshot_block.h"
#include "platform/display/picture_load.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"
#include "platform/display/surfaces.h"
#include "support/picture_writer.h"
#include "support/script_harness.h"

namespace {

// Runs short scripts against the scenario file registry and the keep lists, then compares the
// registers and the global tables they leave behind. The helper wraps a body as the main task and
// adds an idle loop, so the task is still alive when the frames run out. Its optional hook seeds
// the tables before the script's statements run. Both kinds of table store an id plus one, so that
// 0 can mark a free slot. The tests with loads in flight or a re-display build their own script
// instead, because they need more frames or no idle loop.
ScriptRunResult run(const std::string& body, const std::function<void()>& afterStart = nullptr) {
  ScriptRunOptions o;
  if (afterStart) o.afterStart = afterStart;
  const ScriptRunResult r =
      TESTrunScripts({{"_system.zjs", ":main\n" + body + "\n:idle\nWait 1000\nJump \"idle\"\n"}}, o);
  EXPECT_TRUE(r.started) << r.logText();
  return r;
}

TEST(FileRegistryTest, StoredIdsNamesAndResets) {
  const std::string long40(40, 'n');
  // The sets fill slots 0-4 with 1, 5, 6, 5 and 10. IFileReset takes the stored id, so 5 frees the
  // two slots made by id 4 and leaves id 5, stored as 6. A reset of 0 matches no file. Slots 0, 2
  // and 4 remain, hence the count of 3.
  const ScriptRunResult r = run("IFileSet 0, \"bg01.bmp\"\nIFileSet 4, \"four\"\nIFileSet 5, \"five\"\n"
                                "IFileSet 4, \"dup\"\nIFileSet 9, \"" + long40 + "\"\n"
                                "IFileReset 5\nIFileReset 0\nIFileNum 100, 0");
  EXPECT_EQ(ScenarioFileIds[0], 1u);
  EXPECT_STREQ(PAGEfileName(1), "bg01.bmp");
  // 0 is the mark of a free slot, so it names no file even while free slots exist.
  EXPECT_EQ(PAGEfileName(0), nullptr);
  EXPECT_EQ(ScenarioFileIds[1], 0u);  // id 4, stored 5: freed by 5
  EXPECT_EQ(ScenarioFileIds[3], 0u);  // its duplicate too
  EXPECT_EQ(ScenarioFileIds[2], 6u);  // id 5 stays
  EXPECT_EQ(std::strlen(ScenarioFileNames[4]), 31u);
  EXPECT_EQ(r.reg(100), 3);
}

TEST(FileRegistryTest, QueriesOfEveryKind) {
  // A query mask has one byte per comparison (==, !=, >=, &) and one bit per value: 0x20000 is bit
  // 1 of the third byte, so it tests value 1 with >=. Operands stand at the position of their
  // value, which is why unused ones before them are filled with 0. When several bits are set, an
  // entry must pass each test: for 0x4000001, "a" passes with 6 & 2, while "c" fails with 4 & 2.
  const ScriptRunResult r = run(
      "IFileSet 1, \"a\", 1, 10, 6, 0, 0, 0, 0, 0, \"alpha\", \"x\"\n"
      "IFileSet 2, \"b\", 2, 20, 3, 0, 0, 0, 0, 0, \"beta\"\n"
      "IFileSet 3, \"c\", 1, 30, 4, 0, 0, 0, 0, 0, \"gamma\"\n"
      "IFileNum 100, 0\n"                       // everything
      "IFileNum 101, 0x1, 1\n"                  // value 0 == 1
      "IFileNum 102, 0x100, 1\n"                // value 0 != 1
      "IFileNum 103, 0x20000, 0, 20\n"          // value 1 >= 20
      "IFileNum 104, 0x4000000, 0, 0, 2\n"      // value 2 & 2
      "IFileNum 105, 0x4000001, 1, 0, 2\n"      // both
      "IFileVal 110, 1, 0x1, 1\n"               // second entry with value 0 == 1: "c"
      "@120 = 77\nIFileVal 120, 2, 0x1, 1\n"    // no third: nothing written
      "IFileVal 4996, 0, 0\n"                   // stops at 4999
      "IFileStr 130, 1, 0, 0x1, 1\n"
      "@140 = 55\nIFileStr 140, 0, 4, 0\n"      // no string 4
      "IFileStr 4998, 0, 0, 0\n"                // "alpha" needs two registers: fits
      "@4999 = 66\nIFileStr 4999, 1, 0, 0\n"    // "beta" needs two: skipped
      "IFileNum 5000, 0");
  EXPECT_EQ(r.reg(100), 3);
  EXPECT_EQ(r.reg(101), 2);
  EXPECT_EQ(r.reg(102), 1);
  EXPECT_EQ(r.reg(103), 2);
  EXPECT_EQ(r.reg(104), 2);
  EXPECT_EQ(r.reg(105), 1);
  EXPECT_EQ(r.reg(110), 1);
  EXPECT_EQ(r.reg(111), 30);
  EXPECT_EQ(r.reg(112), 4);
  EXPECT_EQ(r.reg(120), 77);
  EXPECT_EQ(r.regString(130), "gamma");
  EXPECT_EQ(r.reg(140), 55);
  EXPECT_EQ(r.reg(4996), 1);
  // Text is packed with its first character in the low byte. "alpha" takes six bytes with its end
  // mark, so it just fits in 4998 and 4999.
  EXPECT_EQ(r.reg(4998) & 0xFF, 'a');
  EXPECT_EQ(r.reg(4999), 66);  // "beta" would pass the end
  // The result is a table index, not an id, and the last argument counts matches from 0. One entry
  // has value 0 == 2, so asking for a second gives -1.
  EXPECT_EQ(PAGEfindFile(0x1, std::array<int32_t, 8>{2}.data(), 0), 1);
  EXPECT_EQ(PAGEfindFile(0x1, std::array<int32_t, 8>{2}.data(), 1), -1);
}

TEST(FileRegistryTest, AResetEntryKeepsItsValuesForTheNextFile) {
  // The reset frees the slots but clears no values. File 3 then takes slot 0 and gives one value,
  // so the other values and the strings are still those of file 1.
  const ScriptRunResult r = run("IFileSet 1, \"a\", 7, 8, 9, 0, 0, 0, 0, 0, \"s0\"\nIFileSet 2, \"b\"\n"
                                "IFileReset -1\nIFileNum 100, 0\nIFileSet 3, \"c\", 70\nIFileVal 101, 0, 0");
  EXPECT_EQ(r.reg(100), 0);
  EXPECT_EQ(r.reg(101), 70);  // given
  EXPECT_EQ(r.reg(102), 8);   // kept
  EXPECT_STREQ(ScenarioFileStrings[0][0], "s0");
  EXPECT_EQ(ScenarioFileIds[0], 4u);
}

TEST(FileRegistryTest, AFullTableTakesNothingMore) {
  const ScriptRunResult r = run("IFileSet 9, \"x\", 5\nIFileNum 100, 0", [] {
    // Any id other than 0 makes a slot taken, so file 9 finds no room and its value 5 is never
    // written.
    for (int i = 0; i < ScenarioFileCount; ++i) ScenarioFileIds[i] = 1000;
  });
  EXPECT_EQ(r.reg(100), ScenarioFileCount);
  EXPECT_EQ(ScenarioFileValues[0][0], 0);
}

TEST(KeepListsTest, HolesDuplicatesAndRefusedNumbers) {
  struct Case {
    const char* set;
    const char* reset;
    const int32_t* list;
    const int32_t* count;
    // The first number refused; limit - 1 is the last one accepted.
    int limit;
  };
  const Case cases[] = {
      {"ISurfSet", "ISurfReset", SurfRestoreList, &SurfRestoreCount, 1000},
      {"ISSurfSet", "ISSurfReset", SurfKeepList, &SurfKeepCount, 1000},
      {"IChrSet", "IChrReset", CellRestoreList, &CellRestoreCount, 1500},
      {"ISChrSet", "ISChrReset", CellKeepList, &CellKeepCount, 1500},
  };
  for (const Case& c : cases) {
    const std::string s = c.set, z = c.reset, top = std::to_string(c.limit - 1), over = std::to_string(c.limit);
    // Slots go 11, 12, 13; resetting 11 empties slot 1, which 13 refills as 14. The second 10
    // lands in slot 3, -1 and the limit are refused, and limit - 1 goes to slot 4. Resetting 10
    // then frees slots 0 and 3, and 99 matches nothing, which leaves three entries.
    run(s + " 10\n" + s + " 11\n" + s + " 12\n" + z + " 11\n" + s + " 13\n" + s + " 10\n" + s + " -1\n" + s + " " +
        over + "\n" + s + " " + top + "\n" + z + " 10\n" + z + " 99");
    EXPECT_EQ(c.list[0], 0) << c.set;  // both 10s freed
    EXPECT_EQ(c.list[1], 14) << c.set;  // the hole refilled
    EXPECT_EQ(c.list[2], 13) << c.set;
    EXPECT_EQ(c.list[3], 0) << c.set;
    EXPECT_EQ(c.list[4], c.limit) << c.set;
    EXPECT_EQ(*c.count, 3) << c.set;
    // Emptying a list twice must not take its count below 0.
    run(s + " 1\n" + s + " 2\n" + z + " -1\n" + z + " -1");
    EXPECT_EQ(*c.count, 0) << c.set;
    EXPECT_EQ(c.list[0] | c.list[1], 0) << c.set;
    std::string fill;
    // One number more than the list holds: the last is dropped, and the final slot keeps
    // SurfKeepEntries - 1, stored as SurfKeepEntries.
    for (int i = 0; i < SurfKeepEntries + 1; ++i) fill += s + " " + std::to_string(i) + "\n";
    run(fill);
    EXPECT_EQ(*c.count, SurfKeepEntries) << c.set;
    EXPECT_EQ(c.list[SurfKeepEntries - 1], SurfKeepEntries) << c.set;
  }
}

TEST(KeepListsTest, ASurfaceResetEmptiesTheEntryLog) {
  // The log is seeded before the script lists any surface, so the 2 left in the second count also
  // shows that ISurfSet keeps an entry's log. The file ids lie in one flat array, SurfRestoreDepth
  // per entry, so index SurfRestoreDepth is the second entry's first.
  run("ISurfSet 40\nISurfSet 41\nISurfReset 40", [] {
    SurfRestoreCounts[0] = 3;
    SurfRestoreCounts[1] = 2;
    SurfRestoreLog[0] = {1, 2, 3, 4, 5, 6};
    SurfRestoreFileIds[0] = 9;
    SurfRestoreFileIds[SurfRestoreDepth] = 8;
  });
  EXPECT_EQ(SurfRestoreList[0], 0);
  EXPECT_EQ(SurfRestoreList[1], 42);
  EXPECT_EQ(SurfRestoreCounts[0], 0u);
  EXPECT_EQ(SurfRestoreCounts[1], 2u);
  // An emptied log record is not all zero: its colour key goes back to 0xFFFFFF.
  EXPECT_EQ(SurfRestoreLog[0].colourKey, 0xFFFFFFu);
  EXPECT_EQ(SurfRestoreLog[0].word0 | SurfRestoreLog[0].flags, 0u);
  EXPECT_EQ(SurfRestoreFileIds[0], 0u);
  EXPECT_EQ(SurfRestoreFileIds[SurfRestoreDepth], 8u);
}

}  // namespace

namespace {

// The loader's thread reads the surface list and the registry when it
// publishes a background load; the commands change them with it paused.
TEST(KeepListsLoaderTest, ListsAndRegistryChangeWhileLoadsAreInFlight) {
  const std::vector<uint8_t> png = PNGTfromPixels(4, 2, std::vector<uint32_t>(8, 0xFF336699u));
  ScriptRunOptions o;
  o.frames = 30;
  // Surfaces are listed both before and after the loads start, and each pass empties the lists
  // after a one-frame wait, so a load can finish on either side of a change.
  const ScriptRunResult r = TESTrunScripts(
      {{"_system.zjs", ":main\nSAsyncCtrl 1, -1\n:loop\nISurfSet 5\nIFileSet 3, \"pic.png\"\n"
                       "LoadPic 5, \"pic\", 0x10000\nLoadPic 6, \"pic\", 0x10000\nISurfSet 6\nISSurfSet 6\n"
                       "Wait 1\nISurfReset -1\nIFileReset -1\nISSurfReset -1\nIFileSet 3, \"pic.png\"\n"
                       "@100 = @100 + 1\nJump \"loop\"\n"},
       {"Graph/pic.png", std::string(png.begin(), png.end())}},
      o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_GT(r.reg(100), 5);
  EXPECT_GE(SurfRestoreCount, 0);
  // Each pass lists two surfaces at most and then resets, so a larger count would mean that a
  // reset was lost.
  EXPECT_LE(SurfRestoreCount, 2);
}

}  // namespace

namespace {

// The capture copies the surface log and searches the registry while the
// loader publishes background loads into listed surfaces.
TEST(KeepListsLoaderTest, CapturesWhileLoadsAreInFlight) {
  const std::vector<uint8_t> png = PNGTfromPixels(4, 2, std::vector<uint32_t>(8, 0xFF336699u));
  ScriptRunOptions o;
  o.frames = 30;
  // Each capture must return 1, giving 30 over 30 frames, and must end as many loader pauses as it
  // began.
  int taken = 0, pausesLeft = 0;
  o.afterFrame = [&](int) {
    const int before = DXGLloaderPauses();
    taken += SAVtakeSnapshot();
    pausesLeft += DXGLloaderPauses() - before;
  };
  // The lists and the registry are filled once, before the loop, so the captures find listed
  // surfaces while new loads keep arriving.
  const ScriptRunResult r = TESTrunScripts(
      {{"_system.zjs", ":main\nSAsyncCtrl 1, -1\nISurfSet 5\nISurfSet 6\nIFileSet 3, \"pic.png\"\n:loop\n"
                       "LoadPic 5, \"pic\", 0x10000\nLoadPic 6, \"pic\", 0x10000\nWait 1\nJump \"loop\"\n"},
       {"Graph/pic.png", std::string(png.begin(), png.end())}},
      o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(taken, 30);
  EXPECT_EQ(pausesLeft, 0);
}

}  // namespace

namespace {

// A page re-display runs its statements again: the registry still takes
// them (it keeps no replay guard), while guarded commands stay quiet.
TEST(FileRegistryTest, RegistersDuringARedisplay) {
  ScriptRunOptions o;
  o.afterStart = [] {
    // Both are needed for the script to count as a re-display: the flag, and the task that is
    // being replayed.
    PlayModeFlags |= 0x2;
    ReplayTask = MainTaskId;
  };
  // No idle loop: a re-display skips its waits.
  const ScriptRunResult r =
      TESTrunScripts({{"_system.zjs", ":main\nIFileSet 7, \"bg07.bmp\", 3\nISurfSet 30\nIFileNum 100, 0\n"}}, o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(ScenarioFileIds[0], 8u);
  EXPECT_STREQ(PAGEfileName(8), "bg07.bmp");
  EXPECT_EQ(ScenarioFileValues[0][0], 3);
  EXPECT_EQ(SurfRestoreList[0], 0);  // guarded
  // A query that ran would have given 1, since the file was registered just before.
  EXPECT_EQ(r.reg(100), 0);          // guarded: no result
}

}  // namespace
