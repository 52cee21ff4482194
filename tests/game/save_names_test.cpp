// Save-file paths by slot and name set, the folders made for them, and the
// scrambler's image of fixed bytes, which every save's format depends on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/adventure/save_names.h"
#include "platform/files/scramble.h"
#include "platform/files/scramble_settings.h"
#include "support/files_fixture.h"

namespace {

using SaveNamesTest = FilesTest;

TEST_F(SaveNamesTest, PathsAndMagicsBySlot) {
  struct Case {
    int32_t slot;
    const char* path;
    const char* magic;
  };
  // For numbered slots only the low byte counts: 0x105 gives the same file as 5, and 0xFFFF gives
  // sFF. For 0x10000 and 0x100AB the path is just that byte's two hex digits, with no folder, and
  // the magic is empty.
  const Case cases[] = {
      {-1, "QARN_gbl.dat", "QARNG100"},       {0, "Save\\QARN_s00.dat", "QARNS100"},
      {0x05, "Save\\QARN_s05.dat", "QARNS100"}, {0x105, "Save\\QARN_s05.dat", "QARNS100"},
      {0xFFFF, "Save\\QARN_sFF.dat", "QARNS100"}, {0x10000, "00", ""},
      {0x100AB, "AB", ""},
  };
  for (const Case& c : cases) {
    char path[SavePathSize];
    uint8_t magic[8];
    // With this filler an unwritten magic would read as eight U characters, so the empty magic
    // expected for 0x10000 shows that a zero byte was written.
    std::memset(magic, 0x55, sizeof magic);
    EXPECT_EQ(SAVmakePath(path, magic, c.slot, 0), 1);
    EXPECT_STREQ(path, c.path) << c.slot;
    // A full magic takes all eight bytes and has no terminator, so its length must be bounded.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(magic), strnlen(reinterpret_cast<char*>(magic), 8)), c.magic) << c.slot;
  }
  EXPECT_EQ(SAVmakePath(nullptr, nullptr, 3, 0), 1);
  EXPECT_FALSE(std::filesystem::exists(host("Save")));
}

TEST_F(SaveNamesTest, FoldersAreMadeOnlyWhenAsked) {
  // The name sets are global, so the changed one is put back at the end; the checks in between are
  // EXPECTs, which do not return early.
  SaveNameSet old = SaveNameSets[1];
  std::strcpy(SaveNameSets[1].folder, "Save\\Deep\\");  // a trailing "\" is not doubled
  char path[SavePathSize];
  SAVmakePath(path, nullptr, 7, 0);
  EXPECT_STREQ(path, "Save\\Deep\\QARN_s07.dat");
  EXPECT_FALSE(std::filesystem::exists(host("Save")));
  SAVmakePath(path, nullptr, 7, 1);
  EXPECT_TRUE(std::filesystem::is_directory(host("Save/Deep")));
  EXPECT_FALSE(std::filesystem::exists(host("Save/Deep/QARN_s07.dat")));
  SaveNameSets[1] = old;
}

// A changed key or transform would orphan every save a player has.
TEST_F(SaveNamesTest, TheScramblerGoldenVector) {
  FILEsetKeyMode(0);
  FILEsetKey(ScrambleStartKey);
  FILEsetStampMode(0);
  FILEsetStamp(0x12345678u);
  uint8_t block[28];
  // Only 20 of the 28 bytes are plain data. The call fills the rest and raises n from 20 to 28,
  // the whole capacity passed in.
  for (int i = 0; i < 20; ++i) block[i] = static_cast<uint8_t>(i * 11 + 3);
  uint32_t n = 20;
  ASSERT_EQ(FILEscramble(block, &n, 0, sizeof block), 1);
  ASSERT_EQ(n, 28u);
  std::string hex;
  for (uint8_t b : block) {
    char h[3];
    std::snprintf(h, sizeof h, "%02x", b);
    hex += h;
  }
  EXPECT_EQ(hex, "4ef2f9d8c4aae62b66dcc19d272f0c09d0768af0d41a0cf8925745a2");
}

}  // namespace
