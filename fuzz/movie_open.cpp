// The movie source from memory: open through our own I/O callbacks with the
// format and codec whitelists, decode a bounded number of packets with sound,
// scale what comes out, seek back and decode a little again.
#include <cstdint>
#include <vector>

#include "platform/movie/decoder.h"
#include "support/movie_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  MovieSource source;
  if (!source.openMemory(data, size)) return 0;
  source.enableAudio(22050);
  std::vector<uint32_t> pixels(24 * 16);
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 48 && source.readMore(); ++i) {
      source.dropAudio(source.audio.size() / 4);
      for (auto& p : source.pictures) {
        source.scale(p.frame, pixels.data(), 24, 16);
        MovieSource::freePicture(p);
      }
      source.clearOutput();
    }
    if (!source.seek(0)) break;
  }
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  out.push_back(TESTencodeMovie({32, 32, 8, true, true}));
  out.push_back(TESTencodeMovie({16, 16, 4, true, false}));
  out.push_back(TESTencodeMovie({16, 16, 4, false, true}));
  // Stereo then mono: the sound's layout changes mid-stream.
  std::vector<uint8_t> joined = TESTencodeMovie({16, 16, 4, true, true, 2});
  const std::vector<uint8_t> mono = TESTencodeMovie({16, 16, 4, true, true, 1});
  joined.insert(joined.end(), mono.begin(), mono.end());
  out.push_back(joined);
  // Sound that starts after the pictures.
  out.push_back(TESTencodeMovie({16, 16, 20, true, true, 2, 5, 500}));
}
