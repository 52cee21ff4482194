// The stand animator's commands: AutoDBCtrl, which edits the binding and
// keyframe tables and starts, stops, finishes and waits for programs, and
// the four written inside message text that compose a character from part
// numbers and wait for or finish the animations. The start-up puts them
// into the command table from StandCommandRows.
#pragma once
#include "script/command_table.h"

void EXEAutoDBCtrl(ArgFrame* f);
void EXEtxt_StandS(ArgFrame* f);
void EXEtxt_StandM(ArgFrame* f);
void EXEtxt_StandW(ArgFrame* f);
void EXEtxt_StandE(ArgFrame* f);

extern const CommandHandlerRow StandCommandRows[];
extern const int StandCommandRowCount;
