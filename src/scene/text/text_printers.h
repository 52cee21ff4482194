// The text printers: formatted text drawn line by line with the window text
// drawer into a box surface borrowed in slot 0, through a window borrowed
// under the current window's cell number, then put onto the target.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "scene/text/text_format.h"

struct ScriptOp;

struct TextBox {
  int32_t target;
  int32_t textX, textY;  // start of the text inside the box
  int32_t boxX, boxY, boxW, boxH;
  int32_t compose;     // non-zero: the box is drawn onto the target as a cell
  int32_t style;       // negative: a style group
  int32_t pitch;       // negative: the style's default width
  int32_t lineHeight;  // negative: the style's default height
  int32_t smooth;      // non-zero: text scale 2
  int32_t textColour, shadowFirst, shadowLast, shadowColour, backColour;
};

void TXTprintA(const TextBox& box, const char* format, std::initializer_list<TextArg> values);
// The values are the script's remaining operands, one per directive.
void TXTlayoutCells(const TextBox& box, const char* format, const ScriptOp* operands, int count);
