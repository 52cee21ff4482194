// The qarn binary on a copy of the sample, headless on the virtual clock:
// with no input the opening movie ends, the title settles and idles, and two
// runs give byte-identical screenshots and register dumps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_golden.h"
#include "support/engine_fixture.h"
#include "support/movie_fixture.h"
#include "support/picture_writer.h"
#include "support/process.h"
#include "support/sample_copy.h"

namespace {

namespace fs = std::filesystem;


// A copy of the sample; while the sample lacks the story or the opening
// movie, a story that only sets up and waits, and a silent 3-second movie.
void makeGame(const TempDir& game) {
  SAMPLEcopy(game);
  const fs::path story = game.path() / "Script/story.zjs";
  if (!fs::exists(story)) std::ofstream(story, std::ios::binary) << ":setup\r\nReturn\r\n:story\r\nWait 1\r\nJump \"story\"\r\n";
  const fs::path movie = game.path() / "Movie/opening.mpg";
  if (!fs::exists(movie)) {
    const std::vector<uint8_t> bytes = TESTencodeMovie({320, 240, 75, true, false});
    std::ofstream(movie, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}

struct Idle {
  ProcessResult process;
  std::string screenshot, registers;  // the files' bytes
};

Idle runIdle() {
  TempDir game, run;
  makeGame(game);
  const std::string shot = (run.path() / "a.png").string(), regs = (run.path() / "a.txt").string();
  Idle out;
  out.process = TESTrun(QARN_BINARY, {game.str()},
                        TESTheadlessEnv(run.str(), {{"QARN_FRAMES", "900"}, {"QARN_SCREENSHOT", shot}, {"QARN_DUMP_REGISTERS", regs}}));
  out.screenshot = TESTreadFile(shot);
  out.registers = TESTreadFile(regs);
  return out;
}

TEST(BinaryE2e, NineHundredIdleFramesEndOnTheSettledTitleAndRepeatExactly) {
  const Idle first = runIdle(), second = runIdle();
  ASSERT_EQ(first.process.status, 0) << first.process.stderrText;
  ASSERT_EQ(second.process.status, 0) << second.process.stderrText;
  ASSERT_FALSE(first.screenshot.empty());
  ASSERT_FALSE(first.registers.empty());
  EXPECT_EQ(first.screenshot, second.screenshot) << "the two screenshots differ";
  EXPECT_EQ(first.registers, second.registers) << "the two register dumps differ";

  int w = 0, h = 0;
  TempDir tmp;
  const fs::path got = tmp.path() / "got.png";
  std::ofstream(got, std::ios::binary) << first.screenshot;
  const std::vector<uint32_t> shot = PNGTreadFile(got.string(), &w, &h);
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 600);
  // The version line and the menu's labels are text.
  E2EcheckGolden("00_title_idle", shot, {{8, 494, 140, 28}, {300, 336, 200, 172}});
}

}  // namespace
