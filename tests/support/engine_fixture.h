// Test support: a fresh headless engine state for in-process tests.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/headless.h"

// Puts every global of the layers the test binary links back to its value at
// process start, starts the headless backend on a virtual clock and turns on
// call recording. The platform's own state is reset here; the support of
// each higher layer registers the reset of its own (lowest rank first).
void TESTresetEngine();

struct TestLayerReset {
  // rank: 0 compositor, 1 script, 2 scene, 3 game, 4 app.
  TestLayerReset(int rank, void (*engine)(), void (*display)() = nullptr);
  void (*engine)();
  void (*display)();
};
// The registered display resets (TESTresetDisplay runs them).
void TESTresetLayersOfDisplay();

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
