// The three stand tables as a save or AutoDBCtrl would fill them (any words
// at all) and two target cells from the input, then frames of STANDupdate,
// a restore's re-resolution, and the waits and finishes of message text.
// Every change to the registers and task-local registers must lie inside a
// target that a binding names.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/hooks.h"
#include "platform/display/display.h"
#include "scene/cells/composition.h"
#include "scene/effects/snapshots.h"
#include "scene/effects/stand_cmds.h"
#include "scene/stand/stand.h"
#include "script/vm/vm.h"
#include "shared/calllog.h"
#include "shared/play_mode.h"
#include "shared/registers.h"

namespace {

constexpr int Cells[2] = {20, 21};
constexpr int TargetWords = 35, CellWords = 36, ExtraKeyMax = 32;
constexpr size_t SlotBytes = sizeof StandSlotTable, BindingBytes = 20 * sizeof(StandBinding);
constexpr size_t CellBytes = CellWords * 4;
// Input layout: the slot table, 20 bindings, the first 36 words of two cell records and a 4-byte
// selector, then up to 32 key chunks of a 2-byte index and a StandKey.
constexpr size_t HeaderBytes = SlotBytes + BindingBytes + 2 * CellBytes + 4;
constexpr size_t KeyChunk = 2 + sizeof(StandKey);

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  CALLsetRecording(false);
  APPinstallHooks();
  SURFmake(30, 16, 16, 0);
  SURFmake(31, 16, 16, 0);
}

// Taken once the input is loaded, before the first frame; checkWrites compares against them, and
// they are copied back afterwards so that the next input starts from the same registers.
std::vector<int32_t> Registers, Locals;

// A word may change only inside a block a binding names.
bool allowed(bool local, int row, int word) {
  // Kind 0 covers 35 registers from its index, so {0, 100} permits 100 to 134; kind 0x11 covers
  // the first 35 words of the local row its index names. Other kinds permit no register change.
  // Testing word >= b.index first keeps the sum from overflowing on a huge index.
  for (const StandBinding& b : StandBindingTable) {
    if (!local && b.kind == 0 && b.index >= 0 && word >= b.index && word < b.index + TargetWords) return true;
    if (local && b.kind == 0x11 && b.index == row && word < TargetWords) return true;
  }
  return false;
}

// Reads the binding table as the frames left it. A write that stores the old value again goes
// unnoticed.
void checkWrites() {
  for (int n = 0; n < RegisterCount; ++n)
    if (RegisterFile[n] != Registers[static_cast<size_t>(n)] && !allowed(false, 0, n)) std::abort();
  for (int c = 0; c < CellCount; ++c)
    for (int w = 0; w < LocalRegisterCount; ++w)
      if (LocalRegisters[c][w] != Locals[static_cast<size_t>(c * LocalRegisterCount + w)] && !allowed(true, c, w))
        std::abort();
}

void callText(void (*handler)(ArgFrame*)) {
  ExecStatus = 0;
  ArgFrame f{0, 0, ValueStack.count, 0, 0};
  handler(&f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < HeaderBytes || size > HeaderBytes + ExtraKeyMax * KeyChunk) return 0;
  setUp();
  STANDclear();
  const uint8_t* p = data;
  std::memcpy(StandSlotTable, p, SlotBytes);
  p += SlotBytes;
  std::memcpy(StandBindingTable, p, BindingBytes);
  p += BindingBytes;
  for (int c : Cells) {
    CellRecord* cell = CELLcreate(c);
    if (!cell) return 0;
    std::memcpy(cell, p, CellBytes);
    p += CellBytes;
  }
  uint32_t sel;
  std::memcpy(&sel, p, 4);
  p += 4;
  // A tail shorter than a chunk is ignored. The index is stored low byte first and wraps at
  // StandKeyCount; if two chunks name the same key, the later one stands.
  for (; p + KeyChunk <= data + size; p += KeyChunk) {
    const int i = (p[0] | p[1] << 8) % StandKeyCount;
    std::memcpy(&StandKeyTable[i], p + 2, sizeof(StandKey));
  }
  // Bit 0x400 is also the top bit of the frame count below, so this flag comes with at least 6
  // frames.
  PlayModeFlags = sel & 0x400u;
  SnapSource = (sel & 1) ? 30 : -1;

  Registers.assign(RegisterFile, RegisterFile + RegisterCount);
  Locals.assign(&LocalRegisters[0][0], &LocalRegisters[0][0] + CellCount * LocalRegisterCount);
  // 2 to 9 frames; the reset at f == 2 is reached only when bits 8-10 are not all zero.
  const int frames = 2 + static_cast<int>((sel >> 8) & 7);
  for (int f = 0; f < frames; ++f) {
    if (f == 1 && (sel & 2)) CELLdelete(Cells[0]);
    if (f == 2 && (sel & 4)) {  // as a load: targets dropped, one frame of catching up
      STANDresetTargets();
      STANDupdate(0, -1);
    }
    if (sel & 8) callText(EXEtxt_StandW);
    if (sel & 16) callText(EXEtxt_StandE);
    if (sel & 32) STANDendUnlessLooping();
    // The argument lies between -2 and 21: an upper half of 3 gives 1, and 0 gives -2.
    STANDupdate(1, static_cast<int>(sel >> 16) % 24 - 2);
    STANDupdate(1, -1);
  }
  // Must come before the copy-back, which would erase the changes, and before STANDclear, since
  // the bindings decide what was allowed.
  checkWrites();
  std::memcpy(RegisterFile, Registers.data(), sizeof RegisterFile);
  std::memcpy(&LocalRegisters[0][0], Locals.data(), sizeof LocalRegisters);
  for (int c : Cells) CELLdelete(c);
  CELLdelete(1493);
  DXGLdeleteSurf(993);
  STANDclear();
  PlayModeFlags = 0;
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  // Builds an input in the layout the target reads. Tables shorter than their space leave zeros
  // behind them, longer ones are cut.
  auto seed = [&](const std::vector<StandSlot>& slots, const std::vector<StandBinding>& bindings,
                  const std::vector<std::pair<uint16_t, StandKey>>& keys, uint32_t sel) {
    std::vector<uint8_t> s(HeaderBytes, 0);
    std::memcpy(s.data(), slots.data(), std::min(SlotBytes, slots.size() * sizeof(StandSlot)));
    std::memcpy(s.data() + SlotBytes, bindings.data(), std::min(BindingBytes, bindings.size() * sizeof(StandBinding)));
    for (int c = 0; c < 2; ++c) {
      CellRecord cell{};
      cell.srcSurface = 30 + c;
      cell.x = 300 + 100 * c;
      cell.y = 250;
      cell.z = 100;
      cell.zoomX = cell.zoomY = 1.0f;
      cell.work[0] = 400;
      cell.work[1] = 300;
      std::memcpy(s.data() + SlotBytes + BindingBytes + c * CellBytes, &cell, CellBytes);
    }
    std::memcpy(s.data() + HeaderBytes - 4, &sel, 4);
    for (const auto& [i, k] : keys) {
      s.push_back(static_cast<uint8_t>(i));
      s.push_back(static_cast<uint8_t>(i >> 8));
      const auto* b = reinterpret_cast<const uint8_t*>(&k);
      s.insert(s.end(), b, b + sizeof k);
    }
    out.push_back(s);
  };
  // Unused keys become -1 and missing durations 0: {100, 101} with {0, 6} gives two keys, then six
  // times -1.
  auto slot = [](int32_t binding, std::vector<int32_t> keys, std::vector<int32_t> durations) {
    StandSlot s{};
    s.binding = binding;
    for (int k = 0; k < 8; ++k) {
      s.keys[k] = k < static_cast<int>(keys.size()) ? keys[k] : -1;
      s.durations[k] = k < static_cast<int>(durations.size()) ? durations[k] : 0;
    }
    s.slotFlags = StandActive | StandCapture | StandResolve;
    return s;
  };
  // The arguments must fit k.args, as the copy has no bound; those not given stay 0.
  auto key = [](uint32_t opcode, uint32_t flags, std::vector<int32_t> args) {
    StandKey k{};
    k.opcode = opcode;
    k.keyFlags = flags;
    std::copy(args.begin(), args.end(), k.args);
    return k;
  };
  const std::vector<std::pair<uint16_t, StandKey>> moves = {
      {100, key(0x2010, 0, {100, 50, -20, 150, 3})}, {101, key(0x2011, 0, {1})},
      {102, key(0x2011, 0, {0x10, 1, 2, 30, 0})},     {103, key(0x1010, 3, {200, 0, 10, 20, 100, 1})},
      {104, key(0x1020, 0, {})},                      {105, key(0x2000, 0, {5, 0, 1000, 0})},
      {106, key(0x100f, 0, {128, 0, 0x10203, 0x40506, 0x70809, 0xA0B0C})}};
  // Seven frames with EXEtxt_StandW called in each, and the load-like reset in the third; slot 2
  // is bound to local row 20.
  seed({slot(0, {100, 101}, {0, 6}), slot(1, {100, 102}, {0, 5}), slot(2, {103}, {4})},
       {{0x10, 20}, {0x10, 21}, {0x11, 20}}, {moves}, 0x0500 | 8 | 4);
  // Two frames with surface 30 as SnapSource; cell 20 is deleted before the second, while slot 1
  // stays bound to registers 4960 to 4994.
  seed({slot(0, {104}, {3}), slot(1, {104}, {2}), slot(2, {105, 106}, {0, 0})}, {{0x10, 20}, {0, 4960}, {0x10, 21}},
       {moves}, 1 | 16 | 2 | 0x30000);
  // Nine frames with the play mode flag set; binding 1 covers registers 4965 to 4999.
  seed({slot(0, {103, 100, 101}, {5, 0, 3}), slot(3, {103}, {1})}, {{0, 100}, {0, 4965}, {0x11, 1499}, {0x10, 1500}},
       {moves}, 32 | 0x400 | 0x700);
}
