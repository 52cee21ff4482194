// The load commands: a load request for the next frame, with or without a
// call once it is done, and a saved slot's registers and thumbnail read
// without loading it. The start-up puts them into the command table from
// LoadCommandRows.
#pragma once
#include "script/command_table.h"
#include "script/vm/vm.h"

void EXEILoad(ArgFrame* frame);
void EXEILoadCall(ArgFrame* frame);
void EXEILoadReg(ArgFrame* frame);

extern const CommandHandlerRow LoadCommandRows[];
extern const int LoadCommandRowCount;
