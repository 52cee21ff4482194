// The scenario file registry commands. The picture loader's thread reads
// the ids and names, so changes are made with the loader paused.
#include <cstring>

#include "game/adventure/commands.h"
#include "game/adventure/file_registry.h"
#include "platform/display/picture_load.h"
#include "shared/sjis.h"

namespace {
// Takes the mask and up to 8 query values (missing ones 0).
void fetchQuery(ArgFrame* frame, uint32_t* mask, int32_t* q) {
  int32_t m = 0;
  SCRgetInt(frame, &m);
  for (int k = 0; k < ScenarioValueCount; ++k) {
    q[k] = 0;
    SCRgetInt(frame, &q[k]);
  }
  *mask = static_cast<uint32_t>(m);
  ArgCursor = frame->cursor;
}

// Copies text cut between characters to at most size - 1 bytes, zero-filled.
void copyCut(char* out, size_t size, const char* text) {
  const size_t n = SJIScutLength(text, size, size - 1);
  std::memset(out, 0, size);
  std::memcpy(out, text, n);
}
}  // namespace

// No replay guard: files are registered while a page is re-displayed too.
void EXEIFileSet(ArgFrame* frame) {
  int32_t id = 0;
  char text[1024] = "";
  SCRgetStr(SCRgetInt(frame, &id), text, sizeof text);
  int e = 0;
  while (e < ScenarioFileCount && ScenarioFileIds[e] != 0) ++e;
  if (e == ScenarioFileCount) {  // full: the rest stays untaken
    ArgCursor = frame->cursor;
    return;
  }
  // Values and strings the script leaves out keep what the entry held.
  int32_t values[ScenarioValueCount];
  std::memcpy(values, ScenarioFileValues[e], sizeof values);
  for (int k = 0; k < ScenarioValueCount; ++k) SCRgetInt(frame, &values[k]);
  char strings[ScenarioStringCount][ScenarioStringSize];
  std::memcpy(strings, ScenarioFileStrings[e], sizeof strings);
  for (int k = 0; k < ScenarioStringCount; ++k) {
    if (frame->cursor >= frame->count) break;
    char s[1024] = "";
    SCRgetStr(frame, s, sizeof s);
    copyCut(strings[k], ScenarioStringSize, s);
  }
  ArgCursor = frame->cursor;
  DXGLpauseLoader(1);
  copyCut(ScenarioFileNames[e], ScenarioNameSize, text);
  ScenarioFileIds[e] = static_cast<uint32_t>(id) + 1;
  std::memcpy(ScenarioFileValues[e], values, sizeof values);
  std::memcpy(ScenarioFileStrings[e], strings, sizeof strings);
  DXGLpauseLoader(0);
}

void EXEIFileNum(ArgFrame* frame) {
  int32_t reg = -1, q[ScenarioValueCount];
  uint32_t mask = 0;
  fetchQuery(SCRgetInt(frame, &reg), &mask, q);
  if (SCRreplayGuard() || !REGvalid(reg)) return;
  RegisterFile[reg] = PAGEcountFiles(mask, q);
}

void EXEIFileVal(ArgFrame* frame) {
  int32_t reg = -1, n = 0, q[ScenarioValueCount];
  uint32_t mask = 0;
  fetchQuery(SCRgetInt(SCRgetInt(frame, &reg), &n), &mask, q);
  if (SCRreplayGuard() || !REGvalid(reg)) return;
  const int e = PAGEfindFile(mask, q, n);
  if (e < 0) return;
  for (int k = 0; k < ScenarioValueCount && reg + k < RegisterCount; ++k) RegisterFile[reg + k] = ScenarioFileValues[e][k];
}

void EXEIFileStr(ArgFrame* frame) {
  int32_t reg = -1, n = 0, which = -1, q[ScenarioValueCount];
  uint32_t mask = 0;
  fetchQuery(SCRgetInt(SCRgetInt(SCRgetInt(frame, &reg), &n), &which), &mask, q);
  if (SCRreplayGuard() || !REGvalid(reg) || which < 0 || which >= ScenarioStringCount) return;
  const int e = PAGEfindFile(mask, q, n);
  if (e < 0) return;
  const char* s = ScenarioFileStrings[e][which];
  const size_t length = strnlen(s, ScenarioStringSize - 1);
  const size_t regs = (length + 4) / 4;
  if (static_cast<size_t>(reg) + regs > RegisterCount) return;
  unsigned char* out = REGbytes(reg);
  std::memset(out, 0, regs * 4);
  std::memcpy(out, s, length);
}

void EXEIFileReset(ArgFrame* frame) {
  int32_t id = 0;
  SCRgetInt(frame, &id);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  DXGLpauseLoader(1);
  for (int i = 0; i < ScenarioFileCount; ++i) {
    if (ScenarioFileIds[i] == 0 || (id != -1 && ScenarioFileIds[i] != static_cast<uint32_t>(id))) continue;
    ScenarioFileIds[i] = 0;
    ScenarioFileNames[i][0] = 0;
  }
  DXGLpauseLoader(0);
}
