// The snapshot ring's pushes (a full ring, one push per page, rewinds) and
// the ring file's encoder and checked reader.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shared/clock.h"
#include "game/adventure/pages.h"
#include "game/adventure/save_names.h"
#include "game/adventure/snapshot_ring.h"
#include "platform/files/scramble.h"
#include "platform/files/scramble_settings.h"
#include "support/engine_fixture.h"
#include "support/script_harness.h"

namespace {

// Checks how pushes fill, trim and refuse entries of the global snapshot ring, and how the ring's
// file image is encoded, decoded and refused. The push tests put a number in the first four bytes
// of SnapshotBlock and look for it in the ring's blocks afterwards, so each entry shows which push
// made it. RingPushLatch is shared by all of them: a push sets it and the next one is refused, so
// a test that wants several pushes clears it before each. The file tests build a known ring, then
// change the globals before reading, so that old values can't pass for decoded ones.
void markBlock(int32_t mark) { std::memcpy(SnapshotBlock, &mark, 4); }
// The entry is not range checked, so callers keep it below SnapshotRingEntries. Copying the bytes
// avoids reading an int straight out of a byte array.
int32_t blockMark(int entry) {
  int32_t v;
  std::memcpy(&v, SnapshotRing.blocks[entry], 4);
  return v;
}

using SnapshotRingTest = EngineTest;

TEST_F(SnapshotRingTest, AFullRingDropsItsOldestEntry) {
  for (int i = 0; i < SnapshotRingEntries; ++i) {
    markBlock(i);
    // Without this, every push after the first would return -1.
    RingPushLatch = 0;
    ASSERT_EQ(SAVpushRing(), i);
    // The index goes into the stamp as well, to show later that stamps move together with their
    // blocks.
    SnapshotRing.stamps[i].milliseconds = static_cast<uint16_t>(i);
  }
  markBlock(48);
  RingPushLatch = 0;
  const SysTime now = HOSTlocalTime();
  // The ring holds marks 0 to 47. Mark 0 is dropped, the rest move down one place and mark 48
  // lands in the last slot, so the push returns 47 while top stays at 48.
  EXPECT_EQ(SAVpushRing(), 47);
  EXPECT_EQ(SnapshotRing.top, 48);
  EXPECT_EQ(SnapshotRing.position, 48);
  EXPECT_EQ(blockMark(0), 1);  // block 0 went with its stamp
  EXPECT_EQ(SnapshotRing.stamps[0].milliseconds, 1);
  EXPECT_EQ(blockMark(46), 47);
  EXPECT_EQ(SnapshotRing.stamps[46].milliseconds, 47);
  // Entry 0, the newest, is the page just pushed, stamped now.
  EXPECT_EQ(blockMark(SnapshotRing.top - 1), 48);
  EXPECT_EQ(SnapshotRing.stamps[47].year, now.year);
  EXPECT_EQ(SnapshotRing.stamps[47].minute, now.minute);
}

// The first push stores mark 1 and closes the latch, so mark 2 is refused with -1. A latch of -1
// refuses as well and is still -1 afterwards, which means a refused push does not reset it.
TEST_F(SnapshotRingTest, OnePushPerPageAndNoneAfterALoad) {
  markBlock(1);
  EXPECT_EQ(SAVpushRing(), 0);
  markBlock(2);
  EXPECT_EQ(SAVpushRing(), -1);
  RingPushLatch = -1;
  EXPECT_EQ(SAVpushRing(), -1);
  EXPECT_EQ(SnapshotRing.top, 1);
  EXPECT_EQ(blockMark(0), 1);
  EXPECT_EQ(RingPushLatch, -1);
}

// Six pushes leave top at 6. With the position moved back to 3, the next push writes entry 3 and
// sets both top and position to 4, so the old entries 3, 4 and 5 are gone while entry 2 keeps its
// mark.
TEST_F(SnapshotRingTest, APushAfterARewindDropsTheEntriesBeyond) {
  for (int i = 0; i < 6; ++i) {
    markBlock(i);
    RingPushLatch = 0;
    SAVpushRing();
  }
  SnapshotRing.position = 3;  // as a ring load of the entry at 2 leaves it
  RingPushLatch = 0;
  markBlock(99);
  EXPECT_EQ(SAVpushRing(), 3);
  EXPECT_EQ(SnapshotRing.top, 4);
  EXPECT_EQ(SnapshotRing.position, 4);
  EXPECT_EQ(blockMark(2), 2);
  EXPECT_EQ(blockMark(3), 99);
}

// A small ring to write: three entries, the read position at 2.
std::vector<uint8_t> encodedRing() {
  SnapshotRing.top = 3;
  SnapshotRing.position = 2;
  RingPushLatch = 1;
  for (int i = 0; i < 3; ++i) {
    // Each block gets its own fill byte, so block 1 is 0x11 from its first byte to its last.
    std::memset(SnapshotRing.blocks[i], 0x10 + i, SnapshotBlockSize);
    // The index is the stamp's seconds member, which the file test reads back as 2 from entry 2.
    SnapshotRing.stamps[i] = SysTime{2026, 12, 6, 19, 10, 0, static_cast<uint16_t>(i), 0};
  }
  std::vector<uint8_t> image(RingFileSize);
  // EXPECT and not ASSERT, because a fatal gtest assertion can't be used in a function that
  // returns a value.
  EXPECT_EQ(SAVencodeRing(image.data()), 1);
  return image;
}

// Wipes what the file test reads back, so the checks after decoding can pass only on values taken
// from the image. Blocks 0 and 2 keep their bytes, as no check looks at them.
void forgetRing() {
  SnapshotRing.top = SnapshotRing.position = 0;
  RingPushLatch = 0;
  std::memset(SnapshotRing.blocks[1], 0, SnapshotBlockSize);
  std::memset(SnapshotRing.stamps, 0, sizeof SnapshotRing.stamps);
}

TEST_F(SnapshotRingTest, TheFileCarriesTheWholeRing) {
  // Encoder and decoder run under the same key mode and key, set here so that the result doesn't
  // hang on an earlier test's settings.
  FILEsetKeyMode(0);
  FILEsetKey(ScrambleStartKey);
  std::vector<uint8_t> image = encodedRing();
  forgetRing();
  ASSERT_EQ(SAVdecodeRing(image.data(), RingFileSize), nullptr);
  EXPECT_EQ(SnapshotRing.top, 3);
  EXPECT_EQ(SnapshotRing.position, 2);
  EXPECT_EQ(RingPushLatch, 1);
  // The last byte shows that the block was restored to its end.
  EXPECT_EQ(SnapshotRing.blocks[1][SnapshotBlockSize - 1], 0x11);
  EXPECT_EQ(SnapshotRing.stamps[2].second, 2);
  EXPECT_EQ(SnapshotRing.stamps[2].year, 2026);
}

// Refused files, read from disk by a running game: each gives its reason in
// the log, leaves the ring alone, and the script goes on.
TEST(RingFileTest, DamagedFilesAreRefused) {
  struct Case {
    const char* what;
    int32_t top, position;  // written by the encoder as they are
    int sizeChange;          // bytes cut (< 0) or added (> 0)
    long flip;               // a byte flipped in the stored image, or -1
    const char* reason;
  };
  const Case cases[] = {
      {"truncated", 3, 2, -1, -1, "wrong size"},
      {"extended", 3, 2, 1, -1, "wrong size"},
      {"old layout", 3, 2, -48 * 4, -1, "wrong size"},
      {"flipped block byte", 3, 2, 0, 5000, "wrong checksum"},
      {"flipped trailer", 3, 2, 0, RingFileSize - 6, "damaged scrambling"},
      {"top 49", 49, 2, 0, -1, "top out of range"},
      {"position above top", 3, 4, 0, -1, "position out of range"},
      {"negative position", 3, -1, 0, -1, "position out of range"},
  };
  TempDir game;
  for (const Case& c : cases) {
    FILEsetKeyMode(0);
    FILEsetKey(ScrambleStartKey);
    std::vector<uint8_t> image = encodedRing();
    // The bad numbers go through the encoder instead of being patched into the image, so
    // scrambling and checksum still fit and the range check is what refuses the file. A top of 49
    // is one more than the 48 entries.
    if (c.top != 3 || c.position != 2) {
      SnapshotRing.top = c.top;
      SnapshotRing.position = c.position;
      ASSERT_EQ(SAVencodeRing(image.data()), 1);
    }
    // Turns over a single bit and keeps the size, so the size check can't be what catches it.
    if (c.flip >= 0) image[static_cast<size_t>(c.flip)] ^= 0x40;
    if (c.sizeChange < 0) image.resize(image.size() - static_cast<size_t>(-c.sizeChange));
    if (c.sizeChange > 0) image.push_back(0);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // script run reads it. Opening it again replaces the file of the case before.
    std::ofstream(game.path() / "RING", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    int read = -1;
    int32_t topAfter = -1;
    ScriptRunOptions o;
    o.gameFolder = game.str();
    o.frames = 3;
    o.afterStart = [&] {
      // No case writes a top of 1, so finding 1 after the read proves that the refused file did
      // not touch it.
      SnapshotRing.top = 1;
      read = SAVreadRing();
      topAfter = SnapshotRing.top;
    };
    // Register 5 counts the passes of the loop, one per frame, so 3 after three frames means the
    // script kept running.
    const ScriptRunResult r = TESTrunScripts({{"_system.zjs", ":main\n@5 = @5 + 1\nWait 1\nJump \"main\"\n"}}, o);
    EXPECT_EQ(read, 0) << c.what;
    EXPECT_EQ(topAfter, 1) << c.what;
    EXPECT_NE(r.logText().find(std::string("SAVreadRing: RING refused (") + c.reason), std::string::npos)
        << c.what << "\n" << r.logText();
    EXPECT_EQ(r.reg(5), 3) << c.what;
    EXPECT_EQ(r.endFrame, -1) << c.what;
  }
}

// A missing file returns 0 just as a refused one does. Only the log tells them apart, and here it
// must not mention the reader.
TEST(RingFileTest, AMissingFileReadsNothingQuietly) {
  int read = -1;
  ScriptRunOptions o;
  o.afterStart = [&] { read = SAVreadRing(); };
  const ScriptRunResult r = TESTrunScripts({{"_system.zjs", ":main\nWait 1\nJump \"main\"\n"}}, o);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(r.logText().find("SAVreadRing"), std::string::npos) << r.logText();
}

}  // namespace
