// The command table: the whole vocabulary of the script language, one row per
// command index, read by the compiler (names, precedence, arity, folding) and
// by the machine (execution handlers).
#pragma once
#include <cstdint>

struct ArgFrame;
// Compile time: pushes the command's tokens; returns the cursor behind the name.
using ParseHandler = const char* (*)(int index, const char* cursor);
using ExecHandler = void (*)(ArgFrame* frame);

struct CommandRecord {
  const char* name;
  ParseHandler parse;
  ExecHandler exec;  // null for ")", "]", the second ";" and ","
  uint32_t flags;
  int32_t role;      // -1, or the syntax role 0-20
  uint32_t states;   // compiler states in which the name is recognised
  int32_t priority;
  int32_t leftOperands;
  int32_t minArgs;
  int32_t maxArgs;   // CmdAnyArgs: no limit
  int32_t results;
};

inline constexpr int CommandCount = 414;
inline constexpr int32_t CmdAnyArgs = 999;

// Row flags.
inline constexpr uint32_t CmdHasRole = 0x00000001;
inline constexpr uint32_t CmdPrecedence = 0x00000100;
inline constexpr uint32_t CmdNoFold = 0x00010000;
inline constexpr uint32_t CmdNoOp = 0x00020000;
inline constexpr uint32_t CmdRightAssoc = 0x01000000;
inline constexpr uint32_t CmdNoArgList = 0x02000000;

// Compiler states.
inline constexpr uint32_t StStatementStart = 0x00000001;
inline constexpr uint32_t StAfterOperand = 0x00000100;
inline constexpr uint32_t StOperandExpected = 0x00001000;
inline constexpr uint32_t StTextLineStart = 0x00010000;
inline constexpr uint32_t StInText = 0x00100000;
inline constexpr uint32_t StTextArgAfterOperand = 0x01000000;
inline constexpr uint32_t StTextArgOperandExpected = 0x10000000;

// Priorities of the non-operator tokens.
inline constexpr int32_t PrioSeparator = -996;
inline constexpr int32_t PrioOpen = -997;
inline constexpr int32_t PrioClose = -998;
inline constexpr int32_t PrioStatementEnd = -999;

inline constexpr int RoleCount = 21;

// The 414 rows and a closing row whose name is null.
extern CommandRecord CommandTable[CommandCount + 1];

// A handler of a module above the script machine for the row of that name
// (each name used here names exactly one row).
struct CommandHandlerRow {
  const char* name;
  ExecHandler exec;
};
// Puts each handler into the row of its name; returns how many names did not
// name exactly one row (0 when every row was found).
int SCRinstallHandlers(const CommandHandlerRow* rows, int count);

// Role number to command index, and the signature stamped on compiled files;
// both filled by SCRinitCompiler.
extern int32_t CommandRoleMap[RoleCount];
extern uint32_t CommandSignature;

// Hash over the rows' names and hashed fields (flags to results), mod 4014.
uint32_t SCRhashCommandTable(const CommandRecord* table, int rows);
// (hash << 16) + rows.
uint32_t SCRcommandSignature(const CommandRecord* table, int rows);
void SCRinitCompiler();

// Looks up the command whose name starts the text [text, end) in a state of
// `stateMask`: the longest row name that prefixes the token, compared ignoring
// case; the first row wins among equal lengths. 1 and *outIndex when found.
int SCRfindCommand(int* outIndex, uint32_t stateMask, const char* text, const char* end);
