// The system-window and control-menu handlers by command name, for the
// start-up to put into the command table.
#include "game/adventure/excmd.h"

const CommandHandlerRow MenuCommandRows[] = {
    {"ExCmdCtrl", EXEExCmdCtrl},
    {"MenuCtrl", EXEMenuCtrl},
};
const int MenuCommandRowCount = static_cast<int>(sizeof MenuCommandRows / sizeof MenuCommandRows[0]);
