/*
 * Pins down the script command table: row order, state masks, roles, the signature over the rows,
 * and the search that turns source text into a row index. Expected indices are written as
 * literals, so inserting or moving a row fails the checks for the rows it shifts. The role and
 * signature tests call SCRinitCompiler before reading what it builds. Changed rows are tried on
 * copies, which leaves the shared table as it was for the other tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/command_table.h"
#include "support/script_image.h"

namespace {

// Copies the CommandCount real rows and leaves out the closing row with the null name.
std::vector<CommandRecord> tableCopy() { return std::vector<CommandRecord>(CommandTable, CommandTable + CommandCount); }

TEST(CommandTable, RowsFamiliesAndAnchors) {
  EXPECT_EQ(CommandTable[CommandCount].name, nullptr);
  // An ASSERT, because the checks below read the first character of these names.
  for (int i = 0; i < CommandCount; ++i) ASSERT_NE(CommandTable[i].name, nullptr) << i;
  struct Family {
    int first, last;
    uint32_t states;
  };
  // Value functions, message-text commands and statements by their index ranges.
  const Family families[] = {{35, 51, 0x10001000}, {52, 101, 0x110000}, {102, 413, 0x1}};
  for (const Family& f : families)
    for (int i = f.first; i <= f.last; ++i) EXPECT_EQ(CommandTable[i].states, f.states) << CommandTable[i].name;
  for (int i = 35; i <= 51; ++i) EXPECT_EQ(CommandTable[i].name[0], '%');
  for (int i = 52; i <= 101; ++i) EXPECT_EQ(CommandTable[i].name[0], '\\');
  EXPECT_EQ(TESTcommand("If2"), 126);
  EXPECT_EQ(TESTcommand("IPageStart"), 363);
  EXPECT_EQ(TESTcommand("Jump"), 108);
  EXPECT_EQ(TESTcommand("Wait"), 122);
  EXPECT_EQ(TESTcommand("RegSet"), 317);
  EXPECT_EQ(TESTcommand("SLGPrmCtrl"), 413);
  EXPECT_EQ(CommandTable[TESTcommand("CMove")].maxArgs, 3);
}

TEST(CommandTable, RoleMapAndRoleFlag) {
  SCRinitCompiler();
  // Roles 0 to 9 are rows 0 to 9, then come 14 and 15, the run 126 to 133 beginning with If2, and
  // 363, IPageStart.
  const int expected[RoleCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 126, 127, 128, 129, 130, 131, 132, 133, 363};
  for (int r = 0; r < RoleCount; ++r) EXPECT_EQ(CommandRoleMap[r], expected[r]) << r;
  // Checked both ways: a row with a role must carry the flag, and a row without one must not.
  for (int i = 0; i < CommandCount; ++i)
    EXPECT_EQ((CommandTable[i].flags & CmdHasRole) != 0, CommandTable[i].role != -1) << CommandTable[i].name;
}

TEST(CommandTable, SignatureOfTheRowsAsWrittenAndAsBuilt) {
  std::vector<CommandRecord> rows = tableCopy();
  EXPECT_EQ(SCRhashCommandTable(rows.data(), CommandCount), 584u);
  SCRinitCompiler();
  // The high half is the hash, 0x0248 = 584, and the low half is 0x019E = 414, one more than the
  // last index, 413. With CMove changed below, only the high half moves, to 0x034A = 842.
  EXPECT_EQ(CommandSignature, 0x0248019Eu);
  // CMove as first written: 0-1 arguments.
  rows[TESTcommand("CMove")].maxArgs = 1;
  EXPECT_EQ(SCRhashCommandTable(rows.data(), CommandCount), 842u);
  EXPECT_EQ(SCRcommandSignature(rows.data(), CommandCount), 0x034A019Eu);

  // Each copy differs in one field of one row, so priority and minimum argument count are each
  // shown to reach the signature.
  std::vector<CommandRecord> prio = tableCopy();
  prio[16].priority = 13;  // "*"
  EXPECT_NE(SCRcommandSignature(prio.data(), CommandCount), CommandSignature);
  std::vector<CommandRecord> count = tableCopy();
  count[TESTcommand("Wait")].minArgs = 0;
  EXPECT_NE(SCRcommandSignature(count.data(), CommandCount), CommandSignature);
  EXPECT_NE(SCRcommandSignature(CommandTable, CommandCount - 1), CommandSignature);
}

// The state decides between equal spellings: "+" is row 10 before an operand and 19 after one. The
// longer name wins, as %Random2 over %Random and "==" over "=". Case is ignored, and no word end
// is needed, so "Waiting" finds Wait.
TEST(CommandTable, FindCommand) {
  struct Case {
    const char* text;
    uint32_t state;
    int index;  // -1: not found
  };
  const Case cases[] = {
      {"%Random2(5)", StOperandExpected, 42},
      {"%Random(5)", StOperandExpected, 41},
      {"jump L", StStatementStart, 108},
      {"JUMP", StStatementStart, 108},
      {"+1", StOperandExpected, 10},
      {"+1", StAfterOperand, 19},
      {";", StStatementStart, 3},
      {";", StTextArgAfterOperand, 8},
      {"\\msr", StInText, TESTcommand("\\msr")},
      {"\\ms", StInText, TESTcommand("\\ms")},
      {"If2 x", StStatementStart, 126},
      {"If x", StStatementStart, TESTcommand("If")},
      {"RegSetStr 1", StStatementStart, 318},
      {"RegSet 1", StStatementStart, 317},
      {"Waiting", StStatementStart, 122},
      {"Jump", StAfterOperand, -1},
      {"%MouseX", StStatementStart, -1},
      {"@@5", StStatementStart, 14},
      {"@5", StOperandExpected, 15},
      {"==", StAfterOperand, 27},
      {"=", StAfterOperand, 34},
      {"MsgOut", 0xFFFFFFFF, -1},
      {"", StStatementStart, -1},
      {"123", StStatementStart, -1},
  };
  for (const Case& c : cases) {
    int index = -1;
    const int found = SCRfindCommand(&index, c.state, c.text, c.text + std::strlen(c.text));
    // The index counts only when the search reports success, so whatever a failed search leaves in
    // it does not matter.
    EXPECT_EQ(found ? index : -1, c.index) << c.text;
  }
}

}  // namespace
