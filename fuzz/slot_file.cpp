// The slot file's checked reader over damaged files, then the block check
// and the preflight on what it accepts, then the restore of what they pass
// in a headless engine, which runs on for a few frames. The first byte picks
// the form: 0 the input is the whole file (refused unless exactly the
// file's size); 1 byte flips in the stored file of a written save; 2 byte
// flips in its plain image, with the checksum made to agree or not,
// scrambled again. An accepted image always carries its checksum and magic.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/runner.h"
#include "game/adventure/page_index.h"
#include "game/adventure/restore.h"
#include "game/adventure/slot_files.h"
#include "game/adventure/snapshot_block.h"
#include "platform/files/scramble.h"
#include "platform/files/scramble_settings.h"
#include "script/modules.h"
#include "script/vm/page_words.h"
#include "script/vm/vm.h"
#include "save_file_input.h"
#include "support/engine_fixture.h"
#include "support/script_harness.h"

namespace {

constexpr uint8_t RawForm = 0, StoredForm = 1, PlainForm = 2;

uint32_t blockSum(const uint8_t* image) {
  uint32_t sum = 0;
  for (uint32_t k = SlotFileBlockAt; k < SlotFilePlainSize; k += 4) sum += FUZZword(image + k);
  return sum;
}

// A small scene: a surface and a cell with a script on the keep lists, at
// page 5 of the main module.
const char* const Scene =
    ":main\nIFileSet 10, \"_system.zjs\"\nIPageInit\nISurfSet 20\nIChrSet 3\nSMake 20, 8, 8\n"
    "CMake 3, 20\nCExtDraw 3, 3\nCAnime 3, \"t\"\n:page\nIPageStart 5\nWait 1\nJump \"page\"\n"
    ":t\nWait 1\nJump \"t\"\n";

const std::string& gameFolder() {
  static const TempDir dir;  // removed at exit
  static const std::string path = [] {
    TESTwriteSources(dir.str(), {{"_system.zjs", Scene}});
    return dir.str();
  }();
  return path;
}

// A headless engine with the scene's first frame run.
void startScene() {
  TESTstartQuietGame(gameFolder());
  if (SCRstartMain("_system.zjs") == 1) SYSrunFrames(1);
}

// The file of a save of the scene, stored and plain.
struct Written {
  std::vector<uint8_t> stored, plain;
};
const Written& written() {
  static const Written w = [] {
    startScene();
    // What the page start records.
    CurrentPage = 5;
    PageStartOffset = static_cast<int32_t>(
        PAGEstartOp(SCRslotRecord(CellTable[MainTaskId]->taskModule), 5) * static_cast<int64_t>(sizeof(ScriptOp)));
    SAVtakeSnapshot();
    TESTendGame();
    FUZZsaveSettings();
    Written out;
    out.stored.resize(SlotFileSize);
    SAVencodeSlot(out.stored.data(), SnapshotBlock, SysTime{2026, 12, 6, 19, 11, 5, 9, 0}, FuzzSlotMagic);
    out.plain = out.stored;
    uint32_t size = SlotFileSize;
    FILEunscramble(out.plain.data(), &size, 0);
    return out;
  }();
  return w;
}

void checkAccepted(const uint8_t* image) {
  if (FUZZword(image) != blockSum(image) || std::memcmp(image + SlotFileMagicAt, FuzzSlotMagic, 8) != 0) __builtin_trap();
  const uint8_t* block = image + SlotFileBlockAt;
  if (SAVcheckBlock(block)) return;
  startScene();
  // The restored main task and cells run on.
  if (!SAVpreflight(block) && SAVrestore(block)) SYSrunFrames(2);
  TESTendGame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > SlotFileSize + 1) return 0;
  const Written& w = written();
  FUZZsaveSettings();
  const uint8_t form = data[0];
  ++data;
  --size;
  std::vector<uint8_t> image;
  if (form == RawForm) {
    image.assign(data, data + size);
  } else if (form == StoredForm || form == PlainForm) {
    image = form == StoredForm ? w.stored : w.plain;
    // Patches of 5 bytes: an offset, then a byte to flip there.
    const uint32_t span = form == StoredForm ? SlotFileSize : SlotFilePlainSize;
    for (size_t i = 0; i + 5 <= size; i += 5) image[FUZZword(data + i) % span] ^= data[i + 4];
    if (form == PlainForm) {
      if (size % 5 == 1 && data[size - 1] != 0) {
        const uint32_t sum = blockSum(image.data());
        std::memcpy(image.data(), &sum, 4);
      }
      uint32_t n = SlotFilePlainSize;
      FILEsetStamp(0);
      if (!FILEscramble(image.data(), &n, 0, SlotFileSize)) __builtin_trap();
    }
  } else {
    return 0;
  }
  if (!SAVdecodeSlot(image.data(), static_cast<uint32_t>(image.size()), FuzzSlotMagic)) checkAccepted(image.data());
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  const Written& w = written();
  std::vector<uint8_t> whole{RawForm};
  whole.insert(whole.end(), w.stored.begin(), w.stored.end());
  out.push_back(whole);
  whole.pop_back();
  out.push_back(whole);  // one byte short
  const auto at = [](uint32_t offset, uint8_t x) {
    return std::vector<uint8_t>{static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8),
                                static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 24), x};
  };
  const auto with = [](uint8_t form, std::vector<uint8_t> patch, bool fixSum) {
    patch.insert(patch.begin(), form);
    if (fixSum) patch.push_back(1);
    return patch;
  };
  out.push_back(with(StoredForm, at(1000, 0x40), false));
  out.push_back(with(StoredForm, at(SlotFilePlainSize - 4, 0x01), false));  // the block's last word
  out.push_back(with(PlainForm, {}, false));                                // the written save, taken
  out.push_back(with(PlainForm, at(SlotFileMagicAt + 7, 0x01), false));     // wrong magic
  out.push_back(with(PlainForm, at(5000, 0x01), false));                    // wrong checksum
  // A block the checksum agrees with, refused by the block check.
  out.push_back(with(PlainForm, at(SlotFileBlockAt + SnapshotHistoryCountAt + 3, 0x40), true));
}
