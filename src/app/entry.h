// The program's life: single-instance check, environment, scrambler,
// archives, settings, window, engine start, the paced loop and clean-up.
#pragma once
#include <cstdint>
#include <string>

struct EntryOptions {
  std::string gameFolder;    // host path of the game folder
  bool instanceLock = true;  // tests that run in-process switch it off
};

enum : int {
  ExitAnotherCopy = 1,
  ExitComFailed = 0x8010,
  ExitNoEnvironment = 0xC011,
  ExitNoWindow = 0xE812,
  ExitNoEngine = 0xE813,
  ExitNormal = 0x6820,
};

extern int32_t FpkSlotCount;

int WinMain(const EntryOptions& options);

// Hands every waiting message to the window procedure, in order; false when
// the quit message arrived.
bool SYSdispatchMessages();

// One turn of the loop: every waiting message, then pacing and frames.
// Returns false when the quit message arrived.
bool SYSloopTurn();

// The process exit status for an entry code.
int SYSexitStatus(int code);

// Writes the 5000 registers as "index value" lines.
bool SYSdumpRegisters(const std::string& path);
