// The module cache and the loader: compiled files found by kind, refused
// when malformed, compiled from source when needed, slots named, refreshed,
// evicted and freed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "shared/debuglog.h"
#include "shared/environment.h"
#include "script/command_table.h"
#include "script/compiled_image.h"
#include "script/modules.h"
#include "script/vm/cells.h"
#include "script/vm/vm.h"
#include "support/compile_view.h"
#include "support/fbx_encoder.h"
#include "support/files_fixture.h"
#include "support/fpk_writer.h"
#include "support/script_image.h"

namespace {

namespace fs = std::filesystem;

// Gives the bytes the loader is expected to write to ScrBin for this source, so a test can compare
// them with the file on disk or plant them there as a compiled module. A source that fails to
// compile is reported here.
std::vector<uint8_t> imageOf(const std::string& source) {
  CompileView v = TESTcompile(source);
  EXPECT_TRUE(v.ok) << source;
  uint32_t size = 0;
  uint8_t* image = SCRbuildImage(*v.context, &size);
  std::vector<uint8_t> out(image, image + size);
  // SCRbuildImage hands over a C-allocated buffer, so it is copied first and then released with
  // free, not delete.
  std::free(image);
  return out;
}

// Turns a slot's ops into text so tests can tell which version of a module is loaded. "Wait 7"
// gives "int 7", "Wait 1", "; 0": the operand is pushed before its command, and a last op ends the
// statement. A slot without a record gives an empty list.
std::vector<std::string> opsOf(int slot) {
  std::vector<std::string> out;
  const ScriptSlot* s = SCRslotRecord(slot);
  if (!s) return out;
  for (int i = 0; i < s->opCount; ++i) out.push_back(TESTdescribeOp(s->ops[i], s->pool, s->poolSize));
  return out;
}

// Counts occupied slots by their base name. Index 0 is skipped because 0 is the loader's failure
// result; module slots are numbered -1, -2 and so on, and slot -n lives in CachedSlots[n].
int namedSlots() {
  int n = 0;
  for (int i = 1; i < CachedSlotCount; ++i) n += CachedSlots[i].baseName[0] != 0;
  return n;
}

// Each test gets its own files and a reset script state, and debug log lines are collected in log
// so that compile errors can be checked word for word.
class ModuleCacheTest : public FilesTest {
 protected:
  // The file fixture is set up before the script state and torn down after it, so the folders
  // exist for as long as modules may be loaded.
  void SetUp() override {
    FilesTest::SetUp();
    TESTresetScript();
    SYSsetDebugLogSink([this](int, uint32_t, const std::string& t) { log.push_back(t); });
  }
  void TearDown() override {
    TESTendScript();
    FilesTest::TearDown();
  }
  // A new run: nothing cached.
  void restart() { SCRfreeAllSlots(); }
  // Shifts a file's time from its present value instead of sleeping, so the source is clearly
  // newer than its compiled file whatever the clock's resolution.
  void touchLater(const std::string& relative, int seconds) {
    const fs::path p = host(relative);
    fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(seconds));
  }
  std::vector<std::string> log;
};

TEST_F(ModuleCacheTest, SourceCompilesWritesTheFileAndRoundTrips) {
  const std::string source = ":top\nIf2 @1\nDebugS \"hi\"\nEndIf\nJump \"top\"\n";
  put("Script/_system.zjs", source);
  const int slot = SCRloadModule(-1, "_system.zjs");
  ASSERT_EQ(slot, -1);
  const std::vector<uint8_t> written = read(host("ScrBin/_system.zjx"));
  EXPECT_EQ(written, imageOf(source));
  // This copies the record, not the buffers it points to. The image bytes are saved on the next
  // line because restart() frees the slots; after that only the plain counts in this copy may
  // still be used.
  const ScriptSlot compiled = CachedSlots[1];
  const std::vector<uint8_t> sections(compiled.image + ImageHeaderSize, compiled.image + compiled.imageSize);
  EXPECT_STREQ(compiled.baseName, "_system");
  EXPECT_STREQ(compiled.requestedName, "_system.zjs");
  EXPECT_EQ(compiled.labelCount, 1);
  EXPECT_EQ(compiled.blockCount, 2);
  EXPECT_NE(compiled.source, nullptr);

  // Next run: the compiled file alone is enough.
  restart();
  // With the source gone, the second load can succeed only from the compiled file, which is also
  // why the slot's source pointer is null afterwards.
  fs::remove(host("Script/_system.zjs"));
  ASSERT_EQ(SCRloadModule(-1, "_system.zjs"), -1);
  const ScriptSlot& loaded = CachedSlots[1];
  EXPECT_EQ(loaded.source, nullptr);
  // The header is left out of the comparison; the sections behind it must match byte for byte.
  EXPECT_EQ(std::vector<uint8_t>(loaded.image + ImageHeaderSize, loaded.image + loaded.imageSize), sections);
  EXPECT_EQ(loaded.poolSize, compiled.poolSize);
  EXPECT_EQ(loaded.labelCount, 1);
  EXPECT_EQ(loaded.blockCount, 2);
  int32_t at = -1;
  EXPECT_EQ(SCRfindName(&loaded.labelTable, "top", 3, &at), 1);
  EXPECT_EQ(at, 1);  // code position of op 0
}

// No source is put in place, so the ops can come only from the compiled file, although both its
// folder and its name differ in case from the request.
TEST_F(ModuleCacheTest, CompiledFileFoundInAnyLetterCase) {
  put("scrbin/_SYSTEM.ZJX", imageOf("Wait 7\n"));
  ASSERT_EQ(SCRloadModule(-1, "_system.zjs"), -1);
  EXPECT_EQ(opsOf(-1), (std::vector<std::string>{"int 7", "Wait 1", "; 0"}));
}

TEST_F(ModuleCacheTest, RequestsShareOneSlotAndRefreshTheList) {
  put("Script/a.zjs", "Wait 1\n");
  put("Script/b.zjs", "Wait 2\n");
  const int a = SCRloadModule(-1, "a.zjs");
  const int b = SCRloadModule(-1, "b.zjs");
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  EXPECT_NE(a, b);
  // The list holds slot numbers with the sign dropped, most recent first, and ends at a 0 entry.
  EXPECT_EQ(ScriptSlotLru[0], -b);
  // A hit in another letter case returns the same slot and moves it to the front: b, a becomes a,
  // b. The 0 in third place shows that a was moved and not entered twice.
  EXPECT_EQ(SCRloadModule(-1, "A.ZJS"), a);
  EXPECT_EQ(ScriptSlotLru[0], -a);
  EXPECT_EQ(ScriptSlotLru[1], -b);
  EXPECT_EQ(ScriptSlotLru[2], 0);
  // Folders and further dots are cut the same way on both sides.
  EXPECT_EQ(SCRfindSlot(-1, "Dir\\a.x.y"), a);
  EXPECT_EQ(SCRfindSlot(-1, "a"), a);
  // A cached name that is only a prefix of the request is no match.
  EXPECT_EQ(SCRfindSlot(-1, "ab"), 0);
  EXPECT_EQ(namedSlots(), 2);
}

TEST_F(ModuleCacheTest, NamesCompareDoubleByteCharactersWhole) {
  char base[ScriptNameSize];
  SCRbaseName(base, "dir\\\x95\x5C.x.zjs");  // the trail byte 0x5C is no separator
  EXPECT_STREQ(base, "\x95\x5C");
  EXPECT_TRUE(SCRsameName("Abc", "aBC"));
  // The trail bytes 0x41 and 0x61 would be "A" and "a" on their own, but inside a double-byte
  // character they must not be folded. Folding resumes at the single byte after it, as the next
  // check shows.
  EXPECT_FALSE(SCRsameName("\x82\x41", "\x82\x61"));
  EXPECT_TRUE(SCRsameName("\x82\x41x", "\x82\x41X"));
  EXPECT_FALSE(SCRsameName("ab", "abc"));
}

TEST_F(ModuleCacheTest, SignatureChangeIsRefusedAndRecompiled) {
  std::vector<uint8_t> stale = imageOf("Wait 9\n");
  // One flipped bit near the start of the image is enough for the file to be refused.
  stale[4] ^= 1;
  put("ScrBin/m.zjx", stale);
  ASSERT_EQ(SCRloadModule(-1, "m.zjs"), 0);  // no source to fall back on
  EXPECT_EQ(namedSlots(), 0);
  put("Script/m.zjs", "Wait 3\n");
  const int slot = SCRloadModule(-1, "m.zjs");
  ASSERT_NE(slot, 0);
  EXPECT_EQ(opsOf(slot), (std::vector<std::string>{"int 3", "Wait 1", "; 0"}));
  // The recompilation also replaces the refused file, so the next run can load it directly.
  EXPECT_EQ(read(host("ScrBin/m.zjx")), imageOf("Wait 3\n"));
}

TEST_F(ModuleCacheTest, MainTaskStartsAtItsFirstLabelOrAtOpZero) {
  put("Script/plain.zjs", "Wait 1\n");
  ASSERT_EQ(SCRstartMain("plain.zjs"), 1);
  EXPECT_EQ(CellTable[MainTaskId]->taskPosition, TPos(0));
  EXPECT_STREQ(CellTable[MainTaskId]->taskModuleName, "plain");
  put("Script/lab.zjs", "Wait 1\n:go\nWait 2\n");
  ASSERT_EQ(SCRstartMain("lab.zjs"), 1);
  // "Wait 1" takes ops 0 to 2 (operand, command, statement end) and the label adds no op, so :go
  // stands at position 3.
  EXPECT_EQ(CellTable[MainTaskId]->taskPosition, TPos(3));
}

TEST_F(ModuleCacheTest, TheLeastRecentlyUsedIdleModuleIsEvicted) {
  for (int i = 0; i < 64; ++i) put("Script/m" + std::to_string(i) + ".zjs", "Wait " + std::to_string(i) + "\n");
  int slots[63];
  // 63 modules fill every usable slot, leaving m0 the oldest and m62 the newest.
  for (int i = 0; i < 63; ++i) {
    slots[i] = SCRloadModule(-1, ("m" + std::to_string(i) + ".zjs").c_str());
    ASSERT_NE(slots[i], 0) << i;
  }
  // m0 is the least recently used, but the main task runs it; m1 runs in a cell.
  CellTable[MainTaskId]->taskModule = slots[0];
  CELLcreate(5);
  CELLstartScript(5, "m1", TPos(0));
  // The slot is set by hand, as for the main task above, so that the cell counts as running m1
  // without a frame being run.
  CellTable[5]->taskModule = slots[1];
  const int slot = SCRloadModule(-1, "m63.zjs");
  // m0 and m1 are in use, so m2 is the oldest idle module and m63 takes over its slot. The number
  // of named slots stays at 63.
  EXPECT_EQ(slot, slots[2]);
  EXPECT_EQ(SCRfindSlot(-1, "m2"), 0);
  EXPECT_EQ(SCRfindSlot(-1, "m0"), slots[0]);
  EXPECT_EQ(SCRfindSlot(-1, "m1"), slots[1]);
  EXPECT_EQ(opsOf(slot), (std::vector<std::string>{"int 63", "Wait 1", "; 0"}));
  EXPECT_EQ(ScriptSlotLru[0], -slot);
  EXPECT_EQ(namedSlots(), 63);
  // Requesting m3 again protects it from the next eviction: m4 goes instead.
  SCRloadModule(-1, "m3.zjs");
  // m3 has just moved to the front and m0 and m1 are still running, so m2 comes back in the slot
  // that m4 held, not in its own old one.
  EXPECT_EQ(SCRloadModule(-1, "m2.zjs"), slots[4]);
}

TEST_F(ModuleCacheTest, FailedLoadsLeaveNoNamedSlot) {
  EXPECT_EQ(SCRloadModule(-1, "missing.zjs"), 0);
  EXPECT_EQ(namedSlots(), 0);
  EXPECT_EQ(ScriptSlotLru[0], 0);
  put("ScrBin/bad.zjx", std::string("ZJQ1 not a module"));
  EXPECT_EQ(SCRloadModule(-1, "bad.zjs"), 0);
  EXPECT_EQ(namedSlots(), 0);
  EXPECT_EQ(SCRloadModule(-1, ""), 0);
  EXPECT_EQ(SCRloadModule(0, "x.zjs"), 0);
  EXPECT_EQ(SCRloadModule(32, "x.zjs"), 0);
}

// Each compile error: the load fails, and nothing is written or cached.
TEST_F(ModuleCacheTest, CompileErrorsWriteAndCacheNothing) {
  const struct {
    std::string source, message;
  } cases[] = {
      {"#include \"x\"\n", "Script Compile Error:Invalid include exist.\n[#include \"x\"]\n"},
      {"5\n", "Script Compile Error:Invalid char.\n[5]\n"},
      {"Wiat 1\n", "Script Compile Error:Undefined command.\n[Wiat 1]\n"},
      {"Wait 1 x\n", "Script Compile Error:Undefined command or macro.\n[Wait 1 x]\n"},
      {"Wait\n", "Script Compile Error:Invalid right param num.\n"},
      {"Wait 1;*2\n", "Script Compile Error:Invalid left param num.\n"},
      {std::string(9000, 'W') + "\n", "Line Buffer Overflow.\n"},
      {"{1\nopen\n", "Script Compile Error:Message block not closed.\n"},
      {"If2 0\n@1 = 1\n", "Script Compile Error:Block not closed.\n[If2 0]\n"},
      {"Wait (1\n", "Script Compile Error:Parenthesis not closed.\n[Wait (1]\n"},
  };
  // A valid statement precedes each faulty one, so the compiler has already produced ops when it
  // fails; none of them may reach ScrBin or a slot. The log is cleared per case because only its
  // first entry is compared.
  for (const auto& c : cases) {
    log.clear();
    put("Script/e.zjs", "Wait 1\n" + c.source);
    EXPECT_EQ(SCRloadModule(-1, "e.zjs"), 0) << c.message;
    ASSERT_FALSE(log.empty()) << c.message;
    EXPECT_EQ(log[0], c.message);
    EXPECT_FALSE(fs::exists(host("ScrBin/e.zjx"))) << c.message;
    EXPECT_EQ(namedSlots(), 0) << c.message;
  }
}

TEST_F(ModuleCacheTest, WrappedSourceThroughTheScriptKind) {
  const std::string source = "Wait 4\n";
  put("Script/_system.FBX", FBXencode(std::vector<uint8_t>(source.begin(), source.end())));
  const int slot = SCRloadModule(-1, "_system.zjs");
  ASSERT_NE(slot, 0);
  EXPECT_EQ(opsOf(slot), (std::vector<std::string>{"int 4", "Wait 1", "; 0"}));
  // Negating the slot number gives the table index. The slot keeps the unwrapped text, compared by
  // its stored size so that no terminator is relied on.
  EXPECT_EQ(std::string(CachedSlots[-slot].source, CachedSlots[-slot].sourceSize), source);
  EXPECT_TRUE(fs::exists(host("ScrBin/_system.zjx")));
}

TEST_F(ModuleCacheTest, ReadOnlyProgramFolderWritesToTheUserFolder) {
  TempDir user;
  // The host directory behind Q:\USER, where the compiled file is expected instead of beside the
  // program.
  HostUserFolder = user.str() + "/data";
  std::strcpy(WritableFolder, "Q:\\USER");
  put("Script/_system.zjs", "Wait 1\n");
  ASSERT_NE(SCRloadModule(-1, "_system.zjs"), 0);
  EXPECT_FALSE(fs::exists(host("ScrBin/_system.zjx")));
  ASSERT_TRUE(fs::exists(HostUserFolder + "/ScrBin/_system.zjx"));
  // Next time the user folder's file is read: a stand-in proves it.
  ASSERT_TRUE(TESTwriteFile(HostUserFolder + "/ScrBin/_system.zjx", imageOf("Wait 8\n")));
  // Without this the request would be answered from the cached slot and no file would be read.
  restart();
  ASSERT_EQ(SCRloadModule(-1, "_system.zjs"), -1);
  EXPECT_EQ(opsOf(-1), (std::vector<std::string>{"int 8", "Wait 1", "; 0"}));
}

TEST_F(ModuleCacheTest, TouchedSourceIsRecompiledButNotWithinARun) {
  put("Script/t.zjs", "Wait 1\n");
  const int slot = SCRloadModule(-1, "t.zjs");
  ASSERT_NE(slot, 0);
  // Both the text and the time change, yet the cached slot must still answer with the old op. Only
  // after restart() are the times compared and the module compiled again.
  put("Script/t.zjs", "Wait 2\n");
  touchLater("Script/t.zjs", 10);
  // Loaded modules stay as they are for the rest of the run.
  EXPECT_EQ(SCRloadModule(-1, "t.zjs"), slot);
  EXPECT_EQ(opsOf(slot), (std::vector<std::string>{"int 1", "Wait 1", "; 0"}));
  restart();
  const int again = SCRloadModule(-1, "t.zjs");
  EXPECT_EQ(opsOf(again), (std::vector<std::string>{"int 2", "Wait 1", "; 0"}));
  EXPECT_EQ(read(host("ScrBin/t.zjx")), imageOf("Wait 2\n"));
}

// The extension is replaced only in the last path part, so "a.b\c" keeps its folder's dot and
// gains ".zjx". Names with a drive, a leading separator or a ".." part, and the empty name, get no
// compiled name.
TEST_F(ModuleCacheTest, CompiledNames) {
  const struct {
    const char* name;
    const char* out;  // null: nothing is written
  } cases[] = {
      {"_system.zjs", "ScrBin\\_system.zjx"}, {"sub\\x.zjs", "ScrBin\\sub\\x.zjx"},
      {"noext", "ScrBin\\noext.zjx"},         {"a.b\\c", "ScrBin\\a.b\\c.zjx"},
      {"C:\\x.zjs", nullptr},                 {"\\x.zjs", nullptr},
      {"..\\x.zjs", nullptr},                 {"a\\..\\..\\x.zjs", nullptr},
      {"a/../x.zjs", nullptr},                {"", nullptr},
  };
  for (const auto& c : cases) {
    char out[260] = {};
    EXPECT_EQ(SCRcompiledName(out, sizeof out, c.name), c.out ? 1 : 0) << c.name;
    if (c.out) {
      EXPECT_STREQ(out, c.out) << c.name;
    }
  }
  // "ScrBin\long.zjx" needs 15 characters and a terminator, so 8 bytes are too few and the call
  // returns 0 instead of a shortened name.
  char small[8];
  EXPECT_EQ(SCRcompiledName(small, sizeof small, "long.zjs"), 0);
  EXPECT_EQ(SCRcompiledName(small, sizeof small, std::string(300, 'a').c_str()), 0);
}

// The drive in the name makes SCRcompiledName refuse it, so the module runs from its source and
// not even the ScrBin folder is created.
TEST_F(ModuleCacheTest, UnsafeNameIsUsedButNotWritten) {
  put("m.zjs", "Wait 5\n");  // found beside the program by the name itself
  const int slot = SCRloadModule(-1, "Q:\\GAME\\m.zjs");
  ASSERT_NE(slot, 0);
  EXPECT_EQ(opsOf(slot), (std::vector<std::string>{"int 5", "Wait 1", "; 0"}));
  EXPECT_FALSE(fs::exists(host("ScrBin")));
}

}  // namespace
