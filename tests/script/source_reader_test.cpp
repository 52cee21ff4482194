/*
 * Checks the lowest layer of script compilation: splitting source text into classified lines,
 * measuring names, skipping blanks, storing names in hash tables and normalising paths. The line
 * reader works as a cursor: each call takes the current position and returns the next one, and the
 * kind it reports for the last line ends the loop. Several tests use text in which a byte pair
 * ends in a backslash or is cut short, since such pairs must be treated as one character. The log
 * sink and the define table are global, so the tests that use them also release them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shared/debuglog.h"
#include "script/source_reader.h"

namespace {

std::vector<std::string> Logged;
void logSink(int, uint32_t, const std::string& text) { Logged.push_back(text); }

struct Line {
  std::string text;
  int kind;
};

// Reads lines until the end marker, which is kept as the last entry, so three lines of text give
// four entries.
std::vector<Line> readAll(const std::string& src) {
  std::vector<Line> out;
  const char* p = src.data();
  const char* end = p + src.size();
  char buf[LineBufferSize];
  // The bound ends the loop if the reader stops advancing and would otherwise return the same line
  // forever.
  for (int guard = 0; guard < 100; ++guard) {
    int kind = -1;
    p = SCRreadLine(p, end, buf, sizeof buf, &kind, nullptr);
    out.push_back({buf, kind});
    if (kind == LineEnd) break;
  }
  return out;
}

TEST(SourceReader, LineKinds) {
  struct Case {
    std::string src;
    std::string first;
    int kind;
  };
  const Case cases[] = {
      {"  // note\r\n\tJump L\r\n", "Jump L", LineOther},
      {"#include x.txt\n", "#include x.txt", LineInclude},
      {"#includex\n", "#includex", LineDirective},
      {"#DEFINE x 1\n", "#DEFINE x 1", LineDefine},
      {"#incdef\ty\n", "#incdef\ty", LineIncdef},
      {"#define", "#define", LineDirective},
      {":Label\n", ":Label", LineLabel},
      {"@5 = 1\n", "@5 = 1", LineRegister},
      {"{ win\n", "{ win", LineBlock},
      {"\n\n  \n", "", LineEnd},
      {"", "", LineEnd},
      {"A\x82\n", "A\x82", LineOther},          // a lone lead byte before the line end
      {std::string("Z\x81", 2), "Z\x81", LineOther},  // and at the end of the text
      {"X \x83\x5C Y\nQ", "X \x83\x5C Y", LineOther},
  };
  for (const Case& c : cases) {
    std::vector<Line> lines = readAll(c.src);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, c.first) << c.src;
    EXPECT_EQ(lines[0].kind, c.kind) << c.src;
  }
  // The empty line gives no entry, and a comment behind code stays in the text; only lines that
  // hold nothing but a comment are passed over.
  std::vector<Line> two = readAll("a\r\n\r\nb // c\nd");
  ASSERT_EQ(two.size(), 4u);
  EXPECT_EQ(two[1].text, "b // c");
  EXPECT_EQ(two[2].text, "d");
  EXPECT_EQ(two[3].kind, LineEnd);
}

// A line may have 8191 bytes plus its terminator. A longer one is cut, logged and leaves kind as
// the call before set it, which is why a label line is read first.
TEST(SourceReader, OverlongLineIsCutLoggedAndKeepsTheKind) {
  Logged.clear();
  SYSsetDebugLogSink(logSink);
  for (size_t len : {size_t{8191}, size_t{8192}, size_t{9000}}) {
    // A pair straddling byte 8191 must not be split.
    std::string src = ":L\n" + std::string(len - 1, 'a') + "\n";
    // The text line starts at offset 3, behind ":L" and its line feed. For length 8191 this byte
    // replaces the final line feed, so the line ends with the text and just fits.
    src[3 + 8190] = '\x82';
    if (len > 8191) src[3 + 8191] = '\xA0';
    const char* p = src.data();
    const char* end = p + src.size();
    char buf[LineBufferSize];
    int kind = -1;
    p = SCRreadLine(p, end, buf, sizeof buf, &kind, nullptr);
    ASSERT_EQ(kind, LineLabel);
    // Drops anything logged for the label line, so the count below belongs to the long line alone.
    Logged.clear();
    p = SCRreadLine(p, end, buf, sizeof buf, &kind, nullptr);
    if (len == 8191) {
      EXPECT_TRUE(Logged.empty());
      EXPECT_EQ(kind, LineOther);
      EXPECT_EQ(std::strlen(buf), 8191u);
    } else {
      ASSERT_EQ(Logged.size(), 1u);
      EXPECT_EQ(Logged[0], "Line Buffer Overflow.\n");
      EXPECT_EQ(kind, LineLabel);
      EXPECT_EQ(std::strlen(buf), 8190u);  // cut before the pair
      // Reading continues at the pair itself, so the rest of the line comes out of the next call
      // and no byte is lost.
      EXPECT_EQ(p, src.data() + 3 + 8190);
    }
  }
  SYSsetDebugLogSink(nullptr);
}

TEST(SourceReader, NameAndIdentifierLengths) {
  struct Case {
    std::string text;
    int name, ident;
  };
  // A name includes an opening parenthesis that follows it, so "If2(" counts 4 as a name but 3 as
  // an identifier. Identifiers may start with a digit or a two-byte character, where a name has
  // length 0.
  const Case cases[] = {
      {"\\Face(1)", 6, 0},  {"%MouseX+1", 7, 0}, {"\\$", 2, 0},        {"@@5", 2, 0},
      {"Jump L", 4, 4},     {"If2(", 4, 3},       {"a_1b;", 4, 4},      {" x", 0, 0},
      {"5x", 0, 2},         {"\x82\xA0x", 0, 3},  {"==1", 2, 0},        {"(", 1, 0},
      {"x\x82", 1, 2},      {"", 0, 0},
  };
  for (const Case& c : cases) {
    const char* end = c.text.data() + c.text.size();
    EXPECT_EQ(SCRnameLength(c.text.data(), end), c.name) << c.text;
    EXPECT_EQ(SCRidentLength(c.text.data(), end), c.ident) << c.text;
  }
  const std::string cut = "Name(";
  // The parenthesis at index 4 would make it 5, but it lies behind the given end.
  EXPECT_EQ(SCRnameLength(cut.data(), cut.data() + 4), 4);  // never reads past the end
}

TEST(SourceReader, BlanksAndComments) {
  const std::string s = " ,\t// c\r\n\r\nx";
  const char* end = s.data() + s.size();
  // The last argument is a set of bits for what may be skipped. 31 passes over the comment and the
  // line breaks as well, while 15 stops at the comment.
  EXPECT_EQ(*SCRskipBlank(s.data(), end, 31), 'x');
  EXPECT_EQ(*SCRskipBlank(s.data(), end, BlankSpace), ',');
  EXPECT_EQ(*SCRskipBlank(s.data(), end, 15), '/');
  EXPECT_EQ(SCRskipBlank(s.data(), s.data() + 2, 31), s.data() + 2);
}

TEST(NameTables, HashAddFindAndDefines) {
  EXPECT_NE(SCRhashName("Label", 5), SCRhashName("label", 5));
  // Bytes above 0x7F must not push the hash out of the bucket range 0 to 4013, whether char is
  // signed or not.
  EXPECT_LT(SCRhashName("\xFF\xFF\xFF\xFF", 4), 4014u);
  NameTable t{};
  ASSERT_EQ(SCRallocNames(&t, 3, 4096), 1);
  // The names start at offsets 0, 6 and 11, each ended by a zero byte. Start appears twice to show
  // which of two equal names is found.
  const std::string pool = std::string("Start\0Loop\0Start\0", 17);
  const char* end = pool.data() + pool.size();
  EXPECT_EQ(SCRaddName(&t, pool.data(), end, 10), 1);
  EXPECT_EQ(SCRaddName(&t, pool.data() + 6, end, 20), 1);
  EXPECT_EQ(SCRaddName(&t, pool.data() + 11, end, 30), 1);
  EXPECT_EQ(SCRaddName(&t, pool.data(), end, 40), 0);  // full
  int32_t v = 0;
  EXPECT_EQ(SCRfindName(&t, "Start", 5, &v), 1);
  EXPECT_EQ(v, 30);  // the later duplicate first
  EXPECT_EQ(SCRfindName(&t, "Loop", 4, &v), 1);
  EXPECT_EQ(v, 20);
  EXPECT_EQ(SCRfindName(&t, "LOOP", 4, &v), 0);  // another bucket
  EXPECT_EQ(SCRfindName(&t, "Loo", 3, &v), 0);
  EXPECT_EQ(SCRfreeNames(&t), 1);
  EXPECT_EQ(SCRfreeNames(nullptr), 1);
  // A freed table can still be searched and simply finds nothing.
  EXPECT_EQ(SCRfindName(&t, "Loop", 4, &v), 0);

  ASSERT_EQ(SCRallocNames(&DefineTable, 8192, 4096), 1);
  const std::string name = "MAXV";
  // The name was not added, so each slot must report failure, including negative ones and ones
  // with no matching entry.
  for (int slot : {0, 5, -3, 40, -70}) EXPECT_EQ(SCRfindDefine(&v, slot, name.data(), name.data() + 4), 0);
  SCRfreeNames(&DefineTable);
}

TEST(Paths, FilePartAndFixPath) {
  EXPECT_STREQ(SCRfilePart("a\\b\\c.zjs"), "c.zjs");
  EXPECT_STREQ(SCRfilePart("name"), "name");
  EXPECT_STREQ(SCRfilePart("d\\\x83\x5C" "x"), "\x83\x5C" "x");  // 0x5C trail byte is not a separator
  EXPECT_STREQ(SCRfilePart("d\\\x83"), "\x83");
  // The path is rewritten in place, so it has to be an array and not a literal.
  char p[] = "a:b/c\\d";
  SCRfixPath(p);
  EXPECT_STREQ(p, "a\\b\\c\\d");
}

}  // namespace
