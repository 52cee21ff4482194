// A player's global file survives a crash at any moment: a child qarn that
// rewrites it every frame is killed at seeded random times, and after each
// kill the file is absent or a whole file of a value the child wrote.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/adventure/globaldata.h"
#include "platform/files/scramble.h"
#include "platform/files/scramble_settings.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;

TEST(GlobalCrashTest, AKilledWriterLeavesTheOldFileOrTheNew) {
  TempDir tmp, game;
  TESTwriteSources(game.str(), {{"_system.zjs", ":main\nILoadGbl\nIGblValGet 100, 0, 1\n:loop\n@100 = @100 + 1\n"
                                                "IGblValSet 0, 100, 1\nWait 1\nJump \"loop\"\n"}});
  const std::string file = game.str() + "/QARN_gbl.dat";
  std::mt19937 rng(27);
  std::uniform_int_distribution<int> when(20, 400);
  int32_t last = 0;
  int seenWhole = 0;
  for (int round = 0; round < 12; ++round) {
    const int ms = when(rng);
    TESTrunKilledAfter(QARN_BINARY, {game.str()}, TESTheadlessEnv(tmp.str()), ms);
    if (!fs::exists(file)) {
      EXPECT_EQ(last, 0) << "the file went away after round " << round;
      continue;
    }
    const std::string bytes = TESTreadFile(file);
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    FILEsetKeyMode(0);
    FILEsetKey(ScrambleStartKey);
    ASSERT_EQ(SAVdecodeGlobal(image.data(), static_cast<uint32_t>(image.size())), nullptr)
        << "round " << round << " killed after " << ms << " ms, " << image.size() << " bytes";
    const int32_t value = GlobalValues[0];
    EXPECT_GE(value, last) << round;  // every run goes on from the value read back
    EXPECT_GT(value, 0) << round;
    last = value;
    ++seenWhole;
  }
  EXPECT_GT(seenWhole, 0);
  // Temporary files a kill left behind never take the file's name.
  for (const auto& e : fs::directory_iterator(game.path())) {
    const std::string name = e.path().filename().string();
    if (name.rfind("QARN_gbl.dat", 0) == 0 && name != "QARN_gbl.dat") {
      EXPECT_NE(name.find("tmp"), std::string::npos) << name;
    }
  }
}

}  // namespace
