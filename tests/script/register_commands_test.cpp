// Register commands as scripts run through the harness.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shared/clock.h"
#include "shared/registers.h"
#include "support/script_harness.h"

namespace {

// Unpacks n bytes from consecutive registers, lowest byte first, so 0x64636261 reads as "abcd".
// Zero bytes are kept, which lets a caller compare UTF-16 text or the bytes behind a terminator.
std::string regBytes(const ScriptRunResult& r, int reg, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    // i / 4 picks the register and i % 4 the byte in it: for i = 5 from register 200 that is
    // register 201 shifted right by 8.
    const uint32_t v = static_cast<uint32_t>(r.reg(reg + static_cast<int>(i / 4)));
    s.push_back(static_cast<char>((v >> (8 * (i % 4))) & 0xFF));
  }
  return s;
}

// Collects bytes until the first zero byte. The register bound ends the scan when text runs to the
// end of the register file without a terminator.
std::string regText(const ScriptRunResult& r, int reg) {
  std::string s;
  for (size_t i = 0; reg + static_cast<int>(i / 4) < RegisterCount; ++i) {
    const char c = regBytes(r, reg + static_cast<int>(i / 4), 4)[i % 4];
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

// Wraps the lines as the main script and runs them with default options. The extra sources are
// copied first, so an entry named _system.zjs among them would be replaced.
ScriptRunResult runLines(const std::string& lines, const ScriptSources& extra = {}) {
  ScriptSources s = extra;
  // The idle loop keeps the main task alive after the tested lines. Without it the script would
  // run out of code and endFrame would hold a frame number instead of -1.
  s["_system.zjs"] = ":main\n" + lines + "\n:idle\nWait 1000\nJump \"idle\"\n";
  return TESTrunScripts(s, {});
}

// One script and the text expected from register reg on. The comparison ends at the first zero
// byte, so what a command leaves behind its terminator is not checked here.
struct TextCase {
  const char* name;
  std::string lines;
  int reg;
  std::string text;
};

// Runs each case as a script of its own. Cases that first store "old" tell a command that writes
// an empty string from one that leaves its target alone: RegSetPath empties it for 0x400 but keeps
// it for 0x401.
TEST(RegisterCommandsTest, TextResults) {
  // The target of 600 registers holds 2400 bytes, more than the 2000 of this format, so the cut to
  // 1023 characters comes from RegPrintf itself and not from the target size.
  const std::string longFormat(2000, 'x');
  // A target of n registers holds 4n bytes with the terminator, so 2 registers keep 7 bytes of
  // text. Where that cut would leave only the first half of a two-byte character, the half is
  // dropped too and 6 bytes stay. RegStrCut instead passes over a character that does not fit and
  // goes on: with 3 bytes of room, "ab", a pair and "c" give "abc". In radix 36, 71 is 1 * 36 +
  // 35, hence "1z". The unterminated string at 4990 yields 10 registers of 4 bytes, so 40
  // characters.
  const TextCase cases[] = {
      {"RegSetStr keeps 7 bytes in 2 registers", "RegSetStr 200, 2, \"abcdefghij\"", 200, "abcdefg"},
      {"RegSetStr drops a lead byte at the cut", "RegSetStr 200, 2, \"abcdef\x82\xa0\"", 200, "abcdef"},
      {"RegSetStr keeps a whole pair", "RegSetStr 200, 2, \"abcde\x82\xa0\"", 200, "abcde\x82\xa0"},
      {"RegSetNum width 5", "RegSetNum 200, 4, 0, 5, 10, 1, 42", 200, "   42"},
      {"RegSetNum width -5", "RegSetNum 200, 4, 0, -5, 10, 1, 42", 200, "00042"},
      {"RegSetNum full width", "RegSetNum 200, 4, 1, 0, 10, 1, 42", 200, "\x82\x53\x82\x51"},
      {"RegSetNum full width sign and space", "RegSetNum 200, 4, 1, 3, 10, 1, -5", 200, "\x81\x40\x81\x7c\x82\x54"},
      {"RegSetNum -1 radix 16", "RegSetNum 200, 4, 0, 0, 16, 1, -1", 200, "ffffffff"},
      {"RegSetNum -1 unsigned 10", "RegSetNum 200, 4, 0, 0, 10, 0, -1", 200, "4294967295"},
      {"RegSetNum -1 signed 10", "RegSetNum 200, 4, 0, 0, 10, 1, -1", 200, "-1"},
      {"RegSetNum radix 36", "RegSetNum 200, 4, 0, 0, 36, 0, 71", 200, "1z"},
      {"RegSetNum longer than the width", "RegSetNum 200, 4, 0, 2, 10, 1, 12345", 200, "12345"},
      {"RegSetNum radix 0", "RegSetStr 200, 4, \"old\"\nRegSetNum 200, 4, 0, 0, 0, 1, 42", 200, ""},
      {"RegSetNum radix 1", "RegSetStr 200, 4, \"old\"\nRegSetNum 200, 4, 0, 0, 1, 1, 42", 200, ""},
      {"RegSetNum radix 37", "RegSetStr 200, 4, \"old\"\nRegSetNum 200, 4, 0, 0, 37, 1, 42", 200, ""},
      {"RegPrintf", "RegPrintf 200, 8, \"%03d:%s\", 7, \"abc\"", 200, "007:abc"},
      {"RegPrintf flags and types", "@5 = 255\nRegPrintf 200, 16, \"[%-4d|%#x|%X|%c|%u|%5s|%.2s]\", 7, @5, 171, 65, -1, \"ab\", \"xyz\"",
       200, "[7   |0xff|AB|A|4294967295|   ab|xy]"},
      {"RegPrintf register strings", "RegSetStr 100, 4, \"reg\"\n@7 = 100\nRegPrintf 200, 8, \"%s-%s\", 100, @7", 200,
       "reg-reg"},
      {"RegPrintf percent and text", "RegPrintf 200, 8, \"a%%b%dc\", 5", 200, "a%b5c"},
      {"RegPrintf %n drops its piece", "RegPrintf 200, 8, \"a%n-x%d\", 5", 200, "a5"},
      {"RegPrintf missing argument", "RegPrintf 200, 8, \"%d,%d,%d\", 1, 2", 200, "1,2,"},
      {"RegPrintf wrong kind", "RegPrintf 200, 8, \"%d+%s\", \"t\", 9", 200, ""},
      {"RegPrintf 17 conversions", "RegPrintf 200, 32, \"%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d\", 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6",
       200, "1234567890123456"},
      {"RegPrintf unterminated register string", "RegFill 4990, 10, 0x41414141\nRegPrintf 200, 20, \"%s\", 4990", 200,
       std::string(40, 'A')},
      {"RegPrintf long format", "RegPrintf 200, 600, \"" + longFormat + "\"", 200, std::string(1023, 'x')},
      {"RegPrintf huge width", "RegPrintf 200, 600, \"%999999d\", 5", 200, std::string(1023, ' ')},
      {"RegStrCut 0x100", "RegSetStr 100, 4, \"\x82\xa0\x82\xa2\x82\xa4\"\nRegStrCut 200, 4, 100, 0x100, 1, 2", 200,
       "\x82\xa2\x82\xa4"},
      {"RegStrCut 0 splits pairs", "RegSetStr 100, 4, \"\x82\xa0\x82\xa2z\"\nRegStrCut 200, 4, 100, 0, 1, 3", 200,
       "\xa0\x82\xa2"},
      {"RegStrCut 1 whole characters", "RegSetStr 100, 4, \"\x82\xa0\x82\xa2z\"\nRegStrCut 200, 4, 100, 1, 1, 4", 200,
       "\x82\xa2z"},
      {"RegStrCut 2", "RegSetStr 100, 4, \"abcdef\"\nRegStrCut 200, 4, 100, 2, 2, 3", 200, "cde"},
      {"RegStrCut 0x200 lines", "RegSetStr 100, 8, \"one\\ntwo\\nthree\"\nRegStrCut 200, 8, 100, 0x200, 1, 2", 200,
       "twothree"},
      {"RegStrCut other mode", "RegSetStr 100, 4, \"abc\"\nRegSetStr 200, 4, \"old\"\nRegStrCut 200, 4, 100, 3, 0, 2", 200,
       ""},
      {"RegStrCut capacity skips what does not fit", "RegSetStr 100, 4, \"ab\x82\xa0" "c\"\nRegStrCut 200, 1, 100, 0x100, 0, 9",
       200, "abc"},
      {"RegStrEsc", "RegSetStr 200, 8, \"a\\\\b\\\\\"\nRegStrEsc 200", 200, "a\\\\b\\\\"},
      {"RegStrEsc keeps pairs", "RegSetStr 200, 8, \"\x83\\\\x\"\nRegStrEsc 200", 200, "\x83\\x"},
      {"RegSetPath current", "RegSetPath 200, 8, 0", 200, "Q:\\GAME"},
      {"RegSetPath program", "RegSetPath 200, 8, 0x1FF", 200, "Q:\\GAME"},
      {"RegSetPath module", "RegSetPath 200, 8, 0x300", 200, "Q:\\GAME"},
      {"RegSetPath alternate", "RegSetStr 200, 8, \"old\"\nRegSetPath 200, 8, 0x400", 200, ""},
      {"RegSetPath no folder", "RegSetStr 200, 8, \"old\"\nRegSetPath 200, 8, 0x401", 200, "old"},
      {"RegSetPath cut", "RegSetPath 200, 1, 0", 200, "Q:\\"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptRunResult r = runLines(c.lines);
    // Registers mean nothing if the script did not compile or start, so this leaves the whole test
    // and the later cases do not run.
    ASSERT_TRUE(r.started) << r.logText();
    // -1 means the main script was still idling when the run stopped, so no case may end the
    // program.
    EXPECT_EQ(r.endFrame, -1);
    EXPECT_EQ(regText(r, c.reg), c.text);
    EXPECT_TRUE(r.boxes.empty());
  }
}

// Expected values of consecutive registers from reg on. Starting one register before the target
// also shows that the neighbour is untouched, as in the RegFill case that begins at 99.
struct ValueCase {
  const char* name;
  std::string lines;
  int reg;
  std::vector<int32_t> values;
};

// Compares whole registers, which also covers what text cannot show: clipping at register 4999,
// operands outside the file and the arithmetic of RegCalc.
TEST(RegisterCommandsTest, ValueResults) {
  // RegCopy works upwards one register at a time, so an overlapping copy from 100 to 101 spreads
  // the 7; a copy that kept the source intact would give 7, 7, 8, 0. Counts are clipped at the
  // last register, even where dst + n does not fit an int. In RegCalc, 7 times the float 2.5 is
  // 17.5 and is stored in an integer register as 17. Unsigned, -2 is 0xFFFFFFFE and half of it
  // 0x7FFFFFFF. With 12 and 10 the bit codes 1 to 4 give or (14), and-not (4), and (8) and
  // exclusive or (6).
  const ValueCase cases[] = {
      {"RegSet", "RegSet 100, 1, 2, 3", 100, {1, 2, 3}},
      {"RegSet at the end", "RegSet 4998, 1, 2, 3", 4998, {1, 2}},
      {"RegFill", "RegFill 100, 3, 9", 99, {0, 9, 9, 9, 0}},
      {"RegFill n 0 and dst -1", "RegFill 100, 0, 9\nRegFill -1, 3, 9\nRegFill 5000, 3, 9", 99, {0, 0}},
      {"RegFill dst 4998 n 10", "RegFill 4998, 10, 9", 4997, {0, 9, 9}},
      {"RegCopy ascending", "@100 = 7\n@101 = 8\nRegCopy 101, 100, 3", 100, {7, 7, 7, 7}},
      {"RegCopy huge n", "@100 = 7\nRegCopy 4990, 100, 0x7FFFFFFF", 4989, {0, 7, 0}},
      {"RegCopy from outside", "@0 = 5\nRegCopy 100, -1, 2", 100, {0, 5}},
      {"RegStrLen", "RegSetStr 100, 4, \"abc\x82\xa0\"\nRegStrLen 200, 100\nRegStrLen 5000, 100\nRegStrLen 201, -1", 200,
       {5, 0}},
      {"RegStrLen at the end", "RegFill 4990, 10, 0x41414141\nRegStrLen 200, 4990", 200, {40}},
      {"RegCalc subtract immediate", "@100 = 10\nRegCalc 100, 5, 0x30011", 100, {5}},
      {"RegCalc work register", "RegCalc 2, 5, 0x1030010\nRegCalc 2, 5, 0x1030010\nRegCalc 100, 2, 0x10000", 100, {10}},
      {"RegCalc local register", "@@3 = 4\nRegCalc 3, 6, 0x2030012\nRegCalc 100, 3, 0x20000", 100, {24}},
      {"RegCalc float", "RegCalc 100, 3, 0x10030000\nRegCalc 100, 2, 0x10030010", 100, {0x40A00000}},
      {"RegCalc float into integer", "@100 = 7\n@101 = 0x40200000\nRegCalc 100, 101, 0x100012", 100, {17}},
      {"RegCalc float divide by zero", "RegCalc 100, 3, 0x10030000\nRegCalc 100, 0, 0x10030013", 100, {0}},
      {"RegCalc divide by zero", "@100 = 9\nRegCalc 100, 0, 0x30013\n@101 = 9\nRegCalc 101, 0, 0x30014", 100, {0, 0}},
      {"RegCalc INT_MIN / -1", "@100 = 0x80000000\nRegCalc 100, -1, 0x30013", 100, {0}},
      {"RegCalc unsigned divide", "@100 = -2\nRegCalc 100, 2, 0x30023", 100, {0x7FFFFFFF}},
      {"RegCalc bit codes", "@100 = 12\n@101 = 12\n@102 = 12\n@103 = 12\nRegCalc 100, 10, 0x30001\nRegCalc 101, 10, 0x30002\n"
                            "RegCalc 102, 10, 0x30003\nRegCalc 103, 10, 0x30004",
       100, {14, 4, 8, 6}},
      {"RegCalc sign and unknown", "@100 = 5\n@101 = 5\nRegCalc 100, -9, 0x30080\nRegCalc 101, 3, 0x30055", 100, {-1, 5}},
      {"RegCalc out of range", "@100 = 5\nRegCalc 5000, 1, 0x30000\nRegCalc 4, 1, 0x1030000\nRegCalc 64, 1, 0x2030000\n"
                               "RegCalc 100, 9, 0x10000",
       100, {0}},
      {"RegCalc immediate a", "RegCalc 100, 5, 0x3030000", 100, {0}},
      {"RegSetStr dst 4998 n 10", "RegSetStr 4998, 10, \"abcdefghijklmnop\"", 4998, {0x64636261, 0x00676665}},
      {"RegSetStr n 0 and dst -1", "@100 = 1\nRegSetStr 100, 0, \"abc\"\nRegSetStr -1, 4, \"abc\"", 100, {1}},
      {"RegStrEsc at the end", "RegFill 4990, 10, 0x5C5C5C5C\n@4999 = 0x5C\nRegStrEsc 4999", 4999, {0x5C5C}},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptRunResult r = runLines(c.lines);
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(r.endFrame, -1);
    // The offset i is printed on failure, since the trace names only the case and not the
    // register.
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(r.reg(c.reg + static_cast<int>(i)), c.values[i]) << i;
  }
}

TEST(RegisterCommandsTest, RegStrEscGrowsToItsWorkBuffer) {
  // 750 registers hold 3000 backslashes, and the zero in 1750 ends the string. Doubled they would
  // need 6000 bytes, more than the work buffer takes, so the result stops at 2047 pairs.
  ScriptRunResult r = runLines("RegFill 1000, 750, 0x5C5C5C5C\n@1750 = 0\nRegStrEsc 1000");
  ASSERT_TRUE(r.started) << r.logText();
  const std::string s = regText(r, 1000);
  EXPECT_EQ(s.size(), 4094u);  // whole doubled pairs within 4095 bytes
  EXPECT_EQ(s.find_first_not_of('\\'), std::string::npos);
}

// The top bit of the mode selects two bytes per character. "Q:\GAME" then takes 7 units and a
// terminator, 16 bytes in all, while 2 registers have room for 3 units and a terminator.
TEST(RegisterCommandsTest, RegSetPathUtf16) {
  ScriptRunResult r = runLines("RegSetPath 200, 8, 0x80000000\nRegSetPath 300, 2, 0x80000100");
  ASSERT_TRUE(r.started) << r.logText();
  // The length is passed explicitly because a string built from the bare literal would end at its
  // first zero byte.
  EXPECT_EQ(regBytes(r, 200, 16), std::string("Q\0:\0\\\0G\0A\0M\0E\0\0\0", 16));
  EXPECT_EQ(regBytes(r, 300, 8), std::string("Q\0:\0\\\0\0\0", 8));
}

// The sources are given under Dat/, while the script names them without the folder, and "short"
// even without its extension.
TEST(RegisterCommandsTest, RegLoad) {
  ScriptSources files = {{"Dat/table.dat", "ABCDEFGHIJ"}, {"Dat/short.dat", "hello"}};
  ScriptRunResult r = runLines(R"(RegLoad 100, 2, "table.dat"
@200 = 0x11111111
@201 = 0x11111111
@202 = 0x11111111
RegLoad 200, 3, "short"
@300 = 5
RegLoad 300, 2, "missing.dat"
RegLoad 4999, 5, "table.dat"
)",
                               files);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(regBytes(r, 100, 9), std::string("ABCDEFGH\0", 9));  // 4n bytes, no terminator added
  // The file has 5 bytes and the target 12. The 7 bytes behind the data keep the 0x11 pattern
  // stored before the load, so a short file is not padded with zeros.
  EXPECT_EQ(regBytes(r, 200, 12), std::string("hello\x11\x11\x11\x11\x11\x11\x11"));
  // A missing file leaves the target register as it was and only writes to the log.
  EXPECT_EQ(r.reg(300), 5);
  // Five registers are asked for but 4999 is the last one, so 4 bytes are loaded.
  EXPECT_EQ(regBytes(r, 4999, 4), "ABCD");
  bool logged = false;
  // One matching line is enough. rfind with position 0 tests only the start of the line, so the
  // message must begin with this prefix.
  for (const std::string& l : r.log)
    logged |= l.rfind("Data Load Error:[", 0) == 0 && l.find("missing") != std::string::npos;
  EXPECT_TRUE(logged) << r.logText();
}

// DebugT stores the time passed since the DebugT before it. The clock moves only between frames
// here, so the call after Wait sees 37 and the next one in the same frame sees 0. Register 5000
// lies outside the file and must not disturb the run.
TEST(RegisterCommandsTest, DebugTUnderTheVirtualClock) {
  ScriptRunOptions o;
  o.frames = 3;
  o.afterFrame = [](int f) {
    // Advancing after frame 0 puts the step between the first DebugT and the second, which Wait
    // holds back to a later frame.
    if (f == 0) HOSTclock().advance(37);
  };
  ScriptRunResult r = TESTrunScripts(
      {{"_system.zjs", ":main\nDebugT 100\nWait 1\nDebugT 101\nDebugT 102\nDebugT 5000\n:idle\nWait 1000\nJump \"idle\"\n"}},
      o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(101), 37);
  EXPECT_EQ(r.reg(102), 0);
}

}  // namespace
