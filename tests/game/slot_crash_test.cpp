// A slot save survives a crash at any moment: a child qarn that starts a
// page every frame with a rising marker in register 1000 and saves it into
// slot 0 is killed at seeded random times. After each kill the slot is
// absent, or a whole file that passes the slot checks and loads with a
// marker the child wrote.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "game/adventure/slot_files.h"
#include "game/adventure/snapshot_block.h"
#include "platform/files/scramble.h"
#include "platform/files/scramble_settings.h"
#include "script/vm/flow.h"
#include "script/vm/vm.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;

const uint8_t SlotMagic[8] = {'Q', 'A', 'R', 'N', 'S', '1', '0', '0'};
const char* const StartUp = "IFileSet 10, \"_system.zjs\"\nIPageInit\n";

int32_t blockWord(const std::vector<uint8_t>& image, size_t at) {
  int32_t v;
  std::memcpy(&v, image.data() + SlotFileBlockAt + at, 4);
  return v;
}

TEST(SlotCrashTest, AKilledSaverLeavesNoSlotOrAWholeOne) {
  TempDir tmp, game;
  TESTwriteSources(game.str(), {{"_system.zjs", std::string(":main\n") + StartUp +
                                                    ":loop\n@1000 = @1000 + 1\nIPageStart 1\nISave 0\nWait 1\n"
                                                    "Jump \"loop\"\n"}});
  const std::string file = game.str() + "/Save/QARN_s00.dat";
  std::mt19937 rng(30);
  std::uniform_int_distribution<int> when(20, 400);
  int whole = 0, loaded = 0;
  for (int round = 0; round < 12; ++round) {
    const int ms = when(rng);
    TESTrunKilledAfter(QARN_BINARY, {game.str()}, TESTheadlessEnv(tmp.str()), ms);
    if (!fs::exists(file)) continue;
    const std::string bytes = TESTreadFile(file);
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    FILEsetKeyMode(0);
    FILEsetKey(ScrambleStartKey);
    FILEsetStampMode(0);
    ASSERT_EQ(SAVdecodeSlot(image.data(), static_cast<uint32_t>(image.size()), SlotMagic), nullptr)
        << "round " << round << " killed after " << ms << " ms, " << image.size() << " bytes";
    ++whole;
    const int32_t marker = blockWord(image, SnapshotRegistersAt + 4 * 1000);
    EXPECT_GT(marker, 0) << round;
    // The slot loads, and the page it restarts holds the saved marker.
    ScriptRunOptions o;
    o.gameFolder = game.str();
    o.main = "load.zjs";
    o.frames = 2;
    const std::string saved = TESTreadFile(file);
    const ScriptRunResult r = TESTrunScripts(
        {{"load.zjs", std::string(":main\n") + StartUp + "ILoad 0\nWait 1\n@1000 = -1\nWait 1000\n"}}, o);
    EXPECT_EQ(r.reg(1000), marker) << round << "\n" << r.logText();
    loaded += r.reg(1000) == marker;
    // The in-process run saved the page again; the next child goes on from the child's file.
    std::ofstream(file, std::ios::binary) << saved;
  }
  EXPECT_GT(whole, 0);
  EXPECT_EQ(loaded, whole);
  // Temporary files a kill left behind never take the slot's name.
  for (const auto& e : fs::directory_iterator(game.path() / "Save")) {
    const std::string name = e.path().filename().string();
    if (name.rfind("QARN_s00.dat", 0) == 0 && name != "QARN_s00.dat") {
      EXPECT_NE(name.find("tmp"), std::string::npos) << name;
    }
  }
}

}  // namespace
