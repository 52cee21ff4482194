// Expansion of a synthetic 800 x 600 24-bit picture: the wrapper against zlib.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/files/fbx.h"
#include "support/fbx_encoder.h"

namespace {

// Holds the raw picture and its two packed forms, all built in the constructor so that both
// decoders expand the same content.
struct Picture {
  std::vector<uint8_t> pixels, fbx, deflated;
  Picture() {
    const int w = 800, h = 600;
    pixels.resize(static_cast<size_t>(w) * h * 3);
    std::mt19937 rng(11);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * 3];
        // The bounds are strict, so the panel covers x 101 to 699 and y 381 to 579. Its constant
        // colour gives the packers long repeats beside the gradients.
        const bool panel = x > 100 && x < 700 && y > 380 && y < 580;  // a flat message window
        // Tiles of 40 x 40 whose column and row numbers add up to a multiple of 7 get noise in the
        // second byte. The generator has a fixed seed, so the picture is the same in every run.
        const bool noisy = (x / 40 + y / 40) % 7 == 0;
        p[0] = panel ? 40 : static_cast<uint8_t>(x * 255 / w);
        p[1] = panel ? 40 : static_cast<uint8_t>(y * 255 / h + (noisy ? rng() % 8 : 0));
        p[2] = panel ? 60 : static_cast<uint8_t>((x + y) / 6);
      }
    fbx = FBXencode(pixels);
    // compressBound gives the worst-case size, so the output can't run out of room. compress2 then
    // replaces n with the length used, and the second resize trims to it, because later code takes
    // size() as the packed length.
    uLongf n = compressBound(static_cast<uLong>(pixels.size()));
    deflated.resize(n);
    compress2(deflated.data(), &n, pixels.data(), static_cast<uLong>(pixels.size()), 6);
    deflated.resize(n);
  }
};

// Built on the first call, which each benchmark makes before its timed loop.
const Picture& picture() {
  static Picture p;
  return p;
}

// The decoder is given no output capacity, so `out` must already have the full size of the
// expanded picture.
bool expandFbx(const Picture& p, std::vector<uint8_t>& out) {
  return FBXdecode(out.data(), p.fbx.data(), static_cast<uint32_t>(p.fbx.size())) == 1;
}

bool inflatePicture(const Picture& p, std::vector<uint8_t>& out) {
  // n goes in as the capacity and comes back as the length written, so it is set afresh on each
  // call.
  uLongf n = static_cast<uLongf>(out.size());
  return uncompress(out.data(), &n, p.deflated.data(), static_cast<uLong>(p.deflated.size())) == Z_OK;
}

void BM_FbxExpand(benchmark::State& state) {
  const Picture& p = picture();
  std::vector<uint8_t> out(p.pixels.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(expandFbx(p, out));
    benchmark::ClobberMemory();
  }
  // Counts expanded bytes, not packed ones, so the rates of the two formats compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(p.pixels.size()));
  state.counters["stored_bytes"] = static_cast<double>(p.fbx.size());
}
BENCHMARK(BM_FbxExpand);

void BM_ZlibInflate(benchmark::State& state) {
  const Picture& p = picture();
  std::vector<uint8_t> out(p.pixels.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(inflatePicture(p, out));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(p.pixels.size()));
  state.counters["stored_bytes"] = static_cast<double>(p.deflated.size());
}
BENCHMARK(BM_ZlibInflate);

// Both expansions timed side by side; "ratio" above 1 means the wrapper is faster.
void BM_FbxOverInflateRatio(benchmark::State& state) {
  const Picture& p = picture();
  std::vector<uint8_t> out(p.pixels.size());
  double fbxSeconds = 0, zlibSeconds = 0;
  for (auto _ : state) {
    // Alternating the decoders within one iteration exposes both to the same machine conditions;
    // t1 ends one interval and starts the other.
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(expandFbx(p, out));
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(inflatePicture(p, out));
    auto t2 = std::chrono::steady_clock::now();
    fbxSeconds += std::chrono::duration<double>(t1 - t0).count();
    zlibSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  const double bytes = static_cast<double>(p.pixels.size()) * static_cast<double>(state.iterations());
  state.counters["fbx_bytes_per_second"] = bytes / fbxSeconds;
  state.counters["inflate_bytes_per_second"] = bytes / zlibSeconds;
  // Both expand the same number of bytes, so the inverse ratio of times is the ratio of speeds: 3
  // s for zlib against 2 s gives 1.5.
  state.counters["ratio"] = zlibSeconds / fbxSeconds;
}
BENCHMARK(BM_FbxOverInflateRatio);

}  // namespace
