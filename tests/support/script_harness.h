// Test support for script tests: sources written into a temporary game folder
// used through the real file layer (no archives mounted), the engine's script
// side started headless on them, and what a run of N logical frames left.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/host/host.h"

// Name -> text. A name without "/" goes into Script/, any other is a path
// below the game folder ("ScrBin/x.zjx", "Script/sub/y.zjs").
using ScriptSources = std::map<std::string, std::string>;

struct ScriptRunResult {
  bool started = false;  // the main module loaded and task 1500 began on it
  int endFrame = -1;     // 0-based frame in which the program ended; -1 still running
  std::vector<int32_t> registers;  // RegisterFile after the run
  std::vector<int32_t> locals;     // LocalRegisters, 64 per task
  std::vector<std::string> log;    // debug-log entries, engine encoding
  std::vector<HeadlessBox> boxes;  // message boxes shown

  int32_t reg(int n) const { return registers.at(static_cast<size_t>(n)); }
  // The register string starting at register `first` (four bytes a register,
  // low byte first), up to its zero or register 4999.
  std::string regString(int first) const;
  int32_t local(int task, int n) const { return locals.at(static_cast<size_t>(task) * 64 + static_cast<size_t>(n)); }
  bool logged(const std::string& text) const;
  std::string logText() const;  // every entry, one per line, for failure messages
};

struct ScriptRunOptions {
  int frames = 1;
  std::string main = "_system.zjs";
  std::string gameFolder;  // host folder to use (kept); empty: a temporary one
  // Called once the main module has started (to start cell tasks, say), and
  // after each frame with its 0-based number.
  std::function<void()> afterStart;
  std::function<void(int frame)> afterFrame;
};

ScriptRunResult TESTrunScripts(const ScriptSources& sources, const ScriptRunOptions& options);

// The engine TESTrunScripts runs, for targets that drive it themselves: fresh
// and headless over a host game folder, its debug log going nowhere and no
// calls recorded; and its end, after which another may start.
void TESTstartQuietGame(const std::string& gameFolder);
void TESTendGame();
// One source as Script/_system.zjs.
ScriptRunResult TESTrunScript(const std::string& source, int frames = 1);

// Writes the sources into a host game folder.
void TESTwriteSources(const std::string& gameFolder, const ScriptSources& sources);
// The bytes of a host file ("" when it cannot be read).
std::string TESTreadHostFile(const std::string& hostPath);
#ifdef QARN_SOURCE_DIR
// A file of the sample game, by its path below sample/.
inline std::string TESTsampleFile(const std::string& path) {
  return TESTreadHostFile(std::string(QARN_SOURCE_DIR) + "/sample/" + path);
}
#endif
