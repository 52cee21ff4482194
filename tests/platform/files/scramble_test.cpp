/*
 * Tests the in-place scrambling of a block: it is padded with zeros to whole 4-byte words and gets
 * an 8-byte trailer with the plain length and a stamp, which unscrambling reads back to restore
 * the length. The key, the stamp and their modes are global, so both directions must run under the
 * same key, while the stamp travels with the block. Further tests cover refused lengths, growth
 * inside a heap block and fixed expected words.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/scramble_settings.h"
#include "shared/clock.h"
#include "support/files_fixture.h"
#include "support/fpk_writer.h"

namespace {

class ScrambleTest : public FilesTest {};

uint32_t wordAt(const std::vector<uint8_t>& b, size_t at) {
  uint32_t w;
  std::memcpy(&w, b.data() + at, 4);
  return w;
}

std::vector<uint8_t> scrambled(const std::vector<uint8_t>& plain) {
  std::vector<uint8_t> b = plain;
  // The added bytes start as 0xCC, so filler that was never written would show.
  b.resize(FILEscrambledSize(static_cast<uint32_t>(plain.size())), 0xCC);
  uint32_t n = static_cast<uint32_t>(plain.size());
  EXPECT_EQ(FILEscramble(b.data(), &n, 0, static_cast<uint32_t>(b.size())), 1);
  EXPECT_EQ(n, b.size());
  return b;
}

TEST_F(ScrambleTest, EmptyAndFiveByteBlocksTakeTheirStoredLengths) {
  // The stored length is n rounded up to a multiple of 4, plus 8: 5 becomes 8 + 8 = 16.
  struct Case {
    uint32_t n, stored;
  } cases[] = {{0, 8}, {1, 12}, {4, 12}, {5, 16}, {8, 16}};
  for (const Case& c : cases) {
    std::vector<uint8_t> plain(c.n, 0x5A);
    std::vector<uint8_t> b = scrambled(plain);
    ASSERT_EQ(b.size(), c.stored) << c.n;
    uint32_t size = c.stored;
    ASSERT_EQ(FILEunscramble(b.data(), &size, 0), 1) << c.n;
    EXPECT_EQ(size, c.n);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), b.begin()));
    // Filler is zero, never what the buffer held.
    for (uint32_t i = c.n; i < c.stored - 8; ++i) EXPECT_EQ(b[i], 0) << c.n;
    // After unscrambling, the trailer still lies behind the padding: the length here, the stamp in
    // the last four bytes.
    EXPECT_EQ(wordAt(b, c.stored - 8), c.n);
  }
}

TEST_F(ScrambleTest, RoundTripsKeepBytesAndCarryTheStamp) {
  // The fixed seed repeats the same sizes in every run; 0 to 64 covers each remainder by 4.
  std::mt19937 rng(7);
  std::vector<uint32_t> sizes;
  for (uint32_t n = 0; n <= 64; ++n) sizes.push_back(n);
  for (int i = 0; i < 20; ++i) sizes.push_back(rng() % 5000);
  FILEsetStampMode(0);
  FILEsetStamp(0xA1B2C3D4u);
  for (uint32_t n : sizes) {
    std::vector<uint8_t> plain(n);
    for (auto& x : plain) x = static_cast<uint8_t>(rng());
    std::vector<uint8_t> b = scrambled(plain);
    // Shorter blocks could match their plain bytes by chance, and memcmp over 0 bytes gives 0.
    if (n >= 8) {
      EXPECT_NE(std::memcmp(b.data(), plain.data(), n), 0) << n;
    }
    uint32_t size = static_cast<uint32_t>(b.size());
    ASSERT_EQ(FILEunscramble(b.data(), &size, 1), 1) << n;
    ASSERT_EQ(size, n);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), b.begin())) << n;
    EXPECT_EQ(wordAt(b, b.size() - 4), 0xA1B2C3D4u);
  }
}

TEST_F(ScrambleTest, AnotherKeyFailsAndChangesNothingOfTheSize) {
  std::vector<uint8_t> plain(100, 'x');
  std::vector<uint8_t> b = scrambled(plain);
  // A single differing key bit is enough for the block to be refused.
  FILEsetKey(ScrambleStartKey ^ 0x10u);
  uint32_t size = static_cast<uint32_t>(b.size());
  EXPECT_EQ(FILEunscramble(b.data(), &size, 0), 0);
  EXPECT_EQ(size, b.size());
}

TEST_F(ScrambleTest, OneChangedWordSpoilsOnlyItAndLowerWords) {
  std::vector<uint8_t> plain(64);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 + 1);
  std::vector<uint8_t> b = scrambled(plain);
  // Byte 35 is byte 3 of word 8. Decoding runs from the end to the start, so the trailer (words 16
  // and 17) and words 9 to 15 are done before the change matters.
  b[35] ^= 0x80;  // the top bit of word 8
  uint32_t size = static_cast<uint32_t>(b.size());
  ASSERT_EQ(FILEunscramble(b.data(), &size, 0), 1);  // the trailer comes back
  for (size_t w = 0; w < 64 / 4; ++w) {
    const bool same = std::memcmp(b.data() + 4 * w, plain.data() + 4 * w, 4) == 0;
    if (w > 8) {
      EXPECT_TRUE(same) << w;
    } else {
      EXPECT_FALSE(same) << w;  // the running key carries the change to the start
    }
  }
}

TEST_F(ScrambleTest, RefusesBadLengthsBeforeTouchingTheBlock) {
  std::vector<uint8_t> b(16, 0x33);
  const std::vector<uint8_t> before = b;
  // A stored length must be at least 8 and a multiple of 4.
  for (uint32_t t : {0u, 4u, 7u, 9u, 14u}) {
    uint32_t size = t;
    EXPECT_EQ(FILEunscramble(b.data(), &size, 0), 0) << t;
    EXPECT_EQ(size, t);
    EXPECT_EQ(b, before);
  }
  // 0xFFFFFFF5 rounds up to 0xFFFFFFF8, and 8 more would wrap to 0; 0xFFFFFFF4 is the largest
  // length whose stored form still fits 32 bits.
  uint32_t huge = 0xFFFFFFF5u;
  EXPECT_EQ(FILEscramble(b.data(), &huge, 0, 0xFFFFFFFFu), 0);
  EXPECT_EQ(FILEscrambledSize(0xFFFFFFF4u), 0xFFFFFFFCu);
  uint32_t n = 9;  // T = 20 does not fit 16
  EXPECT_EQ(FILEscramble(b.data(), &n, 0, 16), 0);
  EXPECT_EQ(n, 9u);
  EXPECT_EQ(b, before);
}

TEST_F(ScrambleTest, GrowsInPlaceOnlyWithinTheHeapBlock) {
  uint8_t* block = static_cast<uint8_t*>(std::malloc(64));
  std::memset(block, 'q', 64);
  uint32_t n = 5;
  // With capacity 0 and the third argument 1, the room comes from the heap block itself, so the
  // pointer must be one that malloc returned. The 16 bytes fit its 64.
  ASSERT_EQ(FILEscramble(block, &n, 1, 0), 1);
  EXPECT_EQ(n, 16u);
  ASSERT_EQ(FILEunscramble(block, &n, 0), 1);
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(block[5], 0);  // grown bytes are zero
  std::free(block);

}

TEST_F(ScrambleTest, ModesSelectHowTheWordsAreSet) {
  // An unknown key mode gives 0, while an unknown stamp mode further down gives 1.
  EXPECT_EQ(FILEsetKeyMode(3), 0);
  EXPECT_EQ(FILEsetKeyMode(-1), 0);
  EXPECT_EQ(FILEsetKeyMode(1), 1);
  FILEsetKey(0, "abc");
  EXPECT_EQ(FILEkeyWord(), FILEderiveKey("abc"));
  FILEsetKey(0, "0123456789ABCDEF");  // only twelve characters count
  EXPECT_EQ(FILEkeyWord(), FILEderiveKey("0123456789AB"));
  EXPECT_EQ(FILEsetKeyMode(2), 2);
  FILEsetKey(1234);
  const uint32_t a = FILEkeyWord();
  FILEsetKey(99999);
  EXPECT_EQ(FILEkeyWord(), a);  // the value is ignored; the virtual clock stood still
  HOSTclock().advance(1);
  FILEsetKey(1234);
  EXPECT_NE(FILEkeyWord(), a);

  EXPECT_EQ(FILEsetStampMode(-1), 1);
  EXPECT_EQ(FILEsetStampMode(7), 1);
  EXPECT_EQ(FILEsetStampMode(2), 2);
  FILEsetStamp(5);
  EXPECT_EQ(FILEstampWord(), FILEclockWord());
}

// These pin the chosen constants: archives and saves made with them must stay readable.
TEST_F(ScrambleTest, GoldenVectors) {
  EXPECT_EQ(FILEderiveKey(""), ScrambleGenStart);
  EXPECT_EQ(FILEderiveKey("QARN"), 0x7FD3659Eu);
  // Virtual clock: 2000-01-01 00:00:00 (Saturday), counter 1000.
  EXPECT_EQ(FILEclockWord(), 0x12B1A4FAu);
  FILEsetStampMode(0);
  FILEsetStamp(0x01020304u);
  // Five bytes become four words: two of padded text, the length and the stamp, all scrambled
  // under the fixture's key.
  std::vector<uint8_t> b = scrambled(TESTbytes("Hello"));
  ASSERT_EQ(b.size(), 16u);
  const uint32_t expect[4] = {0xD2175EC2u, 0x327D8846u, 0xF829AF56u, 0xB57B2CD2u};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(wordAt(b, 4 * static_cast<size_t>(i)), expect[i]) << i;
}

}  // namespace
