// The choice and play-mode tests' fixture: the page words that these
// commands read, as at start-up, and a script run with a setup step.
#pragma once
#include <cstring>
#include <functional>
#include <string>

#include "game/adventure/pages.h"
#include "scene/text/text_draw.h"
#include "script/vm/page_words.h"
#include "script/vm/vm.h"
#include "support/script_harness.h"

inline void TESTresetPageWords() {
  CurrentPage = -1;
  HistoryCount = HistoryCursor = 0;
  std::memset(PageHistory, 0, sizeof PageHistory);
  std::memset(PageHistoryMarks, 0xFF, sizeof PageHistoryMarks);
  std::memset(PageArgs, 0, sizeof PageArgs);
  PageModeWord = 0;
  ReplayTask = ReplayPage = -1;
  ReplayMessageIndex = 0;
  AutoCallSetting = 0;
  std::memset(AutoCallFile, 0, sizeof AutoCallFile);
  std::memset(AutoCallLabel, 0, sizeof AutoCallLabel);
}

// Re-displaying in the main task; `marked` makes its message the marked one.
inline void TESTreplayInMain(bool marked) {
  PlayModeFlags |= 0x2;
  ReplayTask = 1500;
  ReplayPage = marked ? 0 : 5;
  ReplayMessageIndex = 0;
}

// The table (1-7) the text colours come from.
inline int TESTpaletteTable() { return static_cast<int>((TextPalette - TextPalettes[0]) / 256) + 1; }

// Runs `body` in the main task, which then ends, after `setup` (run once the
// page words are reset); `after` sees the state at the end of the frame. (An
// idle loop would spin: a re-displaying task's waits do not wait.)
inline ScriptRunResult TESTrunPlayScript(const std::string& body, const std::function<void()>& setup,
                                         const std::function<void()>& after = nullptr,
                                         const std::string& gameFolder = "") {
  ScriptRunOptions o;
  o.frames = 1;
  o.gameFolder = gameFolder;
  o.afterStart = [setup] {
    TESTresetPageWords();
    if (setup) setup();
  };
  o.afterFrame = [after](int) {
    if (after) after();
  };
  return TESTrunScripts({{"_system.zjs", ":main\n" + body + "\n"}}, o);
}
