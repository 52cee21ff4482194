// The cell buttons: up to 32 on-screen buttons whose look is a tile chosen
// by state and hover each frame, with a mask picture's cell telling which
// button is under the mouse. The hovered mask goes into register 94, which
// the page end and the in-game menu read so that one click does one thing.
#pragma once
#include <cstdint>

#include "script/vm/vm.h"

inline constexpr int CellButtonCount = 32;

struct CellButton {
  int32_t lookCell;  // shows the button; -1 none
  int32_t tileBase;  // first of its eight tiles in the look cell's surface
  int32_t hitCell;   // its pixels' blue / 4 name the button under the mouse
};
extern CellButton CellButtonTable[CellButtonCount];

// Registers: enabled, hovered, hovered before, disabled, state 2, state 3.
inline constexpr int ButtonEnabledRegister = 90;
inline constexpr int ButtonHoverRegister = 94;
inline constexpr int ButtonHoverBeforeRegister = 95;
inline constexpr int ButtonDisabledRegister = 96;
inline constexpr int ButtonState2Register = 97;
inline constexpr int ButtonState3Register = 98;

// One update of buttons 0 to count - 1 with the hover masks of states 0-3;
// flags bit 18 plays the move sound when the mouse enters a button.
void MWBTupdate(int32_t count, const uint32_t hoverMasks[4], uint32_t flags);
// The table as at start-up: no buttons.
void MWBTreset();

void EXEMWBTSet(ArgFrame* frame);
void EXEMWBTUpdate(ArgFrame* frame);
