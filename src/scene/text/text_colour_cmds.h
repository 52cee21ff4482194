// The colour and shadow commands of message text, and the four that only
// take their arguments (kept so that scripts written for them still run).
#pragma once

struct ArgFrame;

void EXEtxt_Shadow(ArgFrame* f);
void EXEtxt_ShadowR(ArgFrame* f);
void EXEtxt_FontCol(ArgFrame* f);
void EXEtxt_Col(ArgFrame* f);
void EXEtxt_ColS(ArgFrame* f);
void EXEtxt_ColF(ArgFrame* f);
void EXEtxt_DifTbl(ArgFrame* f);
void EXEtxt_DifCur(ArgFrame* f);
void EXEtxt_Efc(ArgFrame* f);  // also \EfcR(
