// Run-time settings of the host layer, read once from the environment by the
// program's entry. Nothing else in the engine reads the environment.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct HostSettings {
  bool headless = false;          // QARN_HEADLESS=1 (0 or 1 only), or no display could be opened
  bool virtualClock = false;      // QARN_CLOCK=virtual
  std::optional<uint32_t> seed;   // QARN_SEED=N: every seed source uses N
  long quitAfterFrames = -1;      // QARN_FRAMES=N: register 10 := 1 after N logical frames
  std::string screenshotPath;     // QARN_SCREENSHOT=FILE.png, written at exit
  std::string dumpRegistersPath;  // QARN_DUMP_REGISTERS=FILE, written at exit
  std::string logPath;            // QARN_LOG=FILE, the debug-log sink
  int audioFrames = 512;          // QARN_AUDIO_FRAMES=N: the sound device's buffer, 256-4096, a power of two
};

// The settings in force. Tests may change them before starting the engine.
HostSettings& HOSTsettings();

// Reads the QARN_* variables into HOSTsettings(). Returns false (with a line
// on stderr) when a value is malformed.
bool HOSTreadEnvironment();
