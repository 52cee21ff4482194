#include "scene/cells/lifecycle.h"

#include <cstring>

#include "scene/cells/cmd_support.h"
#include "script/vm/cells.h"

int CELLsetShowGroup(int32_t selector, uint32_t mask, int32_t mode, int32_t push) {
  for (int i = 0; i < MainTaskId; ++i) {
    CellRecord* c = CellTable[i];
    if (!c) continue;
    if (selector == 0 && !(c->groupA & mask)) continue;
    if (selector == 1 && !(c->groupB & mask)) continue;
    int32_t value = c->shown;
    if (mode > 0) {
      value = 1;
    } else if (mode == 0) {
      value = 0;
    } else if (c->showDepth > 0 && c->showDepth <= 3) {
      --c->showDepth;
      value = c->showStack[c->showDepth];
    }
    if (push && c->showDepth >= 0 && c->showDepth < 3) c->showStack[c->showDepth++] = c->shown;
    if (c->shown != value) {
      c->shown = value;
      c->changed = 1;
    }
  }
  return 1;
}
