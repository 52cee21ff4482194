// TXTdrawString seen through the drawer's call hook: where the name and its
// reading go, at which pitch and in which look, and that the window comes
// back as it was but for the pen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "scene/text/fonts.h"
#include "scene/text/message_window.h"
#include "scene/text/name_plates.h"
#include "scene/text/speakers.h"
#include "scene/text/text_draw.h"
#include "support/scene_fixture.h"
#include "support/surface_fixture.h"

namespace {

struct Call {
  std::string text;
  int32_t penX, penY, pitch, style, textColour, shadowColour, shadowFirst, shadowLast;
  bool operator==(const Call&) const = default;
};
void PrintTo(const Call& c, std::ostream* os) {
  *os << "{\"" << c.text << "\" at " << c.penX << "," << c.penY << " pitch " << c.pitch << " style " << c.style
      << " colours " << c.textColour << "/" << c.shadowColour << " shadow " << c.shadowFirst << "-" << c.shadowLast
      << "}";
}

std::vector<Call>& calls() {
  static std::vector<Call> c;
  return c;
}

// Two-byte kana: a, i, u, e; and a kanji.
const char* const A = "\x82\xA0";
const char* const I = "\x82\xA2";
const char* const U = "\x82\xA4";
const char* const E = "\x82\xA6";
const char* const Kanji = "\x96\xBC";

class NamePlateTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    DXGLmakeSurf(8, 200, 100, 0);
    TESTmakeCell(12, 8, 0, 0, 1);
    MessageWindow& w = MessageWindowTable[2];
    w.cellId = 12;
    w.penX = 10;
    w.penY = 40;
    w.style = 3;
    w.pitch = 99;
    w.textColour = 1;
    w.rubyStyle = 1;
    w.rubyPitch = 10;
    w.rubyWidth = 10;
    for (int f = 0; f < 2; ++f) {
      w.plateWidth[f] = w.platePitch[f] = 20 + f;
      w.plateHeight[f] = w.plateLineHeight[f] = 22;
      w.faceClearW[f] = 100;
    }
    CurrentMsgWindow = &w;
    CurrentMsgCell = 12;
    TextDrawHook = [](const char* text, const MessageWindow& m, int) {
      calls().push_back({text, m.penX, m.penY, m.pitch, m.style, m.textColour, m.shadowColour, m.shadowFirst,
                         m.shadowLast});
    };
    calls().clear();
  }
  void TearDown() override {
    TextDrawHook = nullptr;
    DisplayTest::TearDown();
  }
  static void names(int character, const std::string& name, const std::string& reading) {
    std::strcpy(VoiceCharNames[character][2], name.c_str());
    std::strcpy(VoiceCharNames[character][3], reading.c_str());
  }
  // Plain plate at the pen + (5, 6), style 4, colours 7 and 8.
  static void plain(int32_t flags, int32_t string = 3) { TXTdrawString(0, string, 5, flags, 5, 6, 4, 7, 8, 0, 0, 0); }
  static int32_t rubyRise() {
    int32_t w = 0, h = 0;
    FNTstyleDefaults(1, &w, &h);
    return h;
  }
};

TEST_F(NamePlateTest, TheShorterTextSpreadsOverTheLonger) {
  const int32_t x = 15, y = 46, rise = rubyRise();
  struct Case {
    const char* name;
    std::string plateName, reading;
    int32_t flags;
    std::vector<Call> want;
  } cases[] = {
      // One character under three: drawn as one, centred over the reading
      // (30 wide): (30 - 20) / 2.
      {"a short name under a long reading", Kanji, std::string(A) + I + U, 0,
       {{std::string(A) + I + U, x, y - rise, 10, 1, 7, 8, 0, 0}, {Kanji, x + 5, y, 20, 4, 7, 8, 0, 0}}},
      // Two half-width bytes count as a two-byte name: centred too.
      {"two half-width bytes", "ab", std::string(A) + I + U, 0,
       {{std::string(A) + I + U, x, y - rise, 10, 1, 7, 8, 0, 0}, {"ab", x + 5, y, 20, 4, 7, 8, 0, 0}}},
      // A three-character name (60 wide) over a two-character reading:
      // the reading's pitch 2 * (60 - 10) / (4 - 2).
      {"the reading spread", std::string(A) + I + U, std::string(E) + A, 0,
       {{std::string(E) + A, x, y - rise, 50, 1, 7, 8, 0, 0}, {std::string(A) + I + U, x, y, 20, 4, 7, 8, 0, 0}}},
      // A two-character name (40) under a five-character reading (50): the
      // name's pitch 2 * (50 - 20) / (4 - 2).
      {"the name spread", std::string(A) + I, std::string(A) + I + U + E + A, 0,
       {{std::string(A) + I + U + E + A, x, y - rise, 10, 1, 7, 8, 0, 0},
        {std::string(A) + I, x, y, 30, 4, 7, 8, 0, 0}}},
      // Centred in the box of 100: (100 - 60) / 2 for both.
      {"centred", std::string(A) + I + U, std::string(E) + A, 1 << 24,
       {{std::string(E) + A, x + 20, y - rise, 50, 1, 7, 8, 0, 0},
        {std::string(A) + I + U, x + 20, y, 20, 4, 7, 8, 0, 0}}},
      // Fitted: the name (60) counts as the box's 100, so the reading
      // spreads over the box: 2 * (100 - 10) / 2.
      {"fitted", std::string(A) + I + U, std::string(E) + A, 1 << 25,
       {{std::string(E) + A, x, y - rise, 90, 1, 7, 8, 0, 0}, {std::string(A) + I + U, x, y, 20, 4, 7, 8, 0, 0}}},
      // Face set 1's metrics.
      {"face set 1", Kanji, "", 1, {{Kanji, x, y, 21, 4, 7, 8, 0, 0}}},
      // "#" and "\" are drawn as themselves.
      {"escapes", "a#b\\", "", 0, {{"a\\#b\\\\", x, y, 20, 4, 7, 8, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls().clear();
    names(5, c.plateName, c.reading);
    plain(c.flags, c.reading.empty() ? 2 : 3);
    EXPECT_EQ(calls(), c.want);
  }
}

TEST_F(NamePlateTest, AFaceSetPlateTakesItsLook) {
  MessageWindow& w = MessageWindowTable[2];
  w.faceClearX[1] = 30;
  w.faceClearY[1] = 5;
  w.plateStyle[1] = -4;  // the second group: style 3 + size mode 0
  w.plateTextColour[1] = -1;
  w.plateShadow[1] = 0x0302FF;  // no colour of its own: the character's
  VoiceCharValues[5][0] = 9;
  VoiceCharValues[5][1] = 11;
  names(5, Kanji, "");
  TXTdrawString(0, 2, 5, 0x11, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(calls(), (std::vector<Call>{{Kanji, 30, 5, 21, 3, 9, 11, 2, 3}}));
  // Colours of its own win over the character's.
  calls().clear();
  w.plateTextColour[1] = 4;
  w.plateShadow[1] = 0xFE0106;
  TXTdrawString(0, 2, 5, 0x11, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(calls(), (std::vector<Call>{{Kanji, 30, 5, 21, 3, 4, 6, 1, -2}}));
}

TEST_F(NamePlateTest, TheWindowComesBackButForThePen) {
  MessageWindow& w = MessageWindowTable[2];
  names(5, std::string(A) + I, std::string(E) + A + U);
  const MessageWindow before = w;
  TXTdrawString(77, 3, 5, 0x1000000, 5, 6, 4, 7, 8, 0, 3, -2);
  ASSERT_EQ(calls().size(), 2u);
  MessageWindow want = before;
  want.plateSurface = 77;
  want.penX = 13;
  want.penY = 38;
  EXPECT_EQ(std::memcmp(&w, &want, sizeof want), 0);
  // penFlags bit 0: the pen stays where the name's drawing left it.
  int32_t endX = 0;
  TextDrawHook = nullptr;
  TXTdrawString(0, 2, 5, 0, 5, 6, 4, 7, 8, 1, 0, 0);
  endX = w.penX;
  EXPECT_GT(endX, 13 + 5);
  // An empty name, a character or string outside the table: only the pen moves.
  for (int32_t character : {6, 128, -1}) {
    for (int32_t string : {2, 9, -1}) {
      calls().clear();
      const MessageWindow keep = w;
      TXTdrawString(0, string, character, 0, 5, 6, 4, 7, 8, 0, 1, 1);
      if (character == 6 || string != 2) {
        EXPECT_TRUE(calls().empty());
        MessageWindow moved = keep;
        moved.penX += 1;
        moved.penY += 1;
        EXPECT_EQ(std::memcmp(&w, &moved, sizeof moved), 0) << character << " " << string;
        w = keep;
      }
    }
  }
}

TEST_F(NamePlateTest, NoWindowCellDrawsNothing) {
  names(5, Kanji, "");
  CurrentMsgCell = 0;
  MessageWindowTable[2].cellId = 0;
  plain(0, 2);
  EXPECT_TRUE(calls().empty());
  MessageWindowTable[2].cellId = 12;
  CurrentMsgCell = 12;
  CellTable[12]->srcSurface = -1;
  plain(0, 2);
  EXPECT_TRUE(calls().empty());
}

}  // namespace
