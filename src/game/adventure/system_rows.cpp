// The handlers of the movie, shell, quit, message-box, system-menu and
// configuration commands by command name, for the start-up to put into the
// command table.
#include "game/adventure/config.h"
#include "game/adventure/system_cmds.h"

const CommandHandlerRow SystemCommandRows[] = {
    {"MovieS", EXEMovieS},   {"ShellExec", EXEShellExec}, {"GameEnd", EXEGameEnd}, {"MsgBox", EXEMsgBox}, {"WinMenu", EXEWinMenu}, {"CfgCtrl", EXECfgCtrl},
};
const int SystemCommandRowCount = static_cast<int>(sizeof SystemCommandRows / sizeof SystemCommandRows[0]);
