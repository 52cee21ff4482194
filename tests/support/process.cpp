/*
 * Runs a program as a child process and collects its exit status and output. The environment and
 * arguments are prepared before the fork; the child only redirects its streams and executes, while
 * the parent polls until it ends or the time is up. TESTscreenshot builds on this with a headless
 * environment, and reads the picture the run wrote into a temporary folder.
 */
#include "support/process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "support/engine_fixture.h"
#include "support/picture_writer.h"

extern char** environ;

ProcessResult TESTrun(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, int timeoutSeconds) {
  return TESTrunKilledAfter(program, args, env, timeoutSeconds * 1000);
}

ProcessResult TESTrunKilledAfter(const std::string& program, const std::vector<std::string>& args,
                                 const std::map<std::string, std::string>& env, int killAfterMs) {
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    std::string s = *e;
    // Dropped from the caller's environment so that its own settings can't change the run; `env`
    // may still supply them.
    if (s.rfind("QARN_", 0) == 0 || s.rfind("XDG_RUNTIME_DIR=", 0) == 0) continue;
    bool overridden = false;
    // Compared with the "=" included, so an override of PATH doesn't remove PATHEXT.
    for (const auto& [k, v] : env) overridden |= s.rfind(k + "=", 0) == 0;
    if (!overridden) envStrings.push_back(s);
  }
  for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp, argv;
  // Pointers are taken only once envStrings is complete, as growing the vector could move the
  // strings.
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string prog = program;
  argv.push_back(prog.data());
  std::vector<std::string> argCopy = args;
  for (auto& a : argCopy) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Output goes to files rather than pipes, so a child that writes a lot never blocks waiting for
  // the parent to read. mkstemp replaces the X's in place, hence the arrays.
  char errPath[] = "/tmp/qarn-stderr-XXXXXX";
  char outPath[] = "/tmp/qarn-stdout-XXXXXX";
  int errFd = mkstemp(errPath);
  int outFd = mkstemp(outPath);
  ProcessResult r;
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    execve(prog.c_str(), argv.data(), envp.data());
    // Reached only when execve fails. _exit skips the exit handlers and buffered output copied
    // from the parent; the caller sees status 127.
    _exit(127);
  }
  int st = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(killAfterMs);
  while (waitpid(pid, &st, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Waits again after the kill to reap the child and fill `st`, which then shows a signal, so
      // a timeout ends as status -1.
      waitpid(pid, &st, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  close(errFd);
  close(outFd);
  r.stderrText = TESTreadFile(errPath);
  r.stdoutText = TESTreadFile(outPath);
  unlink(errPath);
  unlink(outPath);
  return r;
}

// A file that can't be opened reads as an empty string.
std::string TESTreadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> TESTheadlessEnv(const std::string& folder,
                                                   const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> env = {{"QARN_HEADLESS", "1"},
                                            {"QARN_CLOCK", "virtual"},
                                            {"SDL_AUDIODRIVER", "dummy"},
                                            {"XDG_RUNTIME_DIR", folder},
                                            {"XDG_DATA_HOME", folder}};
  // Applied last, so an entry in `extra` replaces a default of the same name.
  for (const auto& [k, v] : extra) env[k] = v;
  return env;
}

std::vector<uint32_t> TESTscreenshot(const std::string& binary, const std::string& gameFolder, int frames) {
  TempDir tmp;
  const std::string shot = (tmp.path() / "shot.png").string();
  const ProcessResult r = TESTrun(binary, {gameFolder},
                                  TESTheadlessEnv(tmp.str(), {{"QARN_FRAMES", std::to_string(frames)},
                                                              {"QARN_SCREENSHOT", shot},
                                                              {"QARN_SEED", "1"}}),
                                  120);
  EXPECT_EQ(r.status, 0) << r.stderrText;
  // PNGTreadFile leaves these alone when it fails, so a missing screenshot shows up as size 0 x 0
  // and gives an empty result.
  int w = 0, h = 0;
  std::vector<uint32_t> got = PNGTreadFile(shot, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  return w == 800 && h == 600 ? got : std::vector<uint32_t>{};
}
