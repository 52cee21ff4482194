// The global tables and their file: the bytes on disk, which changes write,
// refused files kept as ".bad", the archive rule, failed writes and the
// seven commands as scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/adventure/globaldata.h"
#include "platform/files/archive.h"
#include "platform/files/scramble.h"
#include "shared/debuglog.h"
#include "support/files_fixture.h"
#include "support/fpk_writer.h"
#include "support/script_harness.h"

namespace {

// Copies the four bytes out, so the offset need not be aligned, and reads them in the host's byte
// order. Nothing checks the range: test the size of the buffer first.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Collects debug messages in `log` and counts file writes, so a test can tell a change that only
// reached the tables from one that reached the disk. `log` grows until a test clears it.
class GlobalFileTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    SYSsetDebugLogSink([this](int, uint32_t, const std::string& text) { log += text; });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it has to go before the fixture does.
    SYSsetDebugLogSink(nullptr);
    FilesTest::TearDown();
  }
  size_t writes() const { return TESTcallsMatching({"SAVwriteGlobal"}).size(); }
  // Encodes the tables as they stand, so a caller sets its values first and may change them
  // afterwards without touching the image. The check is EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  std::vector<uint8_t> goodImage() {
    std::vector<uint8_t> b(GlobalFileSize);
    EXPECT_EQ(SAVencodeGlobal(b.data()), 1);
    return b;
  }
  std::string log;
};

TEST_F(GlobalFileTest, TheFileByteForByte) {
  GlobalSaveEnabled = 1;
  GlobalValues[399] = -7;
  SelectionTable[0] = 1234;
  PageReadBits[749] = 0x80000000u;
  // The direct stores above write no file. This call is the change that does, and it takes the
  // whole of the tables with it.
  SAVsetGlobalFlag(33);  // word 1, bit 1
  std::vector<uint8_t> b = read(host("QARN_gbl.dat"));
  ASSERT_EQ(b.size(), GlobalFileSize);
  EXPECT_EQ(u32(b, 3028 + 4), 2u);
  // Value 399 lies at 3428 + 1596 = 5024, the last word before the selection table at 5028.
  EXPECT_EQ(static_cast<int32_t>(u32(b, 3428 + 399 * 4)), -7);
  EXPECT_EQ(u32(b, 5028), 1234u);
  // Word 749 lies at 28 + 2996 = 3024, the last one before the flags at 3028.
  EXPECT_EQ(u32(b, 28 + 749 * 4), 0x80000000u);
  // Only the first 28 bytes are scrambled; the tables above were read as they lie. The length goes
  // in as 28 and comes back as 20, which leaves an 8-byte trailer at offset 20.
  uint32_t n = 28;
  ASSERT_EQ(FILEunscramble(b.data(), &n, 0), 1);
  ASSERT_EQ(n, 20u);
  EXPECT_EQ(u32(b, 20), 20u);  // the trailer
  EXPECT_EQ(u32(b, 24), FILEstampWord());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data()) + 12, 8), "QARNG100");
  const uint16_t year = static_cast<uint16_t>(b[0] | b[1] << 8), month = static_cast<uint16_t>(b[2] | b[3] << 8);
  EXPECT_TRUE(year == 1999 || year == 2000) << year;  // the virtual clock's 2000-01-01 UTC, in local time
  EXPECT_TRUE(month == 1 || month == 12) << month;
  // The image reads back into the tables.
  std::memset(GlobalFlags, 0, sizeof GlobalFlags);
  GlobalValues[399] = 0;
  EXPECT_EQ(SAVreadGlobal(), 1);
  EXPECT_EQ(SAVgetGlobalFlag(33), 1);
  EXPECT_EQ(SAVgetGlobalValue(399), -7);
}

TEST_F(GlobalFileTest, OnlyRealChangesWrite) {
  // `writes` is how many writes this step alone adds.
  struct Step {
    const char* name;
    void (*act)();
    size_t writes;
  };
  // The steps share one set of tables, so their order matters. Flag 5 is set while saving is off,
  // which still changes the table: setting it again writes nothing, and clearing it writes once.
  const Step steps[] = {
      {"disabled", [] { SAVsetGlobalFlag(5); }, 0},
      {"enable", [] { GlobalSaveEnabled = 1; }, 0},
      {"flag already set", [] { SAVsetGlobalFlag(5); }, 0},
      {"flag cleared", [] { SAVclearGlobalFlag(5); }, 1},
      {"flag already clear", [] { SAVclearGlobalFlag(5); }, 0},
      {"value changed", [] { SAVsetGlobalValue(3, 9); }, 1},
      {"value unchanged", [] { SAVsetGlobalValue(3, 9); }, 0},
      {"page marked", [] { SAVmarkPageRead(23999); }, 1},
      {"page marked again", [] { SAVmarkPageRead(23999); }, 0},
      {"out of range", [] {
         // Each number is the first past its table or below zero: flags end at 3199, values at 399
         // and pages at 23999.
         SAVsetGlobalFlag(3200);
         SAVsetGlobalFlag(-1);
         SAVsetGlobalValue(400, 1);
         SAVmarkPageRead(24000);
       }, 0},
  };
  for (const Step& s : steps) {
    const size_t before = writes();
    s.act();
    EXPECT_EQ(writes() - before, s.writes) << s.name;
  }
  EXPECT_EQ(SAVisPageRead(23999), 1);
  EXPECT_EQ(SAVgetGlobalFlag(3200) + SAVgetGlobalValue(400) + SAVisPageRead(24000) + SAVgetGlobalValue(-1), 0);
  // Word 0 holds flags 0 to 31, so this shows flag 5 cleared and nothing left there by the refused
  // numbers.
  EXPECT_EQ(GlobalFlags[0], 0u);
}

TEST_F(GlobalFileTest, RefusedFilesAreKeptAsBadAndTheDefaultsStay) {
  // `make` takes its image by value, so each case damages a copy and the good one stays whole for
  // the next.
  struct Case {
    const char* name;
    std::vector<uint8_t> (*make)(std::vector<uint8_t> good);
  };
  const Case cases[] = {
      {"6627 bytes", [](std::vector<uint8_t> b) { b.pop_back(); return b; }},
      {"6629 bytes", [](std::vector<uint8_t> b) { b.push_back(0); return b; }},
      {"an old layout", [](std::vector<uint8_t> b) { b.resize(5028); return b; }},
      {"empty", [](std::vector<uint8_t>) { return std::vector<uint8_t>(); }},
      {"wrong magic", [](std::vector<uint8_t> b) {
         // The magic sits inside the scrambled header, so the header is opened, changed and closed
         // again. That leaves the magic as the only thing wrong, unlike the damaged header below.
         uint32_t n = 28;
         FILEunscramble(b.data(), &n, 0);
         b[12] = 'X';
         n = 20;
         FILEscramble(b.data(), &n, 0, 28);
         return b;
       }},
      {"damaged header", [](std::vector<uint8_t> b) { b[22] ^= 1; return b; }},
  };
  // The image carries 77 while the table holds 1, so a refused file that still reached the table
  // would show.
  GlobalValues[7] = 77;
  const std::vector<uint8_t> good = goodImage();
  GlobalValues[7] = 1;  // the default in force
  for (const Case& c : cases) {
    log.clear();
    const std::vector<uint8_t> bytes = c.make(good);
    put("QARN_gbl.dat", bytes);
    EXPECT_EQ(SAVreadGlobal(), 0) << c.name;
    EXPECT_EQ(SAVgetGlobalValue(7), 1) << c.name;
    EXPECT_NE(log.find("SAVreadGlobal: QARN_gbl.dat refused"), std::string::npos) << c.name << ": " << log;
    EXPECT_FALSE(std::filesystem::exists(host("QARN_gbl.dat"))) << c.name;
    EXPECT_EQ(read(host("QARN_gbl.dat.bad")), bytes) << c.name;  // an older one replaced
  }
  // The game goes on: the next change writes a good file.
  GlobalSaveEnabled = 1;
  // The value must differ from the 1 in force, since an unchanged value writes nothing.
  SAVsetGlobalValue(7, 2);
  EXPECT_EQ(read(host("QARN_gbl.dat")).size(), GlobalFileSize);
}

TEST_F(GlobalFileTest, AnArchivedFileIsReadOnlyWhenNoneLiesOnDisk) {
  // The two images differ in value 1, which tells the source of a read: 11 from the archive, 22
  // from the disk.
  GlobalValues[1] = 11;
  const std::vector<uint8_t> shipped = goodImage();
  GlobalValues[1] = 22;
  const std::vector<uint8_t> player = goodImage();
  GlobalValues[1] = 0;
  for (const bool scrambled : {false, true}) {
    ASSERT_TRUE(FpkWriter().add("QARN_gbl.dat", shipped, scrambled).write(host("data.fpk")));
    ASSERT_EQ(FPKmount("data.fpk", 0, 0), 1);
    EXPECT_EQ(SAVreadGlobal(), 1);
    EXPECT_EQ(SAVgetGlobalValue(1), 11) << scrambled;
    // The archive stays mounted here, so both files exist and the one on disk has to win.
    put("QARN_gbl.dat", player);
    EXPECT_EQ(SAVreadGlobal(), 1);
    EXPECT_EQ(SAVgetGlobalValue(1), 22) << scrambled;
    // Left in place, this file would hide the archive in the second round.
    std::filesystem::remove(host("QARN_gbl.dat"));
    FPKunmountAll();
  }
}

TEST_F(GlobalFileTest, AFailedWriteKeepsTheChangeAndLogs) {
  // A folder of that name makes the write fail while the rest of the game folder stays usable.
  std::filesystem::create_directory(host("QARN_gbl.dat"));  // fails even as root
  GlobalSaveEnabled = 1;
  SAVsetGlobalValue(12, 5);
  EXPECT_EQ(SAVgetGlobalValue(12), 5);
  EXPECT_NE(log.find("SAVwriteGlobal: cannot write QARN_gbl.dat"), std::string::npos) << log;
  EXPECT_EQ(SAVreadGlobal(), 0);  // a folder is no file to read
}

TEST(GlobalCommandsTest, ARoundTripAcrossTwoRuns) {
  TempDir game;
  // Both runs use these options and so the same folder; the file is what carries the values
  // across.
  ScriptRunOptions o;
  o.gameFolder = game.str();
  const std::string idle = "\n:idle\nWait 1000\nJump \"idle\"\n";
  // The first ISaveGbl of a run writes nothing; the change after it does.
  ScriptRunResult r = TESTrunScripts({{"_system.zjs", ":main\nISaveGbl\n@100 = 0\nIGblFlgSet 3199\n"
                                                      "@10 = 5\n@11 = -6\nIGblValSet 398, 10, 5\n" + idle}},
                                     o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(TESTcallsMatching({"SAVwriteGlobal"}).size(), 2u);  // the flag, then the values at once
  // Asks for values 398, 399 and 400 into registers 101 to 103; the last is past the table.
  r = TESTrunScripts({{"_system.zjs", ":main\nILoadGbl\nIGblFlgGet 100, 3199\nIGblValGet 101, 398, 3\n" + idle}}, o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(100), 1);
  EXPECT_EQ(r.reg(101), 5);
  EXPECT_EQ(r.reg(102), -6);
  EXPECT_EQ(r.reg(103), 0);  // past value 399: not written
  EXPECT_EQ(GlobalSaveEnabled, 1);
}

TEST(GlobalCommandsTest, EachCommandWithItsRanges) {
  // `registers` pairs a register with the value expected in it after the run; `writes` counts the
  // file writes of the whole script.
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::pair<int, int32_t>> registers;
    size_t writes;
  };
  // Repeats show in the counts: in "mask clears" the set and the first mask write, and the second
  // mask finds the flag clear, which makes 2. A block that runs over an end is cut there, not
  // refused, so register 4999 still receives value 0.
  const Case cases[] = {
      {"flag get and set", "IGblFlgSet 40\nIGblFlgGet 200, 40\nIGblFlgGet 201, 41\nIGblFlgGet 202, 3200",
       {{200, 1}, {201, 0}, {202, 0}}, 1},
      {"set with on 0 clears", "IGblFlgSet 40\nIGblFlgSet 40, 0\nIGblFlgGet 200, 40", {{200, 0}}, 2},
      {"mask clears", "IGblFlgSet 40\nIGblFlgMsk 40\nIGblFlgMsk 40\nIGblFlgGet 200, 40", {{200, 0}}, 2},
      {"out-of-range flags", "IGblFlgSet -1\nIGblFlgSet 3200\nIGblFlgGet 200, -1", {{200, 0}}, 0},
      {"a get into a bad register", "IGblFlgSet 1\nIGblFlgGet 5000, 1\nIGblFlgGet -1, 1", {}, 1},
      {"value get count 0", "@200 = 9\nIGblValGet 200, 0, 0", {{200, 9}}, 0},
      {"value get count -1", "@200 = 9\nIGblValGet 200, 0, -1", {{200, 9}}, 0},
      {"value get past register 4999", "@10 = 3\nIGblValSet 0, 10, 1\n@4999 = 8\nIGblValGet 4999, 0, 5",
       {{4999, 3}}, 1},
      {"value get from a negative index", "@200 = 9\nIGblValGet 200, -1, 3", {{200, 9}}, 0},
      {"value set count -1", "@10 = 3\nIGblValSet 0, 10, -1\nIGblValGet 200, 0, 1", {{200, 0}}, 0},
      {"value set of 400 values, one write", "RegFill 1000, 400, 4\nIGblValSet 0, 1000, 400\nIGblValGet 2000, 0, 400",
       {{2000, 4}, {2399, 4}, {2400, 0}}, 1},
      {"value set stops at value 399", "@10 = 3\n@11 = 4\nIGblValSet 399, 10, 2\nIGblValGet 200, 399, 2",
       {{200, 3}, {201, 0}}, 1},
      {"an unchanged value set", "IGblValSet 0, 10, 3", {}, 0},
  };
  for (const Case& c : cases) {
    // ILoadGbl comes before each body because the expected writes depend on saving being on.
    const ScriptRunResult r =
        TESTrunScript(":main\nILoadGbl\n" + c.body + "\n:idle\nWait 1000\nJump \"idle\"\n");
    ASSERT_TRUE(r.started) << c.name << r.logText();
    for (const auto& [reg, v] : c.registers) EXPECT_EQ(r.reg(reg), v) << c.name << " @" << reg;
    // Compared without a count taken before, so the call log has to start afresh with each run.
    EXPECT_EQ(TESTcallsMatching({"SAVwriteGlobal"}).size(), c.writes) << c.name;
  }
}

}  // namespace
