// Compile-time parse handlers of the command table: the common one and the
// block words' own. Each takes the row index and the cursor at the name and
// returns the cursor behind it.
#pragma once

const char* SCRparseCommand(int index, const char* cursor);
const char* SCRparseIf2(int index, const char* cursor);
const char* SCRparseElse(int index, const char* cursor);
const char* SCRparseEndIf(int index, const char* cursor);
const char* SCRparseSwitch(int index, const char* cursor);
const char* SCRparseCase(int index, const char* cursor);
const char* SCRparseEndSwitch(int index, const char* cursor);
const char* SCRparseContinue(int index, const char* cursor);
const char* SCRparseBreak(int index, const char* cursor);
