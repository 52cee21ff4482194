// Test support: runs the qarn binary with a chosen environment.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ProcessResult {
  int status = -1;  // exit status, or -1 when killed by a signal
  std::string stderrText;
  std::string stdoutText;
};

// Runs `program args...` with the current environment less every QARN_* and
// XDG_RUNTIME_DIR variable, plus `env`. Waits at most `timeoutSeconds`.
ProcessResult TESTrun(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, int timeoutSeconds = 120);

// The same, killed with SIGKILL once `killAfterMs` have passed.
ProcessResult TESTrunKilledAfter(const std::string& program, const std::vector<std::string>& args,
                                 const std::map<std::string, std::string>& env, int killAfterMs);

std::string TESTreadFile(const std::string& path);

// The settings of a reproducible headless run whose runtime and data folders
// are `folder`, plus `extra`.
std::map<std::string, std::string> TESTheadlessEnv(const std::string& folder,
                                                   const std::map<std::string, std::string>& extra = {});

// The picture `binary` presents after `frames` frames over `gameFolder`,
// headless with the seeded generator, as 800 x 600 pixels 0xAARRGGBB; empty
// when the run or its screenshot fails (reported to the test).
std::vector<uint32_t> TESTscreenshot(const std::string& binary, const std::string& gameFolder, int frames);
