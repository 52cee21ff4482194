/*
 * Script operators and value functions are run here on the operands that SCRrun has popped into an
 * ArgFrame. Each value handler fetches its operands in order, publishes the frame's cursor in
 * ArgCursor and pushes one result, while SCRopEnd empties the stack instead. The two-operand
 * operators share SCRbinary with callers that compute without a handler, and SCRbinaryOperator
 * maps a handler back to its operator for them.
 */
#include "script/vm/operators.h"

#include <cmath>

#include "platform/input/input.h"
#include "shared/maths.h"
#include "script/vm/random.h"
#include "script/vm/vm.h"
#include "shared/arith.h"
#include "shared/registers.h"

namespace {

// Starts from 0, so a fetch that writes nothing yields 0.
int32_t arg(ArgFrame* f) {
  int32_t v = 0;
  SCRgetInt(f, &v);
  return v;
}

template <typename Fn>
void unary(ArgFrame* f, Fn fn) {
  const int32_t a = arg(f);
  ArgCursor = f->cursor;
  SCRpushInt(f, fn(a));
}

// The operands are fetched in separate statements because the order of evaluating call arguments
// is not fixed; as fn(arg(f), arg(f)), a - b could become b - a.
template <typename Fn>
void binary(ArgFrame* f, Fn fn) {
  const int32_t a = arg(f);
  const int32_t b = arg(f);
  ArgCursor = f->cursor;
  SCRpushInt(f, fn(a, b));
}

// Op is a template argument, so the inlined switch in SCRbinary reduces to one case per handler.
template <BinaryOp Op>
void binaryOp(ArgFrame* f) {
  binary(f, [](int32_t a, int32_t b) { return SCRbinary(Op, a, b); });
}

void pushValue(ArgFrame* f, int32_t v) {
  ArgCursor = f->cursor;
  SCRpushInt(f, v);
}

}  // namespace

// SCRrun recognises this handler by address and does its work inline, so a change here must be
// made there too.
void SCRopEnd(ArgFrame* f) {
  ArgCursor = f->cursor;
  ValueStack.count = 0;
}

void SCRopIdentity(ArgFrame* f) {
  unary(f, [](int32_t a) { return a; });
}
void SCRopAdd(ArgFrame* f) { binaryOp<BinAdd>(f); }
void SCRopComplement(ArgFrame* f) {
  unary(f, [](int32_t a) { return ~a; });
}
void SCRopLogicalNot(ArgFrame* f) {
  unary(f, [](int32_t a) { return a == 0 ? 1 : 0; });
}
void SCRopNegate(ArgFrame* f) { unary(f, ARIneg); }

void SCRopLocalRef(ArgFrame* f) {
  const int32_t n = arg(f);
  ArgCursor = f->cursor;
  SCRpushLocalRef(f, n);
}

void SCRopGlobalRef(ArgFrame* f) {
  const int32_t n = arg(f);
  ArgCursor = f->cursor;
  SCRpushGlobalRef(f, n);
}

void SCRopMul(ArgFrame* f) { binaryOp<BinMul>(f); }
void SCRopDiv(ArgFrame* f) { binaryOp<BinDiv>(f); }
void SCRopMod(ArgFrame* f) { binaryOp<BinMod>(f); }
void SCRopSub(ArgFrame* f) { binaryOp<BinSub>(f); }
void SCRopShl(ArgFrame* f) { binaryOp<BinShl>(f); }
void SCRopShr(ArgFrame* f) { binaryOp<BinShr>(f); }
void SCRopLessEqual(ArgFrame* f) { binaryOp<BinLessEqual>(f); }
void SCRopLess(ArgFrame* f) { binaryOp<BinLess>(f); }
void SCRopGreaterEqual(ArgFrame* f) { binaryOp<BinGreaterEqual>(f); }
void SCRopGreater(ArgFrame* f) { binaryOp<BinGreater>(f); }
void SCRopEqual(ArgFrame* f) { binaryOp<BinEqual>(f); }
void SCRopNotEqual(ArgFrame* f) { binaryOp<BinNotEqual>(f); }
void SCRopAnd(ArgFrame* f) { binaryOp<BinAnd>(f); }
void SCRopXor(ArgFrame* f) { binaryOp<BinXor>(f); }
void SCRopOr(ArgFrame* f) { binaryOp<BinOr>(f); }
void SCRopLogicalAnd(ArgFrame* f) { binaryOp<BinLogicalAnd>(f); }
void SCRopLogicalOr(ArgFrame* f) { binaryOp<BinLogicalOr>(f); }

// Matches by function address, so an overriding handler or null gives BinNone and is not mistaken
// for the built-in operator.
BinaryOp SCRbinaryOperator(void (*exec)(ArgFrame*)) {
  struct Row {
    void (*exec)(ArgFrame*);
    BinaryOp op;
  };
  static const Row rows[] = {
      {SCRopAdd, BinAdd},
      {SCRopSub, BinSub},
      {SCRopMul, BinMul},
      {SCRopDiv, BinDiv},
      {SCRopMod, BinMod},
      {SCRopShl, BinShl},
      {SCRopShr, BinShr},
      {SCRopLessEqual, BinLessEqual},
      {SCRopLess, BinLess},
      {SCRopGreaterEqual, BinGreaterEqual},
      {SCRopGreater, BinGreater},
      {SCRopEqual, BinEqual},
      {SCRopNotEqual, BinNotEqual},
      {SCRopAnd, BinAnd},
      {SCRopXor, BinXor},
      {SCRopOr, BinOr},
      {SCRopLogicalAnd, BinLogicalAnd},
      {SCRopLogicalOr, BinLogicalOr},
  };
  for (const Row& r : rows)
    if (r.exec == exec) return r.op;
  return BinNone;
}

// The left operand is fetched as an op, not through arg, which would read the register instead of
// naming it. The value is pushed back even when SCRwriteRef stores nothing, so an assignment can
// serve as an operand.
void SCRopAssign(ArgFrame* f) {
  ScriptOp ref{};
  SCRgetOp(f, &ref);
  const int32_t v = arg(f);
  ArgCursor = f->cursor;
  if (ref.kind == OpGlobalRef)
    REGset(static_cast<int32_t>(ref.value), v);  // the common store, without the call
  else
    SCRwriteRef(ref, v);
  SCRpushInt(f, v);
}

void SCRvalMouseX(ArgFrame* f) { pushValue(f, InputState.mouseX); }
void SCRvalMouseY(ArgFrame* f) { pushValue(f, InputState.mouseY); }
void SCRvalMouseBL(ArgFrame* f) { pushValue(f, InputState.heldKeys[0x110]); }
void SCRvalMouseBR(ArgFrame* f) { pushValue(f, InputState.heldKeys[0x111]); }
int32_t PageSurfWord;
void SCRvalFileFlag(ArgFrame* f) { pushValue(f, PageSurfWord); }
void SCRvalPadAll(ArgFrame* f) { pushValue(f, static_cast<int32_t>(InputState.buttonsHeld)); }

void SCRvalRandom(ArgFrame* f) {
  unary(f, [](int32_t n) { return static_cast<int32_t>(RNDfast(static_cast<uint32_t>(n))); });
}
void SCRvalRandom2(ArgFrame* f) {
  unary(f, [](int32_t n) { return static_cast<int32_t>(RNDmtRandom(static_cast<uint32_t>(n))); });
}

// The box is half open: x = 10, w = 5 hits at 10 to 14 and misses at 15, and a zero size never
// hits. In 64 bits x + w cannot overflow.
void SCRvalAinBox(ArgFrame* f) {
  const int64_t x = arg(f), y = arg(f), w = arg(f), h = arg(f);
  const int64_t mx = InputState.mouseX, my = InputState.mouseY;
  pushValue(f, (x <= mx && mx < x + w && y <= my && my < y + h) ? 1 : 0);
}

// Clears in a the bits set in b: 7 and 2 give 5.
void SCRvalBitMask(ArgFrame* f) {
  binary(f, [](int32_t a, int32_t b) { return a & ~b; });
}
// The sine is scaled by 65536: a sine value of 32768 with b = 100 gives 3276800 / 65536 = 50.
void SCRvalSinMul(ArgFrame* f) {
  binary(f, [](int32_t a, int32_t b) { return ARIdiv(ARImul(MTHsin(a), b), 65536); });
}
void SCRvalCosMul(ArgFrame* f) {
  binary(f, [](int32_t a, int32_t b) { return ARIdiv(ARImul(MTHcos(a), b), 65536); });
}
// Scales radians so that half a turn is about 32768; the script passes x first, atan2 takes y
// first. The constant is slightly below 1/pi, so x = 0, y = 1 reaches ARIftoi just under 16384.
void SCRvalAng(ArgFrame* f) {
  binary(f, [](int32_t x, int32_t y) {
    return ARIftoi(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 32768.0 * 0.31830987732601135);
  });
}
// Squares are summed in double, where int32 operands cannot overflow: 3 and 4 give 5.
void SCRvalDist(ArgFrame* f) {
  binary(f, [](int32_t a, int32_t b) {
    const double da = a, db = b;
    return ARIftoi(std::sqrt(da * da + db * db));
  });
}
void SCRvalSqrt(ArgFrame* f) {
  unary(f, [](int32_t a) { return ARIftoi(std::sqrt(static_cast<double>(a))); });
}
// Shifts in zeros, unlike BinShr, which keeps the sign: -1 by 28 gives 15 here and -1 there. The
// count is taken modulo 32.
void SCRvalBitShr(ArgFrame* f) {
  binary(f, [](int32_t a, int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(a) >> (n & 31)); });
}
