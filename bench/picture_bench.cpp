// Picture loading: a synchronous load of an 800 x 600 RGBA PNG from an
// archive into a surface (cache off), against libpng's simplified API
// decoding the same bytes in memory; and the load served from the cache.
#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "shared/environment.h"
#include "platform/display/display.h"
#include "platform/files/files.h"
#include "support/fpk_writer.h"
#include "support/picture_writer.h"

namespace {

constexpr int W = 800, H = 600;

struct PictureSet {
  std::string folder;
  std::vector<uint8_t> png;
  PictureSet() {
    std::mt19937 rng(7);
    std::vector<uint32_t> px(static_cast<size_t>(W) * H);
    // A picture with gradients and some noise, as scenery compresses.
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        px[static_cast<size_t>(y) * W + x] =
            0xFF000000u | static_cast<uint32_t>((x / 4) & 255) << 16 | static_cast<uint32_t>((y / 3) & 255) << 8 |
            (rng() & 15);
    png = PNGTfromPixels(W, H, px);
    char tmpl[] = "/tmp/qarn-picture-bench-XXXXXX";
    folder = mkdtemp(tmpl);
    FpkWriter("Graph\\").add("bench.PNG", png).write(folder + "/pictures.fpk");
    HostGameFolder = folder;
    std::strcpy(ModuleFolder, GameRoot);
    std::strcpy(CurrentFolder, GameRoot);
    std::strcpy(WritableFolder, GameRoot);
    FPKunmountAll();
    FPKmount("pictures.fpk", 0, 0);
  }
  ~PictureSet() {
    FPKunmountAll();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

PictureSet& pictures() {
  static PictureSet set;
  return set;
}

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// libpng's simplified read of the same bytes, in memory, to B, G, R, A.
double libpngMs(const std::vector<uint8_t>& png) {
  std::vector<uint8_t> out(static_cast<size_t>(W) * H * 4);
  constexpr int Runs = 5;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < Runs; ++i) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, png.data(), png.size());
    image.format = PNG_FORMAT_BGRA;
    png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  return msSince(t0) / Runs;
}

// A load served from the cache: a surface made and the pixels copied.
double cacheHitMs() {
  DXGLsetCacheBudget(0, 0, 64 << 20, 0, -1);
  DXGLloadSurf(10, "bench", 0x80000000u, 1);
  constexpr int Runs = 20;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < Runs; ++i) benchmark::DoNotOptimize(DXGLloadSurf(11, "bench", 0x80000000u, 1));
  const double ms = msSince(t0) / Runs;
  DXGLsetCacheBudget(0, 0, 0, 0, 0);
  DXGLdeleteSurf(10);
  DXGLdeleteSurf(11);
  return ms;
}

// ratio = a load from the archive (cache off) / libpng's simplified read.
void BM_PictureLoad(benchmark::State& state) {
  const PictureSet& set = pictures();
  const double reference = libpngMs(set.png);
  const double hit = cacheHitMs();
  DXGLsetCacheBudget(0, 0, 0, 0, 0);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(DXGLloadSurf(10, "bench", 0x80000000u, -1));
  const double ms = state.iterations() ? msSince(t0) / static_cast<double>(state.iterations()) : 0.0;
  DXGLdeleteSurf(10);
  state.counters["load_ms"] = ms;
  state.counters["libpng_ms"] = reference;
  state.counters["ratio"] = reference > 0 ? ms / reference : 0.0;
  state.counters["cache_hit_ms"] = hit;
}
BENCHMARK(BM_PictureLoad)->Unit(benchmark::kMillisecond);

}  // namespace
