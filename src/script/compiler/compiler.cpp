// compiler/: script source to compiled form.
#include "script/compiler/compiler.h"

#include <cstring>
#include <utility>

#include "shared/debuglog.h"
#include "shared/number_scan.h"
#include "script/command_table.h"
#include "script/compiler/parse_handlers.h"
#include "shared/sjis.h"

CompilerContext Compiler;

namespace {

// The context that the helpers here work on. SCRcompile points it at its own and puts the previous
// one back, so a compile may start inside another.
CompilerContext* Active = &Compiler;

// States are single bits, so one test against a mask covers a whole group.
constexpr uint32_t TextStates = StTextLineStart | StInText | StTextArgAfterOperand | StTextArgOperandExpected;
constexpr uint32_t StatementStates = StStatementStart | StAfterOperand | StOperandExpected;

// Through unsigned char, because a plain char may be negative from 0x80 up, where the two-byte
// lead bytes lie.
inline unsigned char byteAt(const char* p) { return static_cast<unsigned char>(*p); }
inline bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Counting the error makes SCRcompile return 0. Setting tokenFailed makes SCRpushToken refuse
// further tokens until recover() clears it, so one mistake does not set off a chain of messages.
void logError(const char* message, bool withLine) {
  CompilerContext& c = *Active;
  ++c.errors;
  c.tokenFailed = true;
  if (withLine)
    SYSdebugLog(-1, 0x10, "Script Compile Error:%s\n[%s]\n", message, c.line);
  else
    SYSdebugLog(-1, 0x10, "Script Compile Error:%s\n", message);
}

// The value carries the line's offset in the source, which ties each command op to its line.
ScriptOp commandToken(int index) {
  return SCRmakeCommand(static_cast<uint16_t>(index), 0, Active->lineStart, OpFlagSourceLine);
}

// Roles are fixed numbers for the commands the compiler must produce itself. As used here, 0
// starts a text, 1 and 2 open and close a message block, 3 ends a statement, 6 and 7 close a
// parenthesis and a bracket, 9 separates operands and 19 is Break.
int roleIndex(int role) { return CommandRoleMap[role]; }

void pushRole(int role) { SCRpushToken(commandToken(roleIndex(role))); }

void pushOperand(ScriptOp op) { SCRpushToken(op); }

// Called before appendBlock, so the number is the index that the next block entry will get.
ScriptOp blockCountOperand() {
  return SCRmakeOperand(OpInt, static_cast<uint32_t>(Active->blocks.size()));
}

void appendBlock(uint16_t kind) {
  CompilerContext& c = *Active;
  BlockEntry e{};
  e.depth = static_cast<int16_t>(c.blockDepth);
  e.kind = kind;
  // The byte offset of the next op to be written, so calling this before or after a statement end
  // decides which op the entry points at.
  e.position = static_cast<uint32_t>(c.ops.size() * sizeof(ScriptOp));
  c.blocks.push_back(e);
}

const char* behindName(int index, const char* cursor) {
  // Texts are started without a name in the source and pass a null cursor.
  if (!cursor) return nullptr;
  return cursor + std::strlen(CommandTable[index].name);
}

// ---- the precedence stage ----

void writeOp(const ScriptOp& op) { Active->ops.push_back(op); }

void pushOperandStack(ValueStackRec& s, const ScriptOp& op) {
  if (s.count < ValueStackSize) s.entries[s.count++] = op;
}

// Runs a row's handler over the top operands at compile time. The machine's
// value stack and words are set aside so that a compile inside a running
// command leaves them as they were.
void fold(const CommandRecord& row, int index, const ScriptOp& token, int base, int count) {
  CompilerContext& c = *Active;
  const uint32_t status = ExecStatus;
  const int cursor = ArgCursor;
  // The handler finds the operands on ValueStack and leaves its results there; swapping back
  // returns them to the compiler as ordinary operands.
  std::swap(ValueStack, c.operands);
  ValueStack.count = base;
  ArgFrame frame{};
  frame.cursor = 0;
  frame.count = count;
  frame.base = base;
  frame.index = static_cast<uint16_t>(index);
  frame.value = token.value;
  row.exec(&frame);
  std::swap(ValueStack, c.operands);
  ExecStatus = status;
  ArgCursor = cursor;
}

void emit(const CommandRecord& row, const ScriptOp& token, int base, int n) {
  CompilerContext& c = *Active;
  // Entries below emittedMark are already in the op table. Those from the mark up are written now,
  // before the command that uses them. OpResult entries are left out, since they stand for values
  // that earlier ops produce at run time.
  if (c.emittedMark > c.operands.count) c.emittedMark = c.operands.count;
  for (int i = c.emittedMark < 0 ? 0 : c.emittedMark; i < c.operands.count; ++i)
    if (c.operands.entries[i].kind != OpResult) writeOp(c.operands.entries[i]);
  c.operands.count = base;
  c.emittedMark = base;
  if (!(row.flags & CmdNoOp)) {
    ScriptOp op = token;
    // The high byte takes the number of right-hand arguments: low flags 0x01 with n 2 give 0x0201.
    op.flags = static_cast<uint16_t>((op.flags & 0xFF) | (n << 8));
    writeOp(op);
  }
  // Placeholders, so that an enclosing operator counts these results among its operands.
  for (int r = 0; r < row.results; ++r) pushOperandStack(c.operands, SCRmakeOperand(OpResult, 0));
}

// Reduces the operator on top of the stack; false after a logged error.
bool reduceTop() {
  CompilerContext& c = *Active;
  const ScriptOp token = c.operators[c.operatorCount - 1];
  const int index = token.kind;
  const CommandRecord& row = CommandTable[index];
  // The height is the operand count from when the operator was pushed, so whatever lies above it
  // came after the operator. In "a + b" the height is 1 and the count 2, giving n 1; with one left
  // operand, base is 0.
  const int n = c.operands.count - c.operatorHeights[c.operatorCount - 1];
  const int left = row.leftOperands;
  // The count byte of an op holds at most 255 arguments.
  if (n < row.minArgs || (row.maxArgs != CmdAnyArgs && n > row.maxArgs) || n < 0 || n > 255) {
    logError("Invalid right param num.", false);
    return false;
  }
  const int base = c.operands.count - n - left;
  if (base < 0) {
    logError("Invalid left param num.", false);
    return false;
  }
  // Folding needs every operand still unwritten, hence the test against emittedMark: an operand
  // already in the op table cannot be taken back.
  bool foldable = !(row.flags & CmdNoFold) && row.exec != nullptr && base >= c.emittedMark;
  for (int i = base; i < c.operands.count && foldable; ++i)
    if (c.operands.entries[i].kind & 0x30) foldable = false;
  if (foldable) {
    c.operands.count = base;
    fold(row, index, token, base, n + left);
  } else {
    emit(row, token, base, n);
  }
  // Popped only on success. After an error the stacks stay as they are until recover() empties
  // them.
  --c.operatorCount;
  return true;
}

}  // namespace

int SCRpushToken(ScriptOp t) {
  CompilerContext& c = *Active;
  // Once a token has failed, the rest of the statement is ignored.
  if (c.tokenFailed) return 0;
  if (SCRisOperand(t)) {
    pushOperandStack(c.operands, t);
    return 1;
  }
  if (t.kind >= CommandCount) return 0;
  const CommandRecord& r = CommandTable[t.kind];
  // Reduces the stacked operators that bind at least as tightly as the new token, so equal
  // priorities group from the left unless the row has CmdRightAssoc: 7 - 2 - 1 is (7 - 2) - 1. An
  // opening token reduces nothing. A closing one reduces everything up to and including the
  // nearest opening operator.
  while (c.operatorCount > 0) {
    const CommandRecord& top = CommandTable[c.operators[c.operatorCount - 1].kind];
    if (r.priority != PrioClose) {
      if (r.priority == PrioOpen) break;
      if (top.priority < r.priority) break;
      if ((r.flags & CmdRightAssoc) && top.priority == r.priority) break;
    }
    // Noted before reduceTop pops the operator.
    const bool opening = top.priority == PrioOpen;
    if (!reduceTop()) return 0;
    if (r.priority == PrioClose && opening) break;
  }
  // A token without CmdPrecedence has done its work by reducing and is not stacked.
  if (!(r.flags & CmdPrecedence)) return 1;
  if (c.operands.count < r.leftOperands) {
    logError("Invalid left param num.", false);
    return 0;
  }
  if (r.priority == PrioStatementEnd) {
    // A statement end directly after the same op is not written twice, so empty statements add
    // nothing.
    const bool repeat = !c.ops.empty() && !SCRisOperand(c.ops.back()) && c.ops.back().kind == t.kind;
    if (!repeat) {
      ScriptOp op = t;
      // Clears the argument count byte, as a statement end takes none.
      op.flags &= 0xFF;
      writeOp(op);
      c.operatorCount = 0;
      c.operands.count = 0;
      c.emittedMark = 0;
    }
    return 1;
  }
  // A dropped operator would leave its operands to the next one unseen.
  if (c.operatorCount >= OperatorStackSize) {
    logError("Expression nested too deep.", false);
    return 0;
  }
  c.operators[c.operatorCount] = t;
  // reduceTop later subtracts this height to count the arguments.
  c.operatorHeights[c.operatorCount] = c.operands.count;
  ++c.operatorCount;
  return 1;
}

// ---- parse handlers ----

const char* SCRparseCommand(int index, const char* cursor) {
  SCRpushToken(commandToken(index));
  // A command without an argument list is closed at once; otherwise it would stay open and collect
  // the operands that follow.
  if (CommandTable[index].flags & CmdNoArgList) pushRole(6);
  return behindName(index, cursor);
}

namespace {

// One bit each. SCRcheckImage accepts exactly these values, so a new kind has to be added there as
// well.
constexpr uint16_t KindIf2 = 1, KindElse = 2, KindEndIf = 4, KindSwitch = 16, KindCase = 32, KindEndSwitch = 64;

const char* parseBlockOpen(int index, const char* cursor, uint16_t kind) {
  SCRpushToken(commandToken(index));
  pushOperand(blockCountOperand());
  // Raised before the entry is made, while a closing word lowers it after its own entry. An
  // outermost If2 and its Else and EndIf therefore all carry depth 1.
  ++Active->blockDepth;
  // The entry sits before the statement: nothing of it is written yet.
  appendBlock(kind);
  // The line offset lets SCRcompile show the opening line if the block is never closed.
  Active->openBlocks.push_back(OpenBlock{kind, false, Active->lineStart});
  return behindName(index, cursor);
}

// A block word must belong to the innermost open block: the machine finds
// its targets by kind and depth in the block table, so a stray word would
// send another block's jumps into it.
bool blockWordFits(uint16_t kind) {
  const std::vector<OpenBlock>& open = Active->openBlocks;
  const OpenBlock* b = open.empty() ? nullptr : &open.back();
  const char* error = nullptr;
  switch (kind) {
    case KindElse:
      if (!b || b->kind != KindIf2) error = "Else without If2.";
      else if (b->hasElse) error = "Else repeated in If2.";  // the second else-part could never run
      break;
    case KindEndIf:
      if (!b || b->kind != KindIf2) error = "EndIf without If2.";
      break;
    case KindCase:
      if (!b || b->kind != KindSwitch) error = "Case without Switch.";
      break;
    case KindEndSwitch:
      if (!b || b->kind != KindSwitch) error = "EndSwitch without Switch.";
      break;
    default: break;
  }
  if (error) logError(error, true);
  return error == nullptr;
}

const char* parseBlockWord(int index, const char* cursor, uint16_t kind, bool closes) {
  // The error has set tokenFailed, so the cursor returned here only has to be valid; scanLine
  // drops the line.
  if (!blockWordFits(kind)) return behindName(index, cursor);
  SCRpushToken(commandToken(index));
  pushOperand(blockCountOperand());
  // The word's statement is completed before its entry is made, so the position lies behind the
  // word's op and not in front of it as for a block's opening.
  pushRole(6);
  pushRole(3);
  appendBlock(kind);
  if (kind == KindElse) Active->openBlocks.back().hasElse = true;
  if (closes) {
    --Active->blockDepth;
    Active->openBlocks.pop_back();
  }
  return behindName(index, cursor);
}

// Adds no block entry of its own. The operand is the number of entries so far, which is where the
// entries of the code that follows begin.
const char* parseLoopExit(int index, const char* cursor) {
  SCRpushToken(commandToken(index));
  pushOperand(blockCountOperand());
  pushRole(6);
  pushRole(3);
  return behindName(index, cursor);
}

}  // namespace

const char* SCRparseIf2(int index, const char* cursor) { return parseBlockOpen(index, cursor, KindIf2); }
const char* SCRparseSwitch(int index, const char* cursor) { return parseBlockOpen(index, cursor, KindSwitch); }
const char* SCRparseElse(int index, const char* cursor) { return parseBlockWord(index, cursor, KindElse, false); }
const char* SCRparseEndIf(int index, const char* cursor) { return parseBlockWord(index, cursor, KindEndIf, true); }
const char* SCRparseEndSwitch(int index, const char* cursor) {
  return parseBlockWord(index, cursor, KindEndSwitch, true);
}

const char* SCRparseCase(int index, const char* cursor) {
  if (!blockWordFits(KindCase)) return behindName(index, cursor);
  // A case never falls into the next: an implicit Break with the same index.
  const ScriptOp count = blockCountOperand();
  SCRpushToken(commandToken(roleIndex(19)));
  pushOperand(count);
  pushRole(6);
  pushRole(3);
  SCRpushToken(commandToken(index));
  pushOperand(count);
  // The Break is already written and the Case is not, so the position is that of the Case itself.
  // Its arguments are still to come, so the statement is left open.
  appendBlock(KindCase);
  return behindName(index, cursor);
}

const char* SCRparseContinue(int index, const char* cursor) { return parseLoopExit(index, cursor); }
const char* SCRparseBreak(int index, const char* cursor) { return parseLoopExit(index, cursor); }

// ---- the scanner ----

namespace {

// The row tells whether operands may follow. Inside text, a command with neither operands nor an
// argument list goes straight back to the start of a text line.
uint32_t stateAfter(int index, uint32_t state) {
  const CommandRecord& row = CommandTable[index];
  if (state & StatementStates) return row.maxArgs != 0 ? StOperandExpected : StAfterOperand;
  // A closed message block leaves the text states whatever the row says.
  if (index == roleIndex(2)) return StStatementStart;
  if (row.flags & CmdNoArgList) return row.maxArgs != 0 ? StTextArgOperandExpected : StTextLineStart;
  return row.maxArgs != 0 ? StTextArgOperandExpected : StTextArgAfterOperand;
}

void poolByte(char c) { Active->pool.push_back(c); }

// Copies one character of text into the pool; returns the cursor behind it.
// A lead byte takes its trail byte along, and "#" the byte after it, but
// never the line's terminator.
const char* copyTextChar(const char* p, const char* end) {
  const unsigned char ch = byteAt(p);
  // Taking "#" together with its next byte keeps that byte from being read as syntax: "#}" does
  // not close the message block.
  if ((SJISisLead(ch) || ch == '#') && p + 1 < end) {
    poolByte(p[0]);
    poolByte(p[1]);
    return p + 2;
  }
  poolByte(p[0]);
  return p + 1;
}

const char* scanString(const char* p, const char* end) {
  CompilerContext& c = *Active;
  // The offset is taken before any byte is added, so it points at the string's first character.
  const ScriptOp op = SCRmakeOperand(OpString, static_cast<uint32_t>(c.pool.size()), OpFlagPoolString);
  ++p;  // the opening quote
  while (p < end && *p != '"') {
    const unsigned char ch = byteAt(p);
    // Tested before the backslash, because a trail byte can have the same value, 0x5C. Read on its
    // own it would swallow the next character.
    if (SJISisLead(ch) && p + 1 < end) {
      poolByte(p[0]);
      poolByte(p[1]);
      p += 2;
    } else if (ch == '\\') {
      // A backslash as the line's last character is dropped and ends the string.
      if (p + 1 >= end) {
        ++p;
        break;
      }
      // Only "\n" is translated. Another character stands for itself, which is how a quote gets
      // into a string.
      poolByte(p[1] == 'n' ? '\n' : p[1]);
      p += 2;
    } else {
      poolByte(p[0]);
      ++p;
    }
  }
  poolByte(0);
  if (p < end && *p == '"') ++p;
  pushOperand(op);
  return p;
}

// An operand at the cursor: a string, a number or a #define name. Returns
// null when there is none.
const char* scanOperand(const char* p, const char* end, bool separator) {
  CompilerContext& c = *Active;
  const unsigned char ch = byteAt(p);
  if (ch == '"') {
    // The separator is pushed only once an operand has been recognised. Pushed earlier, it would
    // reduce operators even when the cursor turns out to be at an operator or another command.
    if (separator) pushRole(9);
    return scanString(p, end);
  }
  if (isDigit(ch)) {
    if (separator) pushRole(9);
    uint32_t v = 0;
    const char* q = NUMscan(p, end, &v);
    pushOperand(SCRmakeOperand(OpInt, v));
    return q;
  }
  const int n = SCRidentLength(p, end);
  int32_t v = 0;
  if (n > 0 && SCRfindDefine(&v, c.slot, p, end)) {
    if (separator) pushRole(9);
    // The name is replaced by its value, so it can be folded like a written number.
    pushOperand(SCRmakeOperand(OpInt, static_cast<uint32_t>(v)));
    return p + n;
  }
  return nullptr;
}

// At a statement end: every group of the statement is closed. The count
// starts afresh for the next statement either way.
bool statementClosed() {
  CompilerContext& c = *Active;
  const int open = c.closerCount;
  c.closerCount = 0;
  if (open == 0) return true;
  // Names the innermost group left open.
  logError(c.closers[open - 1] == ')' ? "Parenthesis not closed." : "Bracket not closed.", true);
  return false;
}

// A statement's "(" groups, value functions and "[" must each be closed
// before it ends, and a ")" or "]" must close one: the precedence stage alone
// would let a ")" close the statement command itself, or the statement end
// close an open group. False after a logged error.
bool bracketsFit(int index) {
  CompilerContext& c = *Active;
  const CommandRecord& row = CommandTable[index];
  const size_t n = std::strlen(row.name);
  // A statement command may have the opening priority too, but without "(" at the end of its name
  // it needs no closer and is not recorded.
  if (row.priority == PrioOpen && n > 0 && (row.name[n - 1] == '(' || row.role == 5)) {
    // Past the operator stack's depth the precedence stage refuses the token.
    if (c.closerCount < OperatorStackSize) c.closers[c.closerCount++] = row.role == 5 ? ']' : ')';
    return true;
  }
  if (row.role == 6 || row.role == 7) {
    const char want = row.role == 6 ? ')' : ']';
    // Only the innermost group may be closed: in "( [ )" the ")" meets a waiting "]" and is
    // reported as a bracket not closed.
    if (c.closerCount > 0 && c.closers[c.closerCount - 1] == want) {
      --c.closerCount;
      return true;
    }
    if (c.closerCount > 0)
      logError(c.closers[c.closerCount - 1] == ')' ? "Parenthesis not closed." : "Bracket not closed.", true);
    else
      logError(want == ')' ? "Parenthesis not opened." : "Bracket not opened.", true);
    return false;
  }
  return row.priority != PrioStatementEnd || statementClosed();
}

// Runs the parse handler of the command named at the cursor in this state.
const char* scanCommand(const char* p, const char* end) {
  CompilerContext& c = *Active;
  int index = -1;
  if (!SCRfindCommand(&index, c.state, p, end)) return nullptr;
  // Returns a cursor rather than null, since null would make scanLine log a second error for the
  // same character.
  if ((c.state & StatementStates) && !bracketsFit(index)) return p + 1;
  // Kept from before the handler runs, so that the next state follows from where the command was
  // found.
  const uint32_t before = c.state;
  const char* q = CommandTable[index].parse(index, p);
  c.state = stateAfter(index, before);
  return q ? q : p + 1;
}

void startText() {
  CompilerContext& c = *Active;
  SCRparseCommand(roleIndex(0), nullptr);
  // The text's bytes are added as they are scanned, so nothing else may go into the pool until
  // endText writes the terminator.
  pushOperand(SCRmakeOperand(OpString, static_cast<uint32_t>(c.pool.size()), OpFlagPoolString));
  c.state = StInText;
}

void endText() { poolByte(0); }

// The end of a line in the current state.
void lineEnd() {
  CompilerContext& c = *Active;
  switch (c.state) {
    case StAfterOperand:
    case StOperandExpected:
      // A statement ends with its line, even where an operand was expected; the argument count
      // check in reduceTop catches a missing one.
      if (statementClosed()) pushRole(3);
      c.state = StStatementStart;
      break;
    case StTextArgAfterOperand:
    case StTextArgOperandExpected: c.state = StTextLineStart; break;
    default: break;  // statement and text-line starts wait; open text joins the next line
  }
}

// Drops the statement under way after an error and moves to the next line.
void recover() {
  CompilerContext& c = *Active;
  // Without the terminator the abandoned text would run on into the next string in the pool.
  if (c.state == StInText) endText();
  c.operatorCount = 0;
  c.operands.count = 0;
  c.emittedMark = 0;
  c.messageBlock = false;
  c.closerCount = 0;
  // An error inside a message stays in text, so the lines that follow are not read as statements.
  c.state = (c.state & TextStates) ? StTextLineStart : StStatementStart;
  c.tokenFailed = false;
}

void scanLine() {
  CompilerContext& c = *Active;
  const char* p = c.line;
  const char* end = c.line + std::strlen(c.line);
  for (;;) {
    // After "{" the block's own operands run up to the first blank or the end of the line. There
    // the argument list is closed and text begins.
    if (c.messageBlock && (p >= end || isBlank(byteAt(p)))) {
      c.state = StTextLineStart;
      c.messageBlock = false;
      pushRole(6);
      if (c.tokenFailed) {
        recover();
        return;
      }
    }
    // Inside text a space belongs to the message, so it is not skipped.
    const int mask = c.state == StInText ? (BlankTab | BlankLineEnd | BlankComment)
                                         : (BlankSpace | BlankTab | BlankLineEnd | BlankComment);
    p = SCRskipBlank(p, end, mask);
    if (p >= end) {
      lineEnd();
      if (c.tokenFailed) recover();
      return;
    }
    const unsigned char ch = byteAt(p);
    const char* next = nullptr;
    switch (c.state) {
      case StStatementStart:
        if (ch == ':') {
          const char* name = p + 1;
          const int n = SCRidentLength(name, end);
          LabelEntry e{};
          e.name = static_cast<uint32_t>(c.pool.size());
          // The label marks the op that will be written next, so a jump to it continues with the
          // statement after it.
          e.position = static_cast<uint32_t>(c.ops.size() * sizeof(ScriptOp));
          c.labels.push_back(e);
          c.pool.insert(c.pool.end(), name, name + n);
          poolByte(0);
          return;  // the rest of the line is ignored
        }
        // Handled through the role, not by a name lookup. messageBlock then makes the next blank
        // end the operands.
        if (ch == '{') {
          const int open = roleIndex(1);
          next = CommandTable[open].parse(open, p);
          c.messageBlock = true;
          c.state = stateAfter(open, StStatementStart);
          break;
        }
        if (ch == '"' || isDigit(ch)) {
          logError("Invalid char.", true);
          break;
        }
        next = scanCommand(p, end);
        if (!next) logError("Undefined command.", true);
        break;
      case StAfterOperand:
      case StOperandExpected:
      case StTextArgAfterOperand:
      case StTextArgOperandExpected: {
        const bool text = c.state & (StTextArgAfterOperand | StTextArgOperandExpected);
        // An operand was just read, so another directly behind it needs a separator, which
        // scanOperand pushes.
        const bool after = c.state & (StAfterOperand | StTextArgAfterOperand);
        if (ch == ':' || ch == '{' || (c.state == StTextArgOperandExpected && (ch == ')' || ch == ';'))) {
          logError("Invalid char.", true);
          break;
        }
        if (c.state == StTextArgAfterOperand && (ch == ')' || ch == ';')) {
          pushRole(6);
          c.state = StTextLineStart;
          next = p + 1;
          break;
        }
        // Operands are tried first, so a #define name wins over a command of the same name.
        next = scanOperand(p, end, after);
        if (next) {
          c.state = text ? StTextArgAfterOperand : StAfterOperand;
          break;
        }
        next = scanCommand(p, end);
        if (!next) logError("Undefined command or macro.", true);
        break;
      }
      case StTextLineStart:
        if (ch == '\\') {
          next = scanCommand(p, end);
          if (next) break;
          startText();
          // When no command matches, the backslash is dropped and the next character is taken as
          // it is: "\}" puts a brace into the text.
          next = p + 1 < end ? copyTextChar(p + 1, end) : p + 1;
          break;
        }
        if (ch == '}') {
          pushRole(2);
          c.state = StStatementStart;
          next = p + 1;
          break;
        }
        startText();
        next = copyTextChar(p, end);
        break;
      case StInText:
        if (ch == '\\') {
          int index = -1;
          // Looked up once to decide whether the text ends here. scanCommand repeats the lookup,
          // and the state is still StInText so that it finds the same command.
          if (SCRfindCommand(&index, StInText, p, end)) {
            endText();
            pushRole(6);
            next = scanCommand(p, end);
            break;
          }
          next = p + 1 < end ? copyTextChar(p + 1, end) : p + 1;
          break;
        }
        if (ch == '}') {
          // The order matters: the string is terminated, then the text command closed, then the
          // block, then the statement.
          endText();
          pushRole(6);
          pushRole(2);
          pushRole(3);
          c.state = StStatementStart;
          next = p + 1;
          break;
        }
        next = copyTextChar(p, end);
        break;
      default:
        next = nullptr;
        logError("Invalid char.", true);
        break;
    }
    // The rest of the line is given up after an error, and scanning resumes with the next line.
    if (c.tokenFailed || !next) {
      recover();
      return;
    }
    p = next;
  }
}

}  // namespace

void SCRclearCompiler() {
  SCRresetCompiler();
  Compiler.source = Compiler.sourceEnd = Compiler.cursor = nullptr;
  Compiler.line[0] = 0;
  Compiler.lineKind = 0;
  Compiler.lineStart = 0;
  Compiler.state = StStatementStart;
  Compiler.slot = 0;
}

void SCRtermCompiler() { SCRresetCompiler(); }

// Empties the active context and asks for its buffers to be released. Source pointers, state and
// slot are not touched; SCRcompile sets them itself after calling this.
void SCRresetCompiler() {
  CompilerContext& c = *Active;
  c.pool.clear();
  c.pool.shrink_to_fit();
  c.labels.clear();
  c.labels.shrink_to_fit();
  c.blocks.clear();
  c.blocks.shrink_to_fit();
  c.ops.clear();
  c.ops.shrink_to_fit();
  c.blockDepth = 0;
  c.openBlocks.clear();
  c.openBlocks.shrink_to_fit();
  c.closerCount = 0;
  c.messageBlock = false;
  c.operatorCount = 0;
  c.operands.count = 0;
  c.emittedMark = 0;
  c.tokenFailed = false;
  c.errors = 0;
}

int SCRcompile(CompilerContext* context, int slot, const char* source, uint32_t size) {
  if (!context) return 0;
  CompilerContext* const previous = Active;
  Active = context;
  CompilerContext& c = *context;
  SCRresetCompiler();
  if (!source) size = 0;
  c.source = source;
  c.sourceEnd = source ? source + size : nullptr;
  c.cursor = source;
  c.slot = slot;
  c.state = StStatementStart;
  // Starting capacities from the source size; every buffer grows on demand.
  const size_t s = size;
  c.pool.reserve((s + 7) / 8 * 8);
  c.labels.reserve(s / 16 + 8);
  c.blocks.reserve(s / 16 + 8);
  c.ops.reserve(s / 2 + 8);
  for (;;) {
    // Finds the line's first character without moving the cursor. That offset becomes lineStart,
    // so errors and command ops point at the text and not at blanks before it.
    const char* start = source ? SCRskipBlank(c.cursor, c.sourceEnd, BlankSpace | BlankTab | BlankLineEnd | BlankComment)
                               : nullptr;
    int kind = -1;
    if (source) {
      c.cursor = SCRreadLine(c.cursor, c.sourceEnd, c.line, sizeof c.line, &kind, nullptr);
    } else {
      c.line[0] = 0;
      kind = LineEnd;
    }
    if (kind == -1) {
      // An over-long line: logged by the reader, fails the compile.
      ++c.errors;
      continue;
    }
    c.lineKind = kind;
    if (kind == LineEnd) {
      c.line[0] = 0;
      c.lineStart = source ? static_cast<uint32_t>(c.cursor - source) : 0;
      scanLine();  // closes an open statement
      break;
    }
    c.lineStart = static_cast<uint32_t>(start - source);
    if (kind == LineInclude) {
      logError("Invalid include exist.", true);
      // scanLine does not run for this line, so no recover() follows. Left set, the flag would
      // make the next line's tokens be refused.
      c.tokenFailed = false;
      continue;
    }
    // Definitions produce no ops; scanOperand looks their values up by slot.
    if (kind == LineIncdef || kind == LineDefine) continue;
    scanLine();
  }
  // At the end of the source a message still open is an error, just like the blocks left open
  // below.
  if ((c.state & TextStates) || c.messageBlock) logError("Message block not closed.", false);
  // Each block left open, shown by its opening line.
  for (const OpenBlock& b : c.openBlocks) {
    int lineKind = 0;
    c.line[0] = 0;
    if (source && b.lineStart < size)
      SCRreadLine(source + b.lineStart, c.sourceEnd, c.line, sizeof c.line, &lineKind, nullptr);
    // Prints the opening line that was just read again into c.line.
    logError("Block not closed.", true);
  }
  c.tokenFailed = false;
  while (c.pool.size() % 8) c.pool.push_back(0);
  const int ok = c.errors == 0 ? 1 : 0;
  // Restored only after the last logError, which counts its errors in the active context.
  Active = previous;
  return ok;
}
