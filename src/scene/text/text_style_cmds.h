// The style commands of message text: the text and ruby style, metrics and
// colour of the current window, in the current block or the base block
// too, and the typing wait.
#pragma once
#include <cstdint>

struct ArgFrame;

void EXEtxt_ms(ArgFrame* f);
void EXEtxt_msr(ArgFrame* f);
void EXEtxt_md(ArgFrame* f);
void EXEtxt_mdr(ArgFrame* f);
void EXEtxt_m(ArgFrame* f);
void EXEtxt_mr(ArgFrame* f);
void EXEtxt_TextWait(ArgFrame* f);
