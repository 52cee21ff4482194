// ShellExec: documents, web pages and programs opened from the scripts, with
// the launcher's policy of what may be opened at all.
#include "game/adventure/system_cmds.h"
#include "game/game_hooks.h"
#include "platform/display/display.h"
#include "platform/host/main_window.h"
#include "platform/host/video.h"
#include "platform/launch/launch.h"
#include "shared/registers.h"

void EXEShellExec(ArgFrame* frame) {
  int32_t op = 0, show = 1;
  // Longer than any path the launcher takes, so that an overlong target is
  // refused whole rather than cut to another name.
  char target[1024] = "", parameters[1024] = "";
  SCRgetInt(SCRgetStr(SCRgetStr(SCRgetInt(frame, &op), target, sizeof target), parameters, sizeof parameters),
            &show);
  ArgCursor = frame->cursor;
  ScriptsEnabled = 0;
  if (DisplayDevice.flags & 4u) {
    // The opened page or program must not sit behind a full-screen game.
    if (MainWindow) MainWindow->show(false);
    if (GameHooks.toWindowed) GameHooks.toWindowed();
    RegisterFile[31] = 1;
  }
  if (show < 0 || show > 10) show = 1;
  switch (op) {
    case 0x10: SHELLexec(MainWindow, target, show); break;
    case 0x20: SHELLopen(MainWindow, target, parameters, show); break;
    case 0x21: SHELLopenWait(MainWindow, target, parameters, show); break;
    case 0x30: SHELLrun(MainWindow, target, parameters, show); break;
    case 0x31: SHELLrunWait(MainWindow, target, parameters, show); break;
    default: SHELLopen(MainWindow, target, "", 1); break;
  }
  ScriptsEnabled = 1;
}
