// The sample script of the flow and register commands, through the harness
// (twice: compiled from source, then from the compiled file) and through the
// qarn binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shared/registers.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;

// The loop waits one frame per pass, so frames 0 to 4 bring register 100 to 1..5. Frame 5 leaves
// the loop and runs everything down to "idle", which keeps the task alive.
const char* const Sample = R"(// sample.zjs
:main
@100 = 0                          // register 100 := 0
@101 = 3 * (2 + 4)                // folded: @101 := 18
@@0 = %Random(6) + 1              // task-local 0 := 1..6
RegSetStr 200, 8, "Hello"         // text in registers 200..207
CallSub "addup", 2100, 5, 7       // @2100 := 5, @2101 := 7, call :addup
:again
@100 = @100 + 1
Wait 1                            // one frame
Loop 5, "again"                   // body runs 5 times
If2 @100 == 5
  @102 = 1
Else
  @102 = 2
EndIf
Switch @101
Case 18
  @103 = 1
Case 19
  @103 = 2
EndSwitch
RegPrintf 300, 16, "n=%03d:%s", @100, 200   // registers 300.. := "n=005:Hello"
:idle
Wait 60
Jump "idle"
:addup
@2102 = @2100 + @2101             // 12
Return
)";

// Text lies four characters to a register, the first in the lowest byte: "Hell" is 48 65 6C 6C,
// read as 0x6C6C6548. Register 201 is masked because only "o" and its null are checked. Local 0
// must be 1, so Random(6) has to give 0 in this run.
void expectFinal(const ScriptRunResult& r) {
  EXPECT_EQ(r.reg(100), 5);
  EXPECT_EQ(r.reg(101), 18);
  EXPECT_EQ(r.reg(102), 1);
  EXPECT_EQ(r.reg(103), 1);
  EXPECT_EQ(r.reg(2100), 5);
  EXPECT_EQ(r.reg(2101), 7);
  EXPECT_EQ(r.reg(2102), 12);
  EXPECT_EQ(r.reg(200), 0x6C6C6548);  // "Hell"
  EXPECT_EQ(r.reg(201) & 0xFFFF, 0x006F);
  EXPECT_EQ(r.reg(300), 0x30303D6E);  // "n=00"
  EXPECT_EQ(r.reg(301), 0x65483A35);  // "5:He"
  EXPECT_EQ(r.reg(302), 0x006F6C6C);  // "llo"
  EXPECT_EQ(r.local(1500, 0), 1);
  EXPECT_EQ(r.endFrame, -1);
  EXPECT_TRUE(r.log.empty()) << r.logText();
  EXPECT_TRUE(r.boxes.empty());
}

TEST(FlowSampleTest, RunsThroughTheHarnessTwice) {
  TempDir game;
  ScriptRunOptions o;
  o.frames = 20;
  o.gameFolder = game.str();
  std::vector<int32_t> at6;
  o.afterFrame = [&](int f) {
    // Frames count from 0, so this is the sixth, the first with all results in place. Later frames
    // must leave them unchanged.
    if (f == 5) at6 = {REGget(100), REGget(102), REGget(103), REGget(300)};
    if (f > 5) {
      EXPECT_EQ(at6, (std::vector<int32_t>{REGget(100), REGget(102), REGget(103), REGget(300)}));
    }
  };
  ScriptRunResult first = TESTrunScripts({{"_system.zjs", Sample}}, o);
  ASSERT_TRUE(first.started) << first.logText();
  expectFinal(first);
  EXPECT_EQ(at6, (std::vector<int32_t>{5, 1, 1, 0x30303D6E}));
  ASSERT_TRUE(fs::exists(game.path() / "ScrBin" / "_system.zjx"));

  // Without its source the second run can only use the compiled file.
  fs::remove(game.path() / "Script" / "_system.zjs");
  // The second run reuses the options, and the callback would overwrite at6.
  o.afterFrame = nullptr;
  ScriptRunResult second = TESTrunScripts({}, o);
  ASSERT_TRUE(second.started) << second.logText();
  expectFinal(second);
  // Compares all the registers returned, including those that expectFinal does not look at.
  EXPECT_EQ(second.registers, first.registers);
}

TEST(FlowSampleTest, RunsInTheBinary) {
  TempDir tmp, game;
  fs::create_directories(game.path() / "Script");
  // The temporary stream closes at the end of this statement, so the whole script is on disk
  // before the process starts.
  std::ofstream(game.path() / "Script" / "_system.zjs", std::ios::binary) << Sample;
  const std::string dump = (tmp.path() / "regs.txt").string();
  ProcessResult r = TESTrun(QARN_BINARY, {game.str()},
                            TESTheadlessEnv(tmp.str(), {{"QARN_FRAMES", "20"}, {"QARN_DUMP_REGISTERS", dump}}), 60);
  ASSERT_EQ(r.status, 0) << r.stderrText;
  // The added newline lets the first line match as well. Searching with a newline on both sides
  // keeps "100 5" from being found inside "2100 5".
  const std::string regs = "\n" + TESTreadFile(dump);
  // The dump is decimal: 1819043144 is 0x6C6C6548, the "Hell" of register 200.
  for (const char* line : {"100 5", "101 18", "102 1", "103 1", "200 1819043144", "300 808467822", "301 1699232309",
                           "302 7302252", "2100 5", "2101 7", "2102 12"})
    EXPECT_NE(regs.find(std::string("\n") + line + "\n"), std::string::npos) << line;
}

}  // namespace
