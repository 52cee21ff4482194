// The commands that reach outside the game screen: movies, launching, the
// quit confirmation, message boxes and the system menu. The start-up puts
// them and CfgCtrl into the command table from SystemCommandRows.
#pragma once
#include "script/command_table.h"
#include "script/vm/vm.h"

#include <cstddef>

// The longest message-box text with its terminating zero.
inline constexpr size_t MsgBoxTextBytes = 1012;
// A register string's escapes expanded into out: "\n" and "\N" a line feed,
// "\" followed by any other character that character; double-byte characters
// whole. A backslash or lead byte before the end is dropped; the text is cut
// between characters to fit. Reads at most avail bytes; returns the length.
size_t SYSexpandBoxText(const unsigned char* src, size_t avail, char* out, size_t capacity);

void EXEMovieS(ArgFrame* frame);
void EXEShellExec(ArgFrame* frame);
void EXEGameEnd(ArgFrame* frame);
void EXEMsgBox(ArgFrame* frame);
void EXEWinMenu(ArgFrame* frame);

extern const CommandHandlerRow SystemCommandRows[];
extern const int SystemCommandRowCount;
