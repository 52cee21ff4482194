// Execution handlers of the simulation commands; the start-up puts them into
// the command table from SimulationCommandRows.
#pragma once

#include "script/command_table.h"

// FreeDBCtrl result register, slot, sub-code, ...: the free data tables.
void EXEFreeDBCtrl(ArgFrame* frame);

extern const CommandHandlerRow SimulationCommandRows[];
extern const int SimulationCommandRowCount;
