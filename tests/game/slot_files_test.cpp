// Slot save files written and checked by running scripts: the file on disk,
// damaged files reported empty, ring slots, and the save-name command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/adventure/save_names.h"
#include "game/adventure/slot_files.h"
#include "game/adventure/snapshot_block.h"
#include "game/adventure/snapshot_ring.h"
#include "platform/files/scramble.h"
#include "platform/files/scramble_settings.h"
#include "shared/clock.h"
#include "support/engine_fixture.h"
#include "support/script_harness.h"

namespace {

uint32_t word(const std::vector<uint8_t>& v, size_t at) {
  uint32_t w;
  std::memcpy(&w, v.data() + at, 4);
  return w;
}
std::vector<uint8_t> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writeFile(const std::filesystem::path& p, const std::vector<uint8_t>& v) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size()));
}
void fillBlock() {
  for (int i = 0; i < SnapshotBlockSize; ++i) SnapshotBlock[i] = static_cast<uint8_t>(i * 7 + 1);
}
// The start-up's scrambler settings, as the harness does not run it.
void startUpScrambler() {
  FILEsetKeyMode(0);
  FILEsetKey(ScrambleStartKey);
  FILEsetStampMode(0);
}
ScriptRunResult run(const TempDir& game, const std::string& body, std::function<void()> afterStart = {}) {
  startUpScrambler();
  ScriptRunOptions o;
  o.gameFolder = game.str();
  o.afterStart = std::move(afterStart);
  return TESTrunScripts({{"_system.zjs", ":main\n" + body + "@999 = 1\nWait 1\n"}}, o);
}

// Slot 0x105 saves into slot 5's file, which slot 5 then checks; the bytes
// on disk are checksum, time, magic, block and the scrambler's trailer.
TEST(SlotFilesTest, ASaveLandsOnDiskAndChecksBack) {
  TempDir game;
  SysTime saved{}, checked{}, now{};
  const ScriptRunResult r = run(game, "ISave 261\nISave -2\nIFileChk 5, 100\nIFileChk 6, 110\n", [&] {
    now = HOSTlocalTime();  // the run's fixed clock
    fillBlock();
    SlotTimeTable[6].month = 4;
  });
  saved = SlotTimeTable[5];
  ASSERT_EQ(r.reg(999), 1) << r.logText();
  const auto file = game.path() / "Save" / "QARN_s05.dat";
  ASSERT_TRUE(std::filesystem::exists(file)) << r.logText();
  EXPECT_FALSE(std::filesystem::exists(game.path() / "Save" / "QARN_sFE.dat"));  // a negative slot saves nothing

  std::vector<uint8_t> image = readFile(file);
  ASSERT_EQ(image.size(), SlotFileSize);
  startUpScrambler();
  uint32_t size = SlotFileSize;
  ASSERT_EQ(FILEunscramble(image.data(), &size, 0), 1);
  EXPECT_EQ(size, SlotFilePlainSize);
  EXPECT_EQ(word(image, 237884), 237884u);
  EXPECT_EQ(word(image, 237888), 0u);  // the stamp
  uint32_t sum = 0;
  for (size_t i = 24; i < 237884; i += 4) sum += word(image, i);
  EXPECT_EQ(word(image, 0), sum);
  const uint16_t fields[6] = {now.year, now.month, now.day, now.hour, now.minute, now.second};
  EXPECT_EQ(std::memcmp(image.data() + 4, fields, sizeof fields), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data() + 16), 8), "QARNS100");
  fillBlock();
  EXPECT_EQ(std::memcmp(image.data() + 24, SnapshotBlock, SnapshotBlockSize), 0);

  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.reg(100 + i), fields[i]) << i;
  EXPECT_EQ(saved.month, now.month);
  EXPECT_EQ(saved.milliseconds, now.milliseconds);
  EXPECT_EQ(r.reg(111), 0);  // slot 6 has no file

  // A check copies the six fields only: weekday and milliseconds stay.
  run(game, "IFileChk 5, 100\n", [] {
    SlotTimeTable[5] = SysTime{1999, 0, 6, 1, 1, 1, 1, 321};
  });
  checked = SlotTimeTable[5];
  EXPECT_EQ(checked.year, now.year);
  EXPECT_EQ(checked.month, now.month);
  EXPECT_EQ(checked.second, now.second);
  EXPECT_EQ(checked.dayOfWeek, 6);
  EXPECT_EQ(checked.milliseconds, 321);
}

// A save that cannot be written never shows as saved: a regular file named
// "Save" stands where the folder goes.
TEST(SlotFilesTest, AFailedSaveLeavesTheTimeTable) {
  TempDir game;
  writeFile(game.path() / "Save", {1, 2, 3});
  const ScriptRunResult r = run(game, "ISave 5\n");
  EXPECT_EQ(r.reg(999), 1);
  EXPECT_EQ(SlotTimeTable[5].month, 0);
  EXPECT_EQ(SlotTimeTable[5].year, 0);
  EXPECT_NE(r.logText().find("ISave: cannot write slot 0x5"), std::string::npos) << r.logText();
  EXPECT_EQ(readFile(game.path() / "Save"), (std::vector<uint8_t>{1, 2, 3}));
}

// Every damaged form reads as empty: month register and table month 0.
TEST(SlotFilesTest, DamagedFilesReadAsEmpty) {
  TempDir game;
  run(game, "ISave 5\n", fillBlock);
  const auto file = game.path() / "Save" / "QARN_s05.dat";
  const std::vector<uint8_t> good = readFile(file);
  ASSERT_EQ(good.size(), SlotFileSize);
  // Rebuilt with a byte of the plain image changed, so it still unscrambles.
  const auto replain = [&](size_t at) {
    startUpScrambler();
    std::vector<uint8_t> v = good;
    uint32_t size = SlotFileSize;
    EXPECT_EQ(FILEunscramble(v.data(), &size, 0), 1);
    v[at] ^= 0x01;
    FILEsetStamp(0);
    EXPECT_EQ(FILEscramble(v.data(), &size, 0, SlotFileSize), 1);
    return v;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<uint8_t> shorter(good.begin(), good.end() - 1), longer = good, flipped = good;
  longer.push_back(0);
  flipped[1000] ^= 0x40;
  const Case cases[] = {
      {"237891 bytes", shorter, "wrong size"},
      {"237893 bytes", longer, "wrong size"},
      {"wrong checksum", replain(0), "wrong checksum"},
      {"a block byte changed", replain(5000), "wrong checksum"},
      {"wrong magic", replain(16 + 7), "wrong magic"},
      {"a stored byte flipped", flipped, "wrong checksum"},
      {"an empty file", {}, "wrong size"},
  };
  for (const Case& c : cases) {
    writeFile(file, c.bytes);
    const ScriptRunResult r = run(game, "@101 = 77\n@102 = 78\nIFileChk 5, 100\n", [] {
      SlotTimeTable[5] = SysTime{2026, 3, 1, 2, 3, 4, 5, 6};
    });
    EXPECT_EQ(r.reg(101), 0) << c.what;
    EXPECT_EQ(r.reg(102), 78) << c.what;
    EXPECT_EQ(SlotTimeTable[5].month, 0) << c.what;
    EXPECT_EQ(SlotTimeTable[5].year, 2026) << c.what;
    EXPECT_NE(r.logText().find(std::string("IFileChk: slot 0x5 reads as empty (") + c.reason), std::string::npos)
        << c.what << "\n" << r.logText();
    EXPECT_EQ(r.reg(999), 1) << c.what;
  }
  writeFile(file, good);
  const ScriptRunResult r = run(game, "IFileChk 5, 100\n");
  EXPECT_NE(r.reg(101), 0);
}

// Ring slots: bit 23 saves into the ring; a check of entry n >= top sets
// only the month register.
TEST(SlotFilesTest, RingSlots) {
  TempDir game;
  const ScriptRunResult r = run(game,
                                "@100 = 9\n@102 = 9\n@110 = 9\n@112 = 9\n@120 = 9\n@121 = 9\n"
                                "IFileChk 8388609, 100\nIFileChk 8388610, 110\nIFileChk -1, 120\n"
                                "ISave 8388608\n",
                                [] {
                                  SnapshotRing.top = SnapshotRing.position = 2;
                                  SnapshotRing.stamps[0] = SysTime{2025, 7, 2, 14, 8, 30, 15, 0};
                                  RingPushLatch = 0;
                                  std::memset(SnapshotBlock, 0x5A, SnapshotBlockSize);
                                });
  ASSERT_EQ(r.reg(999), 1) << r.logText();
  const int32_t entry0[6] = {2025, 7, 14, 8, 30, 15};  // entry 1 from the newest
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.reg(100 + i), entry0[i]) << i;
  EXPECT_EQ(r.reg(110), 9);
  EXPECT_EQ(r.reg(111), 0);
  EXPECT_EQ(r.reg(112), 9);
  EXPECT_EQ(r.reg(120), 9);
  EXPECT_EQ(r.reg(121), 0);
  EXPECT_EQ(SnapshotRing.top, 3);
  EXPECT_EQ(SnapshotRing.blocks[2][100], 0x5A);
  EXPECT_FALSE(std::filesystem::exists(game.path() / "Save"));
}

// A script string literal of s ("\\" escapes itself).
std::string quoted(const std::string& s) {
  std::string q = "\"";
  for (char ch : s) {
    if (ch == '\\') q += '\\';
    q += ch;
  }
  return q + "\"";
}

// Folder and prefix are cut at 259 bytes and the extension at 3, between
// characters; the magic is zero-filled. A name that would leave the game's
// folders is refused and the set stays as it was.
TEST(SlotFilesTest, NameSetsAreCutOrRefused) {
  struct Case {
    int kind;
    std::string folder, prefix, extension, magic;
    bool taken;
    std::string folderAfter, prefixAfter, extensionAfter;
  };
  const std::string longFolder(300, 'a'), sjisPrefix = std::string(258, 'b') + "\x82\xA0";
  const Case cases[] = {
      {1, "Saves\\Deep", "p_", "sav", "MAG", true, "Saves\\Deep", "p_", "sav"},
      {2, longFolder, sjisPrefix, "abcd", "0123456789", true, std::string(259, 'a'), std::string(258, 'b'), "abc"},
      {1, "C:\\Saves", "p_", "sav", "M", false, "", "", ""},
      {1, "\\Saves", "p_", "sav", "M", false, "", "", ""},
      {1, "a\\..\\..\\b", "p_", "sav", "M", false, "", "", ""},
      {1, "..", "p_", "sav", "M", false, "", "", ""},
      {1, "Save", "..\\p_", "sav", "M", false, "", "", ""},
      {1, "Save", "/p_", "sav", "M", false, "", "", ""},
      {3, "Save", "p_", "sav", "M", false, "", "", ""},
  };
  for (const Case& c : cases) {
    const int shown = c.kind < SaveNameSetCount ? c.kind : 1;
    SaveNameSet before{}, after{};
    ScriptRunOptions o;
    o.afterStart = [&] { before = SaveNameSets[shown]; };
    o.afterFrame = [&](int) { after = SaveNameSets[shown]; };
    const std::string args = std::to_string(c.kind) + ", " + quoted(c.folder) + ", " + quoted(c.prefix) + ", " +
                             quoted(c.extension) + ", " + quoted(c.magic);
    const ScriptRunResult r = TESTrunScripts({{"_system.zjs", ":main\nIFNameSet " + args + "\n@999 = 1\nWait 1\n"}}, o);
    ASSERT_EQ(r.reg(999), 1) << c.folder << "\n" << r.logText();
    if (!c.taken) {
      EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0) << c.folder << c.prefix;
      if (c.kind < SaveNameSetCount) {
        EXPECT_NE(r.logText().find("IFNameSet: name set 1 refused"), std::string::npos) << r.logText();
      }
      continue;
    }
    EXPECT_EQ(std::string(after.folder), c.folderAfter);
    EXPECT_EQ(std::string(after.prefix), c.prefixAfter);
    EXPECT_EQ(std::string(after.extension), c.extensionAfter);
    uint8_t magic[8] = {};
    std::memcpy(magic, c.magic.data(), std::min<size_t>(8, c.magic.size()));
    EXPECT_EQ(std::memcmp(after.magic, magic, 8), 0) << c.magic;
  }
}

}  // namespace
