// Execution handlers of the operators and value functions. They touch only
// the value stack (and, for "=", the register named by a reference), have no
// replay guard, and also run at compile time when the compiler folds.
#pragma once
#include <cstdint>

#include "shared/arith.h"

struct ArgFrame;

// The two-operand operators, so that the machine can compute one without its
// handler.
enum BinaryOp : uint8_t {
  BinNone,
  BinAdd,
  BinSub,
  BinMul,
  BinDiv,
  BinMod,
  BinShl,
  BinShr,
  BinLessEqual,
  BinLess,
  BinGreaterEqual,
  BinGreater,
  BinEqual,
  BinNotEqual,
  BinAnd,
  BinXor,
  BinOr,
  BinLogicalAnd,
  BinLogicalOr,
};

[[gnu::always_inline]] inline int32_t SCRbinary(BinaryOp op, int32_t a, int32_t b) {
  switch (op) {
    case BinAdd: return ARIadd(a, b);
    case BinSub: return ARIsub(a, b);
    case BinMul: return ARImul(a, b);
    case BinDiv: return ARIdiv(a, b);
    case BinMod: return ARImod(a, b);
    case BinShl: return static_cast<int32_t>(static_cast<uint32_t>(a) << (b & 31));
    case BinShr: return a >> (b & 31);
    case BinLessEqual: return a <= b ? 1 : 0;
    case BinLess: return a < b ? 1 : 0;
    case BinGreaterEqual: return a >= b ? 1 : 0;
    case BinGreater: return a > b ? 1 : 0;
    case BinEqual: return a == b ? 1 : 0;
    case BinNotEqual: return a != b ? 1 : 0;
    case BinAnd: return a & b;
    case BinXor: return a ^ b;
    case BinOr: return a | b;
    case BinLogicalAnd: return (a != 0 && b != 0) ? 1 : 0;
    case BinLogicalOr: return (a != 0 || b != 0) ? 1 : 0;
    case BinNone: break;
  }
  return 0;
}

// The operator an execution handler computes, or BinNone.
BinaryOp SCRbinaryOperator(void (*exec)(ArgFrame*));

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
