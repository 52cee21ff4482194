// The script harness and the qarn binary running compiled main scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;

// Without an idle loop the script runs out of code in its first frame, which gives endFrame 0 and
// the log line. Local registers belong to a task, so @@2 is read back from task 1500.
TEST(ScriptHarnessTest, RunsUntilTheMainScriptEnds) {
  ScriptRunResult r = TESTrunScript("@5 = 40\n@7 = @5 + 2\n@@2 = 9\n", 5);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.endFrame, 0);
  EXPECT_EQ(r.reg(7), 42);
  EXPECT_EQ(r.local(1500, 2), 9);
  EXPECT_TRUE(r.logged("Task 1500 ran out of code in module [_system].\n")) << r.logText();
}

TEST(ScriptHarnessTest, ReportsCompileErrorsAndUsesNamedSources) {
  ScriptRunResult bad = TESTrunScript("Wiat 1\n");
  EXPECT_FALSE(bad.started);
  EXPECT_TRUE(bad.logged("Script Compile Error:Undefined command.\n[Wiat 1]\n")) << bad.logText();

  TempDir game;
  ScriptRunOptions o;
  // The spelling differs from the source key start.zjs, so the lookup has to ignore case.
  o.main = "Start.zjs";
  o.gameFolder = game.str();
  ScriptRunResult r = TESTrunScripts({{"start.zjs", "@1 = 3 * 4\n"}, {"other.zjs", "@1 = 1\n"}}, o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(1), 12);
  EXPECT_TRUE(fs::exists(game.path() / "ScrBin" / "Start.zjx"));  // named as requested
  EXPECT_FALSE(fs::exists(game.path() / "ScrBin" / "other.zjx"));
}

class ScriptBinaryTest : public ::testing::Test {
 protected:
  // Writes the main script into the game folder and runs the binary on it. The stream is a
  // temporary that closes at the end of its statement, so the file is complete before the process
  // starts. Entries in extra replace the defaults of the same name.
  ProcessResult run(const std::string& source, std::map<std::string, std::string> extra = {}) {
    fs::create_directories(game_.path() / "Script");
    std::ofstream(game_.path() / "Script" / "_system.zjs", std::ios::binary) << source;
    auto env = TESTheadlessEnv(tmp_.str(), {{"QARN_LOG", file("engine.log")}});
    for (auto& [k, v] : extra) env[k] = v;
    return TESTrun(QARN_BINARY, {game_.str()}, env, 60);
  }
  std::string file(const std::string& name) { return (tmp_.path() / name).string(); }
  TempDir tmp_, game_;
};

TEST_F(ScriptBinaryTest, MainScriptEndsByItselfAfterItsFirstFrame) {
  ProcessResult r = run("@5 = 40\n@7 = @5 + 2\n", {{"QARN_DUMP_REGISTERS", file("regs.txt")}});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  const std::string regs = TESTreadFile(file("regs.txt"));
  // The line breaks on both sides keep "7 42" from matching inside "17 42" or "7 420".
  EXPECT_NE(regs.find("\n7 42\n"), std::string::npos);
  EXPECT_NE(regs.find("\n5 40\n"), std::string::npos);
  EXPECT_NE(TESTreadFile(file("engine.log")).find("Engine ended after 0 frames"), std::string::npos);
  EXPECT_TRUE(fs::exists(game_.path() / "ScrBin" / "_system.zjx"));
}

TEST_F(ScriptBinaryTest, CompileErrorFailsTheStart) {
  ProcessResult r = run("@5 = 40\nWiat 1\n");
  EXPECT_EQ(r.status, 19);
  const std::string log = TESTreadFile(file("engine.log"));
  // The log file holds the line break as a backslash and an n, unlike the text kept by the
  // harness, which has a real one.
  EXPECT_NE(log.find("Script Compile Error:Undefined command.\\n[Wiat 1]"), std::string::npos) << log;
  // A failed compile must not leave a compiled script behind.
  EXPECT_FALSE(fs::exists(game_.path() / "ScrBin" / "_system.zjx"));
}

}  // namespace
