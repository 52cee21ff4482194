// The program's life: single-instance check, environment, scrambler,
// archives, settings, window, engine start, the paced loop and clean-up.
#pragma once
#include <cstdint>
#include <string>

struct EntryOptions {
  std::string gameFolder;    // host path of the game folder
  bool instanceLock = true;  // tests that run in-process switch it off
  // The program sets it: the start-up takes the debug-log sink to catch the
  // start-up script's first compile error for its status line.
  bool catchCompileErrors = false;
};

enum : int {
  ExitAnotherCopy = 1,
  ExitComFailed = 0x8010,
  ExitNoEnvironment = 0xC011,
  ExitNoWindow = 0xE812,
  ExitNoEngine = 0xE813,
  ExitNoLock = 0x8013,  // no single-copy lock could be made: as no engine, before any clean-up
  ExitNormal = 0x6820,
};

extern int32_t FpkSlotCount;

// Every failure leaves one line on stderr saying why.
int WinMain(const EntryOptions& options);

// Hands every waiting message to the window procedure, in order; false when
// the quit message arrived.
bool SYSdispatchMessages();

// One turn of the loop: every waiting message, then pacing and frames.
// Returns false when the quit message arrived.
bool SYSloopTurn();
// Tests only: called at the start of every turn, before its messages (null:
// nothing is called).
extern void (*SYSturnHook)();

// The process exit status for an entry code.
int SYSexitStatus(int code);

// Process exit statuses that no entry code gives.
enum : int {
  StatusBadSetting = 2,    // a bad command line or setting
  StatusOutputFailed = 3,  // the screenshot or the register dump could not be written
};

// Writes the 5000 registers as "index value" lines, into a regular file only.
bool SYSdumpRegisters(const std::string& path);
