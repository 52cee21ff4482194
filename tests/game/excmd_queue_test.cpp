// The system windows' request queue and table by operation, directly and
// through ExCmdCtrl in scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/adventure/excmd.h"
#include "game/adventure/syscmd.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"
#include "support/engine_fixture.h"
#include "support/script_harness.h"

namespace {

using Queue = std::vector<int32_t>;

// Writes the words straight into the queue, so a case starts from a known state without relying on
// the insert operation it may be testing. Nothing checks the length here: the caller must not pass
// more than the sixteen words the queue holds.
void setQueue(const Queue& q) {
  ExCmdQueue = {};
  for (int32_t w : q) ExCmdQueue.words[ExCmdQueue.count++] = w;
}
// Copies the counted words only, in queue order, for comparison with an expected vector.
Queue queued() { return {ExCmdQueue.words, ExCmdQueue.words + ExCmdQueue.count}; }

// Groups 1, 2, 1, 3.
const Queue Fixture = {0x101, 0x200, 0x102, 0x3F0};
// Sixteen words of group 4, 0x400 to 0x40F, the most the queue takes, so that any insertion has to
// drop a word.
Queue full() {
  Queue q;
  for (int i = 0; i < 16; ++i) q.push_back(0x400 + i);
  return q;
}

// The group is the second byte of a word, and -1 matches all groups. An index counts matches, not
// queue positions: in the fixture index 1 of group 1 is 0x102, though it stands at position 2. An
// index of at least the queue length means the last match, while a smaller one past the matches
// means none. So with four words and two matches, 9 finds 0x102 but 2 finds nothing and returns
// the count.
TEST(ExCmdQueueTest, OperationsByMatchAndIndex) {
  struct Case {
    const char* what;
    Queue before;
    int op, group, index;
    int32_t word, result;
    Queue after;
  };
  const Queue f = Fixture;
  // Expected result of inserting in front of a full queue: 0x4AA leads, the others move back and
  // 0x40F falls out.
  Queue fullFront = full();
  fullFront.insert(fullFront.begin(), 0x4AA);
  fullFront.pop_back();
  const Case cases[] = {
      {"count by group", f, 17, 1, 0, 0, 2, f},
      {"count all", f, 17, -1, 0, 0, 4, f},
      {"count none", f, 17, 5, 0, 0, 0, f},
      {"find the second", f, 18, 1, 1, 0, 0x102, f},
      {"find with -1: the first", f, 18, 1, -1, 0, 0x101, f},
      {"find with -2: no match, the count", f, 18, 1, -2, 0, 2, f},
      {"find past the queue: the last match", f, 18, 1, 9, 0, 0x102, f},
      {"find past the matches: the count", f, 18, 1, 2, 0, 2, f},
      {"find with no match at all", f, 18, 5, 9, 0, 0, f},
      {"insert before the second", f, 19, 1, 1, 0x1AA, 1, {0x101, 0x200, 0x1AA, 0x102, 0x3F0}},
      {"insert with -1: in front", f, 19, 1, -1, 0x1AA, 0, {0x1AA, 0x101, 0x200, 0x102, 0x3F0}},
      {"insert with -1 for any group", f, 19, -1, -1, 0x1AA, 0, {0x1AA, 0x101, 0x200, 0x102, 0x3F0}},
      {"insert past the queue: after the last match", f, 19, 1, 7, 0x1AA, 2, {0x101, 0x200, 0x102, 0x1AA, 0x3F0}},
      {"insert past the matches: at the end", f, 19, 1, 2, 0x1AA, 2, {0x101, 0x200, 0x102, 0x3F0, 0x1AA}},
      {"insert with no match appends", f, 19, 5, 0, 0x5AA, 0, {0x101, 0x200, 0x102, 0x3F0, 0x5AA}},
      {"insert into an empty queue", {}, 19, 1, 1, 0x1AA, 0, {0x1AA}},
      {"full queue, in front: the last word goes", full(), 19, -1, -1, 0x4AA, 0, fullFront},
      {"full queue, at the end: the new word goes", full(), 19, 5, 0, 0x5AA, 0, full()},
      {"full queue, after the last match at the end", full(), 19, 4, 99, 0x4AA, 16, full()},
      {"overwrite the first", f, 20, 1, 0, 0x1BB, 0, {0x1BB, 0x200, 0x102, 0x3F0}},
      {"overwrite past the queue: the last match", f, 20, 1, 5, 0x1BB, 2, {0x101, 0x200, 0x1BB, 0x3F0}},
      {"overwrite past the matches: nothing", f, 20, 1, 2, 0x1BB, 2, f},
      {"overwrite with no match", f, 20, 5, 9, 0x1BB, 0, f},
      {"remove by group", f, 21, 2, 0, 0, 0, {0x101, 0x102, 0x3F0}},
      {"remove past the queue: the last match", f, 21, 1, 9, 0, 2, {0x101, 0x200, 0x3F0}},
      {"remove past the matches: nothing", f, 21, 1, 3, 0, 2, f},
      {"remove with no match", f, 21, 5, 9, 0, 0, f},
      {"remove every match", f, 16, 1, 0, 0, 0, {0x200, 0x3F0}},
      {"remove everything", f, 16, -1, 0, 0, 0, {}},
      {"higher bits are part of the word", {0x7F0101}, 18, 1, 0, 0, 0x7F0101, {0x7F0101}},
  };
  for (const Case& c : cases) {
    setQueue(c.before);
    // The operation takes a pointer to its word, so each case passes a copy and the table stays
    // constant.
    int32_t word = c.word;
    // The result alone does not tell a change from none: overwriting returns 2 both for the last
    // match and for no match, so the queue is compared as well.
    EXPECT_EQ(SYSexCmd(c.op, c.group, c.index, &word), c.result) << c.what;
    EXPECT_EQ(queued(), c.after) << c.what;
  }
  ExCmdQueue = {};
}

// Covers the table of 16 groups with 16 entries of 32 words each, and the operation that zeroes
// table and queue together.
TEST(ExCmdQueueTest, TableCopyReadAndZero) {
  std::vector<int32_t> words(32);
  for (int i = 0; i < 32; ++i) words[static_cast<size_t>(i)] = 1000 + i;
  EXPECT_EQ(SYSexCmd(1, 3, 2, words.data()), 0);
  // Entry 2 begins at 2 * 32 = 64, so its word 5 is at 69 and holds 1000 + 5.
  EXPECT_EQ(ExCmdTable[3][64 + 5], 1005);
  struct Case {
    int group, entry;
    int32_t word, result;
  };
  // The first two read inside the entry, up to its last word 31. The others put word, entry or
  // group just outside its range and must give 0, not a neighbouring value.
  const Case reads[] = {{3, 2, 5, 1005}, {3, 2, 31, 1031}, {3, 2, 32, 0}, {3, 2, -1, 0},
                        {16, 2, 5, 0},   {3, 16, 5, 0},    {-1, 2, 5, 0}};
  for (const Case& c : reads) {
    int32_t w = c.word;
    EXPECT_EQ(SYSexCmd(2, c.group, c.entry, &w), c.result) << c.group << "," << c.entry << "," << c.word;
  }
  // A copy outside the table copies nothing.
  EXPECT_EQ(SYSexCmd(1, 16, 0, words.data()), 0);
  EXPECT_EQ(SYSexCmd(1, 0, -1, words.data()), 0);
  EXPECT_EQ(ExCmdTable[0][0], 0);
  setQueue(Fixture);
  // Operation 0 needs no word and is called with a null pointer. It clears the table entry written
  // above and the four queued words.
  EXPECT_EQ(SYSexCmd(0, 0, 0, nullptr), 0);
  EXPECT_EQ(ExCmdTable[3][64 + 5], 0);
  EXPECT_TRUE(queued().empty());
}

// Builds the 32 words as script arguments. The text starts with a comma so that it can follow
// directly after a command's other arguments.
std::string words32(int from) {
  std::string s;
  for (int i = 0; i < 32; ++i) s += ", " + std::to_string(from + i);
  return s;
}

// The first argument is the register for the result, so each command leaves its own in 300 to 317.
// Register 311 starts at 77 to show that an unknown operation really writes 0. The targets 5000
// and -1 are no registers; the commands after them must still work.
TEST(ExCmdCtrlTest, EveryOperationThroughScripts) {
  const std::string body =
      "ExCmdCtrl 300, 1, 2, 3" + words32(500) + "\n" +
      "ExCmdCtrl 301, 2, 2, 3, 5\n"
      "ExCmdCtrl 302, 2, 16, 3, 5\n"
      "ExCmdCtrl 303, 19, -1, -1, 0x205\n"
      "ExCmdCtrl 304, 19, -1, 9, 0x306\n"
      "ExCmdCtrl 305, 17, -1\n"
      "ExCmdCtrl 306, 18, 3, 0\n"
      "ExCmdCtrl 307, 20, 3, 0, 0x307\n"
      "ExCmdCtrl 308, 18, 3, 0\n"
      "ExCmdCtrl 309, 21, 2, 0\n"
      "ExCmdCtrl 310, 17, -1\n"
      "@311 = 77\nExCmdCtrl 311, 255\n"
      "ExCmdCtrl 5000, 17, -1\n"
      "ExCmdCtrl -1, 17, -1\n"
      "ExCmdCtrl 312, 16, -1\n"
      "ExCmdCtrl 313, 17, -1\n"
      "ExCmdCtrl 314, 19, -1, -1, 0x1F1\n"
      "ExCmdCtrl 315, 0\n"
      "ExCmdCtrl 316, 2, 2, 3, 5\n"
      "ExCmdCtrl 317, 17, -1\n";
  const ScriptRunResult r = TESTrunScript(":main\n" + body + ":idle\nWait 1000\nJump \"idle\"\n");
  ASSERT_TRUE(r.started) << r.logText();
  // In order from 300: word 5 of the copied entry is 505, the second insertion comes after one
  // word and returns 1, the count is then 2, and 0x306 is found, overwritten and found again as
  // 0x307. Removing group 2 leaves a count of 1.
  const int32_t want[] = {0, 505, 0, 0, 1, 2, 0x306, 0, 0x307, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 18; ++i) EXPECT_EQ(r.reg(300 + i), want[i]) << 300 + i;
  EXPECT_EQ(ExCmdQueue.count, 0);
}

// In this mode the commands must not touch registers or queue. The 1 in register 302 shows that
// their arguments were taken off properly and the script ran on past them.
TEST(ExCmdCtrlTest, ReDisplayOnlyConsumesTheArguments) {
  ScriptRunOptions o;
  o.afterStart = [] {
    PlayModeFlags |= 2;
    ReplayTask = MainTaskId;
  };
  const ScriptRunResult r = TESTrunScripts(
      {{"_system.zjs", ":main\n@300 = 9\nExCmdCtrl 300, 19, -1, -1, 0x1F1\nExCmdCtrl 301, 17, -1\n@302 = 1\n"}}, o);
  // Undone before the ASSERT, so a failed start does not leave the mode on for the tests that
  // follow.
  PlayModeFlags &= ~2u;
  ReplayTask = -1;
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(300), 9);
  EXPECT_EQ(r.reg(302), 1);
  EXPECT_EQ(ExCmdQueue.count, 0);
}

}  // namespace
