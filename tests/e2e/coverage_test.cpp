// Every command row the sample game can run, run by its end-to-end runs:
// the play-through and the frame scripts of the modes (continue and a
// damaged save, the log, the rewind, the save and load screens, auto, the
// configuration's sliders and README, the name left empty, the second
// play-through to ending B), each over its own copy of the game, counted in
// this one process. A row may stay unrun only with its reason in
// tests/e2e/coverage_exclusions.txt; a listed row that runs fails too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "e2e/e2e_coverage.h"
#include "e2e/e2e_game.h"
#include "e2e/e2e_week.h"
#include "platform/host/msgbox.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/sample_copy.h"

namespace {

namespace fs = std::filesystem;

std::string input(const std::string& name) {
  return TESTreadFile((fs::path(QARN_SOURCE_DIR) / "tests/e2e" / (name + ".input")).string());
}

struct Step {
  std::vector<std::string> inputs;  // frame scripts, one after the other
  int64_t frames;
  bool damageSave = false;  // the quick save changed by hand first
  bool week = false;        // the week clicked through by the test
  std::deque<int> answers = {};
};

// Steps of one list share a game folder, in order.
const std::vector<std::vector<Step>> Runs = {
    {{{"playthrough"}, 6000, false, false, {IDYES}}},
    {{{"modes_newgame", "modes_quicksave"}, 600}, {{"modes_continue"}, 230}, {{"modes_continue"}, 300, true}},
    {{{"modes_newgame", "modes_log"}, 691}},
    {{{"modes_newgame", "modes_rewind"}, 840}},
    {{{"modes_newgame", "modes_saveload"}, 1080}},
    {{{"modes_newgame", "modes_auto"}, 1700}},
    {{{"modes_readme"}, 230}},
    {{{"modes_emptyname"}, 230}},
    {{{"modes_newgame", "modes_firstchoice"}, 830}, {{"modes_newgame", "modes_secondplay"}, 2700, false, true}},
};

TEST(Coverage, EveryRowRunsInTheGamesRunsOrIsExcludedWithItsReason) {
  std::vector<uint64_t> counts;
  for (const std::vector<Step>& run : Runs) {
    TempDir game;
    SAMPLEcopy(game);
    for (const Step& step : run) {
      if (step.damageSave) {
        std::fstream f(game.path() / "Save" / "QARN_s00.dat", std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(f.seekg(1000));
        const char was = static_cast<char>(f.get());
        f.seekp(1000);
        f.put(static_cast<char>(was ^ 0x5A));
      }
      E2Eoptions o;
      o.gameFolder = game.str();
      for (const std::string& name : step.inputs) o.input += input(name);
      o.frames = step.frames;
      o.boxAnswers = step.answers;
      o.countRows = true;
      o.checkpoint = [](const std::string&, const E2Eimage&) { return true; };
      E2EweekPlayer week;
      if (step.week) o.everyFrame = [&](int64_t f) { week(f); };
      const E2Eresult r = E2Erun(o);
      ASSERT_EQ(r.error, "") << step.inputs.back() << "\n" << r.logText();
      counts.resize(r.rowCounts.size());
      for (size_t i = 0; i < counts.size(); ++i) counts[i] += r.rowCounts[i];
    }
  }
  E2EcheckCoverage(counts);
}

}  // namespace
