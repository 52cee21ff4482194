// The style commands of message text: the text and ruby style, metrics and
// colour of the current window, in the current block or the base block
// too, and the typing wait.
#pragma once
#include <cstdint>

struct ArgFrame;

// The page's speaker: the character of the page's face, else its face
// number. Its text and shadow colours are -1 (none) for a number outside
// the character table.
int32_t TXCspeaker();
int32_t TXCspeakerColour(int32_t speaker, int word);

void EXEtxt_ms(ArgFrame* f);
void EXEtxt_msr(ArgFrame* f);
void EXEtxt_md(ArgFrame* f);
void EXEtxt_mdr(ArgFrame* f);
void EXEtxt_m(ArgFrame* f);
void EXEtxt_mr(ArgFrame* f);
void EXEtxt_TextWait(ArgFrame* f);
