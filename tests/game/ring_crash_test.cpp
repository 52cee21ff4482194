// The ring file survives a crash during its write: a child qarn that writes
// it at shutdown is killed at seeded random moments around that write, and
// after each kill the file is absent or a whole ring.
#include <gtest/gtest.h>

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
  std::mt19937 rng(2027);
  std::uniform_int_distribution<int> when(10, 160);
  int seenWhole = 0;
  for (int round = 0; round < 16; ++round) {
    const int ms = when(rng);
    TESTrunKilledAfter(QARN_BINARY, {game.str()}, TESTheadlessEnv(tmp.str(), {{"QARN_FRAMES", "2"}}), ms);
    if (!fs::exists(file)) continue;
    const std::string bytes = TESTreadFile(file);
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    FILEsetKeyMode(0);
    FILEsetKey(ScrambleStartKey);
    ASSERT_EQ(SAVdecodeRing(image.data(), static_cast<uint32_t>(image.size())), nullptr)
        << "round " << round << " killed after " << ms << " ms, " << image.size() << " bytes";
    ++seenWhole;
  }
  EXPECT_GT(seenWhole, 0);
  for (const auto& e : fs::directory_iterator(game.path())) {
    const std::string name = e.path().filename().string();
    if (name.rfind("RING", 0) == 0 && name != "RING") {
      EXPECT_NE(name.find("tmp"), std::string::npos) << name;
    }
  }
}

}  // namespace
