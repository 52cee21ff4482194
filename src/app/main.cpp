// qarn [--help] [game folder]: runs a game (default: the folder of the executable).
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "shared/debuglog.h"
#include "app/entry.h"
#include "app/runner.h"
#include "platform/host/host.h"
#include "shared/settings.h"
#include "shared/registers.h"

namespace {

const char* const kUsage =
    "usage: qarn [--help] [game folder]\n"
    "Runs the game in the folder (default: the folder of this program).\n"
    "Settings come from QARN_HEADLESS, QARN_FRAMES, QARN_SCREENSHOT, QARN_DUMP_REGISTERS,\n"
    "QARN_CLOCK, QARN_SEED and QARN_LOG (see the README).\n"
    "Exit status: 0 normal end, 1 another copy is running, 2 a bad command line or setting,\n"
    "3 the screenshot or register dump could not be written, 17 the game folder is missing\n"
    "or unreadable, 18 the window could not be made, 19 the engine could not start.\n";

// readlink writes no terminating zero, so the string takes exactly the n bytes it reports. Cutting
// at the last slash turns /opt/qarn/qarn into /opt/qarn and /qarn into /; a failed read falls back
// to the current folder.
std::string executableFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<size_t>(n));
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
}

// realpath resolves links and relative parts, and fails for a path that does not exist.
std::string absolute(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf)) return buf;
  return path;  // reported as missing by the environment check
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc >= 2 ? argv[1] : "";
  // Help is given only for a lone argument; with a folder behind it, --help falls through to the
  // error below.
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // A folder whose name starts with '-' is given as ./-name.
  if (argc > 2 || (!first.empty() && first[0] == '-')) {
    std::fprintf(stderr, "qarn: %s (usage: qarn [--help] [game folder])\n",
                 argc > 2 ? "one game folder at most" : ("unknown option " + first).c_str());
    return StatusBadSetting;
  }
  if (!HOSTreadEnvironment()) return StatusBadSetting;
  const HostSettings& s = HOSTsettings();
  // A log file that cannot be opened costs one line on stderr, and the game still runs.
  if (!s.logPath.empty() && !SYSsetDebugLogFile(s.logPath))
    std::fprintf(stderr, "qarn: cannot open the log file %s\n", s.logPath.c_str());
  // The clock and the frame limit are set before the host starts and before WinMain enters the
  // loop that reads them.
  if (s.virtualClock) HOSTuseVirtualClock();
  QuitAfterFrames = s.quitAfterFrames;
  HOSTstart(s.headless);

  EntryOptions options;
  options.gameFolder = absolute(argc == 2 ? argv[1] : executableFolder());
  options.catchCompileErrors = true;
  const int code = WinMain(options);

  // Entry codes such as 0xE812 do not fit the eight bits of a process status, so they are mapped
  // first: that one becomes 18.
  int status = SYSexitStatus(code);
  // What a failed start leaves is no picture of the game: nothing is written,
  // so its status line stays the only one.
  if (code == ExitNormal) {
    Video& video = HOSTvideo();
    if (!s.screenshotPath.empty() &&
        !HOSTwritePng(s.screenshotPath, video.lastImage().data(), video.imageWidth(), video.imageHeight())) {
      std::fprintf(stderr, "qarn: cannot write the screenshot %s\n", s.screenshotPath.c_str());
      status = StatusOutputFailed;
    }
    // The dump is tried even when the screenshot failed; either failure alone gives status 3.
    if (!s.dumpRegistersPath.empty() && !SYSdumpRegisters(s.dumpRegistersPath)) {
      std::fprintf(stderr, "qarn: cannot write the register dump %s\n", s.dumpRegistersPath.c_str());
      status = StatusOutputFailed;
    }
  }
  HOSTstop();
  SYSsetDebugLogFile("");
  return status;
}
