// The ring's control through scripts (its counters, the latch, the automatic
// call's target and setting) and the ring file's one-time load at a start:
// a good file comes back whole, any file is deleted, a bad one empties the
// ring and the game goes on.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/adventure/snapshot_ring.h"
#include "shared/environment.h"
#include "play_fixture.h"
#include "support/engine_fixture.h"
#include "support/fpk_writer.h"

namespace {

namespace fs = std::filesystem;

// Runs short IQSaveCtrl scripts and checks what they leave in the global ring state. A setup
// callback puts SnapshotRing, RingPushLatch or a ring file in place before the script, and a
// second callback copies the result out, through ringNow or straight from the target buffers. The
// file tests fill the ring with markRing, encode or write it, and then change the ring in memory,
// so that the values checked after loadRing cannot be leftovers of the setup.
struct RingState {
  int32_t top, position, latch;
};

// The order follows RingState's fields; they share one type, so a swap here would still compile.
RingState ringNow() { return {SnapshotRing.top, SnapshotRing.position, RingPushLatch}; }

TEST(RingCtrlTest, CountersLatchAndAutomaticCallSetting) {
  struct Case {
    std::string script;
    RingState after;
    // Stays 0 in the rows that read nothing into register 100, among them those that name register
    // -1 or 5000.
    int32_t reg100;
    int32_t setting;
  };
  // The ring holds 5 entries, the next push goes to 3, this page was pushed,
  // and the automatic-call setting is 6.
  const std::vector<Case> cases = {
      {"IQSaveCtrl 0x00", {0, 0, 0}, 0, 6},
      {"IQSaveCtrl 0x10, 100", {5, 3, 1}, 5, 6},
      {"IQSaveCtrl 0x10, -1", {5, 3, 1}, 0, 6},
      {"IQSaveCtrl 0x11, 7", {5, 3, 1}, 0, 6},
      {"IQSaveCtrl 0x11, 5", {5, 3, 1}, 0, 6},
      {"IQSaveCtrl 0x11, 4", {4, 3, 1}, 0, 6},
      {"IQSaveCtrl 0x11, 2", {2, 2, 1}, 0, 6},
      {"IQSaveCtrl 0x11, -1", {0, 0, 1}, 0, 6},
      {"IQSaveCtrl 0x20, 100", {5, 3, 1}, 3, 6},
      {"IQSaveCtrl 0x21, 5", {5, 5, 1}, 0, 6},
      {"IQSaveCtrl 0x21, 6", {5, 3, 1}, 0, 6},
      {"IQSaveCtrl 0x21, 0", {5, 0, 1}, 0, 6},
      {"IQSaveCtrl 0x21, -2", {5, 0, 1}, 0, 6},
      {"IQSaveCtrl 0x30, 100", {5, 3, 1}, 1, 6},
      {"IQSaveCtrl 0x31, -1", {5, 3, -1}, 0, 6},
      {"IQSaveCtrl 0x90, 100", {5, 3, 1}, 6, 6},
      {"IQSaveCtrl 0x90, 5000\nIQSaveCtrl 0x30, 5000\nIQSaveCtrl 0x20, 5000", {5, 3, 1}, 0, 6},
      {"IQSaveCtrl 0x91, -9", {5, 3, 1}, 0, -9},
      {"IQSaveCtrl 0x02, 100\nIQSaveCtrl 0x12, 1\nIQSaveCtrl -1, 1", {5, 3, 1}, 0, 6},
  };
  // From top 5 and position 3, setting the top to 2 also pulls the position down to 2, while 4
  // leaves it at 3. A top of 7 is ignored, and -1 counts as 0. The position may equal the top, so
  // 5 is taken and 6 is ignored.
  for (const Case& c : cases) {
    RingState after{};
    const ScriptRunResult r = TESTrunPlayScript(
        c.script,
        [] {
          // Set again for each row, because the row before may have changed any of these globals.
          SnapshotRing.top = 5;
          SnapshotRing.position = 3;
          RingPushLatch = 1;
          AutoCallSetting = 6;
        },
        [&] { after = ringNow(); });
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(after.top, c.after.top) << c.script;
    EXPECT_EQ(after.position, c.after.position) << c.script;
    EXPECT_EQ(after.latch, c.after.latch) << c.script;
    EXPECT_EQ(r.reg(100), c.reg100) << c.script;
    // Read after the run has returned, unlike the counters, which the callback copied.
    EXPECT_EQ(AutoCallSetting, c.setting) << c.script;
  }
  // Re-displaying, nothing changes.
  RingState after{};
  TESTrunPlayScript(
      "IQSaveCtrl 0x00\nIQSaveCtrl 0x80, \"x\", \"y\"",
      [] {
        SnapshotRing.top = 5;
        TESTreplayInMain(false);
      },
      [&] { after = ringNow(); });
  // Either command would show if it ran: 0x00 would clear the top, and 0x80 would store "x". The
  // second check also needs the name to be empty before the run, as the setup does not clear it.
  EXPECT_EQ(after.top, 5);
  EXPECT_EQ(AutoCallFile[0], 0);
}

TEST(RingCtrlTest, TheAutomaticCallsTarget) {
  const std::string longName(300, 'a');
  std::string longWide;  // double-byte characters across the cut
  // 150 characters make 300 bytes. A cut at 255 would split the 128th character, so the file name
  // keeps 254 bytes before its extension; the label keeps 258 for the same reason.
  for (int i = 0; i < 150; ++i) longWide += "\x82\xA0";
  struct Case {
    std::string file, label;
    std::string wantFile, wantLabel;
  };
  // The four backslashes are two in the script and one in the stored name. A dot in a folder name
  // does not count as an extension. The long name that brings its own .zjs loses it in the cut at
  // 259 bytes and gets no new one.
  const std::vector<Case> cases = {
      {"start", "go", "start.zjs", "go"},
      {"start.zjh", "go", "start.zjh", "go"},
      {"sub\\\\start", "", "sub\\start.zjs", ""},
      {"sub.d\\\\start", "", "sub.d\\start.zjs", ""},
      {longName, longName, std::string(255, 'a') + ".zjs", std::string(259, 'a')},
      {longName + ".zjs", longName, std::string(259, 'a'), std::string(259, 'a')},
      {longWide, longWide, longWide.substr(0, 254) + ".zjs", longWide.substr(0, 258)},
  };
  for (const Case& c : cases) {
    std::string file, label;
    const ScriptRunResult r = TESTrunPlayScript(
        "IQSaveCtrl 0x80, \"" + c.file + "\", \"" + c.label + "\"\n@100 = 1", nullptr, [&] {
          // strnlen keeps the read inside the buffer even if no terminator was stored.
          file = std::string(AutoCallFile, strnlen(AutoCallFile, AutoCallNameSize));
          label = std::string(AutoCallLabel, strnlen(AutoCallLabel, AutoCallNameSize));
        });
    ASSERT_EQ(r.reg(100), 1) << r.logText();
    EXPECT_EQ(file, c.wantFile) << c.file;
    EXPECT_EQ(label, c.wantLabel) << c.file;
    // A size equal to AutoCallNameSize would mean that strnlen found no terminator.
    EXPECT_LT(file.size(), static_cast<size_t>(AutoCallNameSize));
  }
}

// Fills the ring with marked blocks: entry i starts with i + 100.
void markRing(int32_t top, int32_t position, int32_t latch) {
  for (int i = 0; i < SnapshotRingEntries; ++i) {
    const int32_t mark = i + 100;
    std::memcpy(SnapshotRing.blocks[i], &mark, 4);
    // The last byte is marked too, so a block that comes back only in part is noticed.
    SnapshotRing.blocks[i][SnapshotBlockSize - 1] = static_cast<uint8_t>(i);
    SnapshotRing.stamps[i] = {static_cast<uint16_t>(2000 + i), 1, 0, 2, 3, 4, 5, static_cast<uint16_t>(i)};
  }
  SnapshotRing.top = top;
  SnapshotRing.position = position;
  RingPushLatch = latch;
}

// Wipes the marks and sets counters that no file test expects, so a load that did nothing would
// fail the checks.
void forgetRing() {
  for (auto& b : SnapshotRing.blocks) std::memset(b, 0, 8);
  SnapshotRing.top = 7;
  SnapshotRing.position = 7;
  RingPushLatch = 0;
}

// Encodes the ring as it stands, so the caller sets the globals first. EXPECT is used because
// ASSERT cannot return from a function with a result.
std::vector<uint8_t> ringImage() {
  std::vector<uint8_t> image(RingFileSize);
  EXPECT_EQ(SAVencodeRing(image.data()), 1);
  return image;
}

// Runs IQSaveCtrl 1 after `place` has put (or not) the ring file into the
// game folder; the script goes on afterwards.
ScriptRunResult loadRing(const std::string& game, const std::function<void()>& place, RingState* after) {
  return TESTrunPlayScript(
      "IQSaveCtrl 0x01\n@100 = 5", place, [after] { *after = ringNow(); }, game);
}

TEST(RingCtrlTest, AGoodRingFileComesBackWholeAndIsDeleted) {
  TempDir game;
  RingState after{};
  const ScriptRunResult r = loadRing(game.str(), [] {
    markRing(6, 4, 1);
    // A failed ASSERT leaves only this lambda; the script and the checks after it still run.
    ASSERT_EQ(SAVwriteRing(), 1);
    forgetRing();
  }, &after);
  EXPECT_EQ(r.reg(100), 5);
  EXPECT_EQ(after.top, 6);
  EXPECT_EQ(after.position, 4);
  EXPECT_EQ(after.latch, 1);
  for (int i = 0; i < SnapshotRingEntries; ++i) {
    int32_t mark;
    std::memcpy(&mark, SnapshotRing.blocks[i], 4);
    EXPECT_EQ(mark, i + 100);
    EXPECT_EQ(SnapshotRing.blocks[i][SnapshotBlockSize - 1], i);
    EXPECT_EQ(SnapshotRing.stamps[i].year, 2000 + i);
    EXPECT_EQ(SnapshotRing.stamps[i].milliseconds, i);
  }
  EXPECT_FALSE(fs::exists(game.path() / "RING"));
  EXPECT_FALSE(r.logged("Error")) << r.logText();
}

TEST(RingCtrlTest, UnderTheOverlayTheUsersCopyIsReadAndDeleted) {
  TempDir game, user;
  RingState after{};
  loadRing(game.str(), [&] {
    HostUserFolder = user.str();
    std::strcpy(WritableFolder, "Q:\\USER");
    markRing(2, 2, 0);
    ASSERT_EQ(SAVwriteRing(), 1);
    forgetRing();
  }, &after);
  // A load that found no file would give 0 here, not 2.
  EXPECT_EQ(after.top, 2);
  EXPECT_FALSE(fs::exists(user.path() / "RING"));
  EXPECT_FALSE(fs::exists(game.path() / "RING"));
}

TEST(RingCtrlTest, AMissingOrBadRingFileEmptiesTheRing) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;  // null: no file
  };
  const std::vector<Case> cases = {
      {"no file", nullptr},
      {"truncated", [](std::vector<uint8_t>& b) { b.pop_back(); }},
      {"extended", [](std::vector<uint8_t>& b) { b.push_back(0); }},
      {"a flipped byte", [](std::vector<uint8_t>& b) { b[RingFileSize / 2] ^= 0x10; }},
      {"top 49",
       [](std::vector<uint8_t>& b) {
         // The counter is changed in the ring and encoded again, so the image is consistent around
         // the bad value, unlike the one with a flipped byte.
         SnapshotRing.top = 49;
         SnapshotRing.position = 49;
         b = ringImage();
       }},
      {"position above top",
       [](std::vector<uint8_t>& b) {
         // markRing has set the top to 4, so 5 is just one too high.
         SnapshotRing.position = 5;
         b = ringImage();
       }},
      {"blocks of another size", [](std::vector<uint8_t>& b) { b.resize(RingFileSize - 4 * SnapshotRingEntries); }},
  };
  for (const Case& c : cases) {
    TempDir game;
    RingState after{};
    const ScriptRunResult r = loadRing(game.str(), [&] {
      if (c.spoil) {
        markRing(4, 4, 1);
        std::vector<uint8_t> b = ringImage();
        c.spoil(b);
        ASSERT_TRUE(TESTwriteFile(game.str() + "/RING", b));
      }
      // Has to follow the encoding, which reads the same globals. The nonzero values show that the
      // zeros below come from the load.
      markRing(3, 2, 1);  // what the ring held before
    }, &after);
    EXPECT_EQ(r.reg(100), 5) << c.what << ": the script goes on";
    EXPECT_EQ(after.top, 0) << c.what;
    EXPECT_EQ(after.position, 0) << c.what;
    EXPECT_EQ(after.latch, 0) << c.what;
    EXPECT_FALSE(fs::exists(game.path() / "RING")) << c.what;
    bool logged = false;
    for (const std::string& l : r.log) logged = logged || l.rfind("SAVloadRingFile: ", 0) == 0;
    // A missing file is the normal case and logs nothing; a bad one must leave a line with this
    // prefix.
    EXPECT_EQ(logged, c.spoil != nullptr) << c.what << "\n" << r.logText();
  }
}

}  // namespace
