// Runs table commands as a compiled script and keeps what the table store
// held after the frame, slot by slot.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "compositor/table_store.h"
#include "script/vm/cells.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"
#include "support/script_harness.h"

struct TableRun {
  ScriptRunResult result;
  bool empty[TableSlotCount] = {};
  std::vector<uint8_t> bytes[TableSlotCount];
  int32_t reg(int n) const { return result.reg(n); }
  int16_t s16(int slot, size_t at) const {
    int16_t v;
    std::memcpy(&v, bytes[slot].data() + at, 2);
    return v;
  }
  int32_t s32(int slot, size_t at) const {
    int32_t v;
    std::memcpy(&v, bytes[slot].data() + at, 4);
    return v;
  }
};

// `replay`: the main task re-displays a page, so guarded commands only
// consume their arguments.
inline TableRun TESTrunTables(const std::string& source, ScriptSources files = {}, bool replay = false,
                              std::function<void()> afterStart = nullptr) {
  TableRun run;
  // A replay skips the idle wait too, so its script just runs out.
  files["_system.zjs"] = ":main\n" + source + (replay ? "\n" : "\n:idle\nWait 1000\nJump \"idle\"\n");
  ScriptRunOptions o;
  o.afterStart = [replay, afterStart] {
    if (replay) {
      PlayModeFlags |= 0x2;
      ReplayTask = MainTaskId;
    }
    if (afterStart) afterStart();
  };
  o.afterFrame = [&](int) {
    for (int n = 0; n < TableSlotCount; ++n) {
      run.empty[n] = TableStore[n].block == nullptr;
      run.bytes[n].assign(TableStore[n].block, TableStore[n].block + (TableStore[n].block ? TableStore[n].size : 0));
    }
  };
  run.result = TESTrunScripts(files, o);
  if (replay) {
    PlayModeFlags &= ~0x2u;
    ReplayTask = -1;
  }
  return run;
}
