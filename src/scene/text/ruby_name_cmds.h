// The message-text commands that draw outside the typing (a word with its
// ruby, a character's name, a string) and those that place the pen and the
// indent point.
#pragma once
#include <cstdint>

struct ArgFrame;

// A text's width at a pitch and text scale: a lead byte with its trail a
// full pitch, any other byte half of it (rounded up).
int32_t TXCtextWidth(const char* text, int32_t pitch, int32_t scale);
// An empty tracker (nothing drawn since its reset) follows the pen: the
// box and the first and last points, each on its own, become the pen
// point (pen / scale).
void TXCtrackPen(int32_t penX, int32_t penY, int32_t scale);

void EXEtxt_R(ArgFrame* f);
void EXEtxt_RA(ArgFrame* f);
void EXEtxt_Name(ArgFrame* f);
void EXEtxt_NameR(ArgFrame* f);
void EXEtxt_NameGet(ArgFrame* f);
void EXEtxt_Dollar(ArgFrame* f);
void EXEtxt_xp(ArgFrame* f);
void EXEtxt_xi(ArgFrame* f);
void EXEtxt_x(ArgFrame* f);
void EXEtxt_v(ArgFrame* f);
void EXEtxt_va(ArgFrame* f);
