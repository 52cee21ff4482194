// Runs scripts through the harness and keeps what the scene held after each
// frame: the cell records, the task list and the call depths.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "script/vm/cells.h"
#include "script/vm/flow.h"
#include "support/script_harness.h"

struct SceneState {
  std::vector<std::optional<CellRecord>> cells;  // 0-1500
  std::vector<int32_t> tasks;                    // ActiveTaskList in order
  std::array<int32_t, CallStackCount> depths{};
  const CellRecord& cell(int n) const { return *cells.at(static_cast<size_t>(n)); }
  bool has(int n) const { return cells.at(static_cast<size_t>(n)).has_value(); }
};

struct SceneRun {
  ScriptRunResult result;
  SceneState last;  // after the last frame that ran
  std::vector<std::string> boxes() const;
};

// `probe` (optional) runs after every frame with its number, while the
// engine is still up, to look at surfaces or the screen.
SceneRun TESTrunScene(const std::string& source, int frames, std::function<void(int)> probe = nullptr,
                      const ScriptSources& extra = {});

// An idle tail that keeps the main task waiting.
inline const char* const SceneIdle = "\n:idle\nWait 1000\nJump \"idle\"\n";

// Makes the main task re-display a page (the replay bit and the replay task)
// until it runs `DebugT`, which ends the re-display. A replayed wait does
// not wait, so a replayed body must end in `DebugT` before an idle tail.
void TESTreplayUntilDebugT();
