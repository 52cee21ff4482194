/*
 * Runs a script as the harness's `_system.zjs` and, after each frame, copies the cells, tasks and
 * call depths out of the engine's globals before the caller's probe runs. Each copy replaces the
 * one before, by value.
 */
#include "scene_run.h"

#include <cstring>

#include "script/command_table.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"

namespace {
SceneState snapshot() {
  SceneState s;
  s.cells.resize(CellCount);
  // A null table entry stays an empty optional, so `has` is false for it.
  for (int i = 0; i < CellCount; ++i)
    if (CellTable[i]) s.cells[static_cast<size_t>(i)] = *CellTable[i];
  for (int i = 0; i < ActiveTaskCount && i < ActiveTaskMax; ++i) s.tasks.push_back(ActiveTaskList[i]);
  for (int i = 0; i < CallStackCount; ++i) s.depths[static_cast<size_t>(i)] = CallDepths[i];
  return s;
}

}  // namespace

std::vector<std::string> SceneRun::boxes() const {
  std::vector<std::string> out;
  for (const auto& b : result.boxes) out.push_back(b.text);
  return out;
}

SceneRun TESTrunScene(const std::string& source, int frames, std::function<void(int)> probe,
                      const ScriptSources& extra) {
  SceneRun run;
  ScriptSources sources = extra;
  // Set after copying `extra`, so an `_system.zjs` given there is replaced.
  sources["_system.zjs"] = source + SceneIdle;
  ScriptRunOptions o;
  o.frames = frames;
  o.afterFrame = [&](int f) {
    run.last = snapshot();
    if (probe) probe(f);
  };
  run.result = TESTrunScripts(sources, o);
  return run;
}

void TESTreplayUntilDebugT() {
  PlayModeFlags |= 0x2;
  ReplayTask = MainTaskId;
  // Found by name, as the handler is overridden by table index.
  for (int i = 0; i < CommandCount; ++i)
    if (CommandTable[i].name && std::strcmp(CommandTable[i].name, "DebugT") == 0)
      SCRoverrideHandler(i, [](ArgFrame*) {
        PlayModeFlags &= ~0x2u;
        ReplayTask = -1;
      });
}
