// The page index's load and its rebuild from the registered scenario modules.
#include "game/adventure/page_index.h"

#include <cstring>

#include "game/adventure/commands.h"
#include "platform/display/scenario_files.h"
#include "platform/files/fileio.h"
#include "platform/files/resolve.h"
#include "script/command_table.h"
#include "shared/environment.h"

uint32_t PageScriptIds[PageCount];
uint32_t PageCodeOffsets[PageCount];

namespace {

constexpr uint32_t ResolveEverywhere = ResolveArchives | ResolveAlternate | 0x10000;
constexpr int PageStartRole = 20;

bool hasZjsExtension(const char* name) {
  const char* dot = std::strrchr(name, '.');
  // OR with 0x20 folds ASCII letters to lower case. A short extension such as ".z" fails at its
  // terminator, so nothing past the end is read.
  return dot && (dot[1] | 0x20) == 'z' && (dot[2] | 0x20) == 'j' && (dot[3] | 0x20) == 's' && dot[4] == '\0';
}

// Records every page-start statement of one loaded module under its id.
void indexModule(const ScriptSlot* slot, uint32_t id, uint16_t pageStart) {
  for (int i = 0; i < slot->opCount; ++i) {
    const ScriptOp& op = slot->ops[i];
    if (SCRisOperand(op) || op.kind != pageStart) continue;
    const int argc = SCRopArgCount(op);
    // The statement's operands must lie before it in the table; i < argc turns away one too near
    // the start to have them.
    if (argc < 1 || argc > 2 || i < argc) continue;
    // With argc 2 at op 10, first is 8: the page number is read from op 8 and the argument word
    // from op 9. The stored offset points at op 8, so a run from there passes the operands again.
    const int first = i - argc;
    const uint32_t page = slot->ops[first].value;
    if (page >= static_cast<uint32_t>(PageCount)) continue;  // a script's number indexes the tables
    // A page number found twice keeps the values indexed last.
    PageScriptIds[page] = id;
    PageCodeOffsets[page] = static_cast<uint32_t>(first) * sizeof(ScriptOp);
    PageArgs[page] = argc == 2 ? slot->ops[first + 1].value : 0;
  }
}

void rebuildIndex() {
  std::memset(PageScriptIds, 0, sizeof PageScriptIds);
  std::memset(PageCodeOffsets, 0, sizeof PageCodeOffsets);
  std::memset(PageArgs, 0, sizeof PageArgs);
  const uint16_t pageStart = static_cast<uint16_t>(CommandRoleMap[PageStartRole]);
  for (int e = 0; e < ScenarioFileCount; ++e) {
    const char* name = ScenarioFileNames[e];
    // In PageScriptIds an id of 0 marks a page no file holds, so an entry without an id has
    // nothing usable to record.
    if (ScenarioFileIds[e] == 0 || !hasZjsExtension(name)) continue;
    char source[PathSize];
    uint32_t flags = 0;
    if (!FILEresolve(source, sizeof source, &flags, name, "Script", ResolveEverywhere)) continue;
    // Asked before the load, because afterwards the slot exists either way. Only a module loaded
    // just for the indexing is freed again.
    const bool loadedBefore = SCRfindSlot(-1, name) != 0;
    const int slot = SCRloadModule(-1, name);
    if (slot == 0) continue;
    if (const ScriptSlot* s = SCRslotRecord(slot); s && s->ops) indexModule(s, ScenarioFileIds[e], pageStart);
    if (!loadedBefore) SCRfreeSlot(slot);
  }
}

}  // namespace

bool PAGEreadIndex(const uint8_t* image, uint32_t size) {
  // A file that was not found arrives as a null image and fails here too, which sends
  // PAGEbuildIndex to the rebuild.
  if (!image || size != PageInfoSize) return false;
  std::memcpy(PageScriptIds, image + PageInfoIdsAt, sizeof PageScriptIds);
  std::memcpy(PageCodeOffsets, image + PageInfoOffsetsAt, sizeof PageCodeOffsets);
  std::memcpy(PageArgs, image + PageInfoArgsAt, sizeof PageArgs);
  return true;
}

int PAGEbuildIndex() {
  char path[PathSize];
  uint32_t flags = 0, size = 0;
  void* file = nullptr;
  if (FILEresolve(path, sizeof path, &flags, "ScrBin\\PageInfo", "ScrBin", ResolveEverywhere))
    file = FILEload(path, 1, 1, 1, &size, 0, 0);
  const bool loaded = PAGEreadIndex(static_cast<const uint8_t*>(file), size);
  if (file) FILEfree(file);
  if (!loaded) rebuildIndex();
  return 1;
}

const uint8_t* PAGElookup(const uint8_t* codeStart, uint32_t page, uint32_t* outWord) {
  if (outWord) *outWord = PageArgs[page];
  return codeStart + PageCodeOffsets[page];
}

int64_t PAGEstartOp(const ScriptSlot* slot, uint32_t page) {
  if (page >= static_cast<uint32_t>(PageCount)) return -1;
  // The offset is passed plus one, so a statement at offset 0 goes in as 1 and stays apart from 0,
  // which callers use for no position.
  return SCRopIndex(slot, PageCodeOffsets[page] + 1);
}

void EXEIPageInit(ArgFrame* frame) {
  ADVfetchInts(frame, nullptr, 0);
  PAGEbuildIndex();
}
