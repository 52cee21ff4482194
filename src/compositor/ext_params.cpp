// The effect-parameter store.
#include "compositor/ext_params.h"

#include "compositor/draw_hooks.h"
#include "shared/arith.h"

// Keeps effect parameters in a fixed table beside a parallel byte array that marks claimed
// entries. Claiming, releasing and sweeping touch only that byte and the owner word, so parameter
// values outlive a claim and pass to the next holder. Index 0 means no record, and the loops start
// at 1 to keep it so.
DrawHooksRec DrawHooks;
ExtParamRecord ExtParamTable[ExtParamRecordCount];
uint8_t ExtParamInUse[ExtParamRecordCount];

namespace {
bool handedOut(int32_t index) { return index >= 1 && index < ExtParamRecordCount; }
}  // namespace

int32_t DRAWallocExtParams(int32_t cell) {
  const uint32_t owner = static_cast<uint32_t>(cell);
  // The whole table is searched for an existing claim first, since releases leave gaps: a cell
  // holding record 5 could otherwise claim a freed record 3 as well.
  for (int i = 1; i < ExtParamRecordCount; ++i)
    if (ExtParamInUse[i] && ExtParamTable[i].owner == owner) return i;
  for (int i = 1; i < ExtParamRecordCount; ++i) {
    if (!ExtParamInUse[i]) {
      ExtParamInUse[i] = 1;
      ExtParamTable[i].owner = owner;
      return i;
    }
  }
  return 0;
}

int32_t DRAWfreeExtParams(int32_t index) {
  if (handedOut(index)) {
    ExtParamInUse[index] = 0;
    ExtParamTable[index].owner = 0;
  }
  return 0;
}

void DRAWsweepExtParams() {
  // Without the hook no cell can be shown to be gone, so nothing is released.
  if (!DrawHooks.cellExists) return;
  for (int i = 1; i < ExtParamRecordCount; ++i) {
    if (!ExtParamInUse[i]) continue;
    const uint32_t owner = ExtParamTable[i].owner;
    if (DrawHooks.cellExists(owner)) continue;
    ExtParamInUse[i] = 0;
    ExtParamTable[i].owner = 0;
  }
}

int32_t DRAWsetExtParam(int32_t index, int32_t n, int32_t value, int32_t op) {
  if (!handedOut(index) || n < 0 || n >= ExtParamCount) return 0;
  int32_t& p = ExtParamTable[index].params[n];
  switch (op) {
    case 0: p = value; break;
    case 1: p |= value; break;
    // Clears the bits set in value: 7 with value 5 leaves 2.
    case 2: p &= ~value; break;
    case 3: p &= value; break;
    case 4: p ^= value; break;
    case 16: p = ARIadd(p, value); break;
    case 17: p = ARIsub(p, value); break;
    case 18:
    case 34: p = ARImul(p, value); break;
    case 19:
    case 35: p = ARIdiv(p, value); break;  // 35 divides signed here as well
    case 20: p = ARImod(p, value); break;
    default: break;
  }
  return p;
}

ExtParamRecord* DRAWextParamRecord(int32_t index) {
  return &ExtParamTable[handedOut(index) ? index : 0];
}
