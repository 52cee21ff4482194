// Replays a fuzz target inside the ordinary test suite: every seed once, then
// a bounded, deterministic mutation loop over them (bit flips, byte sets,
// truncations, splices), so that parser hardening is exercised by every test
// run and under both sanitizer passes even without libFuzzer. Arguments are
// folders of inputs or single inputs.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A target may generate seeds (from the fixture writers) by defining this.
__attribute__((weak)) void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out);

namespace {

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The generated seeds, then each named file and every file of each named
// folder (a crashing input can be replayed by its path).
std::vector<std::vector<uint8_t>> collectSeeds(char** paths, int count) {
  std::vector<std::vector<uint8_t>> seeds;
  if (qarnFuzzSeeds) qarnFuzzSeeds(seeds);
  for (int i = 0; i < count; ++i) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(paths[i], ec)) {
      seeds.push_back(readFile(paths[i]));
      continue;
    }
    if (!std::filesystem::is_directory(paths[i], ec)) continue;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(paths[i], ec))
      if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());  // the mutation loop depends on the order
    for (const auto& f : files) seeds.push_back(readFile(f));
  }
  if (seeds.empty()) seeds.emplace_back();
  return seeds;
}

void run(const std::vector<uint8_t>& v) {
  // Copy into an exactly-sized heap block so that ASan sees reads past the end.
  uint8_t* p = static_cast<uint8_t*>(std::malloc(v.size() ? v.size() : 1));
  if (!v.empty()) std::memcpy(p, v.data(), v.size());
  LLVMFuzzerTestOneInput(p, v.size());
  std::free(p);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--write-seeds") == 0) {
    auto seeds = collectSeeds(nullptr, 0);
    std::filesystem::create_directories(argv[2]);
    for (size_t i = 0; i < seeds.size(); ++i) {
      std::ofstream out(std::filesystem::path(argv[2]) / ("seed" + std::to_string(i)), std::ios::binary);
      out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
    }
    return 0;
  }
  auto seeds = collectSeeds(argv + 1, argc - 1);
  for (const auto& s : seeds) run(s);

  const int iterations = std::getenv("QARN_FUZZ_ITERATIONS") ? std::atoi(std::getenv("QARN_FUZZ_ITERATIONS")) : 3000;
  std::mt19937 rng(12345);
  for (int i = 0; i < iterations; ++i) {
    std::vector<uint8_t> v = seeds[rng() % seeds.size()];
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      switch (rng() % 5) {
        case 0:
          if (!v.empty()) v[rng() % v.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
          break;
        case 1:
          if (!v.empty()) v[rng() % v.size()] = static_cast<uint8_t>(rng());
          break;
        case 2:
          if (!v.empty()) v.resize(rng() % v.size());
          break;
        case 3: {
          const auto& other = seeds[rng() % seeds.size()];
          if (!other.empty()) {
            size_t at = v.empty() ? 0 : rng() % v.size();
            size_t from = rng() % other.size();
            size_t n = std::min<size_t>(other.size() - from, 1 + rng() % 64);
            v.insert(v.begin() + static_cast<long>(at), other.begin() + static_cast<long>(from),
                     other.begin() + static_cast<long>(from + n));
          }
          break;
        }
        default:
          if (v.size() >= 4) {  // an interesting 32-bit value at a random place
            static const uint32_t vals[] = {0, 1, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFF, 0x100};
            uint32_t x = vals[rng() % 7];
            std::memcpy(&v[rng() % (v.size() - 3)], &x, 4);
          }
          break;
      }
    }
    run(v);
  }
  std::printf("fuzz replay %s: %zu seeds, %d mutations\n", QARN_FUZZ_NAME, seeds.size(), iterations);
  return 0;
}
