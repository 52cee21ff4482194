// Test support for the whole engine: the resets of the scene, the game
// systems and the app, with the hook tables filled as at start-up.
#pragma once
#include "support/engine_fixture.h"

// The system windows' table and queue and the control menus with their
// pointer, generator and input words, zeroed as at process start.
void TESTresetMenus();

// Makes the window and the display and lets the scripts run, as after
// start-up, with the start-up edge clearing spent; the script side starts
// with no main module. The window's result (1 made).
int TESTstartRunningEngine();

// An engine that has made its window and display and runs its scripts, as
// after start-up, with the start-up edge clearing spent and no calls recorded.
// The script side is started with no main module, so its tasks run nothing.
class RunningEngineTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};
