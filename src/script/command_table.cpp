#include "script/command_table.h"

#include <cstring>

#include "script/commands/handlers.h"
#include "script/compiler/compiler.h"
#include "script/compiler/parse_handlers.h"
#include "script/vm/operators.h"
#include "script/source_reader.h"

namespace {
constexpr int32_t Any = CmdAnyArgs;
}

// name, parse, exec, flags, role, states, priority, left, min, max, results
const CommandRecord CommandTable[CommandCount + 1] = {
    {"MsgOut", SCRparseCommand, EXEMsgOut, 0x10101, 0, 0x0, -997, 0, 1, 1, 0},  // 0
    {"{", SCRparseCommand, EXEMsgOpen, 0x10101, 1, 0x1, -997, 0, 1, 1, 0},  // 1
    {"}", SCRparseCommand, EXEMsgClose, 0x10101, 2, 0x11110000, -999, 0, 0, 0, 0},  // 2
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
    {"\\Shadow(", SCRparseCommand, EXEtxt_Shadow, 0x10100, -1, 0x110000, -997, 0, 3, 3, 0},  // 52
    {"\\ShadowR(", SCRparseCommand, EXEtxt_ShadowR, 0x10100, -1, 0x110000, -997, 0, 3, 3, 0},  // 53
    {"\\FontCol(", SCRparseCommand, EXEtxt_FontCol, 0x10100, -1, 0x110000, -997, 0, 8, 8, 0},  // 54
    {"\\R(", SCRparseCommand, EXEtxt_R, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 55
    {"\\RA(", SCRparseCommand, EXEtxt_RA, 0x10100, -1, 0x110000, -997, 0, 1, 1, 0},  // 56
    {"\\FaceInit(", SCRparseCommand, EXEtxt_FaceInit, 0x10100, -1, 0x110000, -997, 0, 34, 34, 0},  // 57
    {"\\FaceConv(", SCRparseCommand, EXEtxt_FaceConv, 0x10100, -1, 0x110000, -997, 0, 7, 7, 0},  // 58
    {"\\Face(", SCRparseCommand, EXEtxt_Face, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 59
    {"\\Name(", SCRparseCommand, EXEtxt_Name, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 60
    {"\\NameR(", SCRparseCommand, EXEtxt_NameR, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 61
    {"\\NameGet(", SCRparseCommand, EXEtxt_NameGet, 0x10100, -1, 0x110000, -997, 0, 4, 4, 0},  // 62
    {"\\Voice(", SCRparseCommand, EXEtxt_Voice, 0x10100, -1, 0x110000, -997, 0, 4, 4, 0},  // 63
    {"\\SE(", SCRparseCommand, EXEtxt_SE, 0x10100, -1, 0x110000, -997, 0, 3, 3, 0},  // 64
    {"\\Efc(", SCRparseCommand, EXEtxt_Efc, 0x10100, -1, 0x110000, -997, 0, 1, 1, 0},  // 65
    {"\\EfcR(", SCRparseCommand, EXEtxt_Efc, 0x10100, -1, 0x110000, -997, 0, 1, 1, 0},  // 66
    {"\\Col(", SCRparseCommand, EXEtxt_Col, 0x10100, -1, 0x110000, -997, 0, 1, 2, 0},  // 67
    {"\\ColS(", SCRparseCommand, EXEtxt_ColS, 0x10100, -1, 0x110000, -997, 0, 1, 4, 0},  // 68
    {"\\ColF(", SCRparseCommand, EXEtxt_ColF, 0x10100, -1, 0x110000, -997, 0, 1, 11, 0},  // 69
    {"\\DifTbl(", SCRparseCommand, EXEtxt_DifTbl, 0x10100, -1, 0x110000, -997, 0, 10, 10, 0},  // 70
    {"\\DifCur(", SCRparseCommand, EXEtxt_DifCur, 0x10100, -1, 0x110000, -997, 0, 5, 5, 0},  // 71
    {"\\FaceMode(", SCRparseCommand, EXEtxt_FaceMode, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 72
    {"\\PageKind(", SCRparseCommand, EXEtxt_PageKind, 0x10100, -1, 0x110000, -997, 0, 1, 1, 0},  // 73
    {"\\WaitPos(", SCRparseCommand, EXEtxt_WaitPos, 0x10100, -1, 0x110000, -997, 0, 1, 3, 0},  // 74
    {"\\StandS(", SCRparseCommand, EXEtxt_StandS, 0x10100, -1, 0x110000, -997, 0, 2, Any, 0},  // 75
    {"\\StandM(", SCRparseCommand, EXEtxt_StandM, 0x10100, -1, 0x110000, -997, 0, 2, Any, 0},  // 76
    {"\\StandW(", SCRparseCommand, EXEtxt_StandW, 0x10100, -1, 0x110000, -997, 0, 0, 0, 0},  // 77
    {"\\StandE(", SCRparseCommand, EXEtxt_StandE, 0x10100, -1, 0x110000, -997, 0, 0, 0, 0},  // 78
    {"\\TextWait(", SCRparseCommand, EXEtxt_TextWait, 0x10100, -1, 0x110000, -997, 0, 1, 1, 0},  // 79
    {"\\msr", SCRparseCommand, EXEtxt_msr, 0x10100, -1, 0x110000, -997, 0, 0, 6, 0},  // 80
    {"\\ms", SCRparseCommand, EXEtxt_ms, 0x10100, -1, 0x110000, -997, 0, 0, 6, 0},  // 81
    {"\\mdr", SCRparseCommand, EXEtxt_mdr, 0x10100, -1, 0x110000, -997, 0, 0, 6, 0},  // 82
    {"\\md", SCRparseCommand, EXEtxt_md, 0x10100, -1, 0x110000, -997, 0, 0, 6, 0},  // 83
    {"\\mr", SCRparseCommand, EXEtxt_mr, 0x10100, -1, 0x110000, -997, 0, 0, 2, 0},  // 84
    {"\\m", SCRparseCommand, EXEtxt_m, 0x10100, -1, 0x110000, -997, 0, 0, 2, 0},  // 85
    {"\\$", SCRparseCommand, EXEtxt_Dollar, 0x10100, -1, 0x110000, -997, 0, 1, 1, 0},  // 86
    {"\\xp", SCRparseCommand, EXEtxt_xp, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 87
    {"\\xi", SCRparseCommand, EXEtxt_xi, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 88
    {"\\x", SCRparseCommand, EXEtxt_x, 0x2010100, -1, 0x110000, -997, 0, 0, 0, 0},  // 89
    {"\\n", SCRparseCommand, EXEtxt_n, 0x2010100, -1, 0x110000, -997, 0, 0, 0, 0},  // 90
    {"\\p", SCRparseCommand, EXEtxt_p, 0x2010100, -1, 0x110000, -997, 0, 0, 0, 0},  // 91
    {"\\eh", SCRparseCommand, EXEtxt_eh, 0x2010100, -1, 0x110000, -997, 0, 0, 0, 0},  // 92
    {"\\e", SCRparseCommand, EXEtxt_eh, 0x2010100, -1, 0x110000, -997, 0, 0, 0, 0},  // 93
    {"\\ea", SCRparseCommand, EXEtxt_ea, 0x2010100, -1, 0x110000, -997, 0, 0, 0, 0},  // 94
    {"\\w", SCRparseCommand, EXEtxt_w, 0x2010100, -1, 0x110000, -997, 0, 0, 0, 0},  // 95
    {"\\r", SCRparseCommand, EXEtxt_r, 0x2010100, -1, 0x110000, -997, 0, 0, 0, 0},  // 96
    {"\\vw", SCRparseCommand, EXEtxt_vw, 0x10100, -1, 0x110000, -997, 0, 4, 4, 0},  // 97
    {"\\va", SCRparseCommand, EXEtxt_va, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 98
    {"\\v", SCRparseCommand, EXEtxt_v, 0x10100, -1, 0x110000, -997, 0, 2, 2, 0},  // 99
    {"\\tk", SCRparseCommand, EXEtxt_tk, 0x10100, -1, 0x110000, -997, 0, 1, 1, 0},  // 100
    {"\\t", SCRparseCommand, EXEtxt_t, 0x10100, -1, 0x110000, -997, 0, 1, 1, 0},  // 101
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
    {"SInit", SCRparseCommand, EXESInit, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 137
    {"SChk", SCRparseCommand, EXESChk, 0x10100, -1, 0x1, -997, 0, 2, 3, 0},  // 138
    {"SMake", SCRparseCommand, EXESMake, 0x10100, -1, 0x1, -997, 0, 3, 4, 0},  // 139
    {"LoadPic", SCRparseCommand, EXELoadPic, 0x10100, -1, 0x1, -997, 0, 2, 4, 0},  // 140
    {"SAsyncCtrl", SCRparseCommand, EXESAsyncCtrl, 0x10100, -1, 0x1, -997, 0, 1, Any, 0},  // 141
    {"SSize", SCRparseCommand, EXESSize, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 142
    {"LoadPicAdd", SCRparseCommand, EXELoadPicAdd, 0x10100, -1, 0x1, -997, 0, 4, 7, 0},  // 143
    {"LoadPicAddA", SCRparseCommand, EXELoadPicAddA, 0x10100, -1, 0x1, -997, 0, 6, 8, 0},  // 144
    {"SMode", SCRparseCommand, EXESMode, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 145
    {"SErase", SCRparseCommand, EXESErase, 0x10100, -1, 0x1, -997, 0, 0, 1, 0},  // 146
    {"SFillR", SCRparseCommand, EXESFillR, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 147
    {"SCopy", SCRparseCommand, EXESCopy, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 148
    {"SCopyR", SCRparseCommand, EXESCopyR, 0x10100, -1, 0x1, -997, 0, 8, 8, 0},  // 149
    {"SCopyRL", SCRparseCommand, EXESCopyRL, 0x10100, -1, 0x1, -997, 0, 10, 10, 0},  // 150
    {"SPrintf", SCRparseCommand, EXESPrintf, 0x10100, -1, 0x1, -997, 0, 14, Any, 0},  // 151
    {"CellTSet", SCRparseCommand, EXECellTSet, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 152
    {"CellTReset", SCRparseCommand, EXECellTReset, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 153
    {"CellI", SCRparseCommand, EXECellI, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 154
    {"SCashCtrl", SCRparseCommand, EXESCashCtrl, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 155
    {"MdlInit", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 156
    {"MdlChk", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 157
    {"MdlLoad", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 158
    {"MdlErase", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 159
    {"MdlMode", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 2, 3, 0},  // 160
    {"TweenCtrl", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 161
    {"CInit", SCRparseCommand, EXECInit, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 162
    {"CChk", SCRparseCommand, EXECChk, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 163
    {"CAChk", SCRparseCommand, EXECAChk, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 164
    {"CAnime", SCRparseCommand, EXECAnime, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 165
    {"CExtAnime", SCRparseCommand, EXECExtAnime, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 166
    {"CAStop", SCRparseCommand, EXECAStop, 0x10100, -1, 0x1, -997, 0, 0, 2, 0},  // 167
    {"CMake", SCRparseCommand, EXECMake, 0x10100, -1, 0x1, -997, 0, 1, 10, 0},  // 168
    {"CMakeZ", SCRparseCommand, EXECMakeZ, 0x10100, -1, 0x1, -997, 0, 9, 9, 0},  // 169
    {"ChangeZ", SCRparseCommand, EXEChangeZ, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 170
    {"CUpdate", SCRparseCommand, EXECUpdate, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 171
    {"CShow", SCRparseCommand, EXECShow, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 172
    {"CShowGroup", SCRparseCommand, EXECShowGroup, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 173
    {"CDrawMode", SCRparseCommand, EXECDrawMode, 0x10100, -1, 0x1, -997, 0, 1, 3, 0},  // 174
    {"CStencil", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 1, 4, 0},  // 175
    {"CPos", SCRparseCommand, EXECPos, 0x10100, -1, 0x1, -997, 0, 1, 7, 0},  // 176
    {"CPosZ", SCRparseCommand, EXECPosZ, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 177
    {"CPosM", SCRparseCommand, EXECPosM, 0x10100, -1, 0x1, -997, 0, 1, 8, 0},  // 178
    {"CDrawSurf", SCRparseCommand, EXECDrawSurf, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 179
    {"CGroup", SCRparseCommand, EXECGroup, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 180
    {"CSurf", SCRparseCommand, EXECSurf, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 181
    {"CSrc", SCRparseCommand, EXECSrc, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 182
    {"CReduct", SCRparseCommand, EXECReduct, 0x10100, -1, 0x1, -997, 0, 2, 3, 0},  // 183
    {"CTone", SCRparseCommand, EXECTone, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 184
    {"CMove", SCRparseCommand, EXECMove, 0x10100, -1, 0x1, -997, 0, 0, 3, 0},  // 185
    {"CAlpha", SCRparseCommand, EXECAlpha, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 186
    {"CCKey", SCRparseCommand, EXECCKey, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 187
    {"CRedraw", SCRparseCommand, EXECRedraw, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 188
    {"CErase", SCRparseCommand, EXECErase, 0x10100, -1, 0x1, -997, 0, 0, 1, 0},  // 189
    {"CReductXY", SCRparseCommand, EXECReductXY, 0x10100, -1, 0x1, -997, 0, 1, 5, 0},  // 190
    {"CReductR", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 1, 8, 0},  // 191
    {"CRotate", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 1, 8, 0},  // 192
    {"CSrcA", SCRparseCommand, EXECSrcA, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 193
    {"CToneC", SCRparseCommand, EXECToneC, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 194
    {"CAlphaM", SCRparseCommand, EXECAlphaM, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 195
    {"CSrcC", SCRparseCommand, EXECSrcC, 0x10100, -1, 0x1, -997, 0, 7, 7, 0},  // 196
    {"CSrcAC", SCRparseCommand, EXECSrcAC, 0x10100, -1, 0x1, -997, 0, 8, 8, 0},  // 197
    {"CClip", SCRparseCommand, EXECClip, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 198
    {"CExtDraw", SCRparseCommand, EXECExtDraw, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 199
    {"CExtPrm", SCRparseCommand, EXECExtPrm, 0x10100, -1, 0x1, -997, 0, 3, 4, 0},  // 200
    {"COvl", SCRparseCommand, EXECOvl, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 201
    {"CCell", SCRparseCommand, EXECCell, 0x10100, -1, 0x1, -997, 0, 2, 3, 0},  // 202
    {"CCellA", SCRparseCommand, EXECCellA, 0x10100, -1, 0x1, -997, 0, 3, 4, 0},  // 203
    {"CCopy", SCRparseCommand, EXECCopy, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 204
    {"CCopyReg", SCRparseCommand, EXECCopyReg, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 205
    {"CWrk", SCRparseCommand, EXECWrk, 0x10100, -1, 0x1, -997, 0, 3, 4, 0},  // 206
    {"CLWrk", SCRparseCommand, EXECLWrk, 0x10100, -1, 0x1, -997, 0, 3, 4, 0},  // 207
    {"CAdjMsg", SCRparseCommand, EXECAdjMsg, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 208
    {"Write", SCRparseCommand, EXEWrite, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 209
    {"DispOff", SCRparseCommand, EXEDispOff, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 210
    {"FullScrMode", SCRparseCommand, EXEFullScrMode, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 211
    {"ScreenPos", SCRparseCommand, EXEScreenPos, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 212
    {"ScreenClip", SCRparseCommand, EXEScreenClip, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 213
    {"MChkChr", SCRparseCommand, EXEMChkChr, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 214
    {"RedrawWait", SCRparseCommand, EXERedrawWait, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 215
    {"AxisMapCtrl", SCRparseCommand, EXEAxisMapCtrl, 0x10100, -1, 0x1, -997, 0, 2, 6, 0},  // 216
    {"PrmMapCtrl", SCRparseCommand, EXEPrmMapCtrl, 0x10100, -1, 0x1, -997, 0, 2, 6, 0},  // 217
    {"PalAlloc", SCRparseCommand, EXEPalAlloc, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 218
    {"PalLoad", SCRparseCommand, EXEPalLoad, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 219
    {"PalFree", SCRparseCommand, EXEPalFree, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 220
    {"PalGet", SCRparseCommand, EXEPalGet, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 221
    {"PalSet", SCRparseCommand, EXEPalSet, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 222
    {"PalSetGroup", SCRparseCommand, EXEPalSetGroup, 0x10100, -1, 0x1, -997, 0, 7, 7, 0},  // 223
    {"LTblAlloc", SCRparseCommand, EXELTblAlloc, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 224
    {"LTblLoad", SCRparseCommand, EXELTblLoad, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 225
    {"LTblFree", SCRparseCommand, EXEPalFree, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 226
    {"LTblSet", SCRparseCommand, EXELTblSet, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 227
    {"LTblSet2", SCRparseCommand, EXELTblSet2, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 228
    {"PDiv16Alloc", SCRparseCommand, EXEPDiv16Alloc, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 229
    {"PDiv16Free", SCRparseCommand, EXEPalFree, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 230
    {"PDiv16Get", SCRparseCommand, EXEPDiv16Get, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 231
    {"PDiv16Set", SCRparseCommand, EXEPDiv16Set, 0x10100, -1, 0x1, -997, 0, 8, 8, 0},  // 232
    {"PDiv16Auto", SCRparseCommand, EXEPDiv16Auto, 0x10100, -1, 0x1, -997, 0, 2, 14, 0},  // 233
    {"RstExAlloc", SCRparseCommand, EXERstExAlloc, 0x10100, -1, 0x1, -997, 0, 2, 3, 0},  // 234
    {"RstExFree", SCRparseCommand, EXEPalFree, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 235
    {"RstExGet", SCRparseCommand, EXERstExGet, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 236
    {"RstExSet", SCRparseCommand, EXERstExSet, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 237
    {"RstExAuto", SCRparseCommand, EXERstExAuto, 0x10100, -1, 0x1, -997, 0, 2, 10, 0},  // 238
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
    {"OvlCtrl", SCRparseCommand, EXEOvlCtrl, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 255
    {"RedrawAll", SCRparseCommand, EXERedrawAll, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 256
    {"ForceNoDraw", SCRparseCommand, EXEForceNoDraw, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 257
    {"PartsBuilt", SCRparseCommand, EXEPartsBuilt, 0x10100, -1, 0x1, -997, 0, 11, 11, 0},  // 258
    {"KeyJump", SCRparseCommand, EXEKeyJump, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 259
    {"KeyStsGet", SCRparseCommand, EXEKeyStsGet, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 260
    {"KeyStsSet", SCRparseCommand, EXEKeyStsSet, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 261
    {"KeyMouse", SCRparseCommand, EXEKeyMouse, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 262
    {"KeyReset", SCRparseCommand, EXEKeyReset, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 263
    {"Mouse", SCRparseCommand, EXEMouse, 0x10100, -1, 0x1, -997, 0, 1, 2, 0},  // 264
    {"MPos", SCRparseCommand, EXEMPos, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 265
    {"MClip", SCRparseCommand, EXEMClip, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 266
    {"MouseReset", SCRparseCommand, EXEMouseReset, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 267
    {"CurCtrl", SCRparseCommand, EXECurCtrl, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 268
    {"FontCtrl", SCRparseCommand, EXEFontCtrl, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 269
    {"TSet", SCRparseCommand, EXETSet, 0x10100, -1, 0x1, -997, 0, 8, 8, 0},  // 270
    {"MsgKeySet", SCRparseCommand, EXEMsgKeySet, 0x10100, -1, 0x1, -997, 0, 9, 9, 0},  // 271
    {"MsgKeySts", SCRparseCommand, EXEMsgKeySts, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 272
    {"MsgCSet", SCRparseCommand, EXEMsgCSet, 0x10100, -1, 0x1, -997, 0, 1, 2, 0},  // 273
    {"MsgCReset", SCRparseCommand, EXEMsgCReset, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 274
    {"MsgHideGet", SCRparseCommand, EXEMsgHideGet, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 275
    {"MsgHideSet", SCRparseCommand, EXEMsgHideSet, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 276
    {"MsgHideUpd", SCRparseCommand, EXEMsgHideUpd, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 277
    {"MsgHideReset", SCRparseCommand, EXEMsgHideReset, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 278
    {"CurHideGet", SCRparseCommand, EXECurHideGet, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 279
    {"CurHideSet", SCRparseCommand, EXECurHideSet, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 280
    {"MsgSmooth", SCRparseCommand, EXEMsgSmooth, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 281
    {"MsgRect", SCRparseCommand, EXEMsgRect, 0x10100, -1, 0x1, -997, 0, 2, 6, 0},  // 282
    {"MsgFace", SCRparseCommand, EXEMsgFace, 0x10100, -1, 0x1, -997, 0, 2, 4, 0},  // 283
    {"MsgVoice", SCRparseCommand, EXEMsgVoice, 0x10100, -1, 0x1, -997, 0, 2, 6, 0},  // 284
    {"MsgReinit", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 285
    {"SndInit", SCRparseCommand, EXESndInit, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 286
    {"Config", SCRparseCommand, EXEConfig, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 287
    {"PcmPlay", SCRparseCommand, EXEPcmPlay, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 288
    {"PcmLoad", SCRparseCommand, EXEPcmLoad, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 289
    {"PcmLPlay", SCRparseCommand, EXEPcmLPlay, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 290
    {"PcmStop", SCRparseCommand, EXEPcmStop, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 291
    {"PcmVol", SCRparseCommand, EXEPcmVol, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 292
    {"PcmGetPos", SCRparseCommand, EXEPcmGetPos, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 293
    {"MLoad", SCRparseCommand, EXEMLoad, 0x10100, -1, 0x1, -997, 0, 2, 4, 0},  // 294
    {"MLPlay", SCRparseCommand, EXEMLPlay, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 295
    {"MPlay", SCRparseCommand, EXEMPlay, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 296
    {"MStop", SCRparseCommand, EXEMStop, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 297
    {"MVol", SCRparseCommand, EXEMVol, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 298
    {"MGetPos", SCRparseCommand, EXEMGetPos, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 299
    {"SeMVol", SCRparseCommand, EXESeMVol, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 300
    {"VoiceMVol", SCRparseCommand, EXEVoiceMVol, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 301
    {"BgmMVol", SCRparseCommand, EXEBgmMVol, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 302
    {"MovieS", SCRparseCommand, EXEMovieS, 0x10100, -1, 0x1, -997, 0, 2, 10, 0},  // 303
    {"VoiceInit", SCRparseCommand, EXEVoiceInit, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 304
    {"VoiceChrSet", SCRparseCommand, EXEVoiceChrSet, 0x10100, -1, 0x1, -997, 0, 15, 15, 0},  // 305
    {"VoiceChrGet", SCRparseCommand, EXEVoiceChrGet, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 306
    {"SysVoice", SCRparseCommand, EXESysVoice, 0x10100, -1, 0x1, -997, 0, 1, 6, 0},  // 307
    {"ShellExit", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 308
    {"ShellExec", SCRparseCommand, EXEShellExec, 0x10100, -1, 0x1, -997, 0, 2, 4, 0},  // 309
    {"ExtGame", SCRparseCommand, SCRexecNothing, 0x10100, -1, 0x1, -997, 0, 7, 7, 0},  // 310
    {"GameEnd", SCRparseCommand, EXEGameEnd, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 311
    {"MsgBox", SCRparseCommand, EXEMsgBox, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 312
    {"WinMenu", SCRparseCommand, EXEWinMenu, 0x10100, -1, 0x1, -997, 0, 5, 9, 0},  // 313
    {"CfgCtrl", SCRparseCommand, EXECfgCtrl, 0x10100, -1, 0x1, -997, 0, 1, Any, 0},  // 314
    {"ExCmdCtrl", SCRparseCommand, EXEExCmdCtrl, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 315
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
    {"IFNameSet", SCRparseCommand, EXEIFNameSet, 0x10100, -1, 0x1, -997, 0, 5, 5, 0},  // 329
    {"IFileChk", SCRparseCommand, EXEIFileChk, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 330
    {"ISaveGbl", SCRparseCommand, EXEISaveGbl, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 331
    {"IGblFlgGet", SCRparseCommand, EXEIGblFlgGet, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 332
    {"IGblFlgSet", SCRparseCommand, EXEIGblFlgSet, 0x10100, -1, 0x1, -997, 0, 1, 2, 0},  // 333
    {"IGblFlgMsk", SCRparseCommand, EXEIGblFlgMsk, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 334
    {"IGblValGet", SCRparseCommand, EXEIGblValGet, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 335
    {"IGblValSet", SCRparseCommand, EXEIGblValSet, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 336
    {"ILoadGbl", SCRparseCommand, EXEILoadGbl, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 337
    {"ISave", SCRparseCommand, EXEISave, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 338
    {"ILoad", SCRparseCommand, EXEILoad, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 339
    {"ILoadCall", SCRparseCommand, EXEILoadCall, 0x10100, -1, 0x1, -997, 0, 1, 3, 0},  // 340
    {"ILoadReg", SCRparseCommand, EXEILoadReg, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 341
    {"IHistReset", SCRparseCommand, EXEIHistReset, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 342
    {"IHistCntGet", SCRparseCommand, EXEIHistCntGet, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 343
    {"IHistGet", SCRparseCommand, EXEIHistGet, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 344
    {"IPageInit", SCRparseCommand, EXEIPageInit, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 345
    {"IPageReset", SCRparseCommand, EXEIPageReset, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 346
    {"IMsgDisp", SCRparseCommand, EXEIMsgDisp, 0x10100, -1, 0x1, -997, 0, 2, 4, 0},  // 347
    {"IFileSet", SCRparseCommand, EXEIFileSet, 0x10100, -1, 0x1, -997, 0, 2, 14, 0},  // 348
    {"IFileNum", SCRparseCommand, EXEIFileNum, 0x10100, -1, 0x1, -997, 0, 2, 10, 0},  // 349
    {"IFileVal", SCRparseCommand, EXEIFileVal, 0x10100, -1, 0x1, -997, 0, 3, 11, 0},  // 350
    {"IFileStr", SCRparseCommand, EXEIFileStr, 0x10100, -1, 0x1, -997, 0, 4, 12, 0},  // 351
    {"IFileReset", SCRparseCommand, EXEIFileReset, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 352
    {"ISurfSet", SCRparseCommand, EXEISurfSet, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 353
    {"ISSurfSet", SCRparseCommand, EXEISSurfSet, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 354
    {"ISurfReset", SCRparseCommand, EXEISurfReset, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 355
    {"ISSurfReset", SCRparseCommand, EXEISSurfReset, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 356
    {"IChrSet", SCRparseCommand, EXEIChrSet, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 357
    {"ISChrSet", SCRparseCommand, EXEISChrSet, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 358
    {"IChrReset", SCRparseCommand, EXEIChrReset, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 359
    {"ISChrReset", SCRparseCommand, EXEISChrReset, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 360
    {"IHistRewind", SCRparseCommand, EXEIHistRewind, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 361
    {"IHistChk", SCRparseCommand, EXEIHistChk, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 362
    {"IPageStart", SCRparseCommand, EXEIPageStart, 0x10101, 20, 0x1, -997, 0, 1, 2, 0},  // 363
    {"IPageEnd", SCRparseCommand, EXEIPageEnd, 0x10100, -1, 0x1, -997, 0, 1, 2, 0},  // 364
    {"ISelStart", SCRparseCommand, EXEISelStart, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 365
    {"ISelEnd", SCRparseCommand, EXEISelEnd, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 366
    {"ISelect", SCRparseCommand, EXEISelect, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 367
    {"ISelSet", SCRparseCommand, EXEISelSet, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 368
    {"IGblSelSet", SCRparseCommand, EXEIGblSelSet, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 369
    {"IGblSelDel", SCRparseCommand, EXEIGblSelDel, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 370
    {"IGblPageMode", SCRparseCommand, EXEIGblPageMode, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 371
    {"ISkipGet", SCRparseCommand, EXEISkipGet, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 372
    {"ISkipSet", SCRparseCommand, EXEISkipSet, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 373
    {"IMPlay", SCRparseCommand, EXEIMPlay, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 374
    {"IMStop", SCRparseCommand, EXEIMStop, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 375
    {"IQSaveCtrl", SCRparseCommand, EXEIQSaveCtrl, 0x10100, -1, 0x1, -997, 0, 1, 3, 0},  // 376
    {"IChgSaveReg", SCRparseCommand, EXEIChgSaveReg, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 377
    {"ISaveChgReg", SCRparseCommand, EXEISaveChgReg, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 378
    {"HistoryCtrl", SCRparseCommand, EXEHistoryCtrl, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 379
    {"MenuInit", SCRparseCommand, EXEMenuInit, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 380
    {"SetMenu", SCRparseCommand, EXESetMenu, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 381
    {"Menu", SCRparseCommand, EXEMenu, 0x10100, -1, 0x1, -997, 0, 3, 5, 0},  // 382
    {"MenuCSet", SCRparseCommand, EXEMenuCSet, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 383
    {"MenuCReset", SCRparseCommand, EXEMenuCReset, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 384
    {"MenuStsGet", SCRparseCommand, EXEMenuStsGet, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 385
    {"MenuStsSet", SCRparseCommand, EXEMenuStsSet, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 386
    {"SetMenuRect", SCRparseCommand, EXESetMenuRect, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 387
    {"SMenuInit", SCRparseCommand, EXESMenuInit, 0x10100, -1, 0x1, -997, 0, 0, 0, 0},  // 388
    {"SetSMenu", SCRparseCommand, EXESetSMenu, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 389
    {"SMenu", SCRparseCommand, EXESMenu, 0x10100, -1, 0x1, -997, 0, 3, 5, 0},  // 390
    {"SMenuCSet", SCRparseCommand, EXESMenuCSet, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 391
    {"SMenuCReset", SCRparseCommand, EXESMenuCReset, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 392
    {"SMenuStsGet", SCRparseCommand, EXESMenuStsGet, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 393
    {"SMenuStsSet", SCRparseCommand, EXESMenuStsSet, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 394
    {"SEKWaitSet", SCRparseCommand, EXESEKWaitSet, 0x10100, -1, 0x1, -997, 0, 2, 6, 0},  // 395
    {"ChipMode", SCRparseCommand, EXEChipMode, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 396
    {"ChipAlloc", SCRparseCommand, EXEChipAlloc, 0x10100, -1, 0x1, -997, 0, 1, 7, 0},  // 397
    {"ChipPrm", SCRparseCommand, EXEChipPrm, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 398
    {"ChipDel", SCRparseCommand, EXEChipDel, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 399
    {"ChipUpdate", SCRparseCommand, EXEChipUpdate, 0x10100, -1, 0x1, -997, 0, 1, 1, 0},  // 400
    {"MWBTSet", SCRparseCommand, EXEMWBTSet, 0x10100, -1, 0x1, -997, 0, 4, 4, 0},  // 401
    {"MWBTUpdate", SCRparseCommand, EXEMWBTUpdate, 0x10100, -1, 0x1, -997, 0, 6, 6, 0},  // 402
    {"ScrSnap", SCRparseCommand, EXEScrSnap, 0x10100, -1, 0x1, -997, 0, 2, 6, 0},  // 403
    {"ColFilter", SCRparseCommand, EXEColFilter, 0x10100, -1, 0x1, -997, 0, 4, 16, 0},  // 404
    {"BlurFilter", SCRparseCommand, EXEBlurFilter, 0x10100, -1, 0x1, -997, 0, 3, 16, 0},  // 405
    {"GetAppInfo", SCRparseCommand, EXEGetAppInfo, 0x10100, -1, 0x1, -997, 0, 3, 3, 0},  // 406
    {"SetAppInfo", SCRparseCommand, EXESetAppInfo, 0x10100, -1, 0x1, -997, 0, 2, 2, 0},  // 407
    {"MenuCtrl", SCRparseCommand, EXEMenuCtrl, 0x10100, -1, 0x1, -997, 0, 3, Any, 0},  // 408
    {"IMMCtrl", SCRparseCommand, EXEIMMCtrl, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 409
    {"EvtCtrl", SCRparseCommand, EXEEvtCtrl, 0x10100, -1, 0x1, -997, 0, 1, Any, 0},  // 410
    {"FreeDBCtrl", SCRparseCommand, EXEFreeDBCtrl, 0x10100, -1, 0x1, -997, 0, 3, Any, 0},  // 411
    {"AutoDBCtrl", SCRparseCommand, EXEAutoDBCtrl, 0x10100, -1, 0x1, -997, 0, 2, Any, 0},  // 412
    {"SLGPrmCtrl", SCRparseCommand, EXESLGPrmCtrl, 0x10100, -1, 0x1, -997, 0, 1, Any, 0},  // 413
    {nullptr, nullptr, nullptr, 0, -1, 0, 0, 0, 0, 0, 0},
};

int32_t CommandRoleMap[RoleCount];
uint32_t CommandSignature;

namespace {

inline uint32_t hashStep(uint32_t h, unsigned char byte) {
  return h * 137u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte)));
}

inline uint32_t hashWord(uint32_t h, uint32_t w) {
  for (int i = 0; i < 4; ++i) h = hashStep(h, static_cast<unsigned char>(w >> (8 * i)));
  return h;
}

inline int lowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

}  // namespace

uint32_t SCRhashCommandTable(const CommandRecord* table, int rows) {
  uint32_t h = 0;
  for (int i = 0; i < rows; ++i) {
    const CommandRecord& r = table[i];
    if (r.name)
      for (const char* p = r.name; *p; ++p) h = hashStep(h, static_cast<unsigned char>(*p));
    const uint32_t words[8] = {r.flags,
                               static_cast<uint32_t>(r.role),
                               r.states,
                               static_cast<uint32_t>(r.priority),
                               static_cast<uint32_t>(r.leftOperands),
                               static_cast<uint32_t>(r.minArgs),
                               static_cast<uint32_t>(r.maxArgs),
                               static_cast<uint32_t>(r.results)};
    for (uint32_t w : words) h = hashWord(h, w);
  }
  return h % 4014u;
}

uint32_t SCRcommandSignature(const CommandRecord* table, int rows) {
  return (SCRhashCommandTable(table, rows) << 16) + static_cast<uint32_t>(rows);
}

void SCRinitCompiler() {
  SCRclearCompiler();
  for (int32_t& r : CommandRoleMap) r = -1;
  for (int i = 0; i < CommandCount; ++i) {
    const int role = CommandTable[i].role;
    if (role >= 0 && role < RoleCount && CommandRoleMap[role] < 0) CommandRoleMap[role] = i;
  }
  CommandSignature = SCRcommandSignature(CommandTable, CommandCount);
}

int SCRfindCommand(int* outIndex, uint32_t stateMask, const char* text, const char* end) {
  if (!text || text >= end) return 0;
  const int token = SCRnameLength(text, end);
  int best = -1;
  int bestLen = 0;
  for (int i = 0; CommandTable[i].name; ++i) {
    const CommandRecord& r = CommandTable[i];
    if (!(r.states & stateMask) || r.name[0] == 0) continue;
    const int len = static_cast<int>(std::strlen(r.name));
    if (len > token || len <= bestLen) continue;
    bool same = true;
    for (int k = 0; k < len && same; ++k)
      same = lowerAscii(static_cast<unsigned char>(r.name[k])) == lowerAscii(static_cast<unsigned char>(text[k]));
    if (!same) continue;
    best = i;
    bestLen = len;
    if (len == token) break;
  }
  if (best < 0) return 0;
  if (outIndex) *outIndex = best;
  return 1;
}
