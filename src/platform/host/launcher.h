// Starting other programs: a spawning backend (posix_spawn, never a shell)
// and a recording backend for headless runs and tests. The program layer
// decides what may run; this layer only starts, watches and reaps children.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct LaunchRequest {
  std::string routine;             // the launching routine, for the record
  std::string program;             // a host path, or a name looked up on PATH
  std::vector<std::string> argv;   // argv[0] included
  std::string workingFolder;       // host folder for the child; empty: the parent's
  bool wait = false;               // the caller will wait for it
};

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts the program; a child number > 0, or minus the error number when
  // it could not start (-ENOEXEC: the file is no program the system runs;
  // -1 when the cause is unknown). A child started without wait is reaped
  // by reap().
  virtual int spawn(const LaunchRequest& request) = 0;
  // True once the child has ended; *status is its exit code, or 128 + the
  // signal number that ended it.
  virtual bool finished(int child, int* status) = 0;
  // Collects every child not waited for that has ended.
  virtual void reap() = 0;
  // Children not waited for that are still running.
  virtual size_t pending() const = 0;
};

// Records every request and runs nothing; children end at once with the
// scripted exit code.
class RecordingLauncher final : public Launcher {
 public:
  int spawn(const LaunchRequest& request) override;
  bool finished(int child, int* status) override;
  void reap() override {}
  size_t pending() const override { return 0; }

  std::vector<LaunchRequest> launches;
  int exitCode = 0;
  bool failSpawn = false;    // spawn gives -1
  std::vector<int> failWith;  // the next spawns, in order, give minus these error numbers
  // Called with each request as it is recorded: tests look at the engine's
  // state while a launch is under way.
  std::function<void(const LaunchRequest&)> onSpawn;
};

enum class LaunchBackend {
  Automatic,  // recording when headless, else spawning
  Spawn,
  Recording,
};

void HOSTsetLaunchBackend(LaunchBackend backend);
Launcher& HOSTlauncher();
// Reaps the spawning backend's children not waited for, whichever backend
// is chosen now (every loop turn).
void HOSTreapChildren();
// The recording backend's record (the one HOSTlauncher gives when recording).
RecordingLauncher& HOSTrecordingLauncher();
