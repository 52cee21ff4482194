// Constant labels of jumps and calls are looked up once per op and load: the
// remembered positions are reused on every pass, never outlive the load of
// their module, and a missing label is reported at every use.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "script/modules.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
const std::string NotFound = "Label label not found.\n";
const char* const Idle = ":idle\nWait 1000\nJump \"idle\"\n";

Strings boxTexts(const ScriptRunResult& r) {
  Strings out;
  for (const HeadlessBox& b : r.boxes) out.push_back(b.text);
  return out;
}

struct PassCase {
  const char* name;
  const char* source;  // counts its passes in @1 and its landings in @2
  int passes;
  int landings;
};

// Each op with a constant label is taken several times: every pass after the
// first uses the remembered position, which must be the label's.
TEST(LabelCacheTest, RepeatedJumpsAndCallsLandOnTheirLabels) {
  const PassCase cases[] = {
      {"If", ":main\n:top\n@1 = @1 + 1\n@5 = 0\n@2 = @2 + 1\nIf @1 < 6, \"top\"\n", 6, 6},
      {"Jump", ":main\n:top\n@1 = @1 + 1\nIf @1 > 5, \"done\"\n@2 = @2 + 1\nJump \"top\"\n@9 = 1\n:done\n", 6, 5},
      {"Call", ":main\n:top\n@1 = @1 + 1\nCall \"sub\"\nIf @1 < 4, \"top\"\nJump \"idle\"\n:sub\n@2 = @2 + 1\nReturn\n",
       4, 4},
      {"CallSub",
       ":main\n:top\n@1 = @1 + 1\nCallSub \"sub\", 100, @1\nIf @1 < 4, \"top\"\nJump \"idle\"\n:sub\n"
       "@2 = @2 + @100\nReturn\n",
       4, 1 + 2 + 3 + 4},
      {"Loop", ":main\n@1 = 0\n:top\n@1 = @1 + 1\n@2 = @2 + 1\nLoop 5, \"top\"\n", 5, 5},
      {"On", ":main\n:top\n@1 = @1 + 1\n@2 = @2 + 1\nOn @1 < 6, \"idle\", \"top\"\n", 6, 6},
      // One op choosing between two labels in turn lands on each.
      {"On alternating",
       ":main\n:top\n@1 = @1 + 1\nOn @1 % 2, \"even\", \"odd\"\n:even\n@2 = @2 + 2\nIf @1 < 6, \"top\"\n"
       "Jump \"idle\"\n:odd\n@2 = @2 - 1\nJump \"top\"\n",
       6, 3},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptRunResult r = TESTrunScript(std::string(c.source) + Idle, 2);
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(r.reg(1), c.passes);
    EXPECT_EQ(r.reg(2), c.landings);
    EXPECT_EQ(r.reg(9), 0);
    EXPECT_TRUE(r.boxes.empty()) << boxTexts(r).front();
  }
}

// A miss is never remembered: each pass over the op shows the box again.
TEST(LabelCacheTest, MissingLabelShowsTheBoxAtEveryUse) {
  const char* const commands[] = {"Jump \"nowhere\"", "If 1, \"nowhere\"", "Call \"nowhere\"",
                                  "CallSub \"nowhere\", 100, 1", "Loop 3, \"nowhere\""};
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    const std::string source =
        ":main\n:top\n@1 = @1 + 1\n" + std::string(command) + "\n@2 = @2 + 1\nIf @1 < 3, \"top\"\n" + Idle;
    ScriptRunResult r = TESTrunScript(source, 2);
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(r.reg(1), 3);
    EXPECT_EQ(r.reg(2), 3);  // every failed op went on to the next statement
    EXPECT_EQ(boxTexts(r), (Strings{NotFound, NotFound, NotFound}));
  }
}

// The main module runs sub once, then (after the test rewrites sub's source
// with a newer time) loads more modules than the cache holds, so that sub is
// evicted, and runs it again: the loader recompiles it, into the very slot
// it left (*sameSlot), so that only the load tells the two apart.
ScriptRunResult runReloaded(const std::string& before, const std::string& after, bool* sameSlot) {
  // Cached slots past main and sub fill, one more evicts sub, and as many
  // again make sub's old slot (now another module's) the least recent.
  const int others = 2 * (CachedSlotCount - 3) + 1;
  std::string main = ":main\nExtJump \"sub\", \"entry\"\n:back\nWait 1\n";
  ScriptSources sources;
  for (int i = 0; i < others; ++i) {
    const std::string name = "m" + std::to_string(i);
    main += "ExtCall \"" + name + "\", \"e\"\n";
    sources[name + ".zjs"] = ":e\nReturn\n";
  }
  main += "ExtJump \"sub\", \"entry\"\n:back2\n@90 = 1\n";
  sources["_system.zjs"] = main + Idle;
  sources["sub.zjs"] = before + "ExtJump \"_system\", \"back\"\n";

  const fs::path folder = fs::temp_directory_path() /
                          ("qarn_label_cache_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(folder);
  ScriptRunOptions o;
  o.frames = 3;
  o.gameFolder = folder.string();
  int slots[2] = {};
  o.afterFrame = [&](int frame) {
    if (frame < 2) slots[frame] = SCRfindSlot(-1, "sub");
    if (frame != 0) return;
    TESTwriteSources(folder.string(), {{"sub.zjs", after + "ExtJump \"_system\", \"back2\"\n"}});
    const fs::path source = folder / "Script" / "sub.zjs";
    fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(30));
  };
  ScriptRunResult r = TESTrunScripts(sources, o);
  *sameSlot = slots[0] != 0 && slots[0] == slots[1];
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return r;
}

// Both versions hold the same ops naming the same pool strings at the same
// places; only the labels move. A position kept from the first load would
// skip @32 and @33 and run @35 again.
TEST(LabelCacheTest, ModuleRecompiledAfterEvictionJumpsToTheMovedLabels) {
  const std::string before =
      ":entry\n@30 = 0\n@32 = @32 + 1\n:x\n@30 = @30 + 1\nIf @30 < 3, \"x\"\nJump \"y\"\n@33 = 6\n:y\n"
      "Call \"z\"\nJump \"end\"\n:z\n@35 = @35 + 1\n@31 = @31 + 1\nReturn\n:end\n";
  const std::string after =
      ":entry\n@30 = 0\n:x\n@32 = @32 + 1\n@30 = @30 + 10\nIf @30 < 30, \"x\"\nJump \"y\"\n:y\n@33 = 6\n"
      "Call \"z\"\nJump \"end\"\n@35 = @35 + 1\n:z\n@31 = @31 + 100\nReturn\n:end\n";
  bool sameSlot = false;
  ScriptRunResult r = runReloaded(before, after, &sameSlot);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_TRUE(sameSlot);
  EXPECT_EQ(r.reg(90), 1) << r.logText();  // both runs of sub came back
  EXPECT_EQ(r.reg(30), 30);
  EXPECT_EQ(r.reg(32), 1 + 3);
  EXPECT_EQ(r.reg(33), 6);
  EXPECT_EQ(r.reg(35), 1);
  EXPECT_EQ(r.reg(31), 101);  // each version's z ran once
  EXPECT_TRUE(r.boxes.empty()) << boxTexts(r).front();
}

TEST(LabelCacheTest, LabelRemovedFromTheReloadedModuleIsNotFound) {
  const std::string before = ":entry\nJump \"gone\"\n@40 = 1\n:gone\n@41 = @41 + 1\n";
  const std::string after = ":entry\nJump \"gone\"\n@42 = 1\n:kept\n@41 = @41 + 1\n";
  bool sameSlot = false;
  ScriptRunResult r = runReloaded(before, after, &sameSlot);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_TRUE(sameSlot);
  EXPECT_EQ(r.reg(90), 1) << r.logText();
  EXPECT_EQ(r.reg(40), 0);
  EXPECT_EQ(r.reg(42), 1);  // the failed jump went on
  EXPECT_EQ(r.reg(41), 2);
  EXPECT_EQ(boxTexts(r), (Strings{NotFound}));
}

}  // namespace
