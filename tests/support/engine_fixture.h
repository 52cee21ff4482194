// Test support: a fresh headless engine state for in-process tests.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/headless.h"

// Puts every global the start-up, the runner and the window own back to its
// value at process start, starts the headless backend on a virtual clock and
// turns on call recording.
void TESTresetEngine();

HeadlessVideo& TESTvideo();
HeadlessEvents& TESTevents();

// The recorded calls, and a filtered view of those that start with a prefix.
std::vector<std::string> TESTcalls();
std::vector<std::string> TESTcallsMatching(const std::vector<std::string>& prefixes);

// A temporary folder removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { TESTresetEngine(); }
  void TearDown() override;
};

// An engine that has made its window and display and runs its scripts, as
// after start-up, with the start-up edge clearing spent and no calls recorded.
// The script side is started with no main module, so its tasks run nothing.
class RunningEngineTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};
