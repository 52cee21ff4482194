// Register patches through scripts: into the current snapshot, a ring entry
// and a slot file (rewritten with its time, or left alone when bad), cut to
// the saved and the live registers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/adventure/slot_files.h"
#include "game/adventure/save_names.h"
#include "game/adventure/snapshot_block.h"
#include "game/adventure/snapshot_ring.h"
#include "play_fixture.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"
#include "support/fpk_writer.h"
#include "support/process.h"

namespace {

constexpr int kSaved = SnapshotSavedRegisters;

// Live register i holds 10000 + i; every saved register -1.
void liveAndSaved(uint8_t* block) {
  for (int i = 0; i < RegisterCount; ++i) RegisterFile[i] = 10000 + i;
  // Bytes of 0xFF make each 32-bit register read as -1, a value no live register holds here, so
  // every copied register stands out.
  std::memset(block + SnapshotRegistersAt, 0xFF, kSaved * 4);
  // These 64 bytes follow the last saved register and act as a guard: a patch that runs past
  // register 1999 changes them.
  std::memset(block + SnapshotStandAt, 0x5A, 64);
}

// Saved registers 0-1999 of a block and the 64 bytes after them.
std::vector<int32_t> savedOf(const uint8_t* block) {
  std::vector<int32_t> v(kSaved + 16);
  std::memcpy(v.data(), block + SnapshotRegistersAt, v.size() * 4);
  return v;
}

// What a block should hold: saved register s = live l for each pair given.
std::vector<int32_t> expect(const std::vector<std::pair<int, int>>& copies) {
  std::vector<int32_t> v(kSaved, -1);
  // The guard bytes, read as sixteen 32-bit words.
  for (int i = 0; i < 16; ++i) v.push_back(0x5A5A5A5A);
  for (auto [s, l] : copies) v[static_cast<size_t>(s)] = 10000 + l;
  return v;
}

TEST(SavePatchTest, TheCurrentSnapshotCutAtTheSavedRegisters) {
  struct Case {
    std::string args;
    std::vector<std::pair<int, int>> copies;
  };
  // The arguments are a first register and a count, and the range is cut at both ends: "-3, 5"
  // covers -3 to 1 and leaves 0 and 1, while "1998, 20" stops after 1999. A count of zero or less
  // copies nothing.
  const std::vector<Case> cases = {
      {"10, 3", {{10, 10}, {11, 11}, {12, 12}}},
      {"1998, 20", {{1998, 1998}, {1999, 1999}}},
      {"-3, 5", {{0, 0}, {1, 1}}},
      {"2000, 5", {}},
      {"5, 0", {}},
      {"5, -4", {}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> got;
    TESTrunPlayScript("IChgSaveReg " + c.args, [] { liveAndSaved(SnapshotBlock); },
                      [&] { got = savedOf(SnapshotBlock); });
    EXPECT_EQ(got, expect(c.copies)) << c.args;
  }
}

TEST(SavePatchTest, TriplesIntoARingEntry) {
  struct Case {
    std::string args;
    int block;  // the ring block patched
    std::vector<std::pair<int, int>> copies;
  };
  // After the target comes the number of triples, then triples of saved start, live start and
  // count. Cutting the front moves both starts: -3, 10, 5 loses three registers, so saved 0 takes
  // live 13. A number of -1 or 40 takes the triples that are there, 0 takes none, and 2 ignores a
  // third. A live start of 2000 or more copies nothing, yet a run from 1999 may go on to live
  // 2003.
  const std::vector<Case> cases = {
      {"0x800000, 1, -3, 10, 5", 2, {{0, 13}, {1, 14}}},
      {"0x800000, 1, 5, -2, 4", 2, {{7, 0}, {8, 1}}},
      {"0x800000, -1, 5, 20, 2", 2, {{5, 20}, {6, 21}}},
      {"0x800000, 40, 5, 20, 1, 9, 30, 1", 2, {{5, 20}, {9, 30}}},
      {"0x800000, 0, 5, 20, 2", 2, {}},
      {"0x800000, 2, 0, 10, 1, 1, 11, 1, 2, 12, 1", 2, {{0, 10}, {1, 11}}},
      {"0x800000, 1, 0, 2000, 5", 2, {}},
      {"0x800000, 1, 1998, 3000, 5", 2, {}},
      {"0x800000, 1, 1998, 30, 5", 2, {{1998, 30}, {1999, 31}}},
      {"0x800000, 1, 0, 4998, 5", 2, {}},
      {"0x800000, 1, 0, 1999, 5", 2, {{0, 1999}, {1, 2000}, {2, 2001}, {3, 2002}, {4, 2003}}},
      {"0x800002, 1, 0, 10, 1", 0, {{0, 10}}},
      {"0x810001, 1, 0, 10, 1", 1, {{0, 10}}},
      {"0x800003, 1, 0, 10, 1", -1, {}},
      {"-1, 1, 0, 10, 1", -1, {}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> got[3];
    TESTrunPlayScript(
        "ISaveChgReg " + c.args,
        [] {
          // With three entries the target's low digits count back from the newest: 0x800000 is
          // block 2 and 0x800002 is block 0. 0x800003 reaches past the oldest, so nothing is
          // patched.
          SnapshotRing.top = SnapshotRing.position = 3;
          for (auto& b : SnapshotRing.blocks) liveAndSaved(b);
        },
        [&] {
          for (int i = 0; i < 3; ++i) got[i] = savedOf(SnapshotRing.blocks[i]);
        });
    // All three blocks are compared, so a patch that lands in the wrong entry fails too. A case
    // with block -1 matches no index and expects every block unchanged.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], expect(i == c.block ? c.copies : std::vector<std::pair<int, int>>{}))
        << c.args << ", block " << i;
  }
}

class SlotPatchTest : public ::testing::Test {
 protected:
  // Slot 0 saved from a block whose saved registers are -1.
  void saveSlot() {
    liveAndSaved(SnapshotBlock);
    ASSERT_EQ(SAVwriteSlot(0), 1);
    // A made-up time, set after the save, lets a test see whether a patch touches the table in
    // memory.
    SlotTimeTable[0] = {1999, 9, 0, 9, 9, 9, 9, 9};
  }
  std::string slotFile() const { return game.str() + "/Save/QARN_s00.dat"; }
  TempDir game;
};

TEST_F(SlotPatchTest, AFileSlotIsRewrittenWithItsTime) {
  std::string before;
  // The low byte of 0x100 selects slot 0. Register 100 is set after the patch, so finding 1 there
  // shows that the script ran on past it.
  const ScriptRunResult r = TESTrunPlayScript(
      "ISaveChgReg 0x100, 2, -3, 10, 5, 1990, 50, 20\n@100 = 1",
      [&] {
        saveSlot();
        before = TESTreadFile(slotFile());
      },
      nullptr, game.str());
  ASSERT_EQ(r.reg(100), 1) << r.logText();
  const std::string after = TESTreadFile(slotFile());
  ASSERT_EQ(after.size(), SlotFileSize);
  std::vector<uint8_t> image(after.begin(), after.end());
  uint8_t magic[8];
  SAVmakePath(nullptr, magic, 0, 0);
  // Decoding works in place on the copy and returns null when the file checks, or the reason for
  // refusing it.
  ASSERT_EQ(SAVdecodeSlot(image.data(), SlotFileSize, magic), nullptr);
  std::vector<std::pair<int, int>> copies = {{0, 13}, {1, 14}};
  // The second triple asks for 20 registers from 1990, but only the ten up to 1999 exist in the
  // save, taken from live 50 to 59.
  for (int i = 0; i < 10; ++i) copies.push_back({1990 + i, 50 + i});
  EXPECT_EQ(savedOf(image.data() + SlotFileBlockAt), expect(copies));
  // The rest of the block and the save time are as they were.
  std::vector<uint8_t> old(before.begin(), before.end());
  ASSERT_EQ(SAVdecodeSlot(old.data(), SlotFileSize, magic), nullptr);
  EXPECT_EQ(std::memcmp(image.data() + SlotFileTimeAt, old.data() + SlotFileTimeAt, 12), 0);
  EXPECT_EQ(std::memcmp(image.data() + SlotFileBlockAt + SnapshotStandAt, old.data() + SlotFileBlockAt + SnapshotStandAt,
                        SnapshotBlockSize - SnapshotStandAt),
            0);
  EXPECT_EQ(SlotTimeTable[0].year, 1999);
  EXPECT_EQ(SlotTimeTable[0].milliseconds, 9);
}

TEST_F(SlotPatchTest, ABadSlotFileIsLeftAsItIs) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> spoil;
  };
  const std::vector<Case> cases = {
      {"truncated", [](std::string& b) { b.pop_back(); }},
      {"extended", [](std::string& b) { b.push_back('x'); }},
      {"a flipped byte", [](std::string& b) { b[SlotFileBlockAt + 1000] ^= 0x01; }},
      {"another magic",
       [](std::string& b) {
         // This image is encoded in full under a different magic, so its length is right and the
         // magic alone should get it refused.
         std::vector<uint8_t> image(SlotFileSize);
         const uint8_t magic[8] = {'Q', 'A', 'R', 'N', 'S', '0', '9', '9'};
         SAVencodeSlot(image.data(), SnapshotBlock, SysTime{}, magic);
         b.assign(image.begin(), image.end());
       }},
      {"an old layout", [](std::string& b) { b.resize(SlotFileSize - 2000); }},
  };
  for (const Case& c : cases) {
    std::string spoilt;
    const ScriptRunResult r = TESTrunPlayScript(
        "ISaveChgReg 0, 1, 0, 10, 5\n@100 = 1",
        [&] {
          // The cases share one game folder, so each saves a good slot again over the file the
          // last one spoilt.
          saveSlot();
          spoilt = TESTreadFile(slotFile());
          c.spoil(spoilt);
          ASSERT_TRUE(TESTwriteFile(slotFile(), std::vector<uint8_t>(spoilt.begin(), spoilt.end())));
        },
        nullptr, game.str());
    EXPECT_EQ(r.reg(100), 1) << c.what << ": the script goes on";
    EXPECT_TRUE(TESTreadFile(slotFile()) == spoilt) << c.what;
    bool logged = false;
    // A search from position 0 that must match at 0 is a prefix test; the reason that follows the
    // message may differ by case.
    for (const std::string& l : r.log) logged = logged || l.rfind("ISaveChgReg: slot 0x0 left as it is", 0) == 0;
    EXPECT_TRUE(logged) << c.what << "\n" << r.logText();
  }
}

}  // namespace
