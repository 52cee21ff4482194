// SLGPrmCtrl: one command for the parameter records, by sub-code.
#include <algorithm>

#include "game/simulation/commands.h"
#include "game/simulation/params.h"
#include "script/vm/vm.h"
#include "shared/registers.h"

namespace {

// Turns one script call into one operation on the parameter records. EXESLGPrmCtrl reads the
// sub-code, then either a record key with a text or a run of integers, which run sends to the
// register tables, the evaluator, the pickers or the field access. The result lands in the
// register named by SlgSysRegs[0], so a script sets that table first if it wants results.
constexpr int MaxArgs = 998;  // after the sub-code

bool isTextFill(int32_t code) { return code == 0x10 || code == 0x11 || code == 0x12 || code == 0x92; }
bool isRead(int32_t code) { return (code >= 0x20 && code <= 0x2f) || code == 0xa2; }

// Up to eight register numbers, the missing ones -1.
int32_t setTable(int32_t* table, const int32_t* v, int given) {
  // Missing entries become -1 rather than 0; SLGget and SLGset take neither as a register.
  for (int k = 0; k < 8; ++k) table[k] = k < given ? v[k] : -1;
  return 1;
}

int32_t evaluateAndWrite(int32_t slot, int32_t index, int32_t kindBit, int32_t kind, int32_t draw) {
  // The evaluator may replace kind through the pointer, so it has to run before the writer takes
  // kind.
  const uint32_t e = SLGevalRecord(index, kindBit, &kind);
  SLGwriteRecord(slot, index, kind, e, draw);
  return static_cast<int32_t>(e);
}

// One bit per record number, 32 to a register: record 40 is bit 8 of the second register.
int32_t doneBit(int index) { return index >= 0 && SLGinTable(index) && SLGbit(SlgSysRegs[2], index) ? 1 : 0; }

int32_t run(int32_t code, const int32_t* v, int given) {
  switch (code) {
    case 0: SlgRecordCount = 0; return 1;
    case 1: return setTable(SlgSysRegs, v, given);
    case 2: return setTable(SlgContextRegs, v, given);
    case 3: return v[0] >= 0 && v[0] <= 7 ? setTable(SlgSlots[v[0]], v + 1, given - 1) : 0;
    case 0x30: return evaluateAndWrite(v[0], v[1], v[2], v[3], v[4]);
    case 0x31: {
      const int i = SLGfind(v[1], v[2]);
      return i < 0 ? static_cast<int32_t>(0x82000000u) : evaluateAndWrite(v[0], i, v[3], v[4], v[5]);
    }
    case 0x32: return doneBit(v[0]);
    case 0x33: return doneBit(SLGfind(v[0], v[1]));
    case 0x40: return SLGpickRecord(v[0], v[1], v[2], static_cast<uint32_t>(v[3]), v[4]);
    case 0x41: return SLGlistRecords(v[0], v[1], v[2], v[3], static_cast<uint32_t>(v[4]));
    case 0x42: return SLGlineupPenalty(v[0], v[1], v[2], v[3]);
    case 0x50: SLGapplyEffects(v[0], static_cast<uint32_t>(v[1])); return -1;
    default: break;
  }
  if (code >= 0x13 && code <= 0x1f) {
    SLGfillValues(code, v[0], v[1], v + 2, std::max(0, given - 2));
    return 1;
  }
  // Without a register argument, -1 makes SLGreadField write nothing; the zero fill of v would
  // name register 0.
  if (isRead(code)) SLGreadField(code, given > 0 ? v[0] : -1, v[1], v[2]);
  return -1;
}

}  // namespace

void EXESLGPrmCtrl(ArgFrame* frame) {
  int32_t code = -1;
  frame = SCRgetInt(frame, &code);
  int32_t result;
  if (isTextFill(code)) {
    int32_t id = 0, subId = -1;
    char text[1024] = "";
    frame = SCRgetStr(SCRgetInt(SCRgetInt(frame, &id), &subId), text, sizeof text);
    ArgCursor = frame->cursor;
    if (SCRreplayGuard()) return;
    SLGfillText(code, id, subId, text);
    result = 1;
  } else {
    int32_t v[MaxArgs] = {};
    const int given = std::clamp(frame->count - frame->cursor, 0, MaxArgs);
    for (int k = 0; k < given; ++k) frame = SCRgetInt(frame, &v[k]);
    // Stored before the replay guard, so a call that stops there has still consumed its arguments.
    ArgCursor = frame->cursor;
    if (SCRreplayGuard()) return;
    result = run(code, v, given);
  }
  // Looked up after the command has run: the result of sub-code 1 goes to the register that same
  // call has just named.
  if (SlgSysRegs[0] > 0) REGset(SlgSysRegs[0], result);
}
