// Execution handlers of the table commands (palettes, line tables, division
// grids, raster tables, axis and parameter maps); the start-up puts them into
// the command table from TableCommandRows.
#pragma once

#include "script/command_table.h"

void EXEPalAlloc(ArgFrame* frame);
void EXEPalLoad(ArgFrame* frame);
void EXEPalGet(ArgFrame* frame);
void EXEPalSet(ArgFrame* frame);
void EXEPalSetGroup(ArgFrame* frame);
// The free of PalFree, LTblFree, PDiv16Free and RstExFree.
void EXEPalFree(ArgFrame* frame);
void EXELTblAlloc(ArgFrame* frame);
void EXELTblLoad(ArgFrame* frame);
void EXELTblSet(ArgFrame* frame);
void EXELTblSet2(ArgFrame* frame);
void EXEPDiv16Alloc(ArgFrame* frame);
void EXEPDiv16Get(ArgFrame* frame);
void EXEPDiv16Set(ArgFrame* frame);
void EXEPDiv16Auto(ArgFrame* frame);
void EXERstExAlloc(ArgFrame* frame);
void EXERstExGet(ArgFrame* frame);
void EXERstExSet(ArgFrame* frame);
void EXERstExAuto(ArgFrame* frame);
void EXEAxisMapCtrl(ArgFrame* frame);
void EXEPrmMapCtrl(ArgFrame* frame);

extern const CommandHandlerRow TableCommandRows[];
extern const int TableCommandRowCount;
