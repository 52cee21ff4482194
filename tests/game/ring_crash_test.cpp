// The ring file survives a crash during its write: a child qarn that writes
// it at shutdown is killed at seeded random moments around that write, and
// after each kill the file is the last whole ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/adventure/snapshot_ring.h"
#include "platform/files/scramble.h"
#include "platform/files/scramble_settings.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;

TEST(RingCrashTest, AKilledWriterLeavesNoPartialRing) {
  TempDir tmp, game;
  TESTwriteSources(game.str(), {{"_system.zjs", ":main\n@23 = 0x10000\n:idle\nWait 1\nJump \"idle\"\n"}});
  const std::string file = game.str() + "/RING";
  const auto wholeRing = [&](const std::string& what) {
    const std::string bytes = TESTreadFile(file);
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    FILEsetKeyMode(0);
    FILEsetKey(ScrambleStartKey);
    EXPECT_EQ(SAVdecodeRing(image.data(), static_cast<uint32_t>(image.size())), nullptr)
        << what << ", " << image.size() << " bytes";
  };
  // One whole run first: its length sets the window the kills fall in, which
  // covers the shutdown's write however fast this build runs.
  const auto start = std::chrono::steady_clock::now();
  const ProcessResult first =
      TESTrun(QARN_BINARY, {game.str()}, TESTheadlessEnv(tmp.str(), {{"QARN_FRAMES", "2"}}), 60);
  const int runMs = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  ASSERT_EQ(first.status, 0) << first.stderrText;
  ASSERT_TRUE(fs::exists(file));
  wholeRing("the whole run");
  std::mt19937 rng(2027);
  std::uniform_int_distribution<int> when(std::max(1, runMs / 3), runMs + runMs / 4 + 1);
  for (int round = 0; round < 16; ++round) {
    const int ms = when(rng);
    TESTrunKilledAfter(QARN_BINARY, {game.str()}, TESTheadlessEnv(tmp.str(), {{"QARN_FRAMES", "2"}}), ms);
    // The file of an earlier run stays until a new one replaces it whole.
    ASSERT_TRUE(fs::exists(file)) << "round " << round;
    wholeRing("round " + std::to_string(round) + " killed after " + std::to_string(ms) + " ms");
  }
  for (const auto& e : fs::directory_iterator(game.path())) {
    const std::string name = e.path().filename().string();
    if (name.rfind("RING", 0) == 0 && name != "RING") {
      EXPECT_NE(name.find("tmp"), std::string::npos) << name;
    }
  }
}

}  // namespace
