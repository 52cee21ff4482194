// The WAV reader over arbitrary images: a parse that succeeds must describe
// data inside the image, in whole frames of a format the mixer takes.
#include <cstdint>
#include <vector>

#include "platform/sound/wave.h"
#include "support/sound_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  WaveImageInfo info;
  if (!WAVEparse(data, static_cast<uint32_t>(size), &info)) return 0;
  const WaveFormat& f = info.format;
  if (info.dataOffset > size || info.dataBytes > size - info.dataOffset) __builtin_trap();
  if (f.blockAlign == 0 || info.dataBytes % f.blockAlign != 0) __builtin_trap();
  if ((f.channels != 1 && f.channels != 2) || (f.bitsPerSample != 8 && f.bitsPerSample != 16)) __builtin_trap();
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  std::vector<uint8_t> pcm(64);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(i * 7);
  out.push_back(TESTwavFile(2, 16, 44100, pcm));
  out.push_back(TESTwavFile(1, 8, 22050, pcm));
  out.push_back(TESTwavImage({{"fmt ", TESTfmtBody(1, 16, 11025, false)}, {"LIST", {'I', 'N', 'F', 'O'}}, {"data", pcm}}));
}
