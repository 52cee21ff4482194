// Execution handlers of the operators and value functions. They touch only
// the value stack (and, for "=", the register named by a reference), have no
// replay guard, and also run at compile time when the compiler folds.
#pragma once
#include <cstdint>

struct ArgFrame;

void SCRopEnd(ArgFrame* frame);       // ";": empties the value stack
void SCRopIdentity(ArgFrame* frame);  // "(" and prefix "+"
void SCRopAdd(ArgFrame* frame);       // "[" and binary "+"
void SCRopComplement(ArgFrame* frame);
void SCRopLogicalNot(ArgFrame* frame);
void SCRopNegate(ArgFrame* frame);
void SCRopLocalRef(ArgFrame* frame);   // "@@"
void SCRopGlobalRef(ArgFrame* frame);  // "@"
void SCRopMul(ArgFrame* frame);
void SCRopDiv(ArgFrame* frame);
void SCRopMod(ArgFrame* frame);
void SCRopSub(ArgFrame* frame);
void SCRopShl(ArgFrame* frame);  // "<<" and %BitSHL(
void SCRopShr(ArgFrame* frame);
void SCRopLessEqual(ArgFrame* frame);
void SCRopLess(ArgFrame* frame);
void SCRopGreaterEqual(ArgFrame* frame);
void SCRopGreater(ArgFrame* frame);
void SCRopEqual(ArgFrame* frame);
void SCRopNotEqual(ArgFrame* frame);
void SCRopAnd(ArgFrame* frame);
void SCRopXor(ArgFrame* frame);
void SCRopOr(ArgFrame* frame);
void SCRopLogicalAnd(ArgFrame* frame);
void SCRopLogicalOr(ArgFrame* frame);
void SCRopAssign(ArgFrame* frame);

void SCRvalMouseX(ArgFrame* frame);
void SCRvalMouseY(ArgFrame* frame);
void SCRvalMouseBL(ArgFrame* frame);
void SCRvalMouseBR(ArgFrame* frame);
// The page word of the page-surface commands, read by %FileFlag.
extern int32_t PageSurfWord;
void SCRvalFileFlag(ArgFrame* frame);
void SCRvalPadAll(ArgFrame* frame);
void SCRvalRandom(ArgFrame* frame);
void SCRvalRandom2(ArgFrame* frame);
void SCRvalAinBox(ArgFrame* frame);
void SCRvalBitMask(ArgFrame* frame);
void SCRvalSinMul(ArgFrame* frame);
void SCRvalCosMul(ArgFrame* frame);
void SCRvalAng(ArgFrame* frame);
void SCRvalDist(ArgFrame* frame);
void SCRvalSqrt(ArgFrame* frame);
void SCRvalBitShr(ArgFrame* frame);
