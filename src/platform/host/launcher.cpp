/*
 * Starts child programs, or only records the requests, through whichever backend HOSTlauncher
 * picks. A child spawned with wait set is collected by its caller polling finished; the others are
 * listed in unwaited_ until reap finds them ended. HOSTreapChildren goes straight to the spawner,
 * so children started before a change of backend are still collected.
 */
#include "platform/host/launcher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/host/host.h"

extern char** environ;

namespace {

int statusOf(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  // A child killed by signal 9 gives 137.
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return 0;
}

class SpawnLauncher final : public Launcher {
 public:
  // Does not block: children still running are left to run.
  ~SpawnLauncher() override { reap(); }

  int spawn(const LaunchRequest& r) override {
    if (r.argv.empty() || r.program.empty()) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (posix_spawnattr_init(&attr) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return -1;
    }
    bool ok = true;
    // The child changes folder; the parent never does.
    if (!r.workingFolder.empty())
      ok = posix_spawn_file_actions_addchdir_np(&actions, r.workingFolder.c_str()) == 0;
    // Signals the engine's threads block or ignore are not the child's business.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    // Once a step fails the rest are skipped and nothing is spawned, but both attribute objects
    // are still destroyed below.
    ok = ok && posix_spawnattr_setsigmask(&attr, &none) == 0 && posix_spawnattr_setsigdefault(&attr, &defaults) == 0 &&
         posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    std::vector<char*> argv;
    // The pointers borrow the request's strings, which outlive the spawn call.
    for (const auto& a : r.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int error = 0;
    if (ok) error = posix_spawnp(&pid, r.program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number instead of setting errno, so ENOENT (2) comes back as
    // -2.
    if (!ok || error != 0 || pid <= 0) return error > 0 ? -error : -1;
    if (!r.wait) unwaited_.push_back(pid);
    return static_cast<int>(pid);
  }

  bool finished(int child, int* status) override {
    int raw = 0;
    const pid_t r = waitpid(static_cast<pid_t>(child), &raw, WNOHANG);
    if (r == 0) return false;
    // A waitpid error, such as a child already collected, counts as ended with status 0, so a
    // polling caller does not wait forever.
    if (status) *status = r < 0 ? 0 : statusOf(raw);
    return true;
  }

  void reap() override {
    unwaited_.erase(std::remove_if(unwaited_.begin(), unwaited_.end(),
                                   [](pid_t pid) {
                                     int raw = 0;
                                     const pid_t r = waitpid(pid, &raw, WNOHANG);
                                     // A collected pid must leave the list, since the system may
                                     // give the number to another process. ECHILD means there is
                                     // nothing left to collect.
                                     return r == pid || (r < 0 && errno == ECHILD);
                                   }),
                    unwaited_.end());
  }

  size_t pending() const override { return unwaited_.size(); }

 private:
  std::vector<pid_t> unwaited_;
};

LaunchBackend chosen = LaunchBackend::Automatic;

SpawnLauncher& spawner() {
  static SpawnLauncher s;
  return s;
}

}  // namespace

int RecordingLauncher::spawn(const LaunchRequest& request) {
  // Recorded before the callback and the failure checks, so failed launches are in the record too
  // and count towards later child numbers.
  launches.push_back(request);
  if (onSpawn) onSpawn(request);
  if (failSpawn) return -1;
  if (!failWith.empty()) {
    // Each spawn uses up one entry, and a 0 lets that spawn succeed: {2, 0} gives -2, then a child
    // number.
    const int error = failWith.front();
    failWith.erase(failWith.begin());
    if (error > 0) return -error;
  }
  return static_cast<int>(launches.size());
}

bool RecordingLauncher::finished(int, int* status) {
  if (status) *status = exitCode;
  return true;
}

void HOSTreapChildren() { spawner().reap(); }

void HOSTsetLaunchBackend(LaunchBackend backend) { chosen = backend; }

RecordingLauncher& HOSTrecordingLauncher() {
  static RecordingLauncher r;
  return r;
}

Launcher& HOSTlauncher() {
  switch (chosen) {
    case LaunchBackend::Spawn: return spawner();
    case LaunchBackend::Recording: return HOSTrecordingLauncher();
    case LaunchBackend::Automatic: break;
  }
  if (HOSTisHeadless()) return HOSTrecordingLauncher();
  return spawner();
}
