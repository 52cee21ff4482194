// Execution handlers of the simulation commands; the start-up puts them into
// the command table from SimulationCommandRows.
#pragma once

#include "script/command_table.h"

// FreeDBCtrl result register, slot, sub-code, ...: the free data tables.
void EXEFreeDBCtrl(ArgFrame* frame);
// SLGPrmCtrl sub-code, ...: the parameter records, their register tables,
// evaluation, results, selection and effects.
void EXESLGPrmCtrl(ArgFrame* frame);
// EvtCtrl sub-code, ...: the event tables, schedule lists and planner dates.
void EXEEvtCtrl(ArgFrame* frame);

extern const CommandHandlerRow SimulationCommandRows[];
extern const int SimulationCommandRowCount;
