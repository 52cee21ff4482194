// The formatter, the printers and SPrintf: what is formatted, where each
// line starts, how the box reaches the target, and that everything the
// printers borrow comes back as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compositor/ext_halve.h"
#include "platform/display/surf_keep.h"
#include "platform/host/fonts.h"
#include "platform/host/main_window.h"
#include "scene/text/fonts.h"
#include "scene/text/message_window.h"
#include "scene/text/text_draw.h"
#include "scene/text/text_format.h"
#include "scene/text/text_printers.h"
#include "scene/text/text_settings.h"
#include "scene_run.h"
#include "script/vm/cells.h"
#include "script/script_op.h"
#include "script/vm/flow.h"
#include "shared/registers.h"
#include "shared/sjis.h"
#include "support/scene_fixture.h"
#include "support/surface_fixture.h"

namespace {

// Feeds the formatter from two plain vectors. An index past the end gives 0 or an empty string,
// which lets a case pass fewer values than its format asks for. No case passes both numbers and
// texts, so the cases do not depend on whether the two kinds share one index.
struct Values : TextFormatValues {
  std::vector<std::string> texts;
  std::vector<int32_t> numbers;
  int32_t number(int i) const override { return i < static_cast<int>(numbers.size()) ? numbers[static_cast<size_t>(i)] : 0; }
  // Copies at most capacity - 1 bytes, shortened so that no two-byte character is split, then adds
  // the zero. The capacity must be at least 1, since capacity - 1 would wrap around at 0.
  void text(int i, char* out, size_t capacity) const override {
    const std::string s = i < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(i)] : "";
    const size_t n = SJIScutLength(s.data(), s.size(), capacity - 1);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
  }
};

// Comparing the returned count with strlen checks two things at once: the count leaves out the
// terminator, and no zero byte lies inside the result.
std::string format(const char* f, std::vector<int32_t> numbers, std::vector<std::string> texts = {}) {
  Values v;
  v.numbers = std::move(numbers);
  v.texts = std::move(texts);
  char out[TextFormatMax];
  const size_t n = TXTformat(f, v, out);
  EXPECT_EQ(n, std::strlen(out));
  return out;
}

// In "%#06X" the width of 6 includes the prefix, so 255 becomes 0X00FF. "%c" uses only the low
// byte, so 0x142 prints as B (0x42). "%-#0" ends before a conversion letter and yields nothing.
TEST(TextFormatTest, ChunksAreFormattedByTheWsprintfRules) {
  struct Case {
    const char* format;
    std::vector<int32_t> numbers;
    std::vector<std::string> texts;
    std::string want;
  } cases[] = {
      {"plain %%text", {}, {}, "plain %text"},
      {"%d|%5d|%-5d|%05d", {42, 42, -42, -42}, {}, "42|   42|-42  |-0042"},
      {"%.4d %u %i", {7, -1, -3}, {}, "0007 4294967295 -3"},
      {"%x %X %#x %#06X", {255, 255, 255, 255}, {}, "ff FF 0xff 0X00FF"},
      {"%c%c", {0x41, 0x142}, {}, "AB"},
      // Precision keeps whole characters: 表 of 表示.
      {"[%s][%6s][%-4s][%.3s]", {}, {"\x95\x5C\x8E\xA6", "ab", "ab", "\x95\x5C\x8E\xA6"},
       "[\x95\x5C\x8E\xA6][    ab][ab  ][\x95\x5C]"},
      {"%d%%", {5}, {}, "5%"},
      {"a%%b%dc%%", {1}, {}, "a%b1c%"},
      {"x%qy%dz", {9}, {}, "x9z"},           // an unknown conversion drops its chunk and takes no value
      {"%d %s %d", {}, {}, "0  0"},            // missing values
      {"end %", {}, {}, "end "},
      {"%-#0", {}, {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(format(c.format, c.numbers, c.texts), c.want) << c.format;
}

// The source text is 700 two-byte characters, 1400 bytes, so a single "%s" already exceeds the
// limit of one chunk. The limit is odd, which would split a character if the cut were made by
// bytes alone.
TEST(TextFormatTest, LongResultsAreCutBetweenCharacters) {
  std::string kanji;
  for (int i = 0; i < 700; ++i) kanji += "\x95\x5C";
  // One chunk holds at most 1023 bytes: 511 whole characters.
  EXPECT_EQ(format("%s", {}, {kanji}).size(), 1022u);
  // Padding is one byte per column, so here the cut can use the full 1023 bytes.
  EXPECT_EQ(format("%2000d", {1}).size(), 1023u);
  // The leading letter puts every two-byte character at an odd offset, and the result must still
  // end on a whole one: 1 + 511 * 2 = 1023.
  EXPECT_EQ(format("a%s", {}, {kanji}).size(), 1 + 1022u);
  // At most 4095 in all.
  const std::string all = format("%s%s%s%s%s", {}, {kanji, kanji, kanji, kanji, kanji});
  // Four chunks of 1022 bytes give 4088, leaving 7 of the 4095. The fifth adds three characters, 6
  // bytes, and the odd byte stays unused.
  EXPECT_EQ(all.size(), 4094u);
  EXPECT_EQ(all.substr(4092), "\x95\x5C");
}

// Draws onto surface 8, a black 200 x 100 target, and records each text draw through TextDrawHook.
// Tests check the recorded pen positions, the resulting pixels, or both.
class TextPrintersTest : public DisplayTest {
 protected:
  // A skip returns from here early, but TearDown still runs, so TearDown has to work with no hook
  // set and no surface 8 made.
  void SetUp() override {
    DisplayTest::SetUp();
    if (!TESTuseFixtureFont()) GTEST_SKIP() << "fonts-ipafont-gothic is needed";
    // White ink is what separates text from the black target; the pixel tests count every colour
    // that is not black.
    TextPalettes[0][1] = 0xFFFFFF;
    DXGLmakeSurf(8, 200, 100, 0);
    DXGLfill(8, nullptr, 0xFF000000u);
    TextDrawHook = [](const char* text, const MessageWindow& w, int scale) {
      calls().push_back({text, w.penX, w.penY, scale});
    };
    // The list is static and outlives each test, so draws left from the previous one have to be
    // dropped.
    calls().clear();
  }
  void TearDown() override {
    TextDrawHook = nullptr;
    TESTdropFixtureFont();
    DisplayTest::TearDown();
  }
  struct Call {
    std::string text;
    int32_t penX, penY, scale;
    bool operator==(const Call&) const = default;
  };
  // Kept as a function-local static so that the hook, a lambda without captures, can reach it.
  static std::vector<Call>& calls() {
    static std::vector<Call> c;
    return c;
  }
  static TextBox box(int compose, int smooth) {
    return TextBox{8, 3, 2, 10, 20, 100, 60, compose, 0, 16, 18, smooth, 1, -1, -1, 0, -1};
  }
  // Masks off the top byte, because the target is filled with 0xFF000000 and would otherwise count
  // as inked everywhere.
  static int inked(int slot) {
    int n = 0;
    for (uint32_t p : TESTpixels(slot)) n += (p & 0xFFFFFF) != 0;
    return n;
  }
};

TEST_F(TextPrintersTest, LinesStartAtTheTextStart) {
  for (int smooth : {0, 1}) {
    calls().clear();
    // Smooth text is drawn at double size, so pen positions double too: the third line starts at 2
    // + 2 * 18 = 38, or 76 when smooth.
    const int s = smooth ? 2 : 1;
    // The three breaks are CR LF, LF and LF CR. Each must count as one line end, with no blank
    // line between and no control character left in the drawn text.
    TXTprintA(box(0, smooth), "A%d\r\nB\nC\n\rD", {5});
    EXPECT_EQ(calls(), (std::vector<Call>{{"A5", 3 * s, 2 * s, s},
                                          {"B", 3 * s, 20 * s, s},
                                          {"C", 3 * s, 38 * s, s},
                                          {"D", 3 * s, 56 * s, s}}));
  }
}

TEST_F(TextPrintersTest, ComposedOrCopiedOntoTheTarget) {
  for (int smooth : {0, 1}) {
    for (int compose : {0, 1}) {
      // Each combination needs a fresh target, or ink from the one before would be counted as
      // outside.
      DXGLfill(8, nullptr, 0xFF000000u);
      TXTprintA(box(compose, smooth), "\x95\x5C\x8E\xA6", {});
      const std::vector<uint32_t> px = TESTpixels(8);
      // Composed text lands at normal size even when smooth. Copied smooth text stays doubled, so
      // its position and extent double: x from 20 to 83 and y from 40 to 75.
      const int s = compose ? 1 : (smooth ? 2 : 1);
      int inside = 0, outside = 0;
      for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
          if ((px[static_cast<size_t>(y) * 200 + x] & 0xFFFFFF) == 0) continue;
          // Composed: the box at (10, 20), the text 3, 2 in; copied: the
          // text's rectangle at the box position times s.
          const bool in = compose ? x >= 13 && x < 45 && y >= 22 && y < 40
                                  : x >= 10 * s && x < 10 * s + 32 * s && y >= 20 * s && y < 20 * s + 18 * s;
          (in ? inside : outside)++;
        }
      // The exact ink depends on the font, so only a minimum is asked for inside, while a single
      // pixel outside fails.
      EXPECT_GT(inside, 20) << compose << smooth;
      EXPECT_EQ(outside, 0) << compose << smooth;
    }
  }
  DXGLfill(8, nullptr, 0xFF000000u);
  TXTprintA(box(0, 1), "", {});
  // A copy normally brings its box background along, so zero here means that an empty text copies
  // nothing at all, not even background.
  EXPECT_EQ(inked(8), 0);
  // At scale 1 the composed box shows the whole text, where the box puts it
  // (3, 2 in): the pixels of the copy, which starts at the text, less the
  // copy's box background.
  std::vector<uint32_t> copied, composed;
  for (int compose : {0, 1}) {
    DXGLfill(8, nullptr, 0xFF000000u);
    TXTprintA(box(compose, 0), "\x95\x5C\x8E\xA6", {});
    (compose ? composed : copied) = TESTpixels(8);
  }
  int ink = 0;
  for (int y = 20; y < 38; ++y)
    for (int x = 10; x < 42; ++x) {
      uint32_t want = copied[static_cast<size_t>(y) * 200 + x] & 0xFFFFFF;
      if (want == 0x00FF00) want = 0;
      ink += want != 0;
      // The copy starts at (10, 20) and the composed text at (13, 22), hence the shift by 3 and 2.
      ASSERT_EQ(composed[static_cast<size_t>(y + 2) * 200 + x + 3] & 0xFFFFFF, want) << x << "," << y;
    }
  // Guards against the loop passing by comparing two blank pictures.
  EXPECT_GT(ink, 20);
}

TEST_F(TextPrintersTest, EverythingBorrowedComesBack) {
  // Slot 0 holds a listed picture with a logged creation; cell 12 is the
  // current window's cell and runs a task.
  SurfRestoreList[0] = 0 + 1;
  // The restore list entry is set before the surface is made; the count of 1 asserted below
  // confirms that the creation was logged.
  DXGLmakeSurf(0, 4, 4, 0);
  DXGLfill(0, nullptr, 0xFF112233u);
  // The pointer is kept so that the slot can be checked for holding the same record, not just one
  // with equal pixels.
  SurfRec* slot0 = SURFget(0);
  const uint32_t logged = SurfRestoreCounts[0];
  ASSERT_EQ(logged, 1u);
  ActiveTaskCount = 0;
  CellRecord* cell = CELLcreate(12);
  cell->x = 55;
  CELLstartScript(12, "mod", 7);
  CELLcreate(13);
  // A second task makes the order matter: taking cell 12 off the list and appending it again would
  // leave 13, 12.
  CELLstartScript(13, "mod", 9);
  CallDepths[1] = 3;
  // Taken after the script has started, so the later byte comparison covers the task fields as
  // well as x.
  const CellRecord cellBefore = *cell;
  MessageWindow window{};
  window.cellId = 12;
  CurrentMsgWindow = &window;
  CurrentMsgCell = 12;
  // These settings get values other than zero, so that a printer which merely cleared them
  // afterwards would be caught.
  ActiveTextSmoothOff = 1;
  ActiveTextSizeMode = 2;
  TextSizeMode = 1;
  DisplayResetting = 0;
  // One pause is already held during the prints. A printer that reset the count to zero, instead
  // of undoing its own pauses, would change it.
  DXGLpauseLoader(1);
  const int pauses = DXGLloaderPauses();

  // One smooth composed print and one plain copied print, so both ways through the printer must
  // restore the state.
  TXTprintA(box(1, 1), "%s", {"text"});
  TXTprintA(box(0, 0), "%d", {3});

  EXPECT_EQ(SURFget(0), slot0);
  EXPECT_EQ(TESTpixels(0)[0], 0xFF112233u);
  EXPECT_EQ(SurfRestoreCounts[0], logged);
  // Must hold before the bytes are compared, since the old pointer is read next.
  ASSERT_EQ(CellTable[12], cell);
  EXPECT_EQ(std::memcmp(cell, &cellBefore, sizeof cellBefore), 0);
  ASSERT_EQ(ActiveTaskCount, 2);
  EXPECT_EQ(ActiveTaskList[0], 12);
  EXPECT_EQ(ActiveTaskList[1], 13);
  EXPECT_EQ(CallDepths[1], 3);
  EXPECT_EQ(CurrentMsgWindow, &window);
  EXPECT_EQ(CurrentMsgCell, 12);
  EXPECT_EQ(ActiveTextSmoothOff, 1);
  EXPECT_EQ(ActiveTextSizeMode, 2);
  EXPECT_EQ(DisplayResetting, 0);
  EXPECT_EQ(DXGLloaderPauses(), pauses);
  DXGLpauseLoader(0);
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0].text, "text");
  SurfRestoreList[0] = 0;
  CELLstopScript(-1);
}

TEST_F(TextPrintersTest, OperandsAreReadAsTheArgumentFetchersDo) {
  RegisterFile[101] = 41;
  // Stored low byte first, the word is 61 62 63 00, so the register ends its own string.
  RegisterFile[200] = 0x636261;  // "abc"
  RegisterFile[4999] = 0x64636261;  // no terminator before the file's end
  // Carries the float's bits unchanged into the operand word; a cast would convert the value to an
  // integer instead.
  auto flt = [](float f) {
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    return SCRmakeOperand(OpFloat, v);
  };
  const ScriptOp ops[] = {flt(1.5f), flt(-2.75f), SCRmakeOperand(OpInt, 200), SCRmakeOperand(OpGlobalRef, 101),
                          SCRmakeOperand(OpInt, 4999), SCRmakeOperand(OpInt, 70000)};
  // A float gives "%s" an empty string and "%d" its value cut toward zero, -2.75 to -2. Number 200
  // names the register holding "abc". Register 4999 yields its four bytes and stops, 70000 lies
  // outside the file and reads as empty, and the seventh conversion has no operand, so it prints
  // 0.
  TXTlayoutCells(box(0, 1), "[%s][%d][%s][%d][%s][%s][%d]", ops, 6);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].text, "[][-2][abc][41][abcd][][0]");
  RegisterFile[4999] = 0;
}

// SPrintf from a script: register operands, a string from the register a
// number names, a number from a string constant is 0; it prints smooth text
// on the back buffer.
TEST(SPrintfTest, PrintsScriptValuesOnTheBackBuffer) {
  static std::vector<std::string> texts;
  texts.clear();
  // Stays -1 if the frame callback never runs, which tells that failure apart from a frame without
  // ink.
  int inkedPixels = -1;
  TextDrawHook = [](const char* text, const MessageWindow&, int scale) {
    EXPECT_EQ(scale, 2);
    texts.push_back(text);
  };
  HOSTfontsUsePrivate({"IPAGothic"});
  ScriptRunOptions o;
  o.frames = 1;
  o.afterStart = [] { TextPalettes[0][1] = 0xFFFFFF; };
  o.afterFrame = [&](int) {
    int n = 0;
    const std::vector<uint32_t> px = TESTpixels(1001);
    // Scans a window around the print position (100, 100) with a margin of 10 pixels above and to
    // the left; a row is 800 pixels.
    for (int y = 90; y < 140; ++y)
      for (int x = 90; x < 320; ++x) n += (px[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF) != 0;
    inkedPixels = n;
  };
  ScriptRunResult result = TESTrunScripts({{"_system.zjs", R"(:main
FontCtrl 0, 273, 0, 1
FontCtrl 0, 274, 0, "IPAGothic"
FontCtrl 0, 289, 0, 16, 8, 400
FontCtrl 0, 305, 0, 0, 0
FontCtrl 0, 0
@101 = 41
@102 = 200
@200 = 0x636261
SPrintf 1001, 200, 40, 100, 100, 0, 16, 16, 1, -1, -1, 0, -1, "%d/%s|%d|%s|", @101, @102, "str", 200
Wait 1
)" + std::string(SceneIdle)}}, o);
  // The hook and the font choice are global, so they are put back before the ASSERT below, which
  // leaves the test on failure.
  TextDrawHook = nullptr;
  HOSTfontsUseSystem();
  ASSERT_TRUE(result.started) << result.logText();
  EXPECT_EQ(texts, std::vector<std::string>{"41/abc|0|abc|"});
  EXPECT_GT(inkedPixels, 20);
}

}  // namespace
