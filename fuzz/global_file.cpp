// The global save file's checks over arbitrary images: a refused image
// leaves the tables alone, an accepted one is exactly the file size and its
// tables are the image's bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/adventure/globaldata.h"
#include "platform/files/scramble.h"
#include "platform/files/scramble_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  FILEsetKeyMode(0);
  FILEsetKey(ScrambleStartKey);
  std::memset(GlobalValues, 0x5A, sizeof GlobalValues);
  std::vector<uint8_t> image(data, data + size);
  if (SAVdecodeGlobal(image.data(), static_cast<uint32_t>(size)) != nullptr) {
    for (int32_t v : GlobalValues)
      if (v != 0x5A5A5A5A) __builtin_trap();
    return 0;
  }
  if (size != GlobalFileSize) __builtin_trap();
  if (std::memcmp(GlobalValues, data + GlobalFileValuesAt, sizeof GlobalValues) != 0) __builtin_trap();
  if (std::memcmp(SelectionTable, data + GlobalFileSelectionAt, sizeof SelectionTable) != 0) __builtin_trap();
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  FILEsetKeyMode(0);
  FILEsetKey(ScrambleStartKey);
  GlobalFlags[0] = 0x800;
  GlobalValues[31] = 1;
  PageReadBits[3] = 0xF0;
  SelectionTable[0] = 12;
  std::vector<uint8_t> b(GlobalFileSize);
  SAVencodeGlobal(b.data());
  out.push_back(b);
  std::vector<uint8_t> shortFile(b.begin(), b.end() - 1);
  out.push_back(shortFile);
}
