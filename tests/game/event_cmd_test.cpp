// EvtCtrl through compiled scripts, one test per group of sub-codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar_fixture.h"
#include "game/simulation/commands.h"
#include "game/simulation/events.h"
#include "script/vm/vm.h"
#include "shared/fast_random.h"
#include "shared/play_mode.h"
#include "support/script_harness.h"

namespace {

// State written into FastRandomState once a script has started. Tests replay RNDfast from the same
// state to work out the expected draws, and compare the generator with it to show that a sub-code
// drew only from a copy.
constexpr uint32_t FixedState = 0x2468ACE1u;

// Wraps body into a main script and runs it. The schedule lists are globals that outlive a run, so
// 0x10 with -1 empties them before body adds anything. The generator state is set in afterStart,
// so draws made during startup cannot shift the results. The idle loop keeps the script alive
// after body. With an empty schedule no plan file is added to the sources. A failed start is only
// an EXPECT, so the caller's checks still run.
ScriptRunResult run(const std::string& body, const std::string& schedule = "") {
  ScriptRunOptions o;
  o.afterStart = [] { FastRandomState = FixedState; };
  ScriptSources sources = {{"_system.zjs", ":main\nEvtCtrl 0x10, -1\nEvtCtrl 0\n" + body +
                                               "\n:idle\nWait 1000\nJump \"idle\"\n"}};
  if (!schedule.empty()) sources["Dat/AS_PlanS"] = schedule;
  const ScriptRunResult r = TESTrunScripts(sources, o);
  EXPECT_TRUE(r.started) << r.logText();
  return r;
}

// "EvtCtrl 4" for an event: name, id, then enable, list, sort, place,
// category, limit, lifetime, pass-through, chance, icon room, 3 weights.
std::string defineEvent(const std::string& name, int id, const std::vector<int>& values) {
  // The values go out in the order given, so a caller has to keep to the argument order above; a
  // shorter vector simply yields a command with fewer arguments.
  std::string s = "EvtCtrl 4, \"" + name + "\", " + std::to_string(id);
  for (int v : values) s += ", " + std::to_string(v);
  return s + "\n";
}

// Copies just the counted entries of a list, so whatever lies behind the count does not take part
// in a comparison.
std::vector<int32_t> listRows(int list) {
  return std::vector<int32_t>(EvtSchedule.rows[list], EvtSchedule.rows[list] + EvtSchedule.counts[list]);
}

// Each table gets one definition more than it holds, and then an entry already there is defined
// again. That shows both that the surplus is refused and that a known id is updated in place even
// when its table is full.
TEST(EvtCtrlCommand, DefinitionTablesFillAndRedefine) {
  std::string body;
  // Seventeen ids for sixteen entries: the last is dropped and count stays 16.
  for (int id = 1; id <= 17; ++id) body += "EvtCtrl 1, " + std::to_string(id) + ", \"pair" + std::to_string(id) + "\"\n";
  // Sub-code 2 takes an id, a row 0 or 1, then frame and duration pairs, so 7, 8, -1, 2 fills
  // slots 0 and 1 of row 1. Row 2 does not exist and id 99 was not defined, so the last two
  // commands change nothing.
  body += "EvtCtrl 1, 3, \"again\"\nEvtCtrl 2, 3, 1, 7, 8, -1, 2\nEvtCtrl 2, 3, 2, 9, 9\nEvtCtrl 2, 99, 0, 1, 1\n";
  for (int id = 1; id <= 129; ++id) body += "EvtCtrl 3, " + std::to_string(id) + ", \"place\", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12\n";
  body += "EvtCtrl 3, 5, \"" + std::string(40, 'p') + "\", 0\n";
  // The loop runs for @300 from 0 to 1024, which defines ids 1000 to 2024. Id 1000 + 1023 = 2023
  // takes the last row, and 2024 finds the table full.
  body += "@300 = 0\n:def\n@301 = @300 + 1000\nEvtCtrl 4, \"event\", @301, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n"
          "@300 = @300 + 1\nIf @300 < 1025, \"def\"\n";
  body += defineEvent("\x8c\xb3\x93\xfa" + std::string(28, 'e') + "\x93\xfa", 1000, {-1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
  // 0x21 reads the row named by register 521 into the registers listed before it; an argument of
  // -1 skips that output. The three last arguments are the pick, the row and the seed.
  body += "@521 = 0\nEvtCtrl 0x21, 500, 510, 511, 512, 513, 514, 515, 516, 517, 518, 519, -1, 521, -1\n";
  body += "@531 = 1023\nEvtCtrl 0x21, -1, 530, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 531, -1\n";
  // Row 1024 is one past the table: the row register comes back as -1 and the id output reads 0.
  body += "@541 = 1024\nEvtCtrl 0x21, -1, 540, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 541, -1\n";
  const ScriptRunResult r = run(body);
  EXPECT_EQ(EvtPairTable.count, 16);
  EXPECT_STREQ(EvtPairTable.entries[2].name, "again");
  EXPECT_EQ(EvtPairTable.entries[2].rows[1][0].frame, 7);
  EXPECT_EQ(EvtPairTable.entries[2].rows[1][1].frame, -1);
  EXPECT_EQ(EvtPairTable.entries[2].rows[1][1].duration, 2);
  EXPECT_EQ(EvtPairTable.entries[2].rows[0][0].frame, 0);  // pair row 2 is no row
  EXPECT_EQ(EvtParamTable.count, 128);
  EXPECT_EQ(std::string(EvtParamTable.entries[4].name), std::string(31, 'p'));
  EXPECT_EQ(EvtParamTable.entries[4].values[0], 0);
  EXPECT_EQ(EvtParamTable.entries[3].values[11], 12);
  EXPECT_EQ(EvtDefTable.count, 1024);
  // The name is cut to 31 bytes between characters; the redefinition kept row 0.
  EXPECT_EQ(r.regString(500), "\x8c\xb3\x93\xfa" + std::string(27, 'e'));
  // These ten outputs leave out limit, lifetime, chance and icon room, which is why 6, 7, 9 and 10
  // are missing from the expected values. Limit and chance are therefore checked in the table
  // itself.
  const std::vector<int32_t> fields = {r.reg(510), r.reg(511), r.reg(512), r.reg(513), r.reg(514),
                                       r.reg(515), r.reg(516), r.reg(517), r.reg(518), r.reg(519)};
  EXPECT_EQ(fields, (std::vector<int32_t>{1000, -1, 2, 3, 4, 5, 8, 11, 12, 13}));
  EXPECT_EQ(EvtDefTable.entries[0].limit, 6);
  EXPECT_EQ(EvtDefTable.entries[0].chance, 9);
  EXPECT_EQ(r.reg(530), 2023);
  EXPECT_EQ(r.reg(531), 1023);
  EXPECT_EQ(r.reg(541), -1);
  EXPECT_EQ(r.reg(540), 0);
}

// Sort keys are 10, 20, 20 and 30, so rows 1 and 2 tie. With a chance of 0 no daily step adds
// these events by itself, and the lists hold only what the script puts there.
std::string fourEvents() {
  // rows 0-3: lifetime 0, 1, 5, 0; categories 7, 7, 8, 70
  return defineEvent("zero", 100, {-1, 0, 10, 0, 7, -1, 0, 0, 0, 0, 0, 0, 0}) +
         defineEvent("one", 101, {-1, 0, 20, 0, 7, -1, 1, 0, 0, 0, 0, 0, 0}) +
         defineEvent("two", 102, {-1, 0, 20, 0, 8, -1, 5, 0, 0, 0, 0, 0, 0}) +
         defineEvent("three", 103, {-1, 0, 30, 0, 70, -1, 0, 0, 0, 0, 0, 0, 0});
}

// One script builds the lists, and later runs repeat it with a few commands appended, so every
// part starts from the same contents: list 1 holds rows 3, 0, 1, 2, 2 and list 3 holds row 2.
TEST(EvtCtrlCommand, ListsCapInsertRemoveAndFind) {
  std::string body = fourEvents();
  for (int k = 0; k < 16; ++k) body += "EvtCtrl 0x18, 0, 1\n";
  body += "EvtCtrl 0x18, 0, 0\nEvtCtrl 0x18, 5, 1\nEvtCtrl 0x18, 4, 4\n";  // row 0, list 5, row 4: nothing
  // List 1 grows as follows: 0x18 appends row 1, 0x19 appends id 102 (row 2), 0x1c puts row 3 in
  // front, position 9 lies past the end and so appends row 2, and 0x1d puts id 100 (row 0) at
  // position 1. Position 16 is refused. The repeated 0x16 calls continue from the list and
  // position left in registers 610 and 611, which is why each result is copied away before the
  // next call.
  body += R"(EvtCtrl 0x18, 1, 1
EvtCtrl 0x19, 1, 102
EvtCtrl 0x1c, 1, 0, 3
EvtCtrl 0x1c, 1, 9, 2
EvtCtrl 0x1d, 1, 1, 100
EvtCtrl 0x1c, 1, 16, 2
EvtCtrl 0x15, 600, 1, 0
EvtCtrl 0x15, 601, 1, 4
EvtCtrl 0x18, 3, 2
@610 = -1
@611 = -1
EvtCtrl 0x16, 610, 611, 2
@612 = @610
@613 = @611
EvtCtrl 0x16, 610, 611, 2
@614 = @610
@615 = @611
EvtCtrl 0x16, 610, 611, 2
@616 = @610
@617 = @611
EvtCtrl 0x16, 610, 611, 2
@620 = -1
@621 = -1
EvtCtrl 0x17, 620, 621, 103
EvtCtrl 0x32, 630, 1
EvtCtrl 0x32, 631, 2
EvtCtrl 0x20, 640, 0
)";
  const ScriptRunResult r = run(body);
  EXPECT_EQ(EvtSchedule.counts[0], 15);  // an addition to 15 entries is refused
  // Counters are kept per list and category; the fifteen entries are all row 1, whose category is
  // 7.
  EXPECT_EQ(EvtSchedule.counters[0][7], 15);
  EXPECT_EQ(listRows(1), (std::vector<int32_t>{3, 0, 1, 2, 2}));
  // Each entry starts with the lifetime of its event, and inserting moves these values along with
  // the rows: rows 3, 0, 1, 2, 2 give 0, 0, 1, 5, 5.
  EXPECT_EQ(std::vector<int32_t>(EvtSchedule.values[1], EvtSchedule.values[1] + 5), (std::vector<int32_t>{0, 0, 1, 5, 5}));
  EXPECT_EQ(EvtSchedule.counts[4], 0);
  EXPECT_EQ(r.reg(600), 3);
  EXPECT_EQ(r.reg(601), 2);
  const std::vector<int32_t> cursors = {r.reg(612), r.reg(613), r.reg(614), r.reg(615),
                                        r.reg(616), r.reg(617), r.reg(610), r.reg(611)};
  // Row 2 is found at list 1 position 3, list 1 position 4 and list 3 position 0. The search after
  // the last match sets both registers to -1, which is also the value that starts a new search.
  EXPECT_EQ(cursors, (std::vector<int32_t>{1, 3, 1, 4, 3, 0, -1, -1}));
  EXPECT_EQ(r.reg(620), 1);
  EXPECT_EQ(r.reg(621), 0);
  EXPECT_EQ(r.reg(630), 3);
  // List 2 is empty, and 0x32 answers -1 instead of a row.
  EXPECT_EQ(r.reg(631), -1);
  EXPECT_EQ(static_cast<uint32_t>(r.reg(640)), FixedState);

  // Removal keeps the counters of what stays.
  const ScriptRunResult r2 = run(body + R"(EvtCtrl 0x11, 1, 0
EvtCtrl 0x11, 1, 9
EvtCtrl 0x13, 102
EvtCtrl 0x12, 1
EvtCtrl 0x10, 0
)");
  EXPECT_EQ(listRows(1), (std::vector<int32_t>{0}));
  EXPECT_EQ(EvtSchedule.counters[1][7], 1);
  EXPECT_EQ(EvtSchedule.counters[1][8], 0);
  // The slot behind the last entry is zeroed on removal and does not keep the old row.
  EXPECT_EQ(EvtSchedule.rows[1][1], 0);
  EXPECT_EQ(EvtSchedule.counts[3], 0);
  EXPECT_EQ(EvtSchedule.counts[0], 0);
  EXPECT_EQ(EvtSchedule.counters[0][7], 0);

  // A tick expires a value of 1 and keeps 0; the rest count down.
  run(body + "EvtCtrl 0x30, -1, 1\n");
  EXPECT_EQ(listRows(1), (std::vector<int32_t>{3, 0, 2, 2}));
  EXPECT_EQ(std::vector<int32_t>(EvtSchedule.values[1], EvtSchedule.values[1] + 4), (std::vector<int32_t>{0, 0, 4, 4}));
  // The expired row 1 also gives back its place in the category 7 counter, leaving row 0 as the
  // one entry counted.
  EXPECT_EQ(EvtSchedule.counters[1][7], 1);
  EXPECT_EQ(EvtSchedule.counts[0], 0);  // fifteen entries of value 1

  // Sorting by key, ties in row order; then the first entry goes.
  run(body + "EvtCtrl 0x31\nEvtCtrl 0x33, 1\nEvtCtrl 0x33, 4\n");
  // The sort runs from the highest key down: 3, 1, 2, 2, 0 with keys 30, 20, 20, 20, 10. 0x33 then
  // takes row 3 off the front. The same call on the empty list 4 has nothing to take.
  EXPECT_EQ(listRows(1), (std::vector<int32_t>{1, 2, 2, 0}));
}

// The script stores every result in its own register, and the checks after the run recompute what
// is random and compare the rest with constants.
TEST(EvtCtrlCommand, ReadPackAndComplete) {
  std::string body = defineEvent("w", 7, {650, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30}) +
                     defineEvent("w2", 77, {651, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}) +
                     defineEvent("w3", 8, {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1});
  // Two events of one id: the second gets its id through 0x22.
  body += R"(@769 = 7
EvtCtrl 0x22, 1, -1, 769, -1, -1, -1, -1, -1, -1, -1, -1, -1
@700 = 0
@701 = 777
EvtCtrl 0x21, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 702, 700, 701
EvtCtrl 0x21, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 703, 700, -1
EvtCtrl 0x20, 704, 0
@710 = 0x80FF7F01
EvtCtrl 0x24, 710, 711, 712, 713, 714
EvtCtrl 0x23, 720, 711, -1, 713, 714
@730 = 0x11223344
EvtCtrl 0x23, 730, -1, 712, -1, -1
@650 = 0x01020304
@740 = 0x55
EvtCtrl 0x25, 7, 740, -1, -1, -1
EvtCtrl 0x26, 7, 741, 742, 743, 744
@750 = -1
@751 = 1
EvtCtrl 0x27, 750, 751
@752 = 8
@753 = -1
EvtCtrl 0x27, 752, 753
@754 = 99
@755 = -1
EvtCtrl 0x27, 754, 755
@760 = 4
@761 = -1
EvtCtrl 0x22, 1, -1, -1, 760, -1, -1, -1, -1, -1, 761, -1, -1
)";
  const ScriptRunResult r = run(body);
  // The pick draws from the seed register's state, which it advances; the
  // generator itself is left as it was.
  FastRandomState = 777;
  // The bound is the sum of the weights 10, 20 and 30. The seed has to be placed in
  // FastRandomState first, because RNDfast works on that global.
  const uint32_t n = RNDfast(60);
  const uint32_t seeded = FastRandomState;
  FastRandomState = FixedState;
  const uint32_t m = RNDfast(60);
  // Cumulative weights decide the pick: 0 to 9 gives 0, 10 to 29 gives 1 and 30 to 59 gives 2.
  auto pick = [](uint32_t v) { return v < 10 ? 0 : v < 30 ? 1 : 2; };
  EXPECT_EQ(r.reg(702), pick(n));
  EXPECT_EQ(static_cast<uint32_t>(r.reg(701)), seeded);
  EXPECT_EQ(r.reg(703), pick(m));
  EXPECT_EQ(static_cast<uint32_t>(r.reg(704)), FixedState);
  EXPECT_EQ((std::vector<int32_t>{r.reg(711), r.reg(712), r.reg(713), r.reg(714)}),
            (std::vector<int32_t>{1, 127, -1, -128}));
  // Register 720 began at 0, and its second byte was skipped and so stays 0.
  EXPECT_EQ(static_cast<uint32_t>(r.reg(720)), 0x80FF0001u);
  // Only the second byte was given, so 0x33 becomes 0x7F and the other three bytes stay.
  EXPECT_EQ(static_cast<uint32_t>(r.reg(730)), 0x11227F44u);
  // 0x25 packs into both events of id 7 (registers 650 and 651); 0x26
  // unpacks from the last of them.
  EXPECT_EQ(static_cast<uint32_t>(r.reg(650)), 0x01020355u);
  EXPECT_EQ((std::vector<int32_t>{r.reg(741), r.reg(742), r.reg(743), r.reg(744)}),
            (std::vector<int32_t>{0x55, 0, 0, 0}));
  // Row 1 yields id 7, id 8 yields row 2, and the unknown id 99 keeps its row at -1.
  EXPECT_EQ((std::vector<int32_t>{r.reg(750), r.reg(751), r.reg(752), r.reg(753), r.reg(754), r.reg(755)}),
            (std::vector<int32_t>{7, 1, 8, 2, 99, -1}));
  // 0x22 writes the fields given; the enable register moved to 4.
  EXPECT_EQ(EvtDefTable.entries[1].enable, 4);
  // Here -1 is the content of register 761 and is stored as the weight; as an argument, -1 would
  // have left the weight unchanged.
  EXPECT_EQ(EvtDefTable.entries[1].weights[0], -1);
  EXPECT_EQ(EvtDefTable.entries[1].pass, 0);
}

// Twelve events cover the reasons for which the daily step skips an event without drawing. Since
// all draws come from one sequence, a single draw too many or too few shifts every later one, so
// the final seed checks the number of draws as well.
TEST(EvtCtrlCommand, DailyStepDrawsOncePerEventWithinLimits) {
  // enable, list, sort, place, category, limit, lifetime, pass, chance
  std::string body = defineEvent("a", 1, {800, 2, 1, 0, 3, 2, 4, 0, 100, 0, 0, 0, 0}) +
                     defineEvent("b", 2, {800, 2, 2, 0, 3, 2, 4, 0, 100, 0, 0, 0, 0}) +
                     defineEvent("c", 3, {800, 2, 3, 0, 3, 2, 4, 0, 100, 0, 0, 0, 0}) +  // over the limit
                     defineEvent("d", 4, {800, 2, 4, 0, 4, 2, 4, 0, 0, 0, 0, 0, 0}) +    // never drawn
                     defineEvent("e", 5, {801, 2, 5, 0, 4, 2, 4, 0, 100, 0, 0, 0, 0}) +  // low byte 0
                     defineEvent("f", 6, {5000, 2, 6, 0, 4, 2, 4, 0, 100, 0, 0, 0, 0}) +  // outside the file
                     defineEvent("g", 7, {800, 5, 7, 0, 4, 2, 4, 0, 100, 0, 0, 0, 0}) +   // list 5
                     defineEvent("h", 8, {800, 0x102, 8, 0, -1, 0, 4, 0, 100, 0, 0, 0, 0}) +
                     defineEvent("i", 9, {800, 2, 9, 0, 4, -1, 4, 0, 50, 0, 0, 0, 0}) +
                     defineEvent("j", 10, {800, 1, 9, 0, 4, -1, 4, 0, 50, 0, 0, 0, 0}) +
                     defineEvent("k", 11, {802, 3, 0, 0, -1, 0, 4, 0, 50, 0, 0, 0, 0}) +
                     defineEvent("l", 12, {802, 3, 0, 0, -1, 0, 4, 0, 50, 0, 0, 0, 0});
  // Only the low byte of an enable register counts: 0x7F01 enables, 0x100 does not. Two steps
  // share the seed in register 810. Then register 800 is cleared and 802 set, so the third step
  // considers k and l alone.
  body += "@800 = 0x7F01\n@801 = 0x100\n@810 = 4242\nEvtCtrl 0x30, 810, 0\nEvtCtrl 0x30, 810, 0\n"
          "@811 = @810\nEvtCtrl 0x20, 812, 0\n@800 = 0\n@802 = 1\nEvtCtrl 0x30, -1, 0\nEvtCtrl 0x20, 813, 0\n";
  const ScriptRunResult r = run(body);
  // The draws in row order: a, b, d, h, i, j on the first day; d, i, j (those
  // not yet in their lists) on the second.
  uint32_t state = 4242;
  // The expected draws come from a local state that is put into FastRandomState before each
  // RNDfast and taken back after it, just as the seed register is carried from draw to draw.
  std::vector<uint32_t> draws;
  auto draw = [&] {
    FastRandomState = state;
    draws.push_back(RNDfast(100));
    state = FastRandomState;
    return draws.back();
  };
  // Rows 0, 1 and 7 have a chance of 100 and always enter list 2. Row 2 would be the third of
  // category 3, whose limit is 2; row 7 has no category and passes despite a limit of 0.
  std::vector<int32_t> want2 = {0, 1, 7}, want1;
  // The draws for a, b, d and h must be made though their outcome is fixed; d uses one even with a
  // chance of 0.
  for (int k = 0; k < 4; ++k) draw();
  const bool i1 = draw() < 50, j1 = draw() < 50;
  // On the second day d draws again, as it never entered its list.
  draw();
  // The short circuit matters: an event already listed must not use up a draw, or the state for j
  // and the final seed would be wrong.
  const bool i2 = !i1 && draw() < 50;
  const bool j2 = !j1 && draw() < 50;
  if (i1 || i2) want2.push_back(8);
  if (j1 || j2) want1.push_back(9);
  EXPECT_EQ(listRows(2), want2);
  EXPECT_EQ(listRows(1), want1);
  EXPECT_EQ(EvtSchedule.counters[2][3], 2);
  EXPECT_EQ(static_cast<uint32_t>(r.reg(811)), state);
  EXPECT_EQ(static_cast<uint32_t>(r.reg(812)), FixedState);
  // Without R seed, k and l draw one after the other from a copy of the
  // generator, which itself stays.
  EXPECT_EQ(static_cast<uint32_t>(r.reg(813)), FixedState);
  state = FixedState;
  std::vector<int32_t> want3;
  if (draw() < 50) want3.push_back(10);
  if (draw() < 50) want3.push_back(11);
  EXPECT_EQ(listRows(3), want3);
}

// The commands build on one another: each shift starts from the date the previous ones left. Masks
// with 0x80000000 address the window's first day, the others today.
TEST(EvtCtrlCommand, DatesMoveAndRead) {
  // 0x42 writes the fields chosen by the mask into consecutive registers, and a string takes as
  // many as its bytes and terminator need. The four-byte name at 906 therefore fills 906 and 907,
  // and the day difference lands in 908.
  const ScriptRunResult r = run(R"(EvtCtrl 0x42, 900, 0x2F07
@910 = 2006
EvtCtrl 0x40, 910, 0x80000001, 1, 0, 0
EvtCtrl 0x42, 911, 0x80000007
EvtCtrl 0x40, -1, 0, 0, 16, 1440
EvtCtrl 0x42, 920, 0x2037
@930 = 2005
@931 = 13
@932 = 1
EvtCtrl 0x41, 930, 0x0F
EvtCtrl 0x40, -1, 0, 0, 40000, 0
EvtCtrl 0x42, 940, 0x07
@4999 = 2003
EvtCtrl 0x41, 4999, 0x03
EvtCtrl 0x42, 4998, 0x807
EvtCtrl 0x40, -1, 0, 0, -3000000, 0
)");
  // 2005-03-15: a Tuesday, "先勝", 16 days before the window's first day.
  EXPECT_EQ((std::vector<int32_t>{r.reg(900), r.reg(901), r.reg(902), r.reg(903), r.reg(904)}),
            (std::vector<int32_t>{2005, 3, 15, 0, 0}));
  EXPECT_EQ(r.regString(905), "\x89\xCE");
  EXPECT_EQ(r.regString(906), "\x90\xE6\x8F\x9F");
  EXPECT_EQ(r.reg(908), -16);
  EXPECT_EQ((std::vector<int32_t>{r.reg(911), r.reg(912), r.reg(913)}), (std::vector<int32_t>{2006, 4, 1}));
  // today 03-15 + 16 days + 1440 minutes = 04-01 00:00
  EXPECT_EQ((std::vector<int32_t>{r.reg(920), r.reg(921), r.reg(922), r.reg(923), r.reg(924), r.reg(925)}),
            (std::vector<int32_t>{2005, 4, 1, 0, 0, -365}));
  // month 13 carries into the next year and the weekday follows
  EXPECT_EQ((std::vector<int32_t>{r.reg(930), r.reg(931), r.reg(932), r.reg(933)}),
            (std::vector<int32_t>{2006, 1, 1, 0}));
  // a day shift beyond 16 bits moves forward: 2006-01-01 + 40000 days
  EXPECT_EQ((std::vector<int32_t>{r.reg(940), r.reg(941), r.reg(942)}), (std::vector<int32_t>{2115, 7, 9}));
  // register 4999 read and written, 5000 skipped
  EXPECT_EQ(r.reg(4998), 2003);
  EXPECT_EQ(r.reg(4999), 7);
  EXPECT_EQ(EventPlan.today.date.year, 1);  // a huge negative shift clamps at 0001-01-01
}

// For each date the window's first day is moved there and read back as a number and a name. The
// number indexes the names table below, so both outputs are checked against one expected value.
TEST(EvtCtrlCommand, SixDayNamesOfTheWindowAndHolidayBits) {
  const struct {
    int y, m, d, six;
  } cases[] = {{2005, 3, 15, 0}, {2004, 1, 22, 0}, {2006, 8, 24, 0}, {2023, 3, 22, 1}, {1979, 7, 24, 5},
               {2012, 5, 20, 1}, {1985, 2, 19, 4}, {2013, 6, 8, 2},  {2020, 2, 24, 1}, {2005, 9, 18, 3}};
  std::string body;
  int reg = 1000;
  for (const auto& c : cases) {
    body += "@990 = " + std::to_string(c.y) + "\n@991 = " + std::to_string(c.m) + "\n@992 = " + std::to_string(c.d) +
            "\nEvtCtrl 0x40, 990, 0x80000007, 0, 0, 0\nEvtCtrl 0x42, " + std::to_string(reg) + ", 0x80000900\n";
    // The number takes one register and the name with its terminator two, so a stride of 4 keeps
    // the cases apart.
    reg += 4;
  }
  // 2005-03-21 is the Monday after a Sunday holiday. The flags follow year, month and day, in
  // register 998, and both 0x800000 and 0x200000 have to be set.
  body += "@995 = 2005\n@996 = 3\n@997 = 21\nEvtCtrl 0x41, 995, 0x207\n";
  const ScriptRunResult r = run(body, TESTholidaySchedule());
  const char* names[6] = {"\x90\xE6\x8F\x9F", "\x97\x46\x88\xF8", "\x90\xE6\x95\x89",
                          "\x95\xA7\x96\xC5", "\x91\xE5\x88\xC0", "\x90\xD4\x8C\xFB"};
  reg = 1000;
  for (const auto& c : cases) {
    EXPECT_EQ(r.reg(reg), c.six) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(r.regString(reg + 1), names[c.six]) << c.y << "-" << c.m << "-" << c.d;
    reg += 4;
  }
  EXPECT_EQ(static_cast<uint32_t>(r.reg(998)) & 0xA00000u, 0xA00000u) << std::hex << r.reg(998);
}

TEST(EvtCtrlCommand, ViewCodesAndReplayConsumeArguments) {
  // The handler is called directly with a hand-made frame of five operands, so the value stack
  // must be empty before and is emptied again afterwards. A cursor of 5 shows that the view code
  // took all its arguments.
  ValueStack.count = 0;
  for (int32_t v : {0xf0, 1, 2, 3, 4}) SCRpush(SCRmakeOperand(OpInt, static_cast<uint32_t>(v)));
  ArgFrame frame{0, 5, 0, 0, 0};
  EXEEvtCtrl(&frame);
  EXPECT_EQ(ArgCursor, 5);
  ValueStack.count = 0;

  ScriptRunOptions o;
  // With flag 0x2 set and the main task as the replaying one, commands must take their arguments
  // without acting: register 100 keeps its 5 and list 0 stays empty.
  o.afterStart = [] {
    PlayModeFlags |= 0x2;
    ReplayTask = MainTaskId;
  };
  // This script does not go through run, so the lists left by earlier tests are cleared here.
  EVTclearList(-1);
  const ScriptRunResult r = TESTrunScripts(
      {{"_system.zjs", std::string(":main\n@100 = 5\nEvtCtrl 0x20, 100, 0\nEvtCtrl 4, \"x\", 1\nEvtCtrl 0x18, 0, 0\n")}},
      o);
  // The globals are restored before the ASSERT, which would otherwise leave the replay state set
  // for later tests when it fails.
  ReplayTask = -1;
  PlayModeFlags = 0;
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(100), 5);
  EXPECT_EQ(EvtSchedule.counts[0], 0);
}

TEST(EvtCtrlCommand, TheRowHoldsItsHandler) {
  EXPECT_EQ(SCRinstallHandlers(SimulationCommandRows, SimulationCommandRowCount), 0);
  int found = 0;
  // Names may be null, so each is tested before it becomes a string. Counting the matches also
  // catches a command registered twice.
  for (int i = 0; i < CommandCount; ++i)
    if (CommandTable[i].name && std::string(CommandTable[i].name) == "EvtCtrl") {
      EXPECT_EQ(CommandTable[i].exec, &EXEEvtCtrl);
      ++found;
    }
  EXPECT_EQ(found, 1);
}

TEST(EvtScheduleCheck, RefusesCountsAndRowsOutsideTheTables) {
  EventSchedule s{};
  EXPECT_EQ(EVTcheckSchedule(s), nullptr);
  // The highest values accepted: a full list of 16 and the last row, 1023.
  s.counts[4] = 16;
  s.rows[4][15] = 1023;
  EXPECT_EQ(EVTcheckSchedule(s), nullptr);
  // A row of -1 marks a case about the count. The other two set a row while the count is 0, so
  // entries behind the count are checked too.
  const struct {
    int list, count, row, value;
  } bad[] = {{0, 17, -1, 0}, {2, -1, -1, 0}, {3, 0, 5, 1024}, {1, 0, 0, -1}};
  for (const auto& b : bad) {
    EventSchedule t{};
    if (b.row < 0) t.counts[b.list] = b.count;
    else t.rows[b.list][b.row] = b.value;
    EXPECT_NE(EVTcheckSchedule(t), nullptr) << b.list << " " << b.count << " " << b.value;
  }
}

}  // namespace
