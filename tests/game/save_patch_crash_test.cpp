// A patched slot file survives a crash during its rewrite: a child qarn
// patches slot 0 every frame with a rising marker and is killed at seeded
// random moments; after each kill the slot checks good and holds the marker
// it had or a newer one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/adventure/save_names.h"
#include "game/adventure/slot_files.h"
#include "game/adventure/snapshot_block.h"
#include "platform/files/scramble.h"
#include "platform/files/scramble_settings.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 120;

// Saved register 100 of slot 0's file; false when the file does not check.
bool slotMarker(const std::string& file, int32_t* marker, std::string* why) {
  const std::string bytes = TESTreadFile(file);
  std::vector<uint8_t> image(bytes.begin(), bytes.end());
  FILEsetKeyMode(0);
  FILEsetKey(ScrambleStartKey);
  uint8_t magic[8];
  SAVmakePath(nullptr, magic, 0, 0);
  const char* refused = SAVdecodeSlot(image.data(), static_cast<uint32_t>(image.size()), magic);
  if (refused) {
    *why = std::string(refused) + ", " + std::to_string(image.size()) + " bytes";
    return false;
  }
  std::memcpy(marker, image.data() + SlotFileBlockAt + SnapshotRegistersAt + 100 * 4, 4);
  return true;
}

// Each frame raises register 500 from `base` and patches it into saved
// register 100 of slot 0.
void writePatcher(const std::string& game, int32_t base) {
  fs::remove_all(fs::path(game) / "ScrBin");
  TESTwriteSources(game, {{"_system.zjs", ":main\n@500 = " + std::to_string(base) +
                                              "\n:loop\n@500 = @500 + 1\nISaveChgReg 0, 1, 100, 500, 1\nWait 1\n"
                                              "Jump \"loop\"\n"}});
}

TEST(SavePatchCrashTest, AKilledPatchLeavesTheOldSlotOrTheNewOne) {
  TempDir tmp, game;
  const std::string file = game.str() + "/Save/QARN_s00.dat";
  TESTwriteSources(game.str(), {{"_system.zjs", ":main\nISave 0\n"}});
  const ProcessResult saved = TESTrun(QARN_BINARY, {game.str()}, TESTheadlessEnv(tmp.str(), {{"QARN_FRAMES", "1"}}), 60);
  ASSERT_EQ(saved.status, 0) << saved.stderrText;
  int32_t marker = -1;
  std::string why;
  ASSERT_TRUE(slotMarker(file, &marker, &why)) << why;
  ASSERT_EQ(marker, 0);
  const auto env = TESTheadlessEnv(tmp.str(), {{"QARN_FRAMES", std::to_string(kFrames)}});
  // One whole run sets the window the kills fall in.
  writePatcher(game.str(), 1000000);
  const auto start = std::chrono::steady_clock::now();
  const ProcessResult whole = TESTrun(QARN_BINARY, {game.str()}, env, 120);
  const int runMs = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  ASSERT_EQ(whole.status, 0) << whole.stderrText;
  ASSERT_TRUE(slotMarker(file, &marker, &why)) << why;
  ASSERT_GT(marker, 1000000);
  ASSERT_LE(marker, 1000000 + kFrames);
  std::mt19937 rng(2031);
  std::uniform_int_distribution<int> when(1, runMs + 1);
  int newer = 0;
  for (int round = 2; round < 18; ++round) {
    const int32_t base = round * 1000000;
    writePatcher(game.str(), base);
    const int ms = when(rng);
    TESTrunKilledAfter(QARN_BINARY, {game.str()}, env, ms);
    int32_t now = -1;
    ASSERT_TRUE(slotMarker(file, &now, &why)) << "round " << round << " killed after " << ms << " ms: " << why;
    const bool kept = now == marker, raised = now > base && now <= base + kFrames;
    EXPECT_TRUE(kept || raised) << "round " << round << ": " << now << " after " << marker;
    newer += raised;
    marker = now;
  }
  // The kills did not all fall before the first patch.
  EXPECT_GT(newer, 0);
}

}  // namespace
