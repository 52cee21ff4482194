// MenuCtrl through scripts: definitions, strings and call targets, word
// arithmetic, the waiting tests, depth levels, item events, the pointer
// motions and the input generators.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/adventure/control_menu.h"
#include "platform/host/input_msgs.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "script/vm/cells.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"
#include "shared/registers.h"
#include "support/script_harness.h"

namespace {

// Appended to the scripts that go through run(). The loop keeps the main task alive after `body`
// has finished, and the wait is far longer than a test's frames.
const std::string Idle = "\n:idle\nWait 1000\nJump \"idle\"\n";

// The main script `body`, run for `frames`; `after` sees each frame.
ScriptRunResult run(const std::string& body, int frames = 1, std::function<void(int)> after = nullptr,
                    std::function<void()> start = nullptr) {
  // The live input is reset and the cursor put at 0,0 before `start` runs, so `start` can build on
  // a known state. The pointer test counts its steps from that 0.
  ScriptRunOptions o;
  o.frames = frames;
  o.afterStart = [start] {
    InputLive = InputLiveRec{};
    InputLive.focused = 1;
    INPsetCursorPos(0, 0);
    if (start) start();
  };
  o.afterFrame = after;
  ScriptRunResult r = TESTrunScripts({{"_system.zjs", ":main\n" + body + Idle}}, o);
  // EXPECT, not ASSERT: gtest's fatal checks return without a value, which a function returning a
  // result can't do.
  EXPECT_TRUE(r.started) << r.logText();
  return r;
}

// Reads a string out of a record's words. It stops at the first zero byte or after `bytes`, so a
// field filled to its end can't run into the next one.
std::string text(const int32_t* words, size_t bytes) {
  return std::string(reinterpret_cast<const char*>(words), strnlen(reinterpret_cast<const char*>(words), bytes));
}

TEST(MenuCtrlTest, DefinitionsStringsAndCallTargets) {
  const std::string longTitle = std::string(30, 'A') + "\x82\xa0";  // 32 bytes, the last character cut
  int32_t calledIn = -1;
  // Registers 300 and 301 start at 9, so a 0 in them later shows that the call wrote its result.
  // Item 64, menu 70 and call target 8 are just out of range.
  const ScriptRunResult r = run(
      "@300 = 9\nMenuCtrl 300, 2, 0, 11, 0x2, 40, 1, 2, 3, 4\n"
      "@301 = 9\nMenuCtrl 301, 2, 1, \"" + longTitle + "\"\n"
      "MenuCtrl 302, 2, 2, \"second line\"\n"
      "MenuCtrl 303, 2, 3, 1, \"called\"\n"
      "MenuCtrl 304, 2, 3, 8, \"nowhere\"\n"
      "MenuCtrl 305, 2, 0x1000, 3, 101, 0x2, 41, 5, 6, 7, 8\n"
      "MenuCtrl 306, 2, 0x1001, 3, \"item\"\n"
      "MenuCtrl 307, 2, 0x1002, 64, \"no such item\"\n"
      "MenuCtrl 308, 70, 0, 1, 1, 1, 0, 0, 0, 0\n"
      "MenuCtrl 309, 2, 0x10, 75, 0x810000, 1\n"  // call target 1, requested
      "Wait 1000\n"
      ":called\n@320 = 55\nWait 1000\n",
      3, [&](int f) {
        // Keeps the first frame in which the label's code had run; frames count from 0.
        if (calledIn < 0 && RegisterFile[320] == 55) calledIn = f;
      },
      [] { CELLcreate(40); });
  const int32_t* h = MENUheader(2);
  EXPECT_EQ(h[0], 2);
  EXPECT_EQ(h[1], 11);
  // The definition gave 0x2 and the defined bit makes it 0x3. The request added bits 16 and 23.
  // The mask leaves out bits 16-19, so the check is that bit 23 has been cleared.
  EXPECT_EQ(static_cast<uint32_t>(h[MenuFlagsWord]) & ~(0xFu << 16), 0x3u);  // defined; the request is gone
  EXPECT_EQ(h[MenuCellWord], 40);
  EXPECT_EQ(std::vector<int32_t>(h + 77, h + 81), (std::vector<int32_t>{1, 2, 3, 4}));
  // A terminator leaves 31 bytes of the 32, room for just half of the two-byte character, so it is
  // dropped whole and 30 letters stay.
  EXPECT_EQ(text(h + 2, 32), std::string(30, 'A'));
  EXPECT_EQ(text(h + 10, 260), "second line");
  EXPECT_EQ(text(h + MenuCallFileWord + 8, 32), "_system");
  EXPECT_EQ(text(h + MenuCallLabelWord + 16, 64), "called");
  // A file name takes 8 words and a label 16, so target 1 starts at those offsets. The other seven
  // must be empty, which also shows that the string for target 8 was not stored in one of them.
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(h[MenuCallFileWord + 8 * k] != 0, k == 1) << k;
  const int32_t* it = MENUitem(2, 3);
  EXPECT_EQ(std::vector<int32_t>({it[0], it[1], it[ItemFlagsWord], it[ItemCellWord], it[80], it[83]}),
            (std::vector<int32_t>{3, 101, 3, 41, 5, 8}));
  EXPECT_EQ(text(it + 2, 32), "item");
  // Every result: 0 for the definitions and strings, the new flags word.
  const int32_t want[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x810003};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r.reg(300 + i), want[i]) << 300 + i;
  // The call ran the menu cell's task from the label in the next frame.
  EXPECT_EQ(calledIn, 1);
}

TEST(MenuCtrlTest, WordArithmeticAndStores) {
  struct Case {
    int32_t start, operand, code, result;
  };
  // Division truncates toward zero (-7 / 2 = -3), and a zero divisor gives 0, as does INT32_MIN /
  // -1, which has no 32-bit result. Code 0x22 wraps: 65536 * 65536 keeps the low 32 bits, 0. Code
  // 0x23 divides unsigned: -2 is 0xFFFFFFFE, and half of that is 0x7FFFFFFF. The unknown code 99
  // leaves the start value.
  const Case cases[] = {
      {5, 9, 0, 9},          {5, 10, 1, 15},        {15, 5, 2, 10},       {15, 6, 3, 6},
      {15, 5, 4, 10},        {5, -7, 0x10, -2},     {5, 7, 0x11, -2},     {-3, 7, 0x12, -21},
      {65536, 65536, 0x22, 0}, {-7, 2, 0x13, -3},  {7, 0, 0x13, 0},      {INT32_MIN, -1, 0x13, 0},
      {-7, 2, 0x14, -1},     {7, 0, 0x14, 0},       {-2, 2, 0x23, 0x7FFFFFFF}, {7, 0, 0x23, 0},
      {5, 9, 99, 5},
  };
  std::string body;
  int n = 0;
  for (const Case& c : cases) {
    // Code 0x11 stores the start value afresh, so a case does not depend on the one before; 0x10
    // then combines it with the operand and reports to register 400 + n.
    body += "MenuCtrl -1, 4, 0x11, 76, 1, " + std::to_string(c.start) + "\n";
    body += "MenuCtrl " + std::to_string(400 + n) + ", 4, 0x10, 76, " + std::to_string(c.operand) + ", " +
            std::to_string(c.code) + "\n";
    ++n;
  }
  // Stores: the count is cut to the values given and to the record.
  body +=
      "MenuCtrl -1, 4, 0x11, 280, 9, 1, 2, 3\n"
      "MenuCtrl -1, 4, 0x11, 283, 3, 7, 8, 9\n"
      "MenuCtrl -1, 4, 0x1011, 5, 497, 3, 1, 2, 3\n"
      "MenuCtrl 600, 4, 0x10, 285, 1, 0\n"
      "MenuCtrl 601, 4, 0x1010, 5, 499, 1, 0\n"
      "MenuCtrl 602, 4, 0x1010, 64, 0, 1, 0\n"
      "MenuCtrl -1, 4, 0x1011, 2, 96, 1, 5\n"
      "MenuCtrl 603, 4, 0x1010, 2, 96, 3, 0x10\n";
  const ScriptRunResult r = run(body);
  for (int i = 0; i < n; ++i) EXPECT_EQ(r.reg(400 + i), cases[i].result) << "case " << i;
  const int32_t* h = MENUheader(4);
  // The first store asks for 9 words but gives 3, filling 280-282. The second gives 3 from 283,
  // but the header ends at 284, so the 9 is dropped.
  EXPECT_EQ(std::vector<int32_t>(h + 280, h + 285), (std::vector<int32_t>{1, 2, 3, 7, 8}));
  EXPECT_EQ(MENUitem(4, 0)[0], 0);  // word 285 is item 0's: never written
  EXPECT_EQ(MENUitem(4, 5)[497], 1);
  EXPECT_EQ(MENUitem(4, 5)[498], 2);
  // Item 5 ends at word 498, so the third value of the store at 497 must not turn up in the next
  // item.
  EXPECT_EQ(MENUitem(4, 6)[0], 0);
  // Out of the record: read as 0, the new value reported but not stored.
  EXPECT_EQ(r.reg(600), 1);
  EXPECT_EQ(r.reg(601), 1);
  // A bad item number gives plain 0, unlike a bad word number, where the new value 1 is still
  // reported.
  EXPECT_EQ(r.reg(602), 0);
  EXPECT_EQ(r.reg(603), 8);
  // The last word operation in range: 5 was stored, adding 3 gives 8, and 8 is both reported and
  // kept.
  EXPECT_EQ(MENUitem(4, 2)[96], 8);
}

TEST(MenuCtrlTest, WaitingTestsReadTheirArgumentsAgain) {
  // 0x1013 waits while the item is disabled; 0x12 re-reads the word number
  // from register 330, which changes after frame 2.
  int32_t wentOn = -1, tested = -1;
  // Item 0 starts with flags 0x22, so bit 5 disables it. Word 77 holds 5 while word 76 is not set
  // by this script, so the second test can hold only once register 330 names 77.
  const ScriptRunResult r = run(
      "MenuCtrl -1, 1, 0, 0, 0x2, 0, 0, 0, 0, 0\n"
      "MenuCtrl -1, 1, 0x1000, 0, 2, 0x22, 0, 0, 0, 0, 0\n"
      "MenuCtrl -1, 1, 0x11, 77, 1, 5\n"
      "@330 = 76\n"
      "MenuCtrl 331, 1, 0x1013, 0, 1, -1\n@332 = 1\n"
      "MenuCtrl 333, 1, 0x12, @330, 0, 0x10, 0xF1\n@334 = 1\n",
      8, [&](int f) {
        // The hook runs after the scripts of frame 2, so the waiting call first sees the item
        // enabled in frame 3. The register change after frame 5 is likewise seen in frame 6.
        if (f == 2) MENUitem(1, 0)[ItemFlagsWord] &= ~(1 << 5);
        if (wentOn < 0 && RegisterFile[332] == 1) wentOn = f;
        if (f == 5) RegisterFile[330] = 77;
        if (tested < 0 && RegisterFile[334] == 1) tested = f;
      });
  EXPECT_EQ(wentOn, 3);
  EXPECT_EQ(r.reg(331), 1);
  EXPECT_EQ(tested, 6);
  EXPECT_EQ(r.reg(333), 1);
}

TEST(MenuCtrlTest, MenuAndItemTestsWaitUntilTheyHold) {
  struct Case {
    uint32_t menuFlags, itemFlags;
    bool menuHidden, itemHidden;
    int32_t t, u, menuResult, itemResult;
  };
  // `t` asks for enabled (1) or disabled (0), `u` for visible (1) or hidden (0), and -1 ignores
  // that half. An item takes on its menu's state: with menu flags 0x23 the item with flags 0x3
  // also counts as disabled. Flags without bit 0 count as hidden, and without bit 1 as disabled.
  const Case cases[] = {
      {0x3, 0x3, false, false, 1, 1, 1, 1},   {0x3, 0x3, false, false, 0, -1, 0, 0},
      {0x23, 0x3, false, false, 0, -1, 1, 1}, {0x3, 0x23, false, false, 1, -1, 1, 0},
      {0x3, 0x3, true, false, -1, 0, 1, 1},   {0x3, 0x3, false, true, -1, 1, 1, 0},
      {0x0, 0x3, false, false, -1, 0, 1, 1},  {0x1, 0x1, false, false, 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    // The words are stored directly because a definition sets the defined bit itself, which would
    // rule out the case with flags 0, and the hidden bit is in the state word.
    const std::string set = "MenuCtrl -1, 0, 0x11, 75, 1, " + std::to_string(c.menuFlags) +
                            "\nMenuCtrl -1, 0, 0x11, 81, 1, " + std::to_string(c.menuHidden ? 1 << 22 : 0) +
                            "\nMenuCtrl -1, 0, 0x1011, 0, 74, 1, " + std::to_string(c.itemFlags) +
                            "\nMenuCtrl -1, 0, 0x1011, 0, 84, 1, " + std::to_string(c.itemHidden ? 1 << 22 : 0) + "\n";
    const std::string tu = std::to_string(c.t) + ", " + std::to_string(c.u);
    // Menu and item get separate runs, since a test that doesn't hold blocks whatever follows it.
    // The 7 shows that a waiting call still writes its 0.
    const ScriptRunResult menu = run(set + "@400 = 7\nMenuCtrl 400, 0, 0x13, " + tu + "\n@401 = 1\n");
    EXPECT_EQ(menu.reg(400), c.menuResult) << c.menuFlags << " " << tu;
    EXPECT_EQ(menu.reg(401), c.menuResult) << c.menuFlags << " " << tu;  // went on only when it held
    const ScriptRunResult item = run(set + "@400 = 7\nMenuCtrl 400, 0, 0x1013, 0, " + tu + "\n@401 = 1\n");
    EXPECT_EQ(item.reg(400), c.itemResult) << c.itemFlags << " " << tu;
    EXPECT_EQ(item.reg(401), c.itemResult) << c.itemFlags << " " << tu;
  }
}

TEST(MenuCtrlTest, DepthLevelsFreezeAndThaw) {
  // Menus 0-3 with word 1 at 3, 6, 9 and 100; menu 5 is not defined.
  std::string body;
  const int32_t values[] = {3, 6, 9, 100};
  for (int m = 0; m < 4; ++m) body += "MenuCtrl -1, " + std::to_string(m) + ", 0, " + std::to_string(values[m]) + ", 0, 0, 0, 0, 0, 0\n";
  // Storing word 1 alone leaves the defined bit off, so menu 5 must stay at level 0 although 50
  // passes the comparisons below.
  body += "MenuCtrl -1, 5, 0x11, 1, 1, 50\n";
  body += "MenuCtrl 300, 0, 0x18, 1, 1, 5, 0xF2\n";  // freezes 1, 2 and 3
  const ScriptRunResult frozen = run(body);
  // The level is in bits 8-11 of the flags word, hence the limit of 15.
  auto levels = [] {
    std::vector<int> out;
    for (int m : {0, 1, 2, 3, 5}) out.push_back((MENUheader(m)[MenuFlagsWord] >> 8) & 0xF);
    return out;
  };
  EXPECT_EQ(levels(), (std::vector<int>{0, 1, 1, 1, 0}));
  EXPECT_EQ(frozen.reg(300), 0);
  // Menus 1 and 2 (6 and 9) go back to 0; menu 3 holds 100 and stays frozen.
  run(body + "MenuCtrl -1, 0, 0x18, -1, 1, 99, 0\n");  // thaws every menu with word 1 <= 99
  EXPECT_EQ(levels(), (std::vector<int>{0, 0, 0, 1, 0}));
  std::string many = body;
  for (int i = 0; i < 20; ++i) many += "MenuCtrl -1, 0, 0x18, 1, 1, 0, 7\n";  // any other comparison: always
  // Twenty raises bring all four to 15. Mode 0 then takes menus 0 and 1 (3 and 6) to 14. The last
  // call raises those whose word 1 has bit 4 set: 6 and 100 do, 3 and 9 don't, so menu 1 returns
  // to 15 and menu 3 is already at the limit.
  run(many + "MenuCtrl -1, 0, 0x18, 0, 1, 6, 0\nMenuCtrl -1, 0, 0x18, 1, 1, 4, 1\n");
  // At most 15; mode 0 lowers those with word 1 <= 6; comparison 1 tests bits.
  EXPECT_EQ(levels(), (std::vector<int>{14, 15, 15, 15, 0}));
}

TEST(MenuCtrlTest, PointerMotionGeneratorsAndInputWaits) {
  std::vector<int> xs;
  int32_t arrived = -1, strokeDone = -1, released = -1;
  // The script runs in stages, held apart by its waits: 0x2012 for the pointer's arrival, 0x2022
  // for the generated stroke, 0x203F for a real key. Input is frozen for the stroke and freed
  // again before the last wait.
  const ScriptRunResult r = run(
      "MenuCtrl 300, 0, 0x2000, 1, 0\n"
      "MenuCtrl 301, 0, 0x2010, 1, 100, 0, 4\n"
      "MenuCtrl 302, 0, 0x2011, 2, 0\nMenuCtrl 303, 0, 0x2011, 3, 1\nMenuCtrl 304, 0, 0x2011, 0, 0\n"
      "MenuCtrl 305, 0, 0x2011, 9, 0\n"
      "MenuCtrl 306, 0, 0x2012\n@307 = 1\n"
      "MenuCtrl -1, 0, 0x2000, 0, 1\n"
      "MenuCtrl 308, 0, 0x2020, 0x1F, -1, 0x10, 2, 5, 3, 0, 0, 0, 0\n"
      "MenuCtrl 309, 0, 0x2021, 1, 0, 0\nMenuCtrl 310, 0, 0x2021, 2, 2, 4\nMenuCtrl 311, 0, 0x2021, 2, 16, 4\n"
      "MenuCtrl 312, 0, 0x2021, 0, 0, 0\nMenuCtrl 313, 0, 0x2021, 2, 0, 9\n"
      "MenuCtrl 314, 0, 0x2022\n@315 = 1\n"
      "MenuCtrl -1, 0, 0x2000, 0, 0\n"
      "MenuCtrl 316, 0, 0x203F\n@317 = 1\n",
      30,
      [&](int f) {
        if (f < 5) xs.push_back(InputState.mouseX);
        if (arrived < 0 && RegisterFile[307] == 1) arrived = f;
        if (strokeDone < 0 && RegisterFile[315] == 1) strokeDone = f;
        // The key goes in as host messages, after frames 20 and 22. The wait has been running
        // since frame 14, so having no key down is not enough to end it; the release is seen in
        // frame 23.
        if (f == 20) INPtakeMessage(HOSTkeyMsg(40, HOSTscancodeVirtualKey(40), true, false, false));
        if (f == 22) INPtakeMessage(HOSTkeyMsg(40, HOSTscancodeVirtualKey(40), false, false, false));
        if (released < 0 && RegisterFile[317] == 1) released = f;
      });
  EXPECT_EQ(xs, (std::vector<int>{25, 50, 75, 100, 100}));
  EXPECT_EQ(arrived, 5);  // done in the fifth update, seen by the script in the frame after
  // The motion's fields read back: target x 100, 4 steps, kind 1. Field number 9 does not exist
  // and gives 0.
  const int32_t want[] = {0, 0, 100, 4, 1, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.reg(300 + i), want[i]) << 300 + i;
  EXPECT_EQ(r.reg(309), 0x10);
  EXPECT_EQ(r.reg(310), 3);  // generator 2 is on for D - d0 = 3 frames
  EXPECT_EQ(r.reg(311), 0);
  EXPECT_EQ(r.reg(312), 0x1F);
  EXPECT_EQ(r.reg(313), 0);
  // The release generator finishes last, in the ninth frozen update; the
  // first is in the frame of the set-up, after the scripts.
  EXPECT_EQ(strokeDone, arrived + 9);
  EXPECT_EQ(released, 23);
  // Pointer mode sets the top bit of this word; it must be gone once the script has switched the
  // mode off.
  EXPECT_EQ(static_cast<uint32_t>(InputState.keyMouse) >> 31, 0u);
}

TEST(MenuCtrlTest, OtherCodesEventsAndTheWholeTable) {
  // Code 99 serves as a plain read, as it leaves the value alone. Event 0x14 finds word 80 already
  // at its limit of 10: it is known, so it gives 1, but state word 84 stays 0. Code 0xFFFF comes
  // last because it clears the table; item 2's kind then reads 0 instead of 2.
  const ScriptRunResult r = run(
      "MenuCtrl 300, 5, 0x77\nMenuCtrl 301, 70, 0x77\nMenuCtrl 302, 5, 0x2033\n"
      "MenuCtrl -1, 5, 0x1000, 2, 2, 0, 0, 0, 0, 0, 0\n"
      "MenuCtrl 303, 5, 0x1100, 2, 0xF3, 320, 42\nMenuCtrl 304, 5, 0x1100, 2, 0x77\nMenuCtrl 305, 5, 0x1100, 64, 1\n"
      "MenuCtrl -1, 5, 0x1011, 2, 80, 1, 10\nMenuCtrl 306, 5, 0x1100, 2, 0x14, 10\n"
      "MenuCtrl 307, 5, 0x1010, 2, 84, 0, 99\n"
      "@308 = 9\nMenuCtrl 308, 5, 0xFFFF\nMenuCtrl 309, 5, 0x1010, 2, 1, 0, 99\n");
  const int32_t want[] = {5, 0, 0, 1, 0, 0, 1, 0, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(r.reg(300 + i), want[i]) << 300 + i;
  EXPECT_EQ(r.reg(320), 42);
}

// The arguments must still be read, or the script would go on from the wrong place. Register 300
// keeps its 9, menu 3 stays undefined, and the 0x2012 wait does not hold the script up.
TEST(MenuCtrlTest, ReDisplayOnlyConsumesTheArguments) {
  ScriptRunOptions o;
  o.afterStart = [] {
    PlayModeFlags |= 2;
    ReplayTask = MainTaskId;
  };
  const ScriptRunResult r = TESTrunScripts(
      {{"_system.zjs", ":main\n@300 = 9\nMenuCtrl 300, 3, 0, 1, 2, 3, 4, 5, 6, 7\nMenuCtrl 301, 3, 0x2012\n@302 = 1\n"}}, o);
  // These globals outlive the run, so they are put back before the ASSERT, which could leave the
  // test early and pass the re-display state on to later tests.
  PlayModeFlags &= ~2u;
  ReplayTask = -1;
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(300), 9);
  EXPECT_EQ(r.reg(302), 1);
  EXPECT_EQ(MENUheader(3)[MenuFlagsWord], 0);
}

}  // namespace
