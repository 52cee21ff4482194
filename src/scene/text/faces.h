// The face tables of the message text: the per-group face modes and the
// face conversion words a saved page keeps; the face commands, and the name
// plate that the first new line or clear after a face draws.
#pragma once
#include <cstdint>

struct ArgFrame;

inline constexpr int FaceConvWords = 12, FaceModeCount = 16;
// Two entries of six words: plate x, plate y, name string, plate colour,
// pen x shift, pen y shift. Entry 1 serves normal play, entry 0 a re-display.
extern int32_t FaceConvTable[FaceConvWords];
static_assert(sizeof(FaceConvTable) == 48);
// A mode word per page group: bit 7 no face picture; 16/17 the plate at a
// clear/new line, vetoed by 23; 24/25, 31, 15 and 9 the same on a re-display.
extern int32_t FaceModeTable[FaceModeCount];

// The plate step of a new line (newLine) or a clear, run after the pen has
// moved: the plate once per page after a face, and the pen shifts.
void FACEplateStep(bool newLine);

void EXEtxt_FaceInit(ArgFrame* f);
void EXEtxt_FaceConv(ArgFrame* f);
void EXEtxt_Face(ArgFrame* f);
void EXEtxt_FaceMode(ArgFrame* f);
void EXEtxt_PageKind(ArgFrame* f);
