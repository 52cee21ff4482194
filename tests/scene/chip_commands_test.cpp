// The chip commands as compiled scripts: the presets, field access with
// every arithmetic code, deletion, the update on demand, the replay rule
// and hostile field values over many frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "scene/effects/chips.h"
#include "scene_run.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"
#include "support/engine_fixture.h"

namespace {

// The pointer goes straight into the live table with no range check, so n must be a valid record
// index. What it shows is the state the script run left behind.
const int32_t* fieldsOf(int32_t n) { return ChipTable.records[n].f; }

// Field 1 holds the parent, and an emitter is its own parent, hence the `i != e`. Free records
// hold 0 there, so calling this with 0 would count the free records instead.
int particlesOf(int32_t e) {
  int n = 0;
  for (int i = 1; i < ChipCount; ++i) n += ChipTable.records[i].f[1] == e && i != e;
  return n;
}

// The idle tail keeps the script going after its last command. The replay test builds its script
// without it.
std::string program(const std::string& body) { return ":main\n" + body + "\n" + SceneIdle; }

TEST(ChipCommandsTest, ThePresetsFieldByField) {
  const ScriptRunResult r = TESTrunScript(program(R"(ChipAlloc 100, 0, 10, 2, 20, 5, 32768
ChipAlloc 101, 1, 30, 1, 40, 6, 1000
ChipAlloc 102, 2
ChipAlloc 103, 7, 50, 1, 60
ChipAlloc 104)"),
                                          3);
  ASSERT_TRUE(r.started) << r.logText();
  // The emitters get the numbers 1 to 5 without gaps because all five are allocated before a frame
  // runs. A Wait between them would let particles take the low numbers first.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(r.reg(100 + k), k + 1);
  struct Row {
    int field;
    int32_t sprites, streaks, scatter;
  };
  // The last five rows trace the arguments after the kind: `10, 2, 20, 5, 32768` lands in fields
  // 11, 12, 13, 95 and 101. The streaks are given surface 6 and scale 1000 but keep 0 in both
  // fields, and the scatter, given no arguments, shows the defaults.
  const Row table[] = {
      {2, 1, 1, 1},         {3, 1, 1, 1},         {5, 2, 32, 2},        {6, 250, 100, 400},
      {7, 2, 3, 4},         {8, 1, 1, 1},         {9, 2, 3, 4},         {15, 70, 70, 70},
      {18, 45, 45, 45},     {21, 95, 90, 90},     {22, -160, -160, -160}, {23, 960, 960, 960},
      {24, -120, -120, -120}, {25, 720, 720, 720}, {26, -4608, -1536, -4608}, {27, 4608, 1536, 4608},
      {28, -4608, -4608, -4608}, {29, 1536, 1536, 1536}, {30, -4608, -1536, -4608}, {31, 4608, 1536, 4608},
      {32, 0x101, 0x101, 0x101}, {33, 0, 0, 0},   {34, -1536, -1536, 1536}, {35, 0, 0, 0},
      {36, 3072, 1536, 1536}, {37, -1536, -1536, 1536}, {38, 3072, 1536, 1536}, {49, 768, 0, 768},
      {55, 0x880048, 0, 0x880048}, {57, 6, 64, -8}, {62, 4, 0, 4},      {64, 6, 0, 4},
      {79, 256, 0, 256},    {86, 256, 0, 256},
      // The arguments: cells for every kind, surface and scale for 0 and 2.
      {11, 10, 30, -1},     {12, 2, 1, 1},        {13, 20, 40, -1},     {95, 5, 0, -1},
      {101, 32768, 0, 65536},
  };
  std::set<int> listed = {0, 1, 4, 10};  // number, parent, counter and cursor move
  for (const Row& row : table) {
    listed.insert(row.field);
    EXPECT_EQ(fieldsOf(1)[row.field], row.sprites) << "sprites, field " << row.field;
    EXPECT_EQ(fieldsOf(2)[row.field], row.streaks) << "streaks, field " << row.field;
    EXPECT_EQ(fieldsOf(3)[row.field], row.scatter) << "scatter, field " << row.field;
  }
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(fieldsOf(n)[0], n);
    EXPECT_EQ(fieldsOf(n)[1], n);
  }
  // Every field without a row above must be 0, so a preset that starts to set another field fails
  // here until the table gets a row for it.
  for (int field = 0; field < ChipFieldCount; ++field) {
    if (listed.count(field)) continue;
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(fieldsOf(n)[field], 0) << "emitter " << n << ", field " << field;
  }
  // Kind 7 and the default kind: bare emitters that never emit; the camera is
  // reset for the three presets only.
  for (int field = 2; field < ChipFieldCount; ++field) {
    const int32_t bare7 = field == 11 ? 50 : field == 12 ? 1 : field == 13 ? 60 : 0;
    // The cell cursor starts at -1, not 0, even in an emitter that never emits.
    if (field == 10) continue;
    EXPECT_EQ(fieldsOf(4)[field], bare7) << field;
  }
  // With the cell arguments left out, the default kind gets the same -1, 1, -1 as the scatter
  // preset.
  EXPECT_EQ(fieldsOf(5)[11], -1);
  EXPECT_EQ(fieldsOf(5)[12], 1);
  EXPECT_EQ(fieldsOf(5)[13], -1);
  EXPECT_EQ(particlesOf(4), 0);
  EXPECT_EQ(particlesOf(5), 0);
  EXPECT_EQ(particlesOf(3), 0);  // no cells in its range
  EXPECT_GT(particlesOf(1), 0);
  EXPECT_EQ(TESTcallsMatching({"DXGLsetFov"}).size(), 3u);
}

TEST(ChipCommandsTest, ChipPrmCodes) {
  // A kind 7 emitter never emits, so its fields serve as scratch space that no frame changes. The
  // operands are record, field, value and code; with code 255 the value names the register that
  // receives the field.
  const ScriptRunResult r = TESTrunScript(program(R"(@100 = 77
@101 = 77
ChipAlloc 102, 7
ChipPrm 1, 20, 7, 0
ChipPrm 1, 20, -2, 35
ChipPrm 1, 21, -7, 0
ChipPrm 1, 21, 2, 20
ChipPrm 1, 22, -8, 0
ChipPrm 1, 22, 3, 19
ChipPrm 1, 23, 5, 0
ChipPrm 1, 23, 0, 19
ChipPrm 1, 24, 9, 0
ChipPrm 1, 24, 0, 20
ChipPrm 1, 25, 9, 0
ChipPrm 1, 25, 0, 35
ChipPrm 1, 26, 6, 0
ChipPrm 1, 26, 3, 16
ChipPrm 1, 26, 1, 17
ChipPrm 1, 26, 3, 18
ChipPrm 1, 26, 1, 1
ChipPrm 1, 26, 8, 2
ChipPrm 1, 26, 3, 34
ChipPrm 1, 26, 0x31, 4
ChipPrm 1, 26, 0x3E, 3
ChipPrm 1, 27, -8, 0
ChipPrm 1, 27, 2, 35
ChipPrm 1, 28, 0x80000000, 0
ChipPrm 1, 28, -1, 19
ChipPrm 1, 26, 100, 255
ChipPrm 1, 26, -1, 255
ChipPrm 1, 26, 5000, 255
ChipPrm 1, 102, 5, 0
ChipPrm 1, -1, 5, 0
ChipPrm 2, 26, 5, 0
ChipPrm 0, 26, 5, 0
ChipPrm 1, 101, 101, 255)"));
  ASSERT_TRUE(r.started) << r.logText();
  const int32_t* f = fieldsOf(1);
  // A signed division would give 7 / -2 = -3 here, and -4 for field 27 below.
  EXPECT_EQ(f[20], 0);           // 7 / 0xFFFFFFFE unsigned
  EXPECT_EQ(f[21], -1);          // signed remainder
  EXPECT_EQ(f[22], -2);          // signed division truncates
  // Fields 23 to 25 divide by 0 with codes 19, 20 and 35, and field 28 divides the smallest number
  // by -1. C++ leaves these results undefined, so the command has to settle them itself; all four
  // give 0.
  EXPECT_EQ(f[23], 0);           // division by 0
  EXPECT_EQ(f[24], 0);
  EXPECT_EQ(f[25], 0);
  // 6 + 3 = 9, - 1 = 8, * 3 = 24, | 1 = 25, & ~8 = 17, * 3 = 51, ^ 0x31 = 2, & 0x3E = 2
  EXPECT_EQ(f[26], 2);
  EXPECT_EQ(f[27], 0x7FFFFFFC);  // 0xFFFFFFF8 / 2 unsigned
  EXPECT_EQ(f[28], 0);           // the smallest number / -1
  // Both registers start at 77, so a read that wrote nothing could not pass for a result of 2 or
  // 0.
  EXPECT_EQ(r.reg(100), 2);      // read code
  EXPECT_EQ(r.reg(101), 0);      // field 101 of a bare emitter
  // Setting field 26 of the free record 2 must not bring that record to life.
  for (int n = 2; n < ChipCount; ++n) EXPECT_EQ(ChipTable.records[n].f[1], 0) << n;
}

TEST(ChipCommandsTest, ChipUpdateRunsPeriodsBeforeTheNextDraw) {
  // The -1 makes the test fail if the callback never runs.
  int particles = -1, cells = -1;
  ScriptRunOptions o;
  o.afterFrame = [&](int) {
    particles = particlesOf(1);
    cells = 0;
    for (int c = 0; c < 1000; ++c) cells += CellTable[c] != nullptr;
  };
  const ScriptRunResult r = TESTrunScripts({{"_system.zjs", program("ChipAlloc 100, 0, 0, 1, 1000\nChipUpdate 30")}}, o);
  ASSERT_TRUE(r.started) << r.logText();
  // 30 periods from the command and one from the frame, 2 each.
  EXPECT_EQ(particles, 62);
  // Each sprite owns one cell, so both counts agree: 31 periods of 2 sprites make 62.
  EXPECT_EQ(cells, 62);
}

TEST(ChipCommandsTest, ChipDel) {
  std::vector<std::vector<int32_t>> parents;  // field 1 of chips 1-8 after each frame
  ScriptRunOptions o;
  o.frames = 3;
  o.afterFrame = [&](int) {
    std::vector<int32_t> p;
    for (int n = 1; n <= 8; ++n) p.push_back(ChipTable.records[n].f[1]);
    parents.push_back(p);
  };
  // Two periods of 2 sprites fill records 2 to 5, then the huge period in field 3 stops further
  // emission, which would otherwise fill the zeros expected in records 6 to 8. The second `ChipDel
  // 3` has to come before the next ChipAlloc, which reuses number 3; later it would delete the new
  // emitter.
  const ScriptRunResult r = TESTrunScripts({{"_system.zjs", program(R"(ChipAlloc 100, 0, 0, 1, 100
ChipUpdate 2
ChipPrm 1, 3, 1000000, 0
ChipDel 3
ChipDel -1
ChipDel 5000
ChipDel 3
ChipAlloc 101, 0, 200, 1, 300
ChipPrm @101, 3, 1000000, 0
Wait 1
ChipDel 1
Wait 1
ChipDel 0)")}},
                                           o);
  ASSERT_TRUE(r.started) << r.logText();
  ASSERT_EQ(parents.size(), 3u);
  EXPECT_EQ(r.reg(101), 3);  // the lowest free number
  EXPECT_EQ(parents[0], (std::vector<int32_t>{1, 1, 3, 1, 1, 0, 0, 0}));
  // Deleting emitter 1 takes its particles 2, 4 and 5 along, while emitter 3 stays although its
  // number once belonged to one of them.
  EXPECT_EQ(parents[1], (std::vector<int32_t>{0, 0, 3, 0, 0, 0, 0, 0}));
  EXPECT_EQ(parents[2], (std::vector<int32_t>(8, 0)));
  EXPECT_EQ(ChipTable.liveCount, 0);
}

TEST(ChipCommandsTest, NothingHappensDuringAReplay) {
  ScriptRunOptions o;
  o.afterStart = [] {
    PlayModeFlags |= 0x2;
    ReplayTask = MainTaskId;
  };
  // No idle tail: a replayed wait does not wait.
  const ScriptRunResult r = TESTrunScripts({{"_system.zjs", std::string(R"(:main
@100 = 77
ChipAlloc 100, 0, 0, 1, 100
ChipMode 1
ChipPrm 1, 3, 5, 0
ChipPrm 1, 3, 101, 255
ChipUpdate 5
ChipDel 0
)")}},
                                           o);
  ASSERT_TRUE(r.started) << r.logText();
  // The plain assignment still ran, but neither ChipAlloc nor the read with code 255 wrote to the
  // register.
  EXPECT_EQ(r.reg(100), 77);
  EXPECT_EQ(ChipTable.liveCount, 0);
  EXPECT_EQ(ChipTable.mode, 0);
  // These are globals that outlive the run, so they are put back for the tests that follow.
  ReplayTask = -1;
  PlayModeFlags = 0;
}

TEST(ChipCommandsTest, HostileFieldsRunManyFrames) {
  bool mainTask = true;
  int most = 0;
  ScriptRunOptions o;
  o.frames = 1000;
  o.afterFrame = [&](int) {
    // The flag latches: losing the main task's cell in a single frame fails the test, even if the
    // cell is filled again later.
    mainTask = mainTask && CellTable[MainTaskId] != nullptr;
    most = std::max(most, ChipTable.liveCount);
  };
  // ChipUpdate runs first so that records above the four emitters already hold particles when
  // their fields are broken. Emitters 4 and @104 are bare ones switched on by hand with a count of
  // 2000000000, which only a lack of cells or records can stop. The range 1400 to 1600 of @104
  // spans the main task's cell, and its number is read from the register because particles have
  // taken the low ones.
  const ScriptRunResult r = TESTrunScripts({{"_system.zjs", program(R"(SMake 5, 32, 32
ChipAlloc 100, 0, 0, 1, 200, 5, 65536
ChipAlloc 101, 1, 200, 1, 400
ChipAlloc 102, 2, 400, 2, 600, 5
ChipAlloc 103, 7, 600, 1, 1400
ChipUpdate 3
ChipPrm 1, 8, 99, 0
ChipPrm 3, 2, -1, 0
ChipPrm 2, 12, 0, 0
ChipPrm 2, 5, 2000000000, 0
ChipPrm 1, 13, 2000, 0
ChipPrm 1, 10, 1500, 0
ChipPrm 1, 95, 5000, 0
ChipPrm 1, 96, 999, 0
ChipPrm 5, 1, 5000, 0
ChipPrm 6, 1, 0, 0
ChipPrm 7, 0, 0, 0
ChipPrm 8, 10, 1500, 0
ChipPrm 9, 13, 2000, 0
ChipPrm 9, 11, -100, 0
ChipPrm 10, 9, 99, 0
ChipPrm 11, 7, -1, 0
ChipPrm 12, 1, 0, 0
ChipPrm 13, 96, 999, 0
ChipPrm 4, 2, 1, 0
ChipPrm 4, 3, 1, 0
ChipPrm 4, 5, 2000000000, 0
ChipPrm 4, 7, 1, 0
ChipPrm 4, 9, 1, 0
ChipAlloc 104, 7, 1400, 1, 1600
ChipPrm @104, 2, 1, 0
ChipPrm @104, 3, 1, 0
ChipPrm @104, 5, 2000000000, 0
ChipPrm @104, 7, 2, 0
ChipPrm @104, 9, 2, 0
ChipPrm @104, 12, 1, 0)")}},
                                           o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.endFrame, -1);
  EXPECT_TRUE(mainTask);
  // The peak over all frames is tested, not the last count, since particles may die before the run
  // ends.
  EXPECT_GT(most, 40);  // the emitters kept working around the broken chips
}

}  // namespace
