// FontCtrl from compiled scripts: one table over every sub-code, what each
// leaves in the font and glyph tables, and the replay guard.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "scene/text/fonts.h"
#include "scene/text/glyphs.h"
#include "scene_run.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"

namespace {

// Runs the lines after a common setup and checks the tables after the frame.
void runFontCtrl(const std::string& lines, const std::function<void()>& check, bool replay = false) {
  ScriptRunOptions o;
  o.frames = 1;
  // The replay state is set after the start, once MainTaskId is known, so the setup lines are
  // replayed as well as the lines under test.
  if (replay)
    o.afterStart = [] {
      PlayModeFlags |= 0x2;
      ReplayTask = MainTaskId;
    };
  // The checks sit in a callback that might not run, so this flag makes a run without them fail.
  bool checked = false;
  o.afterFrame = [&](int) {
    if (replay) return;
    check();
    checked = true;
  };
  // The setup fills face slot 2, its fallbacks, size 3 and style 4. That gives the clearing
  // sub-code something to clear and the out-of-range numbers something to damage.
  const std::string setup =
      "FontCtrl 0, 273, 2, 1\nFontCtrl 0, 274, 2, \"a\", \"b\", \"c\", \"d\", \"e\"\nFontCtrl 0, 276, 2, 0x1000001\n"
      "FontCtrl 0, 277, 2, 3, 4\nFontCtrl 0, 289, 3, 16, 8, 400, 500\nFontCtrl 0, 305, 4, 1, 2\n";
  // A replayed page skips the waits too, so that script simply ends.
  ScriptRunResult r =
      TESTrunScripts({{"_system.zjs", ":main\n" + setup + lines + "\n@100 = 1\n" + (replay ? "" : SceneIdle)}}, o);
  // The flag is global and would turn the scripts of later tests into replays.
  PlayModeFlags &= ~0x2u;
  // A replayed script has ended by now, so its tables are checked after the run and not from the
  // frame callback.
  if (replay) {
    check();
    checked = true;
  }
  ASSERT_TRUE(r.started) << r.logText();
  // The assignment to register 100 follows the tested lines, so reaching it shows that each
  // command took exactly its own arguments.
  EXPECT_EQ(r.reg(100), 1) << lines;
  EXPECT_TRUE(checked);
}

// Each case starts from the common setup. The first adds no lines and so checks the setup itself.
TEST(FontCtrlTest, EverySubCodeFillsItsTable) {
  struct Case {
    const char* lines;
    std::function<void()> check;
  } cases[] = {
      {"", [] {
         EXPECT_EQ(FaceSlotTable[2].enabled, 1);
         EXPECT_STREQ(FaceSlotTable[2].include[4], "e");
         EXPECT_EQ(FaceSlotTable[2].attributes, 0x1000001u);
         EXPECT_EQ(FontFallbacks[2][0], 3);
         EXPECT_EQ(FontFallbacks[2][1], 4);
         EXPECT_EQ(FontFallbacks[2][2], -1);  // missing numbers default to -1
         EXPECT_EQ(FontSizeTable[3].height, 16);
         EXPECT_EQ(FontSizeTable[3].weights[1], 500);
         // A missing weight is 0, unlike a missing fallback number.
         EXPECT_EQ(FontSizeTable[3].weights[2], 0);
         EXPECT_EQ(FontStyleTable[4].face, 1);
         EXPECT_EQ(FontStyleTable[4].size, 2);
       }},
      {"FontCtrl 0, 256", [] {
         EXPECT_EQ(FaceSlotTable[2].enabled, 1);  // the flags stay
         EXPECT_EQ(FaceSlotTable[2].include[0][0], 0);
         EXPECT_EQ(FaceSlotTable[2].attributes, 0u);
         for (int s = 0; s < 16; ++s)
           for (int k = 0; k < 16; ++k) EXPECT_EQ(FontFallbacks[s][k], -1);
         EXPECT_EQ(FontSizeTable[3].height, 0);
         EXPECT_EQ(FontSizeTable[3].weights[0], 0);
         // Cleared styles hold -1 and not 0, for style 4 and also for style 0, which the setup did
         // not touch.
         EXPECT_EQ(FontStyleTable[4].face, -1);
         EXPECT_EQ(FontStyleTable[0].size, -1);
       }},
      {"FontCtrl 0, 274, 2, \"x\", \"y\", \"z\"", [] {
         // A shorter list replaces the whole old one: the setup's "d" and "e" in places 3 and 4
         // must be gone.
         EXPECT_STREQ(FaceSlotTable[2].include[2], "z");
         for (int p = 3; p < 16; ++p) EXPECT_EQ(FaceSlotTable[2].include[p][0], 0) << p;
       }},
      {"FontCtrl 0, 275, 2, \"x\", \"\", \"y\"", [] {
         EXPECT_STREQ(FaceSlotTable[2].exclude[0], "x");
         // The empty name ends the list, so the "y" after it is not stored.
         EXPECT_EQ(FaceSlotTable[2].exclude[2][0], 0);
       }},
      {"FontCtrl 0, 273, 2", [] { EXPECT_EQ(FaceSlotTable[2].enabled, 0); }},
      {"FontCtrl 0, 305, 5", [] { EXPECT_EQ(FontStyleTable[5].face, -1); }},
      {"FontCtrl 0, 306, 62, 4, 1, 2, 3, 4, 5, 6, 7, 8\nFontCtrl 0, 306, -1, 3, 9, 9, 5, 6, 7, 8", [] {
         // The numbers are a first style, a count and then face and size pairs. A pair outside the
         // table is skipped but still uses up its place: from 62 the last two of four are dropped,
         // and from -1 the pair 9, 9 is dropped while 5, 6 lands in style 0.
         EXPECT_EQ(FontStyleTable[62].face, 1);
         EXPECT_EQ(FontStyleTable[63].size, 4);
         EXPECT_EQ(FontStyleTable[0].face, 5);
         EXPECT_EQ(FontStyleTable[1].size, 8);
       }},
      {"FontCtrl 0, 307, 10, 3, -7, 2, 3, 5, 1, 1, 1, 100\nFontCtrl 0, 307, 20, 1, 1, 1, 0, 5, 7, 1, 1, 0", [] {
         // Truncating division; the remainder takes the dividend's sign.
         EXPECT_EQ(FontStyleTable[10].face, -2);
         // Each value is (base + i * step) / divisor % modulus, with four numbers for the face and
         // four for the size. From -7, 2, 3, 5 the faces are -7 / 3 = -2, -5 / 3 = -1 and -3 / 3 =
         // -1.
         EXPECT_EQ(FontStyleTable[11].face, -1);
         EXPECT_EQ(FontStyleTable[12].face, -1);
         EXPECT_EQ(FontStyleTable[12].size, 3);
         EXPECT_EQ(FontStyleTable[20].face, 0);  // a divisor of 0 gives 0
         EXPECT_EQ(FontStyleTable[20].size, 0);
       }},
      {"FontCtrl 0, 307, 60, 2147483647, 0, 1, 1, 100, 0, 1, 1, 100", [] {
         // The huge count has to stop at the end of the table. Style 63 is i = 3, so its face is
         // 3.
         EXPECT_EQ(FontStyleTable[63].face, 3);
       }},
      {"FontCtrl 0, 512, 7, \"sheet\"\nFontCtrl 0, 528, 5, 1, 1, 1, 2, 3, 4, 5, 6\n"
       "FontCtrl 0, 544, 9, \"hxyz\", 65537, 2\nFontCtrl 0, 545, 9, 3, 4, 5\nFontCtrl 0, 545, 9, 4, 99, 6", [] {
         EXPECT_EQ(GlyphSheetSurface, 7);
         EXPECT_STREQ(GlyphSheetName, "sheet");
         // The pair 1, 1 after cell 5 selects record 3, and record 0 stays empty. The last six
         // numbers then fill the record from left to anchorY.
         EXPECT_EQ(GlyphSheetCell[5][3].left, 1);
         EXPECT_EQ(GlyphSheetCell[5][3].anchorY, 6);
         EXPECT_EQ(GlyphSheetCell[5][0].width, 0);
         // The code keeps three characters, so the "z" of "hxyz" is cut off.
         EXPECT_STREQ(GlyphTable[9].code, "hxy");
         EXPECT_EQ(GlyphTable[9].flags, 65537u);
         EXPECT_EQ(GlyphTable[9].advance, 2);
         EXPECT_EQ(GlyphIndexTable[9][3][4], 5);
         EXPECT_EQ(GlyphIndexTable[9][3][3], -1);
         // Font number 99 lies outside the 16 columns and fills the whole row, whereas 4 in the
         // line before set one column and left its neighbour at -1.
         for (int f = 0; f < 16; ++f) EXPECT_EQ(GlyphIndexTable[9][4][f], 6);
       }},
      // Numbers outside the tables change nothing.
      {"FontCtrl 0, 273, 16, 1\nFontCtrl 0, 273, -1, 1\nFontCtrl 0, 274, 16, \"q\"\nFontCtrl 0, 276, 99, 5\n"
       "FontCtrl 0, 277, 16, 1\nFontCtrl 0, 289, 32, 1, 1\nFontCtrl 0, 305, 64, 1, 1\nFontCtrl 0, 305, -1, 1, 1\n"
       "FontCtrl 0, 306, 64, 2, 1, 1, 1, 1\nFontCtrl 0, 512, 1000, \"x\"\nFontCtrl 0, 528, 256, 0, 0, 1\n"
       "FontCtrl 0, 544, 64, \"a\", 0, 2\nFontCtrl 0, 545, 64, 0, 0, 0\nFontCtrl 0, 545, 0, 32, 0, 0\nFontCtrl 0, 9999",
       [] {
         EXPECT_EQ(FaceSlotTable[2].attributes, 0x1000001u);
         EXPECT_EQ(FontSizeTable[3].height, 16);
         EXPECT_EQ(FontStyleTable[4].face, 1);
         // Style 63 still holds its initial 0, so neither style 64 nor -1 spilled into the table.
         EXPECT_EQ(FontStyleTable[63].face, 0);
         EXPECT_EQ(GlyphSheetSurface, 0);
         EXPECT_EQ(GlyphSheetName[0], 0);
         for (int s = 0; s < 16; ++s) EXPECT_EQ(FaceSlotTable[s].enabled, s == 2 ? 1 : 0) << s;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    runFontCtrl(c.lines, c.check);
  }
}

TEST(FontCtrlTest, DuringAReplayItOnlyConsumesItsArguments) {
  runFontCtrl("FontCtrl 0, 256", [] {
    // The setup is replayed too, so the tables keep their initial zeros. Style 4's face is the
    // telling value, because a sub-code 256 that really ran would have set it to -1.
    EXPECT_EQ(FaceSlotTable[2].enabled, 0);
    EXPECT_EQ(FontSizeTable[3].height, 0);
    EXPECT_EQ(FontStyleTable[4].face, 0);
  }, true);
}

}  // namespace
