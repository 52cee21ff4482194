// Sound names and the looping effect's register string over arbitrary
// bytes: the pair-aware name, extension and comparison helpers, the
// extension replacement into a full path buffer, and a level change that
// reads registers 40-49 and re-opens a music path taken from the input.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scene/sound/music.h"
#include "scene/sound/pcm_channels.h"
#include "scene/sound/sound_names.h"
#include "shared/registers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* z = text.c_str();  // up to the first zero
  SNDformatOfExtension(SNDextensionOf(z));
  SNDisSeName(z);
  SNDsameText(z, SNDfileNamePart(z), size);
  char path[SoundPathBytes] = {};
  std::strncpy(path, z, sizeof path - 1);
  for (const char* ext : {"ogg", "WAV", "", "DA"}) SNDreplaceExtension(path, ext);
  char found[SoundPathBytes];
  SNDresolveSoundFile(z, size ? data[0] % 6 : 4, found);

  // Registers 40-49 and the music path from the input; levels from its end.
  std::memset(&RegisterFile[40], 0, 10 * sizeof(int32_t));
  std::memcpy(&RegisterFile[40], data, std::min<size_t>(size, 10 * sizeof(int32_t)));
  std::memset(&MusicState, 0, sizeof MusicState);
  std::memcpy(MusicState.path, path, sizeof path);
  MusicState.format = size > 1 ? data[1] % 7 - 1 : 0;
  int32_t levels[3] = {4, size > 2 ? data[2] % 6 : 4, size > 3 ? data[3] % 6 : 3};
  SNDsetFormatLevels(2, 0, &levels[0], &levels[1], &levels[2]);
  SNDsetBgmVolume(50, 50);
  SNDstopMusic(0);
  for (int ch = 0; ch < PcmChannelCount; ++ch) SNDstopPcm(ch);
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  auto add = [&](const std::string& s) { seeds.emplace_back(s.begin(), s.end()); };
  add("");
  add("SEok");
  add("Sound\\bgm_title.ogg");
  add("abc\x95\\.wav");
  add("a:b\\c.d.e");
  add("\x95");
  add(std::string(300, 'x') + ".ogg");
  add(std::string("Eloop\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x09\0\0\0", 24));
}
