// The commands that reach outside the game screen: movies, launching, the
// quit confirmation, message boxes and the system menu. The start-up puts
// them and CfgCtrl into the command table from SystemCommandRows.
#pragma once
#include "script/command_table.h"
#include "script/vm/vm.h"

extern const CommandHandlerRow SystemCommandRows[];
extern const int SystemCommandRowCount;
