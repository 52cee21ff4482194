// Resolution plus open across 14 mounted archives of about 1000 entries each.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "shared/environment.h"
#include "platform/files/files.h"
#include "support/fpk_writer.h"

namespace {

// Owns a temporary game folder, its archives and their mounts. The constructor also points the
// global folder variables at it, so one instance serves the whole program.
struct ArchiveSet {
  std::string folder;
  ArchiveSet() {
    // mkdtemp replaces the X's in place, so this has to be a writable array.
    char tmpl[] = "/tmp/qarn-bench-XXXXXX";
    folder = mkdtemp(tmpl);
    std::filesystem::create_directories(folder + "/Graph");
    for (int k = 0; k < 14; ++k) {
      FpkWriter w("Graph\\");
      for (int i = 0; i < 1000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "a%02d_%04d.PNG", k, i);
        w.add(name, std::string(32, static_cast<char>('a' + k)));
      }
      char file[32];
      std::snprintf(file, sizeof file, "/arch%02d.fpk", k);
      w.write(folder + file);
    }
    // Empty files suffice, as these are there to be found and opened by name outside the archives.
    for (int i = 0; i < 20; ++i) {
      FILE* f = std::fopen((folder + "/Graph/disk" + std::to_string(i) + ".PNG").c_str(), "wb");
      if (f) std::fclose(f);
    }
    // The folders are set before mounting because FPKmount below receives bare file names.
    HostGameFolder = folder;
    std::strcpy(ModuleFolder, GameRoot);
    std::strcpy(CurrentFolder, GameRoot);
    std::strcpy(WritableFolder, GameRoot);
    int total = 0;
    for (int k = 0; k < 14; ++k) {
      char file[32];
      std::snprintf(file, sizeof file, "arch%02d.fpk", k);
      // Each mount is handed the sum of the earlier return values, starting from 0.
      total += FPKmount(file, 0, total);
    }
  }
  ~ArchiveSet() {
    // Unmounts first, then deletes the archive files.
    FPKunmountAll();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

ArchiveSet& archives() {
  static ArchiveSet set;
  return set;
}

void resolveAndOpen(benchmark::State& state, const char* const* names, int count) {
  // Builds the set on first use, before the loop, so writing and mounting the archives isn't
  // timed.
  archives();
  int i = 0, hits = 0;
  for (auto _ : state) {
    char out[260];
    uint32_t flags = 0;
    if (FILEresolve(out, sizeof out, &flags, names[i], "Graph", 0x01010100)) {
      uint32_t size = 0;
      FILEclose(FILEopenA(out, 1, 1, 0, 0, &size));
      ++hits;
    }
    // Cycles through the names; those that don't resolve cost a lookup but no open, and lower
    // hit_rate.
    i = (i + 1) % count;
  }
  state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_ResolveOpenLastArchive(benchmark::State& state) {
  static const char* const names[] = {"a13_0000", "a13_0499", "a13_0999", "a13_0321"};
  resolveAndOpen(state, names, 4);
}
BENCHMARK(BM_ResolveOpenLastArchive);

void BM_ResolveMissToDisk(benchmark::State& state) {
  // The first two exist as loose files in Graph, the last two nowhere.
  static const char* const names[] = {"disk3", "disk17", "nothing1", "nothing2"};
  resolveAndOpen(state, names, 4);
}
BENCHMARK(BM_ResolveMissToDisk);

}  // namespace
