// The Ogg open path from memory: open, a bounded number of reads, then a
// whole decode into a channel on the manual audio pump.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/audio.h"
#include "platform/sound/sound.h"
#include "support/sound_fixture.h"

namespace {
struct Device {
  Device() {
    HOSTsetAudioBackend(AudioBackend::Manual);
    static int token;
    DSLcreate(reinterpret_cast<WindowHandle>(&token), 0x800);
  }
  ~Device() { DSLrelease(); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Device device;
  if (size > (1u << 20)) return 0;
  void* image = std::malloc(size ? size : 1);
  if (!image) return 0;
  if (size) std::memcpy(image, data, size);
  OggPlayer player;
  if (!player.openImage(image, static_cast<uint32_t>(size), "fuzz.ogg")) return 0;
  std::vector<char> buf(8192);
  for (int i = 0; i < 64; ++i)
    if (player.readPcm(buf.data(), static_cast<int>(buf.size())) == 0) break;
  player.decodeAll(3);
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  out.push_back(TESToggEncode(TESTrampPcm(3000, 1), 1, 22050));
  out.push_back(TESToggEncode(TESTrampPcm(2000, 2), 2, 44100));
}
