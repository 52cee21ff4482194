/*
 * Builds a small script around a message text body, runs it through the harness and returns the
 * draws and probes it caused. The draw hook and the replaced MsgOut handler are called from inside
 * the engine, so they report through static lists, which a run clears first and copies out at its
 * end. Two debug commands, swapped for handlers here, switch the re-display state on and off
 * around the body.
 */
#include "msgtext_run.h"

#include <cstring>

#include "scene/text/message_windows.h"
#include "script/vm/cells.h"
#include "scene/text/text_draw.h"
#include "scene_run.h"
#include "script/command_table.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"

namespace {

std::vector<TextDrawCall>& calls() {
  static std::vector<TextDrawCall> c;
  return c;
}
std::vector<TextProbe>& probes() {
  static std::vector<TextProbe> p;
  return p;
}

std::function<void(MessageWindow&)>& prepare() {
  static std::function<void(MessageWindow&)> p;
  return p;
}

void probeText(ArgFrame* f) {
  // An empty list marks the first probe of the run, so the test's changes go in once and later
  // probes see what the commands made of them.
  if (probes().empty() && prepare()) prepare()(MessageWindowTable[0]);
  char text[64] = {};
  SCRgetStr(f, text, sizeof text);
  ArgCursor = f ? f->count : 0;
  const int window = CurrentMsgWindow ? static_cast<int>(CurrentMsgWindow - MessageWindowTable) : -1;
  CellRecord* cell = CELLget(10);
  // The wait counter is taken before 77 overwrites it, so another value at the next probe shows
  // that something in between wrote it.
  probes().push_back({text, window, CurrentMsgCell, TextDrawOffset, TextDrawOffsetB, MessageWindowTable[0],
                      cell ? cell->waitCounter : -1});
  if (cell) cell->waitCounter = 77;
  CurrentMsgWindow = nullptr;
  CurrentMsgCell = 0;
  TextDrawOffset = {3, 4};
  TextDrawOffsetB = {5, 7};
}

void overrideCommand(const char* name, void (*handler)(ArgFrame*)) {
  for (int i = 0; i < CommandCount; ++i)
    if (CommandTable[i].name && std::strcmp(CommandTable[i].name, name) == 0) SCRoverrideHandler(i, handler);
}

}  // namespace

TextRun TESTrunText(const std::string& body, const TextRunOptions& o) {
  calls().clear();
  probes().clear();
  prepare() = o.prepare;
  TextDrawHook = [](const char* text, const MessageWindow& w, int scale) { calls().push_back({text, w, scale}); };
  ScriptRunOptions so;
  so.frames = o.frames;
  so.afterStart = [&] {
    ReplayWindowCell = 10;
    ReplayTask = -1;
    // DebugW starts the re-display, DebugT ends it.
    overrideCommand("DebugW", [](ArgFrame* f) {
      ArgCursor = f ? f->count : 0;
      PlayModeFlags |= 0x2;
      ReplayTask = MainTaskId;
    });
    overrideCommand("DebugT", [](ArgFrame* f) {
      ArgCursor = f ? f->count : 0;
      PlayModeFlags &= ~0x2u;
      ReplayTask = -1;
    });
    if (o.probe) overrideCommand("MsgOut", probeText);
    if (o.setup) o.setup();
  };
  so.afterFrame = o.after;
  // The window is made before DebugW, so the re-display starts with it in place. DebugT comes
  // before @100 is set, so what follows the body runs in normal play.
  const std::string script = std::string(":main\nSMake 5, 200, 100\nCMake 10, 5, 0, 0, 200, 100, 0, 0, 0, 10\n") +
                             std::string(o.window ? "TSet 10, 0, 0, 0, 0, 1, 0, 0\n" : "") +
                             std::string(o.replay ? "DebugW 0, 0, 0, 0, 0\n" : "") + body + "\nDebugT 0\n@100 = 1\n" +
                             SceneIdle;
  TextRun r;
  r.result = TESTrunScripts({{"_system.zjs", script}}, so);
  r.draws = calls();
  r.probes = probes();
  prepare() = nullptr;
  TextDrawHook = nullptr;
  ReplayTask = -1;
  return r;
}

TextRun TESTrunBetweenProbes(const std::string& command, TextRunOptions o) {
  o.probe = true;
  return TESTrunText("{10\nA" + command + "B\n}", o);
}
