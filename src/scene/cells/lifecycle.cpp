/*
 * Works on the records in CellTable and on the global CurrentModule. The group function walks the
 * cells below MainTaskId, each with up to three saved shown values. The script starter turns a
 * file name into a .zjs name, looks up the label there and starts the cell at the position found.
 */
#include "scene/cells/lifecycle.h"

#include <cstring>

#include "scene/cells/cmd_support.h"
#include "script/modules.h"
#include "script/source_reader.h"
#include "script/vm/cells.h"
#include "script/vm/flow.h"
#include "script/vm/vm.h"
#include "shared/sjis.h"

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
    // Pushing after the restore above makes a swap: shown 1 with a saved 0 ends as shown 0 with a
    // saved 1. A fourth push is dropped.
    if (push && c->showDepth >= 0 && c->showDepth < 3) c->showStack[c->showDepth++] = c->shown;
    if (c->shown != value) {
      c->shown = value;
      c->changed = 1;
    }
  }
  return 1;
}

uint32_t CELLstartExtScript(int cell, const char* file, const char* label, int report) {
  if (!file) return 0;
  char name[ScriptNameSize];
  // Leaves room for ".zjs" and the closing zero.
  const size_t n = SJIScutLength(file, std::strlen(file), sizeof name - 5);
  std::memcpy(name, file, n);
  name[n] = 0;
  // The extension is what follows the last '.' that comes after every
  // folder separator; a trail byte 0x5C is part of its character.
  size_t cut = n;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ch = static_cast<unsigned char>(name[i]);
    if (SJISisLead(ch) && i + 1 < n) {
      ++i;
      continue;
    }
    if (ch == '.') cut = i;
    else if (ch == '\\' || ch == ':') cut = n;
  }
  name[cut] = 0;
  SCRfixPath(name);
  std::strcat(name, ".zjs");
  int slot = 0;
  const uint32_t position = SCRfindExtLabel(&slot, -1, name, label && *label ? label : nullptr, report);
  if (position == 0) return 0;
  const int saved = CurrentModule;
  // The found module is current only during the start; the caller's is put back afterwards.
  CurrentModule = slot;
  CELLstartScript(cell, name, position);
  CurrentModule = saved;
  return position;
}
