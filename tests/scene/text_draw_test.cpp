// The text drawer on a window cell's surface, checked without relying on
// the font's outlines: the main pass's ink G is measured first and every
// shadow, outline and background is stated in terms of it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "compositor/ext_halve.h"
#include "platform/host/fonts.h"
#include "scene/cells/cell_draw.h"
#include "scene/text/fonts.h"
#include "scene/text/glyphs.h"
#include "scene/text/message_window.h"
#include "scene/text/text_draw.h"
#include "script/vm/cells.h"
#include "script/vm/flow.h"
#include "support/files_fixture.h"
#include "support/picture_writer.h"
#include "support/scene_fixture.h"
#include "support/surface_fixture.h"

namespace {

constexpr uint32_t Key = 0xFF123456u;
constexpr uint32_t Red = 0xFF0000u, Blue = 0x0000FFu, Green = 0x00FF00u, White = 0xFFFFFFu;
constexpr int Surface = 5, WindowCell = 10, W = 240, H = 80;

using Ink = std::set<std::pair<int, int>>;

class TextDrawTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (!TESTuseFixtureFont()) GTEST_SKIP() << "fonts-ipafont-gothic is needed";
    TextPalettes[0][1] = Red;
    TextPalettes[0][2] = Blue;
    TextPalettes[0][3] = Green;
    TextPalettes[0][4] = White;
    TextPalettes[0][5] = 0;
    makeSurface(0);
    CellRecord* c = CELLcreate(WindowCell);
    c->srcSurface = Surface;
    c->srcW = W;
    c->srcH = H;
    c->colourKey = Key;
    win = &MessageWindowTable[0];
    *win = MessageWindow{};
    win->cellId = WindowCell;
    win->pitch = 16;
    win->lineHeight = 16;
    win->textColour = 1;
    win->backColour = -1;
    win->shadowColour = 2;
    win->penX = 20;
    win->penY = 20;
    CurrentMsgWindow = win;
    CurrentMsgCell = WindowCell;
    TXTresetTracker(&TextCursor, 0, 0);
  }
  void TearDown() override {
    TESTdropFixtureFont();
    ActiveTextSmoothOff = 0;
    DisplayTest::TearDown();
  }
  static void makeSurface(uint32_t flags) {
    DXGLmakeSurf(Surface, W, H, flags);
    DXGLfill(Surface, nullptr, Key);
  }
  // Pixels of one colour (alpha 0), or every changed pixel with colour 0.
  // Pixels of one colour: text pixels carry alpha 0; the compositor leaves
  // a glyph's alpha as it is, so `rgb` compares colours alone.
  static Ink ink(uint32_t colour, bool rgb = false) {
    Ink out;
    const std::vector<uint32_t> px = TESTpixels(Surface);
    const uint32_t mask = rgb ? 0xFFFFFFu : 0xFFFFFFFFu;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if ((px[static_cast<size_t>(y) * W + x] & mask) == colour) out.insert({x, y});
    return out;
  }
  Ink drawAlone(const char* text) {
    makeSurface(0);
    const MessageWindow saved = *win;
    TXTdrawText(text);
    *win = saved;
    return ink(Red);
  }
  MessageWindow* win = nullptr;
};

Ink dilate(const Ink& g, const std::vector<std::pair<int, int>>& offsets) {
  Ink out;
  for (auto [x, y] : g)
    for (auto [dx, dy] : offsets) out.insert({x + dx, y + dy});
  for (auto p : g) out.erase(p);
  return out;
}

std::vector<std::pair<int, int>> ring(int first, int last, int s) {
  std::vector<std::pair<int, int>> v;
  for (int i = first; i <= last; ++i) v.push_back({ShadowOffsetTable[i].dx * s, ShadowOffsetTable[i].dy * s});
  return v;
}

TEST_F(TextDrawTest, ShadowsAndOutlinesAreTheMainInkMoved) {
  const char* text = "\x95\x5C" "Ag";  // 表Ag
  const Ink g = drawAlone(text);
  ASSERT_GT(g.size(), 30u);
  struct Case {
    int first, last;
    Ink want;
  } cases[] = {
      {0, 0, dilate(g, ring(0, 0, 1))},
      {0, 7, dilate(g, ring(0, 7, 1))},
      {0, 23, dilate(g, ring(0, 23, 1))},
      {0, 60, dilate(g, ring(0, 47, 1))},  // the range is cut to the table
      {-1, 7, {}},                          // no passes
  };
  for (const Case& c : cases) {
    makeSurface(0);
    win->flags = 1;
    win->shadowFirst = c.first;
    win->shadowLast = c.last;
    const MessageWindow saved = *win;
    TXTdrawText(text);
    EXPECT_EQ(ink(Red), g) << c.first << "-" << c.last;
    EXPECT_EQ(ink(Blue), c.want) << c.first << "-" << c.last;
    // Every pixel holds the key or one of the colours in play.
    EXPECT_EQ(ink(Red).size() + ink(Blue).size() + ink(Key).size(), static_cast<size_t>(W * H));
    EXPECT_EQ(win->penX, saved.penX + 16 + 8 + 8);
    EXPECT_EQ(win->column, saved.column + 4);
    *win = saved;
  }
}

TEST_F(TextDrawTest, BackgroundsGoUnderTheFirstPassOnly) {
  const Ink g = drawAlone("\x95\x5C");
  win->backColour = 3;
  // No pass: the box of the glyph's advance by the cell height at the pen.
  makeSurface(0);
  const MessageWindow saved = *win;
  TXTdrawText("\x95\x5C");
  EXPECT_EQ(ink(Green).size() + ink(Red).size(), 16u * 16u);
  EXPECT_EQ(ink(Red), g);
  for (auto [x, y] : ink(Green)) EXPECT_TRUE(x >= 20 && x < 36 && y >= 20 && y < 36) << x << "," << y;
  // An outline: the box goes under the first pass, at (1, 1), and no later
  // pass covers a shadow.
  *win = saved;
  makeSurface(0);
  win->flags = 1;
  win->shadowFirst = 0;
  win->shadowLast = 7;
  TXTdrawText("\x95\x5C");
  EXPECT_EQ(ink(Red), g);
  EXPECT_EQ(ink(Blue), dilate(g, ring(0, 7, 1)));
  ASSERT_FALSE(ink(Green).empty());
  for (auto [x, y] : ink(Green)) EXPECT_TRUE(x >= 21 && x < 37 && y >= 21 && y < 37) << x << "," << y;
}

TEST_F(TextDrawTest, UnitsAndTheirAdvances) {
  win->pitch = 15;
  struct Case {
    const char* text;
    const char* same;  // draws like this text
    int advance, column;
  } cases[] = {
      {"\x95\x5C", nullptr, 15, 2},  // 表 (0x95 0x5C) is one unit
      {"A", nullptr, 8, 1},
      {"\xB1", nullptr, 8, 1},       // half-width katakana
      {"\\#", "#", 8, 1},            // "\" and a byte draw that byte
      {"#X", "X", 8, 1},             // no glyph has the code: the byte is drawn
      {"A#", nullptr, 16, 2},        // a lone "#", "\" or lead byte at the end is one unit
      {"A\\", nullptr, 16, 2},
      {"A\x95", nullptr, 16, 2},
      {"", nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    makeSurface(0);
    const MessageWindow saved = *win;
    TXTdrawText(c.text);
    EXPECT_EQ(win->penX - saved.penX, c.advance) << c.text;
    EXPECT_EQ(win->column - saved.column, c.column) << c.text;
    if (c.same) {
      const Ink mine = ink(Red);
      *win = saved;
      EXPECT_EQ(drawAlone(c.same), mine) << c.text;
      EXPECT_FALSE(mine.empty());
    }
    *win = saved;
  }
}

TEST_F(TextDrawTest, AnEmptyTextLeavesTheTrackersButPreparesTheSurface) {
  DXGLmakeSurf(Surface, W, H, SurfHeapKind);
  DXGLfill(Surface, nullptr, 0xFF000000u);
  TXTresetTracker(&TextCursor, 3, 4);
  TXTdrawText("");
  const SurfRec* r = SURFget(Surface);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(SURFisDib(r));
  EXPECT_EQ(ink(Key).size(), static_cast<size_t>(W * H));
  EXPECT_EQ(TextCursor.right, 3);
  EXPECT_EQ(TextCursor.lastY, 4);
  EXPECT_EQ(win->penX, 20);
}

TEST_F(TextDrawTest, TrackersFollowThePen) {
  TXTresetTracker(&TextCursor, 20, 20);
  TXTresetTracker(&WindowTextExtent, 50, 30);
  TXTdrawText("AB");  // pen (20, 20) -> (36, 20)
  for (const TextTracker* t : {&TextCursor, &WindowTextExtent}) {
    EXPECT_EQ(t->left, 20);
    EXPECT_EQ(t->firstX, 20);
    EXPECT_EQ(t->firstY, 20);
    EXPECT_EQ(t->right, t == &TextCursor ? 36 : 50);
    EXPECT_EQ(t->bottom, 36);
    EXPECT_EQ(t->lastX, 36);
    EXPECT_EQ(t->lastY, 36);
  }
  EXPECT_EQ(TextCursor.top, 20);  // only ruby raises the top
  win->penX = 10;
  win->penY = 40;
  std::strcpy(win->rubyText, "\x82\xA0");
  win->rubyLineHeight = 8;
  TXTdrawText("A");
  EXPECT_EQ(TextCursor.left, 10);
  EXPECT_EQ(TextCursor.top, 20);
  EXPECT_EQ(TextCursor.firstY, 20);  // the earlier line stays first
  EXPECT_EQ(TextCursor.lastX, 18);
  EXPECT_EQ(TextCursor.lastY, 56);
}

TEST_F(TextDrawTest, ColourIndexesOutsideThePaletteDrawNothingButAdvance) {
  win->textColour = 256;
  win->backColour = -7;
  win->flags = 1;
  win->shadowFirst = 0;
  win->shadowLast = 7;
  win->shadowColour = 1000;
  TXTdrawText("\x95\x5C" "A");
  EXPECT_EQ(ink(Key).size(), static_cast<size_t>(W * H));
  EXPECT_EQ(win->penX, 20 + 16 + 8);
  std::memcpy(win->rubyText, "\x82\xA0\x82\xA0\x82\xA0\x82\xA0", 8);  // no terminator, as a save may hold
  win->textColour = 1;
  win->rubyTextColour = 2;
  win->rubyLineHeight = 10;
  TXTdrawText("A");
  EXPECT_FALSE(ink(Blue).empty());
}

TEST_F(TextDrawTest, AMissingCellOrSurfaceDrawsNothing) {
  const MessageWindow saved = *win;
  for (int src : {-1, 1001, 6}) {
    CellTable[WindowCell]->srcSurface = src;
    TXTdrawText("A");
    EXPECT_EQ(win->penX, saved.penX) << src;
    EXPECT_NE(SURFget(1001), nullptr);
  }
  CELLdelete(WindowCell);
  TXTdrawText("A");
  EXPECT_EQ(win->penX, saved.penX);
  CurrentMsgWindow = nullptr;
  TXTdrawText("A");
}

// Double-size text composed through the halving kernel: white on black
// averages to five levels per lane; with smooth text off the text is drawn
// at scale 1 and the cell shows the top-left quarter unscaled.
TEST_F(TextDrawTest, SmoothTextIsDrawnDoubleAndHalvedByTheCell) {
  CellRecord* c = CellTable[WindowCell];
  c->effectKind = 18;
  c->shown = 1;
  EXPECT_EQ(TXTtextScale(), 2);
  win->penX = 8;
  win->penY = 8;
  const Ink g1 = drawAlone("\x95\x5C");
  win->flags = 1;
  win->shadowFirst = 0;
  win->shadowLast = 0;
  TXTdrawText("\x95\x5C");
  EXPECT_EQ(ink(Blue), dilate(g1, ring(0, 0, 2)));  // a (1, 1) offset moves 2 pixels
  EXPECT_EQ(win->penX, 8 + 32);
  DXGLmakeSurf(6, W, H, 0);
  DXGLfill(6, nullptr, 0xFF000000u);
  TextPalettes[0][1] = White;
  TextPalettes[0][2] = 0;
  makeSurface(0);
  win->penX = 8;
  TXTdrawText("\x95\x5C" "A");
  CELLdraw(6, WindowCell, nullptr);
  std::set<uint32_t> levels;
  const std::vector<uint32_t> out = TESTpixels(6);
  for (int y = 0; y < H / 2; ++y)
    for (int x = 0; x < W / 2; ++x)
      for (int lane = 0; lane < 3; ++lane) levels.insert((out[static_cast<size_t>(y) * W + x] >> (8 * lane)) & 0xFF);
  EXPECT_TRUE(levels.count(255) && levels.count(0));
  for (uint32_t v : levels) EXPECT_TRUE(v == 0 || v == 63 || v == 127 || v == 191 || v == 255) << v;

  ActiveTextSmoothOff = 1;
  EXPECT_EQ(TXTtextScale(), 1);
  makeSurface(0);
  win->penX = 8;
  TXTdrawText("\x95\x5C");
  const std::vector<uint32_t> src = TESTpixels(Surface);
  DXGLfill(6, nullptr, 0xFF000000u);
  CELLdraw(6, WindowCell, nullptr);
  const std::vector<uint32_t> shown = TESTpixels(6);
  for (int y = 0; y < H / 2; ++y)
    for (int x = 0; x < W / 2; ++x) {
      const uint32_t s = src[static_cast<size_t>(y) * W + x];
      ASSERT_EQ(shown[static_cast<size_t>(y) * W + x] & 0xFFFFFF, s == Key ? 0u : s & 0xFFFFFF) << x << "," << y;
    }
}

// Picture glyphs from a sheet in the game folder: a 3 x 2 picture of two
// cut-outs, the green key around them.
class GlyphDrawTest : public TextDrawTest {
 protected:
  void SetUp() override {
    TextDrawTest::SetUp();
    if (IsSkipped()) return;
    std::filesystem::create_directories(game.path() / "Graph");
    const uint32_t k = 0xFF00FF00u;
    const std::vector<uint8_t> png = PNGTfromPixels(3, 2, {0xFF102030u, k, 0xFF405060u, k, 0xFF708090u, k});
    std::ofstream(game.path() / "Graph" / "sheet.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    TESTuseGameFolder(game.str());
    FNTsetGlyphSheet(7, "sheet");
    GlyphSheetCell[0][0] = GlyphVariant{0, 0, 2, 2, 0, 0};  // the left two columns
    GlyphSheetCell[1][0] = GlyphVariant{2, 0, 1, 2, 0, 0};
    GlyphSheetCell[1][1] = GlyphVariant{0, 0, 2, 2, 0, 0};
  }
  TempDir game;
};

TEST_F(GlyphDrawTest, GlyphsAreFoundPerFaceAndTinted) {
  ASSERT_NE(SURFget(7), nullptr);
  GlyphTable[3] = GlyphEntry{"h", 0, 4};
  GlyphTable[5] = GlyphEntry{"h", 1, 6};  // keeps its colours; the lower number wins where both exist
  GlyphTable[8] = GlyphEntry{"q", 0, 2};
  GlyphIndexTable[3][0][3] = 0;  // face 3 only
  GlyphIndexTable[5][0][0] = 1;
  GlyphIndexTable[8][0][0] = 0;
  EXPECT_EQ(FNTfindGlyph("h", 0, 0), 5);
  EXPECT_EQ(FNTfindGlyph("h", 3, 0), 3);
  EXPECT_EQ(FNTfindGlyph("", 0, 0), -1);
  EXPECT_EQ(FNTfindGlyph("h", 2, 0), -1);

  CellRecord* mainTask = CELLcreate(MainTaskId);
  mainTask->x = 77;
  mainTask->srcSurface = 3;
  mainTask->taskPosition = 99;
  const CellRecord mainBefore = *mainTask;
  ActiveTaskList[0] = WindowCell;
  ActiveTaskCount = 1;
  TXTdrawText("#q");
  EXPECT_EQ(win->penX, 20 + 16);
  EXPECT_EQ(ink(Red, true), (Ink{{20, 20}, {21, 21}}));  // the two non-key pixels, tinted
  ASSERT_EQ(CellTable[MainTaskId], mainTask);
  EXPECT_EQ(std::memcmp(mainTask, &mainBefore, sizeof mainBefore), 0);
  EXPECT_EQ(ActiveTaskCount, 1);
  EXPECT_EQ(ActiveTaskList[0], WindowCell);
  ActiveTaskCount = 0;

  makeSurface(0);
  win->penX = 20;
  TXTdrawText("#h");
  EXPECT_EQ(win->penX, 20 + 48);
  EXPECT_EQ(TESTpixels(Surface)[20 * W + 20], 0xFF405060u);  // its own colours
  EXPECT_EQ(TESTpixels(Surface)[21 * W + 20], Key);
  win->flags = 1;
  win->shadowFirst = win->shadowLast = 0;
  makeSurface(0);
  TXTdrawText("#h");  // flag bit 16 clear: tinted in the shadow pass
  EXPECT_EQ(ink(Blue, true), (Ink{{69, 21}, {70, 22}}));
  EXPECT_EQ(TESTpixels(Surface)[20 * W + 68], 0xFF405060u);

  FNTreleaseGlyphSheet();
  EXPECT_EQ(SURFget(7), nullptr);
  makeSurface(0);
  win->flags = 0;
  win->penX = 20;
  TXTdrawText("#q");
  EXPECT_NE(SURFget(7), nullptr);  // loaded again at the next draw
  EXPECT_EQ(ink(Red, true).size(), 2u);
}

}  // namespace
