// Replays a fuzz target inside the ordinary test suite: every seed once, then
// a bounded, deterministic mutation loop over them (bit flips, byte sets,
// truncations, splices), so that parser hardening is exercised by every test
// run and under both sanitizer passes even without libFuzzer.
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

std::vector<std::vector<uint8_t>> collectSeeds(const char* dir) {
  std::vector<std::vector<uint8_t>> seeds;
  if (qarnFuzzSeeds) qarnFuzzSeeds(seeds);
  std::error_code ec;
  if (dir && std::filesystem::is_directory(dir, ec)) {
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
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
    auto seeds = collectSeeds(nullptr);
    std::filesystem::create_directories(argv[2]);
    for (size_t i = 0; i < seeds.size(); ++i) {
      std::ofstream out(std::filesystem::path(argv[2]) / ("seed" + std::to_string(i)), std::ios::binary);
      out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
    }
    return 0;
  }
  auto seeds = collectSeeds(argc >= 2 ? argv[1] : nullptr);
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
