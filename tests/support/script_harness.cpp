/*
 * Runs script sources in a headless engine and copies out what they leave behind. TESTrunScripts
 * resets the engine, writes the sources, points the file layer at the folder, starts the main
 * script and steps it frame by frame. It then copies the registers, locals and message boxes
 * before TESTendGame tears the engine down. TESTstartQuietGame and TESTendGame give the same start
 * and end to callers that step the frames themselves.
 */
#include "support/script_harness.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "shared/calllog.h"
#include "shared/debuglog.h"
#include "shared/environment.h"
#include "shared/pacing.h"
#include "app/runner.h"
#include "app/window.h"
#include "platform/display/display.h"
#include "platform/files/files.h"
#include "shared/registers.h"
#include "script/vm/vm.h"
#include "support/app_fixture.h"
#include "support/files_fixture.h"
#include "support/script_image.h"

bool ScriptRunResult::logged(const std::string& text) const {
  for (const auto& l : log)
    if (l == text) return true;
  return false;
}

std::string ScriptRunResult::logText() const {
  std::string out;
  for (const auto& l : log) out += l + "\n";
  return out;
}

std::string TESTreadHostFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void TESTwriteSources(const std::string& gameFolder, const ScriptSources& sources) {
  for (const auto& [name, text] : sources) {
    const std::filesystem::path p =
        std::filesystem::path(gameFolder) / (name.find('/') == std::string::npos ? "Script/" + name : name);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
}

ScriptRunResult TESTrunScripts(const ScriptSources& sources, const ScriptRunOptions& options) {
  ScriptRunResult result;
  TempDir temp;
  const std::string folder = options.gameFolder.empty() ? temp.str() : options.gameFolder;
  TESTresetEngine();
  TESTwriteSources(folder, sources);
  TESTuseGameFolder(folder);
  // Set before the engine starts, so entries logged while the script loads are kept too. The sink
  // refers to the local result, so TESTendGame has to remove it before this function returns.
  SYSsetDebugLogSink([&result](int, uint32_t, const std::string& text) { result.log.push_back(text); });

  TESTstartRunningEngine();
  result.started = SCRstartMain(options.main.c_str()) == 1;
  if (result.started) {
    if (options.afterStart) options.afterStart();
    for (int f = 0; f < options.frames; ++f) {
      // One frame per call, so that afterFrame runs between frames and the ending frame can be
      // numbered. The callback also runs for the frame in which the program ends.
      const bool ended = SYSrunFrames(1);
      if (options.afterFrame) options.afterFrame(f);
      if (ended) {
        result.endFrame = f;
        break;
      }
    }
  }
  result.registers.assign(RegisterFile, RegisterFile + RegisterCount);
  // Flattens the table task by task, which local() relies on: register 5 of task 2 is read at 2 *
  // 64 + 5 = 133.
  result.locals.assign(&LocalRegisters[0][0], &LocalRegisters[0][0] + CellCount * LocalRegisterCount);
  result.boxes.assign(HOSTheadlessBoxesShown().begin(), HOSTheadlessBoxesShown().end());

  TESTendGame();
  return result;
}

void TESTstartQuietGame(const std::string& gameFolder) {
  TESTresetEngine();
  CALLsetRecording(false);
  TESTuseGameFolder(gameFolder);
  SYSsetDebugLogSink([](int, uint32_t, const std::string&) {});  // the log's formatting runs too
  TESTstartRunningEngine();
}

// The sink goes only after the script and the window, so entries logged during their teardown
// still reach it.
void TESTendGame() {
  TESTendScript();
  if (MainWindow) WINdestroyMain();
  SYSsetDebugLogSink(nullptr);
  CALLsetRecording(false);
  HostGameFolder.clear();
  FILEforgetFolders();
  HOSTuseRealClock();
}

ScriptRunResult TESTrunScript(const std::string& source, int frames) {
  ScriptRunOptions o;
  o.frames = frames;
  return TESTrunScripts({{"_system.zjs", source}}, o);
}

std::string ScriptRunResult::regString(int first) const {
  std::string s;
  for (int k = first; k < 5000; ++k)
    for (int b = 0; b < 4; ++b) {
      // The shift takes the low byte first: a register holding 0x00434241 gives "ABC", and its
      // zero byte ends the string.
      const char c = static_cast<char>((static_cast<uint32_t>(reg(k)) >> (8 * b)) & 0xFF);
      if (!c) return s;
      s += c;
    }
  return s;
}
