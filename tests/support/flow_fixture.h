// Test support for the flow-control and register commands: a fresh script
// engine with message boxes and debug-log lines captured.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/script_asm.h"

class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Installs the module as "_system.zjs" and starts the main task on it.
  int startMain(const ScriptAsm& a);
  // Runs frames until one returns 1; that frame's number (1-based), or 0.
  int runFrames(int n);
  // Texts of the boxes shown so far (all must carry the game title).
  std::vector<std::string> boxes() const;
  // Register string from register r.
  static std::string regText(int r);

  std::vector<std::string> log;
  int mainSlot = 0;
};

// Appends ":idle Wait 1000 Jump "idle"".
void TESTidle(ScriptAsm& a);
