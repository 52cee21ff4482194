// The ring file's load and the register patch of a slot file over damaged
// files in a temporary game folder. The first byte picks the form:
// 0 the input is the ring file; 1 byte flips in the file of a written ring;
// 2 a triple count and triples, then the slot file (raw, or byte flips in a
// written save after a 0x01 byte). After each input the registers are as
// they were; a ring file is gone and the ring is empty or within its ranges;
// a bad slot file is left alone, a good one still checks, keeps everything
// but the patched saved registers, and those hold live registers.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/adventure/play_cmds.h"
#include "game/adventure/save_names.h"
#include "game/adventure/slot_files.h"
#include "game/adventure/snapshot_block.h"
#include "game/adventure/snapshot_ring.h"
#include "platform/files/scramble.h"
#include "platform/files/scramble_settings.h"
#include "shared/registers.h"
#include "save_file_input.h"
#include "support/engine_fixture.h"
#include "support/files_fixture.h"
#include "support/fpk_writer.h"
#include "support/process.h"

namespace {

constexpr uint8_t RingRaw = 0, RingFlips = 1, SlotPatch = 2;
constexpr int32_t kLive = 0x7E000000;  // live register j holds kLive + j

// The game folder, the written ring file and the written save.
struct Fixture {
  TempDir game;
  std::vector<uint8_t> ring, slot;
};
Fixture& fixture() {
  static Fixture* f = [] {
    auto* out = new Fixture;
    TESTuseGameFolder(out->game.str());
    FUZZsaveSettings();
    SnapshotRing.top = 2;
    SnapshotRing.position = 1;
    RingPushLatch = 1;
    std::memset(SnapshotRing.blocks[0], 0x21, SnapshotBlockSize);
    std::memset(SnapshotRing.blocks[1], 0x42, SnapshotBlockSize);
    out->ring.resize(RingFileSize);
    SAVencodeRing(out->ring.data());
    std::vector<uint8_t> block(SnapshotBlockSize);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
    out->slot.resize(SlotFileSize);
    SAVencodeSlot(out->slot.data(), block.data(), SysTime{2026, 12, 6, 19, 11, 5, 9, 0}, FuzzSlotMagic);
    return out;
  }();
  return *f;
}

std::string hostPath(const char* engineName) {
  std::string p = fixture().game.str() + "/" + engineName;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

void liveRegisters() {
  for (int j = 0; j < RegisterCount; ++j) RegisterFile[j] = kLive + j;
}
void checkLive() {
  for (int j = 0; j < RegisterCount; ++j)
    if (RegisterFile[j] != kLive + j) __builtin_trap();
}

void loadRing(const std::vector<uint8_t>& file) {
  char name[SavePathSize];
  SAVmakeRingPath(name, 0);
  const std::string path = hostPath(name);
  if (!TESTwriteFile(path, file)) __builtin_trap();
  SnapshotRing.top = 7;
  SnapshotRing.position = 5;
  RingPushLatch = 3;
  const int taken = SAVloadRingFile();
  if (std::filesystem::exists(path)) __builtin_trap();
  const SnapshotRingRec& r = SnapshotRing;
  if (!taken && (r.top != 0 || r.position != 0 || RingPushLatch != 0)) __builtin_trap();
  if (r.top < 0 || r.top > SnapshotRingEntries || r.position < 0 || r.position > r.top) __builtin_trap();
}

// Every saved register that changed holds the live register a triple with
// a count names for it; nothing else of the file changed.
void checkPatched(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                  const std::vector<RegisterPatch>& patches) {
  std::vector<uint8_t> a = before, b = after;
  uint32_t n = SlotFileSize;
  FUZZsaveSettings();
  if (SAVdecodeSlot(a.data(), n, FuzzSlotMagic) || SAVdecodeSlot(b.data(), n, FuzzSlotMagic)) __builtin_trap();
  const uint32_t regs = SlotFileBlockAt + SnapshotRegistersAt;
  if (std::memcmp(a.data() + 4, b.data() + 4, regs - 4) != 0) __builtin_trap();
  const uint32_t end = regs + SnapshotSavedRegisters * 4;
  if (std::memcmp(a.data() + end, b.data() + end, SlotFilePlainSize - end) != 0) __builtin_trap();
  for (int k = 0; k < SnapshotSavedRegisters; ++k) {
    const uint32_t was = FUZZword(a.data() + regs + 4 * k), now = FUZZword(b.data() + regs + 4 * k);
    if (was == now) continue;
    const int64_t j = static_cast<int64_t>(static_cast<int32_t>(now)) - kLive;
    bool named = false;
    for (const RegisterPatch& p : patches)
      named = named || (p.count > 0 && j >= 0 && j < RegisterCount && j - k == int64_t{p.live} - p.saved);
    if (!named) __builtin_trap();
  }
}

void patchSlot(const uint8_t* data, size_t size) {
  if (size < 1) return;
  const int32_t n = static_cast<int8_t>(data[0]);
  ++data;
  --size;
  const int count = static_cast<uint32_t>(n) > RegisterPatchMax ? RegisterPatchMax : n;
  std::vector<RegisterPatch> patches(static_cast<size_t>(count), RegisterPatch{-1, -1, -1});
  for (int i = 0; i < count && size >= 12; ++i, data += 12, size -= 12)
    patches[static_cast<size_t>(i)] = {static_cast<int32_t>(FUZZword(data)), static_cast<int32_t>(FUZZword(data + 4)),
                                       static_cast<int32_t>(FUZZword(data + 8))};
  std::vector<uint8_t> file;
  if (size >= 1 && data[0] == 0x01) {
    file = fixture().slot;
    for (size_t i = 1; i + 5 <= size; i += 5) file[FUZZword(data + i) % SlotFileSize] ^= data[i + 4];
  } else {
    file.assign(data, data + size);
  }
  char name[SavePathSize];
  SAVmakePath(name, nullptr, 0, 0);
  const std::string path = hostPath(name);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  if (!TESTwriteFile(path, file)) __builtin_trap();
  std::vector<uint8_t> check = file;
  FUZZsaveSettings();
  const bool good = SAVdecodeSlot(check.data(), static_cast<uint32_t>(check.size()), FuzzSlotMagic) == nullptr;
  SnapshotRing.top = 0;
  if (SAVpatchSlot(0, patches.data(), count) != (good ? 1 : 0)) __builtin_trap();
  const std::string after = TESTreadFile(path);
  const std::vector<uint8_t> now(after.begin(), after.end());
  if (!good) {
    if (now != file) __builtin_trap();
    return;
  }
  checkPatched(file, now, patches);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > SlotFileSize + 512) return 0;
  fixture();
  FUZZsaveSettings();
  liveRegisters();
  const uint8_t form = data[0];
  ++data;
  --size;
  if (form == RingRaw) {
    loadRing(std::vector<uint8_t>(data, data + size));
  } else if (form == RingFlips) {
    std::vector<uint8_t> file = fixture().ring;
    for (size_t i = 0; i + 5 <= size; i += 5) file[FUZZword(data + i) % RingFileSize] ^= data[i + 4];
    loadRing(file);
  } else if (form == SlotPatch) {
    patchSlot(data, size);
  }
  checkLive();
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  const auto at = [](uint32_t offset, uint8_t x) {
    return std::vector<uint8_t>{static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8),
                                static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 24), x};
  };
  const auto triple = [](int32_t s, int32_t l, int32_t c) {
    std::vector<uint8_t> v(12);
    std::memcpy(v.data(), &s, 4);
    std::memcpy(v.data() + 4, &l, 4);
    std::memcpy(v.data() + 8, &c, 4);
    return v;
  };
  const auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  };
  out.push_back({RingRaw});
  out.push_back({RingRaw, 'R', 'I', 'N', 'G'});
  out.push_back(join({{RingFlips}, at(RingFileTopAt + 2, 0x10)}));
  // The written save with two triples (one cut at the saved registers, one
  // with a negative start), unchanged and with a flipped byte.
  const std::vector<uint8_t> two = join({{SlotPatch, 2}, triple(-3, 10, 5), triple(1990, 50, 20)});
  out.push_back(join({two, {0x01}}));
  out.push_back(join({two, {0x01}, at(SlotFileBlockAt + 900, 0x08)}));
  out.push_back(join({{SlotPatch, 0xFF}, triple(0, 4990, 40), {0x01}}));
  out.push_back(join({two, std::vector<uint8_t>(100, 0x33)}));
}
