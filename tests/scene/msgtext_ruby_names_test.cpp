// Ruby words, character names, string variables and the pen commands of
// message text, from compiled message text in normal play and during a page
// re-display (where the text offsets count).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "msgtext_run.h"
#include "scene/text/fonts.h"
#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "scene/text/speakers.h"
#include "scene/text/text_draw.h"
#include "script/vm/cells.h"
#include "shared/registers.h"

namespace {

int32_t defaultHeight(int32_t style) {
  int32_t w = 0, h = 0;
  FNTstyleDefaults(style, &w, &h);
  return h;
}

// Pen at (10, 40), pitch 16, ruby pitch 8 and ruby style -3, distinct
// colours in both blocks.
void penWindow(MessageWindow& w) {
  w.penX = 10, w.penY = 40, w.column = 1, w.line = 0;
  w.style = 4, w.width = 16, w.height = 17, w.pitch = 16, w.lineHeight = 20;
  w.textColour = 1, w.backColour = 2, w.shadowColour = 3, w.shadowFirst = 4, w.shadowLast = 5;
  w.rubyStyle = -3, w.rubyWidth = 8, w.rubyHeight = 9, w.rubyPitch = 8, w.rubyLineHeight = 10;
  w.rubyTextColour = 11, w.rubyBackColour = 12, w.rubyShadowColour = 13, w.rubyShadowFirst = 14, w.rubyShadowLast = 15;
  w.originX = 10, w.originY = 20, w.indentColumn = 2, w.indentX = 30;
  w.originAdjustX[0] = 4, w.originAdjustY[0] = 2, w.originAdjustX[1] = 100;
}

// A pass as the drawer saw it.
struct Pass {
  std::string text;
  int32_t penX, penY, pitch, style, textColour, shadowLast;
};
std::vector<Pass> passes(const TextRun& r) {
  std::vector<Pass> p;
  for (const TextDrawCall& d : r.draws)
    p.push_back({d.text, d.window.penX, d.window.penY, d.window.pitch, d.window.style, d.window.textColour,
                 d.window.shadowLast});
  return p;
}
bool operator==(const Pass& a, const Pass& b) {
  return a.text == b.text && a.penX == b.penX && a.penY == b.penY && a.pitch == b.pitch && a.style == b.style &&
         a.textColour == b.textColour && a.shadowLast == b.shadowLast;
}
void PrintTo(const Pass& p, std::ostream* os) {
  *os << "{\"" << p.text << "\" at " << p.penX << "," << p.penY << " pitch " << p.pitch << " style " << p.style
      << " colour " << p.textColour << " shadowLast " << p.shadowLast << "}";
}

#define KANA1 "\x82\xa0"
#define KANA3 "\x82\xa0\x82\xa2\x82\xa4"

TEST(MessageTextRubyTest, TheNarrowerTextSpreadsOverTheWider) {
  const int32_t rubyUp = defaultHeight(3);  // ruby style -3 resolves to 3
  struct Case {
    const char* what;
    const char* text;
    int scale;
    int32_t rubyPitch;
    std::vector<Pass> want;
    int32_t penX;  // after the command
  } cases[] = {
      // One character (16) under three (24): centred with pitch 0.
      {"one under three", "\\R(\"" KANA1 "\", \"" KANA3 "\")", 1, 8,
       {{KANA3, 10, 40 - rubyUp, 8, 3, 11, 15}, {KANA1, 14, 40, 0, 4, 1, 5}}, 34},
      // Four characters (64) under one (8): the ruby centred with pitch 0.
      {"four under one", "\\R(\"" KANA3 KANA1 "\", \"" KANA1 "\")", 1, 8,
       {{KANA1, 38, 40 - rubyUp, 0, 3, 11, 15}, {KANA3 KANA1, 10, 40, 16, 4, 1, 5}}, 74},
      // Three (48) under five (60): base pitch (60 - 16) * 2 / 4 = 22, so the
      // third character ends at 44 + 16, flush with the ruby.
      {"three under five", "\\R(\"" KANA3 "\", \"" KANA3 KANA1 KANA1 "\")", 1, 12,
       {{KANA3 KANA1 KANA1, 10, 40 - rubyUp, 12, 3, 11, 15}, {KANA3, 10, 40, 22, 4, 1, 5}}, 70},
      {"three under five, smooth text", "\\R(\"" KANA3 "\", \"" KANA3 KANA1 KANA1 "\")", 2, 12,
       {{KANA3 KANA1 KANA1, 10, 40 - 2 * rubyUp, 12, 3, 11, 15}, {KANA3, 10, 40, 22, 4, 1, 5}}, 130},
      // Half-width bytes count half the pitch, rounded up: "ab" is 16 wide.
      {"half-width base", "\\R(\"ab\", \"" KANA1 "\")", 1, 8,
       {{KANA1, 14, 40 - rubyUp, 0, 3, 11, 15}, {"ab", 10, 40, 16, 4, 1, 5}}, 26},
  };
  for (const bool replay : {false, true})
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + (replay ? " re-displayed" : "");
      TextRunOptions o;
      o.replay = replay;
      o.prepare = [&](MessageWindow& w) {
        penWindow(w);
        w.rubyPitch = c.rubyPitch;
        if (c.scale == 2) CELLget(10)->effectKind = 18;
      };
      TextRun r = TESTrunBetweenProbes(c.text, o);
      ASSERT_TRUE(r.finished()) << what << r.result.logText();
      ASSERT_EQ(r.probes.size(), 2u) << what;
      EXPECT_EQ(passes(r), c.want) << what;
      for (const TextDrawCall& d : r.draws) EXPECT_EQ(d.scale, c.scale) << what;
      const MessageWindow& w = r.probes[1].record;
      EXPECT_EQ(w.penX, c.penX) << what;
      EXPECT_EQ(w.pitch, 16) << what;
      EXPECT_EQ(w.penY, 40) << what;
      EXPECT_EQ(w.style, 4) << what;
      EXPECT_EQ(w.textColour, 1) << what;
      EXPECT_EQ(w.shadowLast, 5) << what;
    }
}

TEST(MessageTextNameTest, NamesDrawFromTheCharacterTable) {
  struct Case {
    const char* text;
    std::vector<std::string> drawn;  // ruby first
    int32_t penX;
  } cases[] = {
      // "#" and "\" of a name draw as themselves; the pen moves by the name.
      {"\\Name(2, 5)", {"A\\#1\\\\B"}, 10 + 5 * 8},
      {"\\NameR(2, 5)", {"\\#r", "A\\#1\\\\B"}, 10 + 5 * 8},
      // After name 7 comes string 0 of the next character.
      {"\\NameR(7, 5)", {"next", "seven"}, 10 + 5 * 8},
      {"\\NameR(7, 127)", {"", "last"}, 10 + 4 * 8},
      {"\\Name(8, 5)", {}, 10},
      {"\\Name(-1, 5)", {}, 10},
      {"\\Name(0, 128)", {}, 10},
      {"\\NameR(0, -1)", {}, 10},
  };
  for (const bool replay : {false, true})
    for (const Case& c : cases) {
      const std::string what = std::string(c.text) + (replay ? " re-displayed" : "");
      TextRunOptions o;
      o.replay = replay;
      o.setup = [] {
        std::strcpy(VoiceCharNames[5][2], "A#1\\B");
        std::strcpy(VoiceCharNames[5][3], "#r");
        std::strcpy(VoiceCharNames[5][7], "seven");
        std::strcpy(VoiceCharNames[6][0], "next");
        std::strcpy(VoiceCharNames[127][7], "last");
      };
      o.prepare = penWindow;
      TextRun r = TESTrunBetweenProbes(c.text, o);
      ASSERT_TRUE(r.finished()) << what << r.result.logText();
      std::vector<std::string> drawn;
      for (const TextDrawCall& d : r.draws) drawn.push_back(d.text);
      EXPECT_EQ(drawn, c.drawn) << what;
      ASSERT_EQ(r.probes.size(), 2u) << what;
      EXPECT_EQ(r.probes[1].record.penX, c.penX) << what;
    }
}

TEST(MessageTextNameTest, NameGetCopiesWholeCharactersIntoVariables) {
  struct Case {
    const char* what;
    const char* name;
    const char* text;
    std::vector<uint8_t> want;  // bytes from variable 200 on (0x55: untouched)
  } cases[] = {
      {"short name", "abc", "\\NameGet(0, 9, 200, 2)", {'a', 'b', 'c', 0, 0x55, 0x55, 0x55, 0x55, 0x55}},
      {"10 bytes into 8", "abcdefghij", "\\NameGet(0, 9, 200, 2)", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0, 0x55}},
      {"a lead byte seventh", "abcdef\x82\xa0ij", "\\NameGet(0, 9, 200, 2)", {'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 0x55}},
      // Trail bytes in the lead range: whole characters, all seven bytes.
      {"A and 0x81 bytes", "A\x81\x81\x81\x81\x81\x81\x81\x81\x81", "\\NameGet(0, 9, 200, 2)",
       {'A', 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0, 0x55}},
      {"exactly four n", "abcdefgh", "\\NameGet(0, 9, 200, 2)", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0, 0x55}},
      {"n 0", "abc", "\\NameGet(0, 9, 200, 0)", {0x55, 0x55, 0x55, 0x55}},
      {"name 8", "abc", "\\NameGet(8, 9, 200, 2)", {0x55, 0x55, 0x55, 0x55}},
      {"character 128", "abc", "\\NameGet(0, 128, 200, 2)", {0x55, 0x55, 0x55, 0x55}},
      {"variables past the table", "abc", "\\NameGet(0, 9, 4999, 2)", {0x55}},
      {"negative variable", "abc", "\\NameGet(0, 9, -1, 2)", {0x55}},
  };
  for (const bool replay : {false, true})
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + (replay ? " re-displayed" : "");
      TextRunOptions o;
      o.replay = replay;
      o.setup = [&] {
        std::strcpy(VoiceCharNames[9][0], c.name);
        std::memset(&RegisterFile[200], 0x55, 4 * 4);
        RegisterFile[4999] = RegisterFile[0] = 0x55555555;
      };
      TextRun r = TESTrunText("{10\n" + std::string(c.text) + "\n}", o);
      ASSERT_TRUE(r.finished()) << what << r.result.logText();
      std::vector<uint8_t> got(c.want.size());
      std::memcpy(got.data(), &r.result.registers[200], got.size());
      EXPECT_EQ(got, c.want) << what;
      EXPECT_EQ(static_cast<uint32_t>(r.result.reg(4999)), 0x55555555u) << what;
      EXPECT_EQ(static_cast<uint32_t>(r.result.reg(0)), 0x55555555u) << what;
    }
}

TEST(MessageTextPenTest, StringsAndPenCommands) {
  struct Case {
    const char* text;
    std::vector<Pass> want;  // drawn
    std::function<void(MessageWindow&, int32_t ox, int32_t oy)> after;  // from the record before; the offsets
  } cases[] = {
      // Each line from the indent point of the next line.
      {"\\$ \"ab\\ncd\";",
       {{"ab", 10, 40, 16, 4, 1, 5}, {"cd", 30, 60, 16, 4, 1, 5}},
       [](MessageWindow& w, int32_t, int32_t) { w.penX = 30 + 16, w.line = 1, w.penY = 60; }},
      // A newline escaped by "\" is not a line break.
      {"\\$ \"a\\\\\\nb\";", {{"a\\\nb", 10, 40, 16, 4, 1, 5}},
       [](MessageWindow& w, int32_t, int32_t) { w.penX = 10 + 3 * 8; }},
      {"\\$ \"\";", {}, nullptr},
      {"\\x\\x", {},
       [](MessageWindow& w, int32_t, int32_t) {
         w.column = 3, w.penX = 10 + 2 * 8;
         w.indentColumn = 3, w.indentX = 26;
       }},
      {"\\xp 7, 9;", {}, [](MessageWindow& w, int32_t, int32_t) { w.originX = 7, w.originY = 9; }},
      // The column as given; the indent x with the offsets' x words.
      {"\\xi 5, 7;", {}, [](MessageWindow& w, int32_t ox, int32_t) { w.indentColumn = 5, w.indentX = 7 + ox; }},
      {"\\v 5, 6;", {},
       [](MessageWindow& w, int32_t ox, int32_t oy) { w.penX = 10 + 5 + ox, w.penY = 20 + 6 + oy; }},
      {"\\va 5, 6;", {},
       [](MessageWindow& w, int32_t ox, int32_t oy) { w.penX = 10 - 4 + 5 + ox, w.penY = 20 - 2 + 6 + oy; }},
      {"\\RA(\"" KANA3 "\")", {}, [](MessageWindow& w, int32_t, int32_t) { std::memcpy(w.rubyText, KANA1, 2); }},
      {"\\RA(\"ab\")", {}, [](MessageWindow& w, int32_t, int32_t) { w.rubyText[0] = 'a'; }},
      {"\\RA(\"\")", {}, [](MessageWindow& w, int32_t, int32_t) { std::memset(w.rubyText, 0, sizeof w.rubyText); }},
  };
  for (const bool replay : {false, true})
    for (const Case& c : cases) {
      const std::string what = std::string(c.text) + (replay ? " re-displayed" : "");
      TextRunOptions o;
      o.replay = replay;
      o.prepare = [](MessageWindow& w) {
        penWindow(w);
        std::memcpy(w.rubyText, "x", 2);
      };
      TextRun r = TESTrunBetweenProbes(c.text, o);
      ASSERT_TRUE(r.finished()) << what << r.result.logText();
      ASSERT_EQ(r.probes.size(), 2u) << what;
      EXPECT_EQ(passes(r), c.want) << what;
      MessageWindow want = r.probes[0].record;
      // The probe's offsets count only where no prologue cleared them.
      if (c.after) c.after(want, replay ? 3 + 5 : 0, replay ? 4 + 7 : 0);
      if (c.want.empty()) {
        EXPECT_EQ(std::memcmp(&r.probes[1].record, &want, sizeof want), 0) << what;
      } else {
        EXPECT_EQ(r.probes[1].record.penX, want.penX) << what;
        EXPECT_EQ(r.probes[1].record.penY, want.penY) << what;
        EXPECT_EQ(r.probes[1].record.line, want.line) << what;
      }
    }
}

// Trackers that hold no text follow the pen; the rest stay.
TEST(MessageTextPenTest, EmptyTrackersFollowThePen) {
  TextRunOptions o;
  o.probe = true;
  o.prepare = [](MessageWindow& w) {
    penWindow(w);
    CELLget(10)->effectKind = 18;  // pens in doubled pixels, trackers in plain ones
    TextCursor = {3, 3, 3, 3, 1, 2, 1, 2};
    WindowTextExtent = {0, 0, 50, 20, 4, 4, 4, 4};
  };
  TextRun r = TESTrunText("{10\nA\\v 5, 6;B\n}", o);
  ASSERT_TRUE(r.finished()) << r.result.logText();
  ASSERT_EQ(r.probes.size(), 2u);
  EXPECT_EQ(r.probes[1].record.penX, 30);
  EXPECT_EQ(r.probes[1].record.penY, 52);
  const TextTracker cursor = {15, 26, 15, 26, 15, 26, 15, 26}, extent = {0, 0, 50, 20, 15, 26, 15, 26};
  EXPECT_EQ(std::memcmp(&TextCursor, &cursor, sizeof cursor), 0);
  EXPECT_EQ(std::memcmp(&WindowTextExtent, &extent, sizeof extent), 0);
}

// A task that never chose a window acts on record 0 even while it is free,
// and draws nothing through it (not even into a cell 0).
TEST(MessageTextPenTest, AFreeRecordChangesButDrawsNothing) {
  TextRunOptions o;
  o.window = false;
  o.setup = [] { VoiceCharNames[1][0][0] = 'N'; };
  o.prepare = [](MessageWindow& w) { w.pitch = 16; };
  o.probe = true;
  TextRun r = TESTrunText("CMake 0, 5, 0, 0, 200, 100, 0, 0, 0, 10\n"
                          "{0\nA\\Col(4)\\R(\"A\", \"B\")\\$ \"ab\";\\Name(0, 1)\\NameR(0, 1)B\n}", o);
  ASSERT_TRUE(r.finished()) << r.result.logText();
  ASSERT_EQ(r.probes.size(), 2u);
  EXPECT_EQ(r.probes[1].record.cellId, 0);
  EXPECT_EQ(r.probes[1].record.textColour, 4);
  EXPECT_EQ(r.probes[1].record.penX, 8 + 8 + 8);  // the pen still moves
  EXPECT_TRUE(r.draws.empty());
}

}  // namespace

namespace {

// Texts longer than their buffers are cut between characters.
TEST(MessageTextRubyTest, LongTextsAreCutBetweenCharacters) {
  const std::string base = std::string(254, 'a') + KANA1 + "tail", dollar = std::string(1100, 'b');
  TextRunOptions o;
  o.probe = true;
  o.prepare = penWindow;
  TextRun r = TESTrunText("{10\nA\\R(\"" + base + "\", \"r\")\\$ \"" + dollar + "\";B\n}", o);
  ASSERT_TRUE(r.finished()) << r.result.logText();
  ASSERT_EQ(r.draws.size(), 3u);
  EXPECT_EQ(r.draws[0].text, "r");
  EXPECT_EQ(r.draws[1].text, std::string(254, 'a'));
  EXPECT_EQ(r.draws[2].text, std::string(1023, 'b'));
}

}  // namespace
