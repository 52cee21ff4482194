// The script layer: the command table, compiler, machine, module cache and its own commands.
#include "script/command_table.h"

#include <cstring>

#include "script/commands/handlers.h"
#include "script/compiler/compiler.h"
#include "script/compiler/parse_handlers.h"
#include "script/vm/fused.h"
#include "script/vm/operators.h"
#include "script/source_reader.h"

namespace {
// Stands in the max column of the table for commands that take an open-ended argument list, so
// RegSet with min 1 and max Any needs at least one argument. The value is hashed with the rest of
// the row, so changing CmdAnyArgs can change CommandSignature even when no row is edited.
constexpr int32_t Any = CmdAnyArgs;
}

// name, parse, exec, flags, role, states, priority, left, min, max, results
CommandRecord CommandTable[CommandCount + 1] = {
    {"MsgOut", SCRparseCommand, SCRpendingCommand, 0x10101, 0, 0x0, -997, 0, 1, 1, 0},  // 0
    {"{", SCRparseCommand, SCRpendingCommand, 0x10101, 1, 0x1, -997, 0, 1, 1, 0},  // 1
    {"}", SCRparseCommand, SCRpendingCommand, 0x10101, 2, 0x11110000, -999, 0, 0, 0, 0},  // 2
    {";", SCRparseCommand, SCRopEnd, 0x10101, 3, 0x1101, -999, 0, 0, 0, 0},  // 3
    {"(", SCRparseCommand, SCRopIdentity, 0x20101, 4, 0x10001000, -997, 0, 0, Any, 1},  // 4
    {"[", SCRparseCommand, SCRopAdd, 0x101, 5, 0x1000100, -997, 1, 1, 1, 1},  // 5
    {")", SCRparseCommand, nullptr, 0x1, 6, 0x11001100, -998, 0, 0, 0, 0},  // 6
    {"]", SCRparseCommand, nullptr, 0x1, 7, 0x1000100, -998, 0, 0, 0, 0},  // 7
    {";", SCRparseCommand, nullptr, 0x1, 8, 0x11000000, -997, 0, 0, 0, 0},  // 8
    {",", SCRparseCommand, nullptr, 0x1, 9, 0x1000100, -996, 0, 1, 1, 1},  // 9
    {"+", SCRparseCommand, SCRopIdentity, 0x1000100, -1, 0x10001000, 15, 0, 1, 1, 1},  // 10
    {"~", SCRparseCommand, SCRopComplement, 0x1000100, -1, 0x10001000, 15, 0, 1, 1, 1},  // 11
    {"!", SCRparseCommand, SCRopLogicalNot, 0x1000100, -1, 0x10001000, 15, 0, 1, 1, 1},  // 12
    {"-", SCRparseCommand, SCRopNegate, 0x1000100, -1, 0x10001000, 15, 0, 1, 1, 1},  // 13
    {"@@", SCRparseCommand, SCRopLocalRef, 0x1000101, 10, 0x10001001, 15, 0, 1, 1, 1},  // 14
    {"@", SCRparseCommand, SCRopGlobalRef, 0x1000101, 11, 0x10001001, 15, 0, 1, 1, 1},  // 15
    {"*", SCRparseCommand, SCRopMul, 0x100, -1, 0x1000100, 12, 1, 1, 1, 1},  // 16
    {"/", SCRparseCommand, SCRopDiv, 0x100, -1, 0x1000100, 12, 1, 1, 1, 1},  // 17
    {"%", SCRparseCommand, SCRopMod, 0x100, -1, 0x1000100, 12, 1, 1, 1, 1},  // 18
    {"+", SCRparseCommand, SCRopAdd, 0x100, -1, 0x1000100, 11, 1, 1, 1, 1},  // 19
    {"-", SCRparseCommand, SCRopSub, 0x100, -1, 0x1000100, 11, 1, 1, 1, 1},  // 20
    {"<<", SCRparseCommand, SCRopShl, 0x100, -1, 0x1000100, 10, 1, 1, 1, 1},  // 21
    {">>", SCRparseCommand, SCRopShr, 0x100, -1, 0x1000100, 10, 1, 1, 1, 1},  // 22
    {"<=", SCRparseCommand, SCRopLessEqual, 0x1000100, -1, 0x1000100, 9, 1, 1, 1, 1},  // 23
    {"<", SCRparseCommand, SCRopLess, 0x1000100, -1, 0x1000100, 9, 1, 1, 1, 1},  // 24
    {">=", SCRparseCommand, SCRopGreaterEqual, 0x1000100, -1, 0x1000100, 9, 1, 1, 1, 1},  // 25
    {">", SCRparseCommand, SCRopGreater, 0x1000100, -1, 0x1000100, 9, 1, 1, 1, 1},  // 26
    {"==", SCRparseCommand, SCRopEqual, 0x1000100, -1, 0x1000100, 8, 1, 1, 1, 1},  // 27
    {"!=", SCRparseCommand, SCRopNotEqual, 0x1000100, -1, 0x1000100, 8, 1, 1, 1, 1},  // 28
    {"&", SCRparseCommand, SCRopAnd, 0x100, -1, 0x1000100, 7, 1, 1, 1, 1},  // 29
    {"^", SCRparseCommand, SCRopXor, 0x100, -1, 0x1000100, 6, 1, 1, 1, 1},  // 30
    {"|", SCRparseCommand, SCRopOr, 0x100, -1, 0x1000100, 5, 1, 1, 1, 1},  // 31
    {"&&", SCRparseCommand, SCRopLogicalAnd, 0x100, -1, 0x1000100, 4, 1, 1, 1, 1},  // 32
    {"||", SCRparseCommand, SCRopLogicalOr, 0x100, -1, 0x1000100, 3, 1, 1, 1, 1},  // 33
    {"=", SCRparseCommand, SCRopAssign, 0x1010100, -1, 0x1000100, 1, 1, 1, 1, 1},  // 34
    {"%MouseX", SCRparseCommand, SCRvalMouseX, 0x2010100, -1, 0x10001000, -997, 0, 0, 0, 1},  // 35
    {"%MouseY", SCRparseCommand, SCRvalMouseY, 0x2010100, -1, 0x10001000, -997, 0, 0, 0, 1},  // 36
    {"%MouseBL", SCRparseCommand, SCRvalMouseBL, 0x2010100, -1, 0x10001000, -997, 0, 0, 0, 1},  // 37
    {"%MouseBR", SCRparseCommand, SCRvalMouseBR, 0x2010100, -1, 0x10001000, -997, 0, 0, 0, 1},  // 38
    {"%FileFlag", SCRparseCommand, SCRvalFileFlag, 0x2010100, -1, 0x10001000, -997, 0, 0, 0, 1},  // 39
    {"%PADALL", SCRparseCommand, SCRvalPadAll, 0x2010100, -1, 0x10001000, -997, 0, 0, 0, 1},  // 40
    {"%Random(", SCRparseCommand, SCRvalRandom, 0x10100, -1, 0x10001000, -997, 0, 1, 1, 1},  // 41
    {"%Random2(", SCRparseCommand, SCRvalRandom2, 0x10100, -1, 0x10001000, -997, 0, 1, 1, 1},  // 42
    {"%AINBOX(", SCRparseCommand, SCRvalAinBox, 0x10100, -1, 0x10001000, -997, 0, 4, 4, 1},  // 43
    {"%BitMask(", SCRparseCommand, SCRvalBitMask, 0x100, -1, 0x10001000, -997, 0, 2, 2, 1},  // 44
    {"%SinMul(", SCRparseCommand, SCRvalSinMul, 0x100, -1, 0x10001000, -997, 0, 2, 2, 1},  // 45
    {"%CosMul(", SCRparseCommand, SCRvalCosMul, 0x100, -1, 0x10001000, -997, 0, 2, 2, 1},  // 46
    {"%Ang(", SCRparseCommand, SCRvalAng, 0x100, -1, 0x10001000, -997, 0, 2, 2, 1},  // 47
    {"%Dist(", SCRparseCommand, SCRvalDist, 0x100, -1, 0x10001000, -997, 0, 2, 2, 1},  // 48
    {"%Sqrt(", SCRparseCommand, SCRvalSqrt, 0x100, -1, 0x10001000, -997, 0, 1, 1, 1},  // 49
    {"%BitSHL(", SCRparseCommand, SCRopShl, 0x100, -1, 0x10001000, -997, 0, 2, 2, 1},  // 50
    {"%BitSHR(", SCRparseCommand, SCRvalBitShr, 0x100, -1, 0x10001000, -997, 0, 2, 2, 1},  // 51
    {"\\Shadow(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 3, 3, 0},  // 52
    {"\\ShadowR(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 3, 3, 0},  // 53
    {"\\FontCol(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 8, 8, 0},  // 54
    {"\\R(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 55
    {"\\RA(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 1, 1, 0},  // 56
    {"\\FaceInit(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 34, 34, 0},  // 57
    {"\\FaceConv(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 7, 7, 0},  // 58
    {"\\Face(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 59
    {"\\Name(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 60
    {"\\NameR(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 61
    {"\\NameGet(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 4, 4, 0},  // 62
    {"\\Voice(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 4, 4, 0},  // 63
    {"\\SE(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 3, 3, 0},  // 64
    {"\\Efc(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 1, 1, 0},  // 65
    {"\\EfcR(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 1, 1, 0},  // 66
    {"\\Col(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 1, 2, 0},  // 67
    {"\\ColS(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 1, 4, 0},  // 68
    {"\\ColF(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 1, 11, 0},  // 69
    {"\\DifTbl(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 10, 10, 0},  // 70
    {"\\DifCur(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 5, 5, 0},  // 71
    {"\\FaceMode(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 72
    {"\\PageKind(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 1, 1, 0},  // 73
    {"\\WaitPos(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 1, 3, 0},  // 74
    {"\\StandS(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 2, Any, 0},  // 75
    {"\\StandM(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 2, Any, 0},  // 76
    {"\\StandW(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 0, 0, 0},  // 77
    {"\\StandE(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 0, 0, 0},  // 78
    {"\\TextWait(", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 1, 1, 0},  // 79
    {"\\msr", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 0, 6, 0},  // 80
    {"\\ms", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 0, 6, 0},  // 81
    {"\\mdr", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 0, 6, 0},  // 82
    {"\\md", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 0, 6, 0},  // 83
    {"\\mr", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 0, 2, 0},  // 84
    {"\\m", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 0, 2, 0},  // 85
    {"\\$", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 1, 1, 0},  // 86
    {"\\xp", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 87
    {"\\xi", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 88
    {"\\x", SCRparseCommand, SCRpendingCommand, 0x2010100, -1, 0x110000, -997, 0, 0, 0, 0},  // 89
    {"\\n", SCRparseCommand, SCRpendingCommand, 0x2010100, -1, 0x110000, -997, 0, 0, 0, 0},  // 90
    {"\\p", SCRparseCommand, SCRpendingCommand, 0x2010100, -1, 0x110000, -997, 0, 0, 0, 0},  // 91
    {"\\eh", SCRparseCommand, SCRpendingCommand, 0x2010100, -1, 0x110000, -997, 0, 0, 0, 0},  // 92
    {"\\e", SCRparseCommand, SCRpendingCommand, 0x2010100, -1, 0x110000, -997, 0, 0, 0, 0},  // 93
    {"\\ea", SCRparseCommand, SCRpendingCommand, 0x2010100, -1, 0x110000, -997, 0, 0, 0, 0},  // 94
    {"\\w", SCRparseCommand, SCRpendingCommand, 0x2010100, -1, 0x110000, -997, 0, 0, 0, 0},  // 95
    {"\\r", SCRparseCommand, SCRpendingCommand, 0x2010100, -1, 0x110000, -997, 0, 0, 0, 0},  // 96
    {"\\vw", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 4, 4, 0},  // 97
    {"\\va", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 98
    {"\\v", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 99
    {"\\tk", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 1, 1, 0},  // 100
    {"\\t", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x110000, -997, 0, 1, 1, 0},  // 101
    {"DebugS", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 1, 3, 0},  // 102
    {"DebugW", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 103
    {"DebugV", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 104
    {"DebugPrintf", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 2, 18, 0},  // 105
    {"DebugT", SCRparseCommand, EXEDebugT, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 106
    {"Connect", SCRparseCommand, EXEConnect, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 107
    {"Jump", SCRparseCommand, EXEJump, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 108
    {"ExtJump", SCRparseCommand, EXEExtJump, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 109
    {"ForceJump", SCRparseCommand, EXEForceJump, 0x10100, -1, 0x1, -997, 0, 2, 15, 0},  // 110
    {"Call", SCRparseCommand, EXECall, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 111
    {"ExtCall", SCRparseCommand, EXEExtCall, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 112
    {"Return", SCRparseCommand, EXEReturn, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 113
    {"ClrRet", SCRparseCommand, EXEClrRet, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 114
    {"GetLabel", SCRparseCommand, EXEGetLabel, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 115
    {"GetExtLabel", SCRparseCommand, EXEGetExtLabel, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 116
    {"CallSub", SCRparseCommand, EXECallSub, 0x10100, -1, 0x1, -997, 0, 1, Any, 0},  // 117
    {"ExtCallSub", SCRparseCommand, EXEExtCallSub, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 118
    {"CallPop", SCRparseCommand, EXECallPop, 0x10100, -1, 0x1, -997, 0, 0, 4, 0},  // 119
    {"CallPush", SCRparseCommand, EXECallPush, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 120
    {"ReserveJump", SCRparseCommand, EXEReserveJump, 0x10100, -1, 0x1, -997, 0, 2, 4, 0},  // 121
    {"Wait", SCRparseCommand, EXEWait, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 122
    {"WaitR", SCRparseCommand, EXEWaitR, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 123
    {"If", SCRparseCommand, EXEIf, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 124
    {"On", SCRparseCommand, EXEOn, 0x10100, -1, 0x1, -997, 0, 1, Any, 0},  // 125
    {"If2", SCRparseIf2, EXEIf2, 0x10101, 12, 0x1, -997, 0, 2, 2, 0},  // 126
    {"Else", SCRparseElse, EXEElse, 0x10101, 13, 0x1, -997, 0, 1, 1, 0},  // 127
    {"EndIf", SCRparseEndIf, SCRexecNothing, 0x10101, 14, 0x1, -997, 0, 1, 1, 0},  // 128
    {"Switch", SCRparseSwitch, EXESwitch, 0x10101, 15, 0x1, -997, 0, 2, 2, 0},  // 129
    {"Case", SCRparseCase, EXECase, 0x10101, 16, 0x1, -997, 0, 2, 2, 0},  // 130
    {"EndSwitch", SCRparseEndSwitch, SCRexecNothing, 0x10101, 17, 0x1, -997, 0, 1, 1, 0},  // 131
    {"Continue", SCRparseContinue, EXEContinue, 0x10101, 18, 0x1, -997, 0, 1, 1, 0},  // 132
    {"Break", SCRparseBreak, EXEBreak, 0x10101, 19, 0x1, -997, 0, 1, 1, 0},  // 133
    {"Loop", SCRparseCommand, EXELoop, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 134
    {"SkipReset", SCRparseCommand, EXESkipReset, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 135
    {"FileExist", SCRparseCommand, EXEFileExist, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 136
    {"SInit", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 137
    {"SChk", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 3, 0},  // 138
    {"SMake", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 4, 0},  // 139
    {"LoadPic", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 4, 0},  // 140
    {"SAsyncCtrl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, Any, 0},  // 141
    {"SSize", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 142
    {"LoadPicAdd", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 4, 7, 0},  // 143
    {"LoadPicAddA", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 6, 8, 0},  // 144
    {"SMode", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 145
    {"SErase", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 1, 0},  // 146
    {"SFillR", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 147
    {"SCopy", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 148
    {"SCopyR", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 8, 8, 0},  // 149
    {"SCopyRL", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 10, 10, 0},  // 150
    {"SPrintf", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 14, Any, 0},  // 151
    {"CellTSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 152
    {"CellTReset", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 153
    {"CellI", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 154
    {"SCashCtrl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 155
    {"MdlInit", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 156
    {"MdlChk", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 157
    {"MdlLoad", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 158
    {"MdlErase", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 159
    {"MdlMode", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 2, 3, 0},  // 160
    {"TweenCtrl", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 161
    {"CInit", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 162
    {"CChk", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 163
    {"CAChk", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 164
    {"CAnime", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 165
    {"CExtAnime", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 166
    {"CAStop", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 2, 0},  // 167
    {"CMake", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 10, 0},  // 168
    {"CMakeZ", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 9, 9, 0},  // 169
    {"ChangeZ", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 170
    {"CUpdate", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 171
    {"CShow", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 172
    {"CShowGroup", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 173
    {"CDrawMode", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 3, 0},  // 174
    {"CStencil", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 1, 4, 0},  // 175
    {"CPos", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 7, 0},  // 176
    {"CPosZ", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 177
    {"CPosM", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 8, 0},  // 178
    {"CDrawSurf", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 179
    {"CGroup", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 180
    {"CSurf", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 181
    {"CSrc", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 182
    {"CReduct", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 3, 0},  // 183
    {"CTone", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 184
    {"CMove", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 3, 0},  // 185
    {"CAlpha", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 186
    {"CCKey", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 187
    {"CRedraw", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 188
    {"CErase", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 1, 0},  // 189
    {"CReductXY", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 5, 0},  // 190
    {"CReductR", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 1, 8, 0},  // 191
    {"CRotate", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 1, 8, 0},  // 192
    {"CSrcA", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 193
    {"CToneC", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 194
    {"CAlphaM", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 195
    {"CSrcC", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 7, 7, 0},  // 196
    {"CSrcAC", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 8, 8, 0},  // 197
    {"CClip", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 198
    {"CExtDraw", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 199
    {"CExtPrm", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 4, 0},  // 200
    {"COvl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 201
    {"CCell", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 3, 0},  // 202
    {"CCellA", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 4, 0},  // 203
    {"CCopy", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 204
    {"CCopyReg", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 205
    {"CWrk", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 4, 0},  // 206
    {"CLWrk", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 4, 0},  // 207
    {"CAdjMsg", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 208
    {"Write", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 209
    {"DispOff", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 210
    {"FullScrMode", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 211
    {"ScreenPos", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 212
    {"ScreenClip", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 213
    {"MChkChr", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 214
    {"RedrawWait", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 215
    {"AxisMapCtrl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 6, 0},  // 216
    {"PrmMapCtrl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 6, 0},  // 217
    {"PalAlloc", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 218
    {"PalLoad", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 219
    {"PalFree", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 220
    {"PalGet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 221
    {"PalSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 222
    {"PalSetGroup", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 7, 7, 0},  // 223
    {"LTblAlloc", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 224
    {"LTblLoad", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 225
    {"LTblFree", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 226
    {"LTblSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 227
    {"LTblSet2", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 228
    {"PDiv16Alloc", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 229
    {"PDiv16Free", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 230
    {"PDiv16Get", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 231
    {"PDiv16Set", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 8, 8, 0},  // 232
    {"PDiv16Auto", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 14, 0},  // 233
    {"RstExAlloc", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 3, 0},  // 234
    {"RstExFree", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 235
    {"RstExGet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 236
    {"RstExSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 237
    {"RstExAuto", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 10, 0},  // 238
    {"GLineAlloc", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 239
    {"GLineLoad", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 240
    {"GLineFree", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 241
    {"GLineGet", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 3, 6, 0},  // 242
    {"GLineSet", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 3, 6, 0},  // 243
    {"GLineSet2", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 5, 7, 0},  // 244
    {"GLineAuto", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 8, 8, 0},  // 245
    {"PDivAlloc", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 246
    {"PDivFree", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 247
    {"PDivGet", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 248
    {"PDivSet", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 8, 8, 0},  // 249
    {"PDivAuto", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 2, 14, 0},  // 250
    {"GFillAlloc", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 7, 7, 0},  // 251
    {"GFillFree", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 252
    {"GFillGet", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 253
    {"GFillSet", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 254
    {"OvlCtrl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 255
    {"RedrawAll", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 256
    {"ForceNoDraw", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 257
    {"PartsBuilt", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 11, 11, 0},  // 258
    {"KeyJump", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 259
    {"KeyStsGet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 260
    {"KeyStsSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 261
    {"KeyMouse", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 262
    {"KeyReset", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 263
    {"Mouse", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 2, 0},  // 264
    {"MPos", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 265
    {"MClip", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 266
    {"MouseReset", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 267
    {"CurCtrl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 268
    {"FontCtrl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 269
    {"TSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 8, 8, 0},  // 270
    {"MsgKeySet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 9, 9, 0},  // 271
    {"MsgKeySts", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 272
    {"MsgCSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 2, 0},  // 273
    {"MsgCReset", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 274
    {"MsgHideGet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 275
    {"MsgHideSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 276
    {"MsgHideUpd", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 277
    {"MsgHideReset", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 278
    {"CurHideGet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 279
    {"CurHideSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 280
    {"MsgSmooth", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 281
    {"MsgRect", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 6, 0},  // 282
    {"MsgFace", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 4, 0},  // 283
    {"MsgVoice", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 6, 0},  // 284
    {"MsgReinit", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 285
    {"SndInit", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 286
    {"Config", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 287
    {"PcmPlay", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 288
    {"PcmLoad", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 289
    {"PcmLPlay", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 290
    {"PcmStop", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 291
    {"PcmVol", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 292
    {"PcmGetPos", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 293
    {"MLoad", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 4, 0},  // 294
    {"MLPlay", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 295
    {"MPlay", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 296
    {"MStop", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 297
    {"MVol", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 298
    {"MGetPos", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 299
    {"SeMVol", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 300
    {"VoiceMVol", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 301
    {"BgmMVol", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 302
    {"MovieS", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 10, 0},  // 303
    {"VoiceInit", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 304
    {"VoiceChrSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 15, 15, 0},  // 305
    {"VoiceChrGet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 306
    {"SysVoice", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 6, 0},  // 307
    {"ShellExit", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 308
    {"ShellExec", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 4, 0},  // 309
    {"ExtGame", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 7, 7, 0},  // 310
    {"GameEnd", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 311
    {"MsgBox", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 312
    {"WinMenu", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 5, 9, 0},  // 313
    {"CfgCtrl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, Any, 0},  // 314
    {"ExCmdCtrl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 315
    {"SysReset", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 316
    {"RegSet", SCRparseCommand, EXERegSet, 0x10100, -1, 0x1, -997, 0, 1, Any, 0},  // 317
    {"RegSetStr", SCRparseCommand, EXERegSetStr, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 318
    {"RegSetPath", SCRparseCommand, EXERegSetPath, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 319
    {"RegSetNum", SCRparseCommand, EXERegSetNum, 0x10100, -1, 0x1, -997, 0, 7, 7, 0},  // 320
    {"RegLoad", SCRparseCommand, EXERegLoad, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 321
    {"RegPrintf", SCRparseCommand, EXERegPrintf, 0x10100, -1, 0x1, -997, 0, 3, 19, 0},  // 322
    {"RegCopy", SCRparseCommand, EXERegCopy, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 323
    {"RegFill", SCRparseCommand, EXERegFill, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 324
    {"RegStrLen", SCRparseCommand, EXERegStrLen, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 325
    {"RegStrCut", SCRparseCommand, EXERegStrCut, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 326
    {"RegStrEsc", SCRparseCommand, EXERegStrEsc, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 327
    {"RegCalc", SCRparseCommand, EXERegCalc, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 328
    {"IFNameSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 329
    {"IFileChk", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 330
    {"ISaveGbl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 331
    {"IGblFlgGet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 332
    {"IGblFlgSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 2, 0},  // 333
    {"IGblFlgMsk", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 334
    {"IGblValGet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 335
    {"IGblValSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 336
    {"ILoadGbl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 337
    {"ISave", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 338
    {"ILoad", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 339
    {"ILoadCall", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 3, 0},  // 340
    {"ILoadReg", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 341
    {"IHistReset", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 342
    {"IHistCntGet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 343
    {"IHistGet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 344
    {"IPageInit", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 345
    {"IPageReset", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 346
    {"IMsgDisp", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 4, 0},  // 347
    {"IFileSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 14, 0},  // 348
    {"IFileNum", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 10, 0},  // 349
    {"IFileVal", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 11, 0},  // 350
    {"IFileStr", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 4, 12, 0},  // 351
    {"IFileReset", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 352
    {"ISurfSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 353
    {"ISSurfSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 354
    {"ISurfReset", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 355
    {"ISSurfReset", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 356
    {"IChrSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 357
    {"ISChrSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 358
    {"IChrReset", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 359
    {"ISChrReset", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 360
    {"IHistRewind", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 361
    {"IHistChk", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 362
    {"IPageStart", SCRparseCommand, SCRpendingCommand, 0x10101, 20, 0x1, -997, 0, 1, 2, 0},  // 363
    {"IPageEnd", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 2, 0},  // 364
    {"ISelStart", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 365
    {"ISelEnd", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 366
    {"ISelect", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 367
    {"ISelSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 368
    {"IGblSelSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 369
    {"IGblSelDel", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 370
    {"IGblPageMode", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 371
    {"ISkipGet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 372
    {"ISkipSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 373
    {"IMPlay", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 374
    {"IMStop", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 375
    {"IQSaveCtrl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 3, 0},  // 376
    {"IChgSaveReg", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 377
    {"ISaveChgReg", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 378
    {"HistoryCtrl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 379
    {"MenuInit", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 380
    {"SetMenu", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 381
    {"Menu", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 5, 0},  // 382
    {"MenuCSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 383
    {"MenuCReset", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 384
    {"MenuStsGet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 385
    {"MenuStsSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 386
    {"SetMenuRect", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 387
    {"SMenuInit", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 388
    {"SetSMenu", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 389
    {"SMenu", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 5, 0},  // 390
    {"SMenuCSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 391
    {"SMenuCReset", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 392
    {"SMenuStsGet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 393
    {"SMenuStsSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 394
    {"SEKWaitSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 6, 0},  // 395
    {"ChipMode", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 396
    {"ChipAlloc", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 7, 0},  // 397
    {"ChipPrm", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 398
    {"ChipDel", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 399
    {"ChipUpdate", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 400
    {"MWBTSet", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 401
    {"MWBTUpdate", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 402
    {"ScrSnap", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, 6, 0},  // 403
    {"ColFilter", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 4, 16, 0},  // 404
    {"BlurFilter", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, 16, 0},  // 405
    {"GetAppInfo", SCRparseCommand, EXEGetAppInfo, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 406
    {"SetAppInfo", SCRparseCommand, EXESetAppInfo, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 407
    {"MenuCtrl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, Any, 0},  // 408
    {"IMMCtrl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 409
    {"EvtCtrl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, Any, 0},  // 410
    {"FreeDBCtrl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 3, Any, 0},  // 411
    {"AutoDBCtrl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 412
    {"SLGPrmCtrl", SCRparseCommand, SCRpendingCommand, 0x10100, -1, 0x1, -997, 0, 1, Any, 0},  // 413
    {nullptr, nullptr, nullptr, 0, -1, 0, 0, 0, 0, 0, 0},
};

// Maps a role number to the index of the table row that carries it, so a command with a special
// part in the syntax can be reached without searching by name. For example If2 has role 12 and
// stands in row 126, so entry 12 becomes 126. A role that no row carries holds -1. Until
// SCRinitCompiler has run the entries are all zero, which would read as row 0, MsgOut.
int32_t CommandRoleMap[RoleCount];
// A fingerprint of the table: the hash of its rows in the upper 16 bits and the row count in the
// lower 16. It is zero until SCRinitCompiler sets it.
uint32_t CommandSignature;

namespace {

// One step of the running hash: the old value times 137 plus the new byte, wrapping at 32 bits.
// Because the old value is multiplied first, the order of the bytes matters. Starting from 0, the
// name "If" gives 73, then 73 * 137 + 102 = 10103.
inline uint32_t hashStep(uint32_t h, unsigned char byte) {
  // The byte is added as a signed value, so 0xFC adds -4 and not 252. The cast chain spells this
  // out because plain char may be signed or unsigned depending on the compiler, and the hash must
  // not depend on that. Going through int32_t extends the sign, and the last cast keeps the sum in
  // unsigned arithmetic, where wrapping is well defined.
  return h * 137u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte)));
}

// Feeds a 32-bit word to the hash as four bytes, lowest first. The shifts fix that order whatever
// the byte order of the machine. From a hash of 0, the word 0x10101 gives the bytes 1, 1, 1, 0 and
// the values 1, 138, 18907 and 2590259.
inline uint32_t hashWord(uint32_t h, uint32_t w) {
  // The cast to unsigned char keeps just the low eight bits of the shifted word. A zero byte adds
  // nothing but still multiplies the hash by 137, so a zero field keeps its place in the sequence
  // and is not skipped.
  for (int i = 0; i < 4; ++i) h = hashStep(h, static_cast<unsigned char>(w >> (8 * i)));
  return h;
}

// Folds A to Z by adding 32, so 'M' (77) becomes 'm' (109), and returns every other byte as it is,
// including those of 0x80 and above. Unlike the library's tolower it does not depend on the
// locale, so a script's command names match the same way on every system.
inline int lowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

}  // namespace

// Hashes the first rows entries of a table in order, each as its name followed by eight numeric
// fields. The parse and exec pointers are left out: their addresses are no part of the script
// language and may differ from build to build. Installing handlers therefore leaves the result
// unchanged, while a change to a name, a number or the order of the rows can alter it.
uint32_t SCRhashCommandTable(const CommandRecord* table, int rows) {
  // The hash runs on across rows and is not restarted for each one, so a row's contribution also
  // depends on its position in the table. With rows at 0 the loop does nothing and the result is
  // 0.
  uint32_t h = 0;
  // The bound is the caller's count, not the null name that ends the table. SCRinitCompiler passes
  // CommandCount, which leaves the closing entry out of the hash; a caller must not pass more rows
  // than the table holds.
  for (int i = 0; i < rows; ++i) {
    const CommandRecord& r = table[i];
    // A row without a name adds no name bytes, but its numeric fields are still hashed below. For
    // a named row the terminator is not fed in, so the first byte of flags follows directly on the
    // last letter.
    if (r.name)
      for (const char* p = r.name; *p; ++p) h = hashStep(h, static_cast<unsigned char>(*p));
    // The order of these eight words is part of the hash, so moving, adding or dropping one
    // changes the signature even if the table itself stays the same. Negative fields are cast to
    // their two's complement pattern: a role of -1 becomes 0xFFFFFFFF, and a priority of -997
    // becomes 0xFFFFFC1B.
    const uint32_t words[8] = {r.flags,
                               static_cast<uint32_t>(r.role),
                               r.states,
                               static_cast<uint32_t>(r.priority),
                               static_cast<uint32_t>(r.leftOperands),
                               static_cast<uint32_t>(r.minArgs),
                               static_cast<uint32_t>(r.maxArgs),
                               static_cast<uint32_t>(r.results)};
    // Each word takes four hash steps, so a row adds 32 steps on top of its name. For a priority
    // of -997 the bytes are added as 27, -4, -1 and -1; from a hash of 0 that gives 27, 3695,
    // 506214 and 69351317.
    for (uint32_t w : words) h = hashWord(h, w);
  }
  // The remainder is taken once, after the full 32-bit hash is complete, and lies between 0 and
  // 4013. That fits in 16 bits, which SCRcommandSignature relies on when it shifts the value into
  // the upper half. Taking the remainder inside the loop would give other results, because the
  // 32-bit wrapping would be lost.
  return h % 4014u;
}

// Puts handlers into the exec column of the command table by name, so that commands whose row
// starts with SCRpendingCommand can get their real handler from another module. Only exec is
// replaced; parse, flags, states and argument limits stay as the table gives them. Returns how
// many of the given rows could not be installed, so 0 means that all of them were. Rows already
// installed stay in place when a later one fails.
int SCRinstallHandlers(const CommandHandlerRow* rows, int count) {
  // Counts the given rows that were turned down, for whatever reason: no name, no handler, a name
  // the table lacks, or a name that stands in the table more than once.
  int missing = 0;
  // The rows are taken in order, so if two of them name the same command the later handler
  // replaces the earlier one and neither counts as missing.
  for (int k = 0; k < count; ++k) {
    // Both are reset for each given row. found is meaningful only while matches is exactly 1: with
    // no match it is -1, and with several it holds just the last one.
    int found = -1, matches = 0;
    // The scan goes through the whole table and does not stop at the first hit, because a second
    // row of the same name has to be noticed. The comparison is exact and minds upper and lower
    // case, unlike SCRfindCommand: "Wait" finds row 122 but not "WaitR", and "wait" finds nothing.
    // Both names are checked for null first, since strcmp may not be given a null pointer.
    for (int i = 0; i < CommandCount; ++i)
      if (rows[k].name && CommandTable[i].name && std::strcmp(CommandTable[i].name, rows[k].name) == 0) {
        found = i;
        ++matches;
      }
    // A name has to point to one row only. The name "+" stands for both the sign in row 10 and the
    // addition in row 19, and "-" and ";" are double in the same way, so a name alone cannot say
    // which one is meant; such a row is counted as missing and both table entries keep their
    // handlers. A null exec is refused too, so that it cannot wipe out a handler already there.
    if (matches == 1 && rows[k].exec)
      CommandTable[found].exec = rows[k].exec;
    else
      ++missing;
  }
  // Called once, after the last replacement, so that the fused-command code is told only when
  // every exec pointer has its final value. It is also called when nothing was replaced. Code that
  // changes an exec pointer by another route needs to make this call as well.
  SCRfusedHandlersChanged();
  // The count says how many rows failed, not which ones. A caller that needs the names can pass
  // the rows one at a time, at the price of one SCRfusedHandlersChanged call for each.
  return missing;
}

// Packs the table hash and the row count into one word, so that two command tables can be compared
// with a single test. Different signatures prove that the tables differ; equal ones do not prove
// that they are the same, since the hash has just 4014 possible values. The table is a parameter,
// so a signature can be worked out for a table other than CommandTable.
uint32_t SCRcommandSignature(const CommandRecord* table, int rows) {
  // With a hash of 100 and 414 rows this gives 100 * 65536 + 414 = 6554014. The largest hash,
  // 4013, shifted by 16 is 262995968, so the upper half cannot overflow. The row count has to stay
  // below 65536, or it would carry into the hash.
  return (SCRhashCommandTable(table, rows) << 16) + static_cast<uint32_t>(rows);
}

// Prepares what depends on the contents of the command table: the role map and the signature. It
// has to run before either is read, and again if names, roles or other hashed fields change. It
// may run before or after SCRinstallHandlers, because neither result uses the exec pointers.
// Calling it again is allowed for both, as they are rebuilt from the start.
void SCRinitCompiler() {
  SCRclearCompiler();
  // The map is filled with -1 because 0 is a real row index, that of MsgOut. The loop below also
  // takes a negative entry as a sign that the role is still free, so without this step no role
  // would be recorded on the first run, and a second run would keep the old indices.
  for (int32_t& r : CommandRoleMap) r = -1;
  // Going up from row 0 makes the lowest index win if two rows ever carry the same role. The
  // closing entry lies outside CommandCount and is not visited.
  for (int i = 0; i < CommandCount; ++i) {
    // Most rows have role -1, meaning that no special part is assigned to them; the range test
    // below drops these.
    const int role = CommandTable[i].role;
    // The range test comes first, so a role outside the map is passed over and never used as an
    // index. The last condition keeps the first row found for a role. In this table the "(" of
    // role 4 is row 4, while IPageStart of role 20 is row 363, so role and row number must not be
    // taken for one another.
    if (role >= 0 && role < RoleCount && CommandRoleMap[role] < 0) CommandRoleMap[role] = i;
  }
  // Only the CommandCount real rows are covered. The same call with one row more would take in the
  // closing entry and give another hash and another count.
  CommandSignature = SCRcommandSignature(CommandTable, CommandCount);
}

// Finds the command whose name is the longest match at the start of text, among the rows allowed
// in the given parser state. Upper and lower case letters count as equal. Returns 1 and stores the
// row index, or returns 0 and leaves outIndex untouched. The matched name may be shorter than the
// word in the text, and its length is not returned, so a caller has to take it from the name of
// the row found.
int SCRfindCommand(int* outIndex, uint32_t stateMask, const char* text, const char* end) {
  // A null text and an empty range both end here with no match, so the code below has at least one
  // character to look at.
  if (!text || text >= end) return 0;
  // The length of the word at text, measured once by SCRnameLength, is the upper limit for every
  // name tried below. A limit of 0 rules out all rows, and the search then ends with no match.
  const int token = SCRnameLength(text, end);
  // Stays -1 until a row matches, because 0 is a valid index and could not stand for "nothing
  // found".
  int best = -1;
  // Starts at 0, so that a match of a single character is already an improvement, and only grows
  // from there.
  int bestLen = 0;
  // The null name of the closing entry ends the scan, not CommandCount. The closing entry must
  // therefore stay at the end of the table, and a null name placed further up would hide all rows
  // after it.
  for (int i = 0; CommandTable[i].name; ++i) {
    const CommandRecord& r = CommandTable[i];
    // The state mask tells apart rows that share a name. The sign "+" in row 10 has states
    // 0x10001000 and the addition in row 19 has 0x1000100, with no bit in common: a mask of 0x1000
    // finds the first and 0x100 the second. MsgOut has states 0 and so is never found by its name,
    // only through its role.
    if (!(r.states & stateMask) || r.name[0] == 0) continue;
    const int len = static_cast<int>(std::strlen(r.name));
    // A name longer than the word cannot match, and this test also keeps the comparison below from
    // reading past the word. A name no longer than the best so far is skipped too, so between two
    // matches of equal length the earlier row stays.
    if (len > token || len <= bestLen) continue;
    // Assumed equal until a character differs; len is at least 1 here, so at least one character
    // is compared.
    bool same = true;
    // Compares just the first len characters, so a name can match the beginning of a longer word.
    // Both sides are folded, which lets "loadpic" find LoadPic. The cast to unsigned char gives
    // bytes of 0x80 and above the same value on both sides, and the loop stops at the first
    // difference.
    for (int k = 0; k < len && same; ++k)
      same = lowerAscii(static_cast<unsigned char>(r.name[k])) == lowerAscii(static_cast<unsigned char>(text[k]));
    if (!same) continue;
    // The scan goes on after a partial match, because a longer name may stand further down. For
    // the three-character word \ea with a mask of 0x10000, row 93 (\e) matches first with length
    // 2, and then row 94 (\ea) takes over with length 3. This is why the table does not have to
    // list long names before their prefixes.
    best = i;
    bestLen = len;
    // A name as long as the word cannot be beaten: longer ones are ruled out by the length test,
    // and later ones of the same length would lose to this row anyway. Stopping here changes only
    // the time taken, not the result.
    if (len == token) break;
  }
  // Reached without a match when no name allowed in this state begins the word, which includes a
  // stateMask of 0 and a word length of 0.
  if (best < 0) return 0;
  // outIndex may be null for a caller that only wants to know whether a command stands here.
  if (outIndex) *outIndex = best;
  return 1;
}
