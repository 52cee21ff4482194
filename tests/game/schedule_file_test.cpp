// The schedule text reader: fields, separators, comments, numbers, tokens
// and the cut of the short text, each over an exactly sized buffer so that a
// read past the text shows under the address sanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/simulation/planner.h"

namespace {

struct Parsed {
  // The long-text pointers in these copies belong to the plan, which is freed before parse
  // returns; read longTexts instead.
  std::vector<PlanEntry> entries;
  std::vector<std::string> longTexts;  // "<none>" for a null long text
};

Parsed parse(const std::string& text, uint32_t flags = 0) {
  PlanRecord plan{};
  std::vector<uint8_t> bytes(text.begin(), text.end());
  CALparsePlan(&plan, bytes.data(), bytes.size(), flags);
  Parsed p;
  for (int i = 0; i < plan.entryCount; ++i) {
    p.entries.push_back(plan.entries[i]);
    p.longTexts.push_back(plan.entries[i].longText ? plan.entries[i].longText : "<none>");
  }
  CALfreeEntries(&plan);
  return p;
}

// The twelve number fields of a valid entry: kind, year, month, day, weekday, hour, minute and
// five more. A test appends the short and the long text to complete it.
const std::string Numbers = "0, 2005, 3, 15, 2, 0, 0, 0, 0, 0, 0, 0, ";

TEST(ScheduleFile, FirstEntryAndItsFlags) {
  // The flags are ORed into the kind: 0x800010 with 0x01000000 gives 0x1800010. The weekday 0 is
  // accepted although 1 January 2005 was a Saturday, so it is not checked against the date.
  const Parsed p = parse("0x800010, 2005, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, NewYear, \"\"", 0x81000000u);
  ASSERT_EQ(p.entries.size(), 1u);
  const PlanEntry& e = p.entries[0];
  EXPECT_EQ(e.kind, 0x1800010u);  // bit 31 of the flags is not ORed in
  EXPECT_TRUE(e.date.year == 2005 && e.date.month == 1 && e.date.day == 1);
  EXPECT_STREQ(e.shortText, "NewYear");
  // An empty quoted long text gives none, and the entry then takes a copy
  // of its short text.
  EXPECT_EQ(p.longTexts[0], "NewYear");
}

TEST(ScheduleFile, Tokens) {
  const std::string forty(40, 'a');
  // Thirty bytes leave room for just one more of the 31 kept. A two-byte character or a CR LF
  // would be split there, so the pair is dropped whole and the text stays at 30.
  const std::string thirty(30, 'b');
  // A bad field costs its entry and the rest of that line, and reading resumes on the next. An
  // unquoted double-byte character is a field by itself, and "-" ends a bare word and begins the
  // next field. Fields left over at the end without a complete entry, such as the d after
  // "ab_1-c", add nothing to the count.
  const struct {
    const char* what;
    std::string text;
    size_t count;
    // The texts of the last entry, which in the recovery cases is the one that survived. They are
    // not compared when count is 0.
    std::string shortText, longText;
  } cases[] = {
      {"comma and blank, blanks alone and line breaks read the same",
       "0,2005, 3 ,15 2\n0\r\n0\t0 0 0, 0 0 s \"l\"", 1, "s", "l"},
      {"a comment between two fields", "0, 2005, // year\n 3, 15, 2, 0, 0, 0, 0, 0, 0, 0, s, l", 1, "s", "l"},
      {"two commas are an error at the second", "0, 2005,, 3, 15, 2, 0, 0, 0, 0, 0, 0, 0, s, l", 0, "", ""},
      {"29 February 2005 is dropped, the next line read",
       "0, 2005, 2, 29, 2, 0, 0, 0, 0, 0, 0, 0, a, b\n" + Numbers + "c, d", 1, "c", "d"},
      {"a bad year drops only its entry", "0, 0, 3, 15, 2, 0, 0, 0, 0, 0, 0, 0, a, b\n" + Numbers + "c, d", 1, "c",
       "d"},
      {"weekday above 7", "0, 2005, 3, 15, 8, 0, 0, 0, 0, 0, 0, 0, a, b", 0, "", ""},
      {"40 ASCII characters keep 31", Numbers + "\"" + forty + "\" x", 1, forty.substr(0, 31), "x"},
      {"a double-byte character across byte 31 is left out",
       Numbers + "\"" + thirty + "\x93\xfa\" x", 1, thirty, "x"},
      {"a CR LF across byte 31 is left out", Numbers + "\"" + thirty + "\\n\" x", 1, thirty, "x"},
      {"escapes", Numbers + "\"a\\tb\\\"c\\\\\" \"\\N\\Tz\"", 1, "a\tb\"c\\", "\r\n\tz"},
      {"a double-byte trail byte is never a quote or backslash",
       Numbers + "\"\x95\\\" \"\x83\x5c\"", 1, "\x95\\", "\x83\x5c"},
      {"an unquoted 元日 splits into two fields", Numbers + "\x8c\xb3\x93\xfa \"x\"", 1, "\x8c\xb3", "\x93\xfa"},
      {"a bare word runs over letters, digits and underscores", Numbers + "ab_1-c d", 1, "ab_1", "-c"},
      {"an unterminated quote runs to the end", Numbers + "s \"abc", 1, "s", "abc"},
      {"a trailing backslash ends the string", Numbers + "s \"abc\\", 1, "s", "abc"},
      {"a trailing lead byte in a quote is one byte", Numbers + "s \"ab\x81", 1, "s", "ab\x81"},
      {"a trailing lead byte as a bare word", Numbers + "s \x81", 1, "s", "\x81"},
      {"a trailing lead byte in a comment", Numbers + "s t // \x81", 1, "s", "t"},
      {"a trailing lead byte in the skipped rest of a line", "0, x \x81", 0, "", ""},
      {"an entry cut short by the end is dropped", Numbers + "s", 0, "", ""},
      {"a zero byte ends the text", Numbers + "s t" + std::string(1, '\0') + Numbers + "u v", 1, "s", "t"},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(c.text);
    // This must stop the test on a mismatch, since back() on an empty list is undefined.
    ASSERT_EQ(p.entries.size(), c.count) << c.what;
    if (c.count == 0) continue;
    EXPECT_EQ(std::string(p.entries.back().shortText), c.shortText) << c.what;
    EXPECT_EQ(p.longTexts.back(), c.longText) << c.what;
  }
}

TEST(ScheduleFile, Numbers) {
  // Numbers may be decimal, octal or hexadecimal: 03 is 3 and 0x0f is 15. The hour 0x10001 keeps
  // only its low 16 bits, which gives 1, and the minute -1 becomes 0xFFFF.
  const Parsed p = parse("-1, 2005, 03, 0x0f, 2, 0x10001, -1, 0, 0, 4294967295, 0x7fffffff, 99999999999, s, t");
  ASSERT_EQ(p.entries.size(), 1u);
  const PlanEntry& e = p.entries[0];
  EXPECT_EQ(e.kind, 0xFFFFFFFFu);
  EXPECT_TRUE(e.date.month == 3 && e.date.day == 15);
  EXPECT_EQ(e.date.hour, 1);           // low 16 bits
  EXPECT_EQ(e.date.minute, 0xFFFF);
  EXPECT_EQ(e.values[0], -1);          // read again as unsigned
  EXPECT_EQ(e.values[1], 0x7fffffff);
  EXPECT_EQ(e.values[2], -1);          // beyond 32 bits: all ones
  EXPECT_EQ(parse("0, 2005, 010, 8, 2, 0, 0, 0, 0, 0, 0, 0, s, t").entries.at(0).date.month, 8);  // octal
  // A sign without digits is not a number, so the entry is dropped.
  EXPECT_TRUE(parse("0, 2005, 3, +, 2, 0, 0, 0, 0, 0, 0, 0, s, t").entries.empty());
}

TEST(ScheduleFile, FailedAllocationsLoseOnlyTheirEntry) {
  PlanRecord plan{};
  const std::string text = Numbers + "a \"long a\"\n" + Numbers + "b \"long b\"\n";
  CALfailAllocations(1);  // the first long text
  CALparsePlan(&plan, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0);
  // The failure setting outlasts the parse call, so it is switched off here.
  CALfailAllocations(0);
  // The count covers only the entries that were kept, so b takes index 0 and no gap is left for a.
  ASSERT_EQ(plan.entryCount, 1);
  EXPECT_STREQ(plan.entries[0].shortText, "b");
  EXPECT_STREQ(plan.entries[0].longText, "long b");
  CALfreeEntries(&plan);
  // Freeing also resets the count and the pointer, so the record does not refer to released
  // entries.
  EXPECT_EQ(plan.entryCount, 0);
  EXPECT_EQ(plan.entries, nullptr);
}

}  // namespace
