// The scrambler's key and transform are part of every save file's format: a
// changed constant would orphan every save players have. Fixed plain bytes
// must keep giving this very image.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/files/scramble.h"
#include "platform/files/scramble_settings.h"

namespace {

TEST(ScrambleGoldenTest, FixedBytesGiveTheSameImage) {
  const int stampMode = FILEsetStampMode(-1);
  const uint32_t stamp = FILEstampWord();
  FILEsetKeyMode(0);
  FILEsetKey(ScrambleStartKey);
  FILEsetStampMode(0);
  FILEsetStamp(0x0BADF00Du);
  std::vector<uint8_t> block(40);
  for (int i = 0; i < 30; ++i) block[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 37 + 5);
  const std::vector<uint8_t> plain(block.begin(), block.begin() + 30);
  uint32_t size = 30;
  ASSERT_EQ(FILEscramble(block.data(), &size, 0, 40), 1);
  ASSERT_EQ(size, 40u);
  const std::vector<uint8_t> golden = {
      0xA4, 0x6A, 0x76, 0xD0, 0xF1, 0x38, 0x07, 0x11, 0xCA, 0x3D, 0xB6, 0xBF, 0x26, 0x82,
      0x42, 0x42, 0x5C, 0xA6, 0xD3, 0x03, 0x5E, 0x41, 0xF8, 0xDB, 0x91, 0x58, 0xFF, 0x08,
      0xE0, 0x90, 0xCB, 0x26, 0x9F, 0x0B, 0x11, 0xF8, 0xF1, 0xFD, 0xCD, 0xAB,
  };
  EXPECT_EQ(block, golden);
  ASSERT_EQ(FILEunscramble(block.data(), &size, 0), 1);
  EXPECT_EQ(size, 30u);
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 30), plain);
  FILEsetStampMode(stampMode);
  FILEsetStamp(stamp);
}

}  // namespace
