// Text-input fields: up to four fields that take typed and converted text
// through the input method, with their carets, drawing styles and the
// command IMMCtrl that defines, fills, runs and reads them. The start-up puts
// IMMCtrl into the command table from ImeCommandRows.
#pragma once
#include <cstdint>

#include "script/command_table.h"
#include "script/vm/vm.h"

inline constexpr int ImeFieldCount = 4;
inline constexpr int ImeFieldWords = 13;
inline constexpr int ImeKindCount = 8;  // 0-4 composition segments, 7 committed text
inline constexpr int ImeStyleWords = 5;
inline constexpr int ImeCommittedKind = 7;
inline constexpr int ImeFieldTextSize = 4096;
// The longest text a field keeps, so that its terminator always fits.
inline constexpr int ImeFieldLengthMax = ImeFieldTextSize - 1;

// Words: 0 cell, 1 maximum length in bytes, 2 line width in cells, 3 style,
// 4 cell width in pixels, 5 box height, 6 pitch, 7 line height, 8-9 first
// shadow range, 10-11 second shadow range, 12 unused.
extern int32_t ImeField[ImeFieldCount][ImeFieldWords];
// Per field and kind: text colour, background colour, first and second
// shadow colour (negative: none), unused.
extern int32_t ImeFieldPart[ImeFieldCount][ImeKindCount][ImeStyleWords];
extern char ImeFieldText[ImeFieldCount][ImeFieldTextSize];

struct ImeCaretRec {
  int32_t column, row, atEnd;
};
extern ImeCaretRec ImeCaret[ImeFieldCount];
extern ImeCaretRec ImeDisplayCaret[ImeFieldCount];  // inside the composition while composing
extern int32_t ImeActiveField;

// Exit keys of IMEeditField's first argument and its results.
inline constexpr uint32_t ImeExitTab = 0x1;
inline constexpr uint32_t ImeExitReturn = 0x10;
inline constexpr uint32_t ImeExitEscape = 0x10000000;
inline constexpr uint32_t ImeDrawOnly = 0x80000000u;

// One editing turn of the active field: the committed result, the
// composition or the editing keys, then the drawing when a redraw is asked.
// xReg and yReg (registers, negative none) receive the display caret in
// pixels. Returns the exit key pressed this frame, else 0.
uint32_t IMEeditField(uint32_t exitKeys, int32_t xReg, int32_t yReg);
// Draws every field with a cell when a redraw is asked, then clears it.
void IMEdrawFields();
// The wrap bound of a field: its maximum length within the text buffer.
int IMEfieldLimit(int field);
// Empties every field: words, styles, texts, carets, the active field.
void IMEresetFields();

void EXEIMMCtrl(ArgFrame* frame);

extern const CommandHandlerRow ImeCommandRows[];
extern const int ImeCommandRowCount;
