// One device block of the mixer: eight looping 44.1 kHz stereo channels (one
// resampled from 22.05 kHz) and a movie stream, at the device's block sizes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/sound/mixer.h"

namespace {

void BM_MixerBlock(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  MIXstart(44100, 2, 16);
  std::vector<int16_t> pcm(2 * 65536);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
  MixNotifyQueue queue;
  for (int ch = 0; ch < 8; ++ch) {
    const uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
    MIXcreateFilledBuffer(ch, 2, 16, ch == 7 ? 22050 : 44100, bytes, pcm.data());
    uint32_t offsets[8];
    for (uint32_t i = 0; i < 8; ++i) offsets[i] = (i + 1) * (bytes / 8) - 4;
    MIXsetNotifications(ch, offsets, 8, &queue);
    MIXsetVolume(ch, -600);
    MIXplay(ch, 1);
  }
  MIXmovieOpen(0, 44100, 2);
  std::vector<uint8_t> out(static_cast<size_t>(frames) * 4);
  for (auto _ : state) {
    if (MIXmovieQueued(0) < frames) MIXmoviePush(0, pcm.data(), 8192);
    MIXrender(nullptr, out.data(), frames);
    while (queue.tryPop() >= 0) {
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * frames);
  MIXstop();
}
BENCHMARK(BM_MixerBlock)->Arg(256)->Arg(512)->Arg(1024)->Arg(4096);

}  // namespace
