// The commands that the engine accepts and ignores: at their fewest and
// most arguments they change nothing, log nothing and let the next command
// run in the same frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shared/debuglog.h"
#include "script/vm/cells.h"
#include "support/engine_fixture.h"
#include "support/script_harness.h"

namespace {

struct Case {
  const char* name;
  int minArgs, maxArgs;
};

// The arguments "1, 2, ..." for n of them; DebugPrintf's first is its format.
std::string call(const std::string& name, int n) {
  std::string s = name;
  for (int i = 0; i < n; ++i) {
    s += i ? ", " : " ";
    s += name == "DebugPrintf" && i == 0 ? "\"x %d\\n\"" : std::to_string(i + 1);
  }
  return s;
}

// EndIf and EndSwitch are written bare: the compiler closes its block with them.
std::string line(const Case& c, int n) {
  const std::string name = c.name;
  if (name == "EndIf") return "If2 @7 == 0\nEndIf";
  if (name == "EndSwitch") return "Switch @7\nCase 1\nEndSwitch";
  return call(name, n);
}

TEST(CommandsWithoutEffect, ChangeNothingAndRunOn) {
  const Case cases[] = {
      {"DebugS", 1, 3},     {"DebugW", 5, 5},     {"DebugV", 3, 3},    {"DebugPrintf", 2, 18},
      {"EndIf", 1, 1},      {"EndSwitch", 1, 1},  {"MdlInit", 0, 0},   {"MdlChk", 2, 2},
      {"MdlLoad", 2, 2},    {"MdlErase", 1, 1},   {"MdlMode", 2, 3},   {"TweenCtrl", 2, 40},
      {"CStencil", 1, 4},   {"CReductR", 1, 8},   {"CRotate", 1, 8},   {"GLineAlloc", 2, 2},
      {"GLineLoad", 3, 3},  {"GLineFree", 1, 1},  {"GLineGet", 3, 6},  {"GLineSet", 3, 6},
      {"GLineSet2", 5, 7},  {"GLineAuto", 8, 8},  {"PDivAlloc", 3, 3}, {"PDivFree", 1, 1},
      {"PDivGet", 5, 5},    {"PDivSet", 8, 8},    {"PDivAuto", 2, 14}, {"GFillAlloc", 7, 7},
      {"GFillFree", 1, 1},  {"GFillGet", 4, 4},   {"GFillSet", 4, 4},  {"MsgReinit", 1, 1},
      {"ShellExit", 1, 1},  {"ExtGame", 7, 7},    {"SysReset", 0, 0},
  };
  // With a log file open every diagnostic line is written, as with QARN_LOG.
  TempDir temp;
  const std::string logPath = temp.str() + "/debug.log";
  ASSERT_TRUE(SYSsetDebugLogFile(logPath));
  const std::string head = "@100 = 7\nCMake 5\n";
  const std::string tail = "\n@101 = 1\n";
  const ScriptRunResult base = TESTrunScript(head + tail);
  ASSERT_TRUE(base.started);
  ASSERT_EQ(base.reg(101), 1);
  const auto baseLogSize = std::filesystem::file_size(logPath);
  for (const Case& c : cases) {
    for (int n : {c.minArgs, c.maxArgs}) {
      const std::string text = line(c, n);
      SCOPED_TRACE(text);
      ScriptRunOptions o;
      bool cellKept = false;
      o.afterFrame = [&](int) { cellKept = CELLget(5) != nullptr; };
      const ScriptRunResult r = TESTrunScripts({{"_system.zjs", head + text + tail}}, o);
      ASSERT_TRUE(r.started);
      EXPECT_EQ(r.reg(101), 1);  // the next command ran in the same frame
      EXPECT_EQ(r.registers, base.registers);
      EXPECT_EQ(r.locals, base.locals);
      EXPECT_EQ(r.log, base.log) << r.logText();
      EXPECT_TRUE(r.boxes.empty());
      EXPECT_EQ(r.endFrame, base.endFrame);
      EXPECT_TRUE(cellKept);
    }
  }
  // Every run logged what the plain one did, and nothing more.
  const auto runs = 1 + 2 * static_cast<uintmax_t>(sizeof cases / sizeof cases[0]);
  EXPECT_EQ(std::filesystem::file_size(logPath), baseLogSize * runs);
  SYSsetDebugLogFile("");
}

}  // namespace
