// What an idle game costs: the share of a core that the qarn program takes,
// headless on the real clock, while its scene stands still (a cell and a
// Wait loop) and while the sample's title idles after its intro. After a run
// that compiles the scripts, one run is sampled twice, once its intro has
// settled and 10 s later, from the kernel's per-thread run times: cpu_pct is
// the whole process, main_pct its main thread (the loop, the frames), the
// rest being the helper threads (the headless audio device, the loader).
// QARN_IDLE_BINARY names another build to measure.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr long kMeasuredFrames = 625;  // 10 s at 16 ms

double monotonicSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Starts the program on `game`, to quit after `frames` logical frames.
pid_t startProgram(const fs::path& game, const fs::path& data, long frames) {
  const char* other = std::getenv("QARN_IDLE_BINARY");
  const std::string program = other && *other ? other : QARN_BINARY;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("QARN_", 0) == 0 || v.rfind("XDG_RUNTIME_DIR=", 0) == 0 || v.rfind("XDG_DATA_HOME=", 0) == 0 ||
        v.rfind("SDL_AUDIODRIVER=", 0) == 0)
      continue;
    env.push_back(v);
  }
  env.push_back("QARN_HEADLESS=1");
  env.push_back("SDL_AUDIODRIVER=dummy");
  env.push_back("QARN_FRAMES=" + std::to_string(frames));
  env.push_back("XDG_RUNTIME_DIR=" + data.string());
  env.push_back("XDG_DATA_HOME=" + data.string());
  std::vector<char*> envp;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string prog = program, folder = game.string();
  char* argv[] = {prog.data(), folder.data(), nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execve(prog.c_str(), argv, envp.data());
    _exit(127);
  }
  return pid;
}

bool finishedWell(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Nanoseconds on a CPU so far: every thread's, and the main thread's.
struct RunTime {
  bool ok = false;
  double at = 0;  // monotonic seconds
  uint64_t all = 0, main = 0;
};

RunTime sample(pid_t pid) {
  RunTime r;
  r.at = monotonicSeconds();
  const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
  std::error_code ec;
  for (const auto& task : fs::directory_iterator(tasks, ec)) {
    std::ifstream in(task.path() / "schedstat");
    uint64_t ns = 0;
    if (!(in >> ns)) continue;
    r.all += ns;
    if (task.path().filename() == std::to_string(pid)) {
      r.main = ns;
      r.ok = true;
    }
  }
  return r;
}

class ScratchDir {
 public:
  ScratchDir() {
    std::string t = (fs::temp_directory_path() / "qarn-idle-XXXXXX").string();
    if (mkdtemp(t.data())) path_ = t;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void measure(benchmark::State& state, const fs::path& game, const fs::path& data, long settle) {
  for (auto _ : state) {
    if (!finishedWell(startProgram(game, data, 1))) {
      state.SkipWithError("the program did not start the game");
      return;
    }
    // The run ends 2 s after the second sample; start-up is given 1 s.
    const pid_t pid = startProgram(game, data, settle + kMeasuredFrames + 125);
    const double started = monotonicSeconds();
    auto sleepUntil = [](double t) {
      const double left = t - monotonicSeconds();
      if (left > 0) usleep(static_cast<useconds_t>(left * 1e6));
    };
    sleepUntil(started + 1.0 + static_cast<double>(settle) * 0.016);
    const RunTime a = sample(pid);
    sleepUntil(a.at + static_cast<double>(kMeasuredFrames) * 0.016);
    const RunTime b = sample(pid);
    if (!finishedWell(pid) || !a.ok || !b.ok) {
      state.SkipWithError("the program did not run to its frame count");
      return;
    }
    const double wall = b.at - a.at;
    state.counters["cpu_pct"] = 100.0 * static_cast<double>(b.all - a.all) * 1e-9 / wall;
    state.counters["main_pct"] = 100.0 * static_cast<double>(b.main - a.main) * 1e-9 / wall;
    state.counters["wall_s"] = wall;
  }
}

// One cell that never changes and a script that only waits.
void BM_IdleStillScene(benchmark::State& state) {
  ScratchDir dir;
  const fs::path game = dir.path() / "game";
  fs::create_directories(game / "Script");
  std::ofstream(game / "Script" / "_system.zjs", std::ios::binary) << "SMake 1, 64, 64\n"
                                                                        "SFillR 1, 0, 0, -1, -1, 0xFF204060\n"
                                                                        "CMake 0, 1, 0, 0, 64, 64, 0, 0, 0, 0\n"
                                                                        "CShow 0, 1\n"
                                                                        ":still\n"
                                                                        "Wait 1000\n"
                                                                        "Jump \"still\"\n";
  measure(state, game, dir.path(), 60);
}
BENCHMARK(BM_IdleStillScene)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The sample's title once its intro has settled: the glow and stars still move.
void BM_IdleSampleTitle(benchmark::State& state) {
  ScratchDir dir;
  const fs::path game = dir.path() / "game";
  fs::copy(fs::path(QARN_SOURCE_DIR) / "sample", game, fs::copy_options::recursive);
  measure(state, game, dir.path(), 300);
}
BENCHMARK(BM_IdleSampleTitle)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
