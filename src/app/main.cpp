// qarn [game folder]: runs a game (default: the folder of the executable).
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

std::string executableFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<size_t>(n));
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
}

std::string absolute(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf)) return buf;
  return path;  // reported as missing by the environment check
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: qarn [game folder]\n");
    return 2;
  }
  if (!HOSTreadEnvironment()) return 2;
  const HostSettings& s = HOSTsettings();
  if (!s.logPath.empty() && !SYSsetDebugLogFile(s.logPath))
    std::fprintf(stderr, "qarn: cannot open the log file %s\n", s.logPath.c_str());
  if (s.virtualClock) HOSTuseVirtualClock();
  QuitAfterFrames = s.quitAfterFrames;
  HOSTstart(s.headless);

  EntryOptions options;
  options.gameFolder = absolute(argc == 2 ? argv[1] : executableFolder());
  int code = WinMain(options);

  int status = SYSexitStatus(code);
  Video& video = HOSTvideo();
  if (!s.screenshotPath.empty() &&
      !HOSTwritePng(s.screenshotPath, video.lastImage().data(), video.imageWidth(), video.imageHeight())) {
    std::fprintf(stderr, "qarn: cannot write the screenshot %s\n", s.screenshotPath.c_str());
    if (status == 0) status = 1;
  }
  if (!s.dumpRegistersPath.empty() && !SYSdumpRegisters(s.dumpRegistersPath)) {
    std::fprintf(stderr, "qarn: cannot write the register dump %s\n", s.dumpRegistersPath.c_str());
    if (status == 0) status = 1;
  }
  HOSTstop();
  SYSsetDebugLogFile("");
  return status;
}
