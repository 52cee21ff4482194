// The message windows' handlers by command name, for the start-up to put
// into the command table.
#pragma once
#include "script/command_table.h"

extern const CommandHandlerRow MessageCommandRows[];
extern const int MessageCommandRowCount;
