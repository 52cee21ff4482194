// The compiler: op lists for the language's forms, the worked example's
// bytes, and the errors that fail a compile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script/command_table.h"
#include "script/compiled_image.h"
#include "support/compile_view.h"

namespace {

using Ops = std::vector<std::string>;

// The expected ops are text: an operand shows its kind and value, a command its name and the
// number of arguments to its right. A binary operator therefore shows 1, because its left operand
// is not counted, and "; 0" ends a statement.
struct OpCase {
  const char* what;
  std::string source;
  Ops ops;
};

TEST(CompilerTest, SourceToOps) {
  // Ops come in postfix order and constant parts are folded: 2 + 3 * 4 becomes the single operand
  // 14, but 2 + @5 * 4 keeps its operators because a register has no value at compile time. An
  // octal number stops at the first digit that does not fit, so 08 gives the two arguments 0 and
  // 8. Numbers keep their low 32 bits: 3000000000 - 4294967296 = -1294967296, and 0x1FFFFFFFF
  // becomes -1.
  const OpCase cases[] = {
      {"constant folds", "Wait 2 + 3 * 4\n", {"int 14", "Wait 1", "; 0"}},
      {"register operand stays postfix", "Wait 2 + @5 * 4\n",
       {"int 2", "ref 5", "int 4", "* 1", "+ 1", "Wait 1", "; 0"}},
      {"worked statement", "@7 = @5 + 2\n", {"ref 7", "ref 5", "int 2", "+ 1", "= 1", "; 0"}},
      {"bracketed register", "@100[5] = 1\n", {"ref 105", "int 1", "= 1", "; 0"}},
      {"local register", "@@3 = 1\n", {"local 3", "int 1", "= 1", "; 0"}},
      {"blank-separated arguments", "RegSet 100 1 2 3\n",
       {"int 100", "int 1", "int 2", "int 3", "RegSet 4", "; 0"}},
      {"08 is 0 then 8", "RegSet 100 08\n", {"int 100", "int 0", "int 8", "RegSet 3", "; 0"}},
      {"binary minus", "Wait 5 -3\n", {"int 2", "Wait 1", "; 0"}},
      {"comma arguments", "RegSet 1, 2,3\n", {"int 1", "int 2", "int 3", "RegSet 3", "; 0"}},
      {"division by zero folds to 0", "Wait 1/0\n", {"int 0", "Wait 1", "; 0"}},
      {"group", "Wait (1 + 2) * 3\n", {"int 9", "Wait 1", "; 0"}},
      {"value function folds", "Wait %BitSHL(1, 4)\n", {"int 16", "Wait 1", "; 0"}},
      {"value function with state stays", "Wait %Random(5)\n", {"int 5", "%Random( 1", "Wait 1", "; 0"}},
      {"argument-less value function", "Wait %MouseX\n", {"%MouseX 0", "Wait 1", "; 0"}},
      {"32-bit pattern", "RegSet 1 3000000000\n", {"int 1", "int -1294967296", "RegSet 2", "; 0"}},
      {"above 32 bits", "RegSet 1 0x1FFFFFFFF\n", {"int 1", "int -1", "RegSet 2", "; 0"}},
      {"hexadecimal and octal", "RegSet 0x10 010\n", {"int 16", "int 8", "RegSet 2", "; 0"}},
      {"string escapes", "DebugS \"A\\nB\\\"C\\q\"\n", {"str A\nB\"Cq", "DebugS 1", "; 0"}},
      {"string without closing quote", "DebugS \"AB\n", {"str AB", "DebugS 1", "; 0"}},
      {"lead byte ends a string", "DebugS \"A\x82\n", {"str A\x82", "DebugS 1", "; 0"}},
      {"message text", "{5\nAB\\nC\n}\n",
       {"int 5", "{ 1", "str AB", "MsgOut 1", "\\n 0", "str C", "MsgOut 1", "} 0", "; 0"}},
      {"text lines join, tabs and leading spaces drop, comments end lines", "{1\n  A\tB // note\nC#\\D\n}\n",
       {"int 1", "{ 1", "str AB C#\\D", "MsgOut 1", "} 0", "; 0"}},
      {"unknown backslash and doubled backslash", "{1\n\\qx\\\\y\n}\n",
       {"int 1", "{ 1", "str qx\\y", "MsgOut 1", "} 0", "; 0"}},
      {"text after the block argument", "{5 hi\n}\n", {"int 5", "{ 1", "str hi", "MsgOut 1", "} 0", "; 0"}},
      {"text command with arguments", "{1\n\\Face(2,3)X\n}\n",
       {"int 1", "{ 1", "int 2", "int 3", "\\Face( 2", "str X", "MsgOut 1", "} 0", "; 0"}},
      {"lead byte ends a text line", "{1\nA\x82\n}\n", {"int 1", "{ 1", "str A\x82", "MsgOut 1", "} 0", "; 0"}},
      {"close inside a text argument list", "{1\n\\Col(1}\nWait 1\n",
       {"int 1", "{ 1", "int 1", "\\Col( 1", "} 0", "int 1", "Wait 1", "; 0"}},
      {"define lines are skipped", "#define X 1\nWait 1\n", {"int 1", "Wait 1", "; 0"}},
      {"comment lines", "// only a comment\n  // another\nWait 1 // trailing\n", {"int 1", "Wait 1", "; 0"}},
      {"explicit statement end", "Wait 1;\n", {"int 1", "Wait 1", "; 0"}},
      {"statement without arguments", "Return\n", {"Return 0", "; 0"}},
      {"no final line end", "Wait 1", {"int 1", "Wait 1", "; 0"}},
      {"command names ignore case", "wAIT 1\n", {"int 1", "Wait 1", "; 0"}},
  };
  for (const auto& c : cases) {
    CompileView v = TESTcompile(c.source);
    // Non-fatal checks let the remaining rows run after a mismatch, and the row's name tells which
    // one failed.
    EXPECT_TRUE(v.ok) << c.what;
    EXPECT_EQ(v.ops, c.ops) << c.what;
  }
}

// A Case first emits a Break for the section before it, even when it is the first Case. The
// Break's operand is the index of the next block entry, here that of the Case itself; the Case
// then carries its own index and its value. EndSwitch gets no Break in front.
TEST(CompilerTest, CaseBlocksAndImplicitBreaks) {
  CompileView v = TESTcompile("Switch @1\nCase 1\nWait 1\nCase 2\nEndSwitch\n");
  ASSERT_TRUE(v.ok);
  EXPECT_EQ(v.ops, (Ops{"int 0", "ref 1", "Switch 2", "; 0",                //
                        "int 1", "Break 1", "; 0", "int 1", "int 1", "Case 2", "; 0",  //
                        "int 1", "Wait 1", "; 0",                              //
                        "int 2", "Break 1", "; 0", "int 2", "int 2", "Case 2", "; 0",  //
                        "int 3", "EndSwitch 1", "; 0"}));
  const auto& b = v.context->blocks;
  ASSERT_EQ(b.size(), 4u);
  // Each entry is depth, kind and byte position, at 8 bytes an op. Switch and Case point at their
  // own first op, so the first Case has 7 * 8, behind the Break statement. EndSwitch points behind
  // its statement, at op 24, which is the end of the code.
  const BlockEntry want[] = {{1, 16, 0}, {1, 32, 7 * 8}, {1, 32, 17 * 8}, {1, 64, 24 * 8}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(b[i].depth, want[i].depth) << i;
    EXPECT_EQ(b[i].kind, want[i].kind) << i;
    EXPECT_EQ(b[i].position, want[i].position) << i;
  }
}

// The first operand of a block word is its index in the block table. Continue adds no entry of its
// own and carries the index of the next one: it stands after entries 0 to 3 and gets 4, the outer
// EndIf, from which a search for the enclosing block can start.
TEST(CompilerTest, IfBlocksNestWithDepths) {
  CompileView v = TESTcompile("If2 @1\nIf2 @2 == 3\nElse\nEndIf\nContinue\nEndIf\n");
  ASSERT_TRUE(v.ok);
  EXPECT_EQ(v.ops, (Ops{"int 0", "ref 1", "If2 2", "; 0",                //
                        "int 1", "ref 2", "int 3", "== 1", "If2 2", "; 0",  //
                        "int 2", "Else 1", "; 0",                          //
                        "int 3", "EndIf 1", "; 0",                         //
                        "int 4", "Continue 1", "; 0",                      //
                        "int 4", "EndIf 1", "; 0"}));
  const auto& b = v.context->blocks;
  ASSERT_EQ(b.size(), 5u);
  // If2 records where its statement begins, while Else and EndIf record the op behind theirs. The
  // inner If2 begins at op 4, its Else statement fills ops 10 to 12 and so records 13 * 8, and the
  // inner EndIf records 16 * 8.
  const BlockEntry want[] = {{1, 1, 0}, {2, 1, 4 * 8}, {2, 2, 13 * 8}, {2, 4, 16 * 8}, {1, 4, 22 * 8}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(b[i].depth, want[i].depth) << i;
    EXPECT_EQ(b[i].kind, want[i].kind) << i;
    EXPECT_EQ(b[i].position, want[i].position) << i;
  }
}

// A label emits no op; it takes the byte offset of whatever op comes next. Two labels in a row
// share offset 0, and the one after the three ops of "Wait 1" gets 24, with no line end needed
// behind it.
TEST(CompilerTest, LabelsTakeTheNextOpPosition) {
  CompileView v = TESTcompile(":a\n:b\nWait 1\n:end");
  ASSERT_TRUE(v.ok);
  const auto& l = v.context->labels;
  ASSERT_EQ(l.size(), 3u);
  // A label's name is an offset into the pool, where names are stored with a closing zero and can
  // be read as C strings.
  EXPECT_EQ(std::string(v.context->pool.data() + l[0].name), "a");
  EXPECT_EQ(std::string(v.context->pool.data() + l[2].name), "end");
  EXPECT_EQ(l[0].position, 0u);
  EXPECT_EQ(l[1].position, 0u);
  EXPECT_EQ(l[2].position, 3u * 8);  // at the very end of the code
  EXPECT_EQ(v.context->pool.size() % 8, 0u);

  // Labels alone make a valid script with no ops at all.
  CompileView only = TESTcompile(":x\n:y\n");
  ASSERT_TRUE(only.ok);
  EXPECT_TRUE(only.ops.empty());
  EXPECT_EQ(only.context->labels.size(), 2u);
}

// Part of the module source in the example: line starts 0, 7, 19 and 26.
TEST(CompilerTest, WorkedExampleBytes) {
  // A command op stores the offset of its source line in its second word, where an operand stores
  // its value. The lines are 7, 12 and 7 bytes long up to the Jump, so Wait carries 19 and Jump
  // 26.
  const std::string source = ":start\n@7 = @5 + 2\nWait 1\nJump \"start\"\n";
  CompileView v = TESTcompile(source);
  ASSERT_TRUE(v.ok);
  uint32_t size = 0;
  uint8_t* image = SCRbuildImage(*v.context, &size);
  ASSERT_NE(image, nullptr);
  std::vector<uint8_t> got(image, image + size);
  std::free(image);
  std::vector<uint8_t> want = {
      0x5A, 0x4A, 0x51, 0x31, 0x9E, 0x01, 0x4A, 0x03, 0x28, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00,  //
      0x38, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
      0x48, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x73, 0x74, 0x61, 0x72, 0x74, 0x00, 0x73, 0x74,  //
      0x61, 0x72, 0x74, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x80, 0x07, 0x00, 0x00, 0x00,  //
      0x00, 0x00, 0x10, 0x80, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x02, 0x00, 0x00, 0x00,  //
      0x08, 0x01, 0x13, 0x00, 0x07, 0x00, 0x00, 0x00, 0x08, 0x01, 0x22, 0x00, 0x07, 0x00, 0x00, 0x00,  //
      0x08, 0x00, 0x03, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00,  //
      0x08, 0x01, 0x7A, 0x00, 0x13, 0x00, 0x00, 0x00, 0x08, 0x00, 0x03, 0x00, 0x13, 0x00, 0x00, 0x00,  //
      0x01, 0x00, 0x02, 0x80, 0x06, 0x00, 0x00, 0x00, 0x08, 0x01, 0x6C, 0x00, 0x1A, 0x00, 0x00, 0x00,  //
      0x08, 0x00, 0x03, 0x00, 0x1A, 0x00, 0x00, 0x00};
  // Header 40, pool 16, one label 16, no blocks and twelve ops of 8 bytes each: 40 + 16 + 16 + 96
  // = 168. The check also keeps the memcpy below inside the vector.
  ASSERT_EQ(want.size(), 168u);
  // The example shows the signature of the rows as written; the file carries the table's own.
  std::memcpy(&want[4], &CommandSignature, 4);
  EXPECT_EQ(got, want);
  EXPECT_EQ(SCRcheckImage(got.data(), size), 1);
}

// The message is compared with the first log entry in full, including the line ends and, for most
// errors, the source line in brackets.
struct ErrorCase {
  const char* what;
  std::string source;
  std::string message;
};

// Longer than the compiler's line buffer takes; the expected message has no source line in
// brackets.
const std::string longLine(9000, 'x');

TEST(CompilerTest, ErrorsFailTheCompile) {
  // After an explicit ";" the line takes no second statement, so the second Wait is reported as an
  // unknown name. "0x" without digits is read as the number 0 followed by the name x. Where an
  // argument count is wrong the message carries no source line.
  const ErrorCase cases[] = {
      {"include", "#include \"x.zjs\"\nWait 1\n", "Script Compile Error:Invalid include exist.\n[#include \"x.zjs\"]\n"},
      {"digit at statement start", "5\n", "Script Compile Error:Invalid char.\n[5]\n"},
      {"label after an operand", "Wait 1 :x\n", "Script Compile Error:Invalid char.\n[Wait 1 :x]\n"},
      {"undefined command", "Wiat 1\n", "Script Compile Error:Undefined command.\n[Wiat 1]\n"},
      {"unknown name after an operand", "Wait 1 foo\n", "Script Compile Error:Undefined command or macro.\n[Wait 1 foo]\n"},
      {"0x alone is 0 and a name", "Wait 0x\n", "Script Compile Error:Undefined command or macro.\n[Wait 0x]\n"},
      {"second statement on a line", "Wait 1; Wait 2\n",
       "Script Compile Error:Undefined command or macro.\n[Wait 1; Wait 2]\n"},
      {"too few arguments", "Wait\n", "Script Compile Error:Invalid right param num.\n"},
      {"line ends after an operator", "Wait 1 +\n", "Script Compile Error:Invalid right param num.\n"},
      {"block open followed by a blank", "{ text\n}\n", "Script Compile Error:Invalid right param num.\n"},
      {"missing left operand", "Wait 1;+2\n", "Script Compile Error:Invalid left param num.\n"},
      {"over-long line", longLine + "\nWait 1\n", "Line Buffer Overflow.\n"},
      {"message block left open", "{1\nText\n", "Script Compile Error:Message block not closed.\n"},
  };
  for (const auto& c : cases) {
    CompileView v = TESTcompile(c.source);
    EXPECT_FALSE(v.ok) << c.what;
    // Fatal on purpose, because the next line reads the first entry.
    ASSERT_FALSE(v.log.empty()) << c.what;
    EXPECT_EQ(v.log[0], c.message) << c.what;
  }
}

// Blocks and brackets must balance: a stray block word would send the block
// commands' searches into another block, an open block would run its body.
TEST(CompilerTest, UnbalancedBlocksAndBracketsFailTheCompile) {
  // A closing word is matched against the innermost open block only, which is why a Case inside an
  // If2 is refused although a Switch surrounds it. In "If2 1, If2 @1, EndIf" the EndIf closes the
  // inner block, so the outer line is the one reported. The quoted line loses its leading blanks
  // but keeps a trailing comment.
  const ErrorCase cases[] = {
      {"If2 without EndIf", "If2 0\nWait 1\n", "Script Compile Error:Block not closed.\n[If2 0]\n"},
      {"Switch without EndSwitch", "  Switch 1 // open\nCase 1\n",
       "Script Compile Error:Block not closed.\n[Switch 1 // open]\n"},
      {"inner block left open", "If2 1\nIf2 @1\nEndIf\n", "Script Compile Error:Block not closed.\n[If2 1]\n"},
      {"lone EndIf", "Wait 1\nEndIf\n", "Script Compile Error:EndIf without If2.\n[EndIf]\n"},
      {"lone Else", "Else\n", "Script Compile Error:Else without If2.\n[Else]\n"},
      {"second Else", "If2 1\nElse\nElse\nEndIf\n", "Script Compile Error:Else repeated in If2.\n[Else]\n"},
      {"lone Case", "Case 1\n", "Script Compile Error:Case without Switch.\n[Case 1]\n"},
      {"Case in an If2 of a Switch", "Switch 1\nIf2 1\nCase 1\nEndIf\nEndSwitch\n",
       "Script Compile Error:Case without Switch.\n[Case 1]\n"},
      {"lone EndSwitch", "EndSwitch\n", "Script Compile Error:EndSwitch without Switch.\n[EndSwitch]\n"},
      {"EndIf closing a Switch", "Switch 1\nEndIf\n", "Script Compile Error:EndIf without If2.\n[EndIf]\n"},
      {"Else in a Switch", "Switch 1\nElse\nEndSwitch\n", "Script Compile Error:Else without If2.\n[Else]\n"},
      {"EndSwitch closing an If2", "If2 1\nEndSwitch\n",
       "Script Compile Error:EndSwitch without Switch.\n[EndSwitch]\n"},
      {"group left open", "Wait (1\n", "Script Compile Error:Parenthesis not closed.\n[Wait (1]\n"},
      {"group open at an explicit end", "Wait (1;\n",
       "Script Compile Error:Parenthesis not closed.\n[Wait (1;]\n"},
      {"value function left open", "Wait %BitSHL(1, 2\n",
       "Script Compile Error:Parenthesis not closed.\n[Wait %BitSHL(1, 2]\n"},
      {"close without open", "Wait 1)\n", "Script Compile Error:Parenthesis not opened.\n[Wait 1)]\n"},
      {"one close too many", "Wait (1))\n", "Script Compile Error:Parenthesis not opened.\n[Wait (1))]\n"},
      {"bracket left open", "@100[5 = 1\n", "Script Compile Error:Bracket not closed.\n[@100[5 = 1]\n"},
      {"bracket closed by a parenthesis", "@100[(5] = 1\n",
       "Script Compile Error:Parenthesis not closed.\n[@100[(5] = 1]\n"},
      {"lone bracket close", "@100] = 1\n", "Script Compile Error:Bracket not opened.\n[@100] = 1]\n"},
  };
  for (const auto& c : cases) {
    CompileView v = TESTcompile(c.source);
    EXPECT_FALSE(v.ok) << c.what;
    ASSERT_FALSE(v.log.empty()) << c.what;
    EXPECT_EQ(v.log[0], c.message) << c.what;
  }
  // Groups nest as deep as the operator stack holds (the statement command
  // is its first entry), and no deeper.
  const std::string deep = std::string(OperatorStackSize - 1, '(') + "1" + std::string(OperatorStackSize - 1, ')');
  // The text holds OperatorStackSize - 1 groups, which together with Wait fill the stack exactly.
  // Groups leave no ops behind, so the result equals that of "Wait 1".
  CompileView fits = TESTcompile("Wait " + deep + "\n");
  EXPECT_TRUE(fits.ok);
  EXPECT_EQ(fits.ops, (Ops{"int 1", "Wait 1", "; 0"}));
  // One more group needs one entry too many. The whole log is compared, so the groups left
  // unclosed by the stop must add no second message.
  CompileView tooDeep = TESTcompile("Wait (" + deep + ")\n");
  EXPECT_FALSE(tooDeep.ok);
  EXPECT_EQ(tooDeep.log, std::vector<std::string>{"Script Compile Error:Expression nested too deep.\n"});
  // Each open block is named, outermost first.
  CompileView two = TESTcompile("If2 1\nSwitch 2\n");
  EXPECT_EQ(two.log, (std::vector<std::string>{"Script Compile Error:Block not closed.\n[If2 1]\n",
                                               "Script Compile Error:Block not closed.\n[Switch 2]\n"}));
}

TEST(CompilerTest, BalancedBlocksAndBracketsCompile) {
  // Mixes nesting, Else and Case around inner blocks, groups inside argument lists and registers
  // with a computed index. Success here also means an empty log, so a message without a failed
  // compile would show up too.
  const char* const sources[] = {
      "If2 1\nIf2 0\nElse\nSwitch 2\nCase 2\nIf2 1\nContinue\nEndIf\nCase 3\nBreak\nEndSwitch\nEndIf\nElse\nEndIf\n",
      "Switch 1\nEndSwitch\nIf2 1\nEndIf\n",
      "Break\nContinue\n",  // outside any block they do nothing, as the machine defines
      "Wait ((1 + 2) * %BitSHL(1, (2)))\n@100[@1 + (2)] = %Random(3)\nWait(1)\n",
      "{1\n\\Face(1,2)text\n\\Col(1}\n",  // text-command argument lists keep their own rules
  };
  for (const char* source : sources) {
    CompileView v = TESTcompile(source);
    EXPECT_TRUE(v.ok) << source;
    EXPECT_TRUE(v.log.empty()) << source << (v.log.empty() ? "" : v.log[0]);
  }
  // The sample game's scripts.
  int compiled = 0;
  const std::filesystem::path folder = std::filesystem::path(QARN_SOURCE_DIR) / "sample" / "Script";
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().extension() != ".zjs") continue;
    // Binary mode hands the compiler the bytes as stored, with line ends and double-byte text
    // untouched.
    std::ifstream in(e.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CompileView v = TESTcompile(text);
    // A failed compile may have logged nothing, so the first entry is read only when there is one.
    EXPECT_TRUE(v.ok) << e.path() << (v.log.empty() ? "" : v.log[0]);
    ++compiled;
  }
  // Without this the test would pass on a folder that holds no script.
  EXPECT_GT(compiled, 0);
}

// An error drops the ops of its own statement and compiling goes on with the next line, so one run
// reports both bad lines. The result still counts as failed, although ops for the good lines are
// there.
TEST(CompilerTest, OneErrorDoesNotCascade) {
  CompileView v = TESTcompile("Wiat 1\nWait 1\nWait 1 foo\nWait 2\n");
  EXPECT_FALSE(v.ok);
  EXPECT_EQ(v.log, (std::vector<std::string>{"Script Compile Error:Undefined command.\n[Wiat 1]\n",
                                             "Script Compile Error:Undefined command or macro.\n[Wait 1 foo]\n"}));
  // Only the good statements remain.
  EXPECT_EQ(v.ops, (Ops{"int 1", "Wait 1", "; 0", "int 2", "Wait 1", "; 0"}));
}

TEST(CompilerTest, LeadByteAtTheEndOfTheSource) {
  // The sanitizer passes check that no scan steps past the source.
  CompileView s = TESTcompile("DebugS \"\x82");
  EXPECT_TRUE(s.ok);
  EXPECT_EQ(s.ops, (Ops{"str \x82", "DebugS 1", "; 0"}));
  EXPECT_FALSE(TESTcompile("{1\n\x82").ok);  // the block stays open
  EXPECT_FALSE(TESTcompile("\x82").ok);
}

TEST(CompilerTest, FoldingLeavesTheMachineAlone) {
  // Folding 2 * 3 computes a value while compiling, and a compile can happen while scripts are in
  // progress. The stack is given three entries and a yield status first, so anything the compiler
  // leaves behind or resets becomes visible.
  ValueStack.count = 3;
  ValueStack.entries[0] = SCRmakeOperand(OpInt, 77);
  ExecStatus = ExecYield;
  CompileView v = TESTcompile("Wait 2 * 3\n");
  EXPECT_TRUE(v.ok);
  EXPECT_EQ(ValueStack.count, 3);
  EXPECT_EQ(ValueStack.entries[0].value, 77u);
  EXPECT_EQ(ExecStatus, ExecYield);
  // The stack and the status are globals, so they are put back for the tests that follow.
  ValueStack.count = 0;
  ExecStatus = 0;
}

}  // namespace
