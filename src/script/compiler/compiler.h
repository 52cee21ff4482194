// The script compiler: Shift-JIS source of one module becomes its string
// pool, label table, block table and postfix op stream. A line-driven state
// machine over the command table feeds an operator-precedence stage that
// folds constant sub-expressions with the commands' own handlers.
#pragma once
#include <cstdint>
#include <vector>

#include "script/modules.h"
#include "script/script_op.h"
#include "script/source_reader.h"
#include "script/vm/vm.h"

inline constexpr int OperatorStackSize = 256;

// An If2 or Switch block whose closing word is still to come.
struct OpenBlock {
  uint16_t kind;       // 1 If2, 16 Switch
  bool hasElse;
  uint32_t lineStart;  // where its opening line begins, for the error
};

struct CompilerContext {
  const char* source;     // the module source and its end
  const char* sourceEnd;
  const char* cursor;     // next line to read
  char line[LineBufferSize];
  int lineKind;
  uint32_t lineStart;     // offset of the current line; every command token carries it
  uint32_t state;
  int slot;               // for #define lookups
  std::vector<char> pool;
  std::vector<LabelEntry> labels;
  std::vector<BlockEntry> blocks;
  int blockDepth;
  std::vector<OpenBlock> openBlocks;  // innermost last
  std::vector<ScriptOp> ops;
  bool messageBlock;      // after "{" until its argument list closes
  ScriptOp operators[OperatorStackSize];
  int operatorHeights[OperatorStackSize];  // operand height when each was pushed
  int operatorCount;
  ValueStackRec operands;  // the compiler's own, apart from the machine's
  int emittedMark;         // operands below it are in the op table already
  char closers[OperatorStackSize];  // ")" or "]" each open group of the statement awaits
  int closerCount;
  bool tokenFailed;        // the statement under way hit an error
  int errors;
};

// The context used by the parse handlers and SCRpushToken.
extern CompilerContext Compiler;

// Clears the context; called by SCRinitCompiler.
void SCRclearCompiler();
void SCRtermCompiler();
// Frees the buffers and clears the cursors, counts, both stacks and the mark.
void SCRresetCompiler();
// Compiles one module into the context's buffers: 1 when the source compiled
// without an error, else 0 (every error is logged).
int SCRcompile(CompilerContext* context, int slot, const char* source, uint32_t size);
// The operator-precedence stage: 1, or 0 after a logged error.
int SCRpushToken(ScriptOp token);
