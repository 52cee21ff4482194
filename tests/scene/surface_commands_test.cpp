// Surface commands as compiled scripts: making, loading, erasing, filling,
// copying, asking, name entries, background loads, tile tables and framed
// boxes.
#include <gtest/gtest.h>

#include <string>

#include "platform/display/display.h"
#include "scene/cells/surface_cmds.h"
#include "scene_run.h"
#include "shared/registers.h"
#include "support/picture_writer.h"
#include "support/surface_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Built from the iterator range, so zero bytes inside the picture data stay in the string instead
// of ending it.
std::string bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A 4 x 2 picture: top row red, bottom row with alpha 0 on the left.
std::string smallPicture() {
  // Pixels go row by row from the top left, each as 0xAARRGGBB.
  return bytes(PNGTfromPixels(4, 2, {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0x00000000u, 0x00000000u,
                                     0xFF000000u, 0xFF0000FFu}));
}

TEST(SurfaceCommandsTest, MakeSizeEraseAndInit) {
  // Register numbers serve as labels here: each query writes to its own register, and the checks
  // after the run read them all. The -1 given to SChk and SSize is a register number outside the
  // file.
  SceneRun r = TESTrunScene(R"(:main
SMake 5, 30, 20
SSize 5, 100, 101
SMake 1001, 10, 10
SMake 1005, 10, 10
SSize 1001, 102, 103
SErase 1002
SChk 104, 1002
SMake 993, 1, 1
SMake 994, 1, 1
SMake 1006, 3, 3
SChk 105, 1006
SInit
SChk 106, 993
SChk 107, 994
SErase 994
SChk 108, 994
SChk 109, 5000
SChk -1, 5
SSize 40, 110, -1
SMake 6, 2, 2
SErase
SChk 111, 6
SChk 112, 1001
)",
                            1);
  ASSERT_TRUE(r.result.started) << r.result.logText();
  const auto& g = r.result;
  EXPECT_EQ(g.reg(100), 30);
  EXPECT_EQ(g.reg(101), 20);
  EXPECT_EQ(g.reg(102), 800);  // the back buffer was refused
  EXPECT_EQ(g.reg(103), 600);
  // SErase on 1002 is refused, so the surface still reports 1.
  EXPECT_EQ(g.reg(104), 1);
  EXPECT_EQ(g.reg(105), 1);
  EXPECT_EQ(g.reg(106), 0);
  EXPECT_EQ(g.reg(107), 1);  // 994-999 survive SInit
  // What SInit spares can still be erased by its number.
  EXPECT_EQ(g.reg(108), 0);
  EXPECT_EQ(g.reg(109), 0);
  // Surface 40 was not made, so its width reads as 0.
  EXPECT_EQ(g.reg(110), 0);
  // SErase without a number removes the script's surface 6, but the back buffer 1001 stays.
  EXPECT_EQ(g.reg(111), 0);
  EXPECT_EQ(g.reg(112), 1);
}

TEST(SurfaceCommandsTest, FillsAreClippedToTheSurface) {
  std::vector<uint32_t> pixels;
  std::vector<uint32_t> screen;
  // A width or height of -1 means up to the edge. The two 0x7FFFFFFF fills start at 9, where
  // position plus size no longer fits in 32 bits, so the clipping must cope with that sum.
  SceneRun r = TESTrunScene(R"(:main
SMake 5, 10, 10
SFillR 5, -5, -5, 8, 8, 0xFF0000FF
SFillR 5, 6, 6, -1, -1, 0xFF00FF00
SFillR 5, 9, 0, 0x7FFFFFFF, 1, 0xFFFF0000
SFillR 5, 0, 9, 1, 0x7FFFFFFF, 0xFFFF0000
SFillR 5, 20, 20, 5, 5, 0xFFFFFFFF
SFillR 5, 5, 5, -7, 0, 0xFFFFFFFF
SFillR 1001, 0, 0, -1, -1, 0xFF123456
)",
                            1, [&](int) {
                              pixels = TESTpixels(5);
                              screen = TESTpixels(1001);
                            });
  // The lambda below indexes without a bounds check, so the size has to be right first.
  ASSERT_EQ(pixels.size(), 100u);
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 10 + x]; };
  EXPECT_EQ(at(0, 0), 0xFF0000FFu);
  // The fill from -5 with size 8 ends before 3, so (2, 2) is its last pixel and (3, 3) stays 0.
  EXPECT_EQ(at(2, 2), 0xFF0000FFu);
  EXPECT_EQ(at(3, 3), 0u);
  EXPECT_EQ(at(6, 6), 0xFF00FF00u);
  EXPECT_EQ(at(8, 8), 0xFF00FF00u);
  EXPECT_EQ(at(9, 0), 0xFFFF0000u);
  EXPECT_EQ(at(0, 9), 0xFFFF0000u);
  // A width of -7 with a height of 0 fills nothing, and the other fills stay clear of this pixel.
  EXPECT_EQ(at(5, 5), 0u);
  EXPECT_EQ(screen.at(0), 0xFF123456u);
  EXPECT_EQ(screen.at(800 * 600 - 1), 0xFF123456u);
}

TEST(SurfaceCommandsTest, CopiesAndChannelCopies) {
  std::vector<uint32_t> d6, d7, d8;
  // SCopyRL takes the target surface, its byte and position, then the source surface, its byte,
  // position and size. Bytes count from the low end of the pixel: 0 is blue, 1 green, 2 red and 3
  // alpha.
  SceneRun r = TESTrunScene(R"(:main
SMake 5, 4, 4
SFillR 5, 0, 0, -1, -1, 0x11223344
SFillR 5, 1, 1, 1, 1, 0xAABBCCDD
SMake 6, 2, 3
SCopy 6, 5
SMake 7, 4, 4
SCopyR 7, 2, 2, 5, 1, 1, 8, 8
SCopyR 7, -1, 0, 5, 0, 0, 2, 1
SMake 8, 4, 4
SFillR 8, 0, 0, -1, -1, 0x01020304
SCopyRL 8, 3, 0, 0, 5, 0, 0, 0, 2, 2
SCopyRL 8, 0, 2, 2, 5, 7, 0, 0, 2, 2
SCopyRL 8, -1, 2, 2, 5, 1, 0, 0, 2, 2
SCopyRL 8, 1, 3, 3, 5, 2, 1, 1, 100, 100
)",
                            1, [&](int) {
                              d6 = TESTpixels(6);
                              d7 = TESTpixels(7);
                              d8 = TESTpixels(8);
                            });
  ASSERT_EQ(d6.size(), 6u);
  EXPECT_EQ(d6[0], 0x11223344u);
  // SCopy cuts the 4 x 4 source to the 2 x 3 target instead of scaling it.
  EXPECT_EQ(d6[3], 0xAABBCCDDu);  // (1, 1) of a 2-wide surface
  ASSERT_EQ(d7.size(), 16u);
  // The 8 x 8 request is cut to the 2 x 2 pixels left in the target at (2, 2), so source (1, 1)
  // lands here and source (2, 2) in the last corner.
  EXPECT_EQ(d7[2 * 4 + 2], 0xAABBCCDDu);
  EXPECT_EQ(d7[3 * 4 + 3], 0x11223344u);
  EXPECT_EQ(d7[0], 0x11223344u);  // the clipped copy: source (1, 0)
  ASSERT_EQ(d8.size(), 16u);
  EXPECT_EQ(d8[0], 0x44020304u);            // blue of the source into alpha
  // The target byte takes 0xDD, the blue of source (1, 1), and the other three bytes keep their
  // values.
  EXPECT_EQ(d8[5], 0xDD020304u);
  EXPECT_EQ(d8[2 * 4 + 2], 0x01020304u);    // byte 7: nothing
  EXPECT_EQ(d8[3 * 4 + 3], 0x0102BB04u);    // red of (1, 1) into green, clipped
}

TEST(SurfaceCommandsTest, LoadsNamesAndChecks) {
  // Longer than a name entry can hold; the probe expects it cut to 127 letters.
  std::string longName(200, 'n');
  SceneRun r = TESTrunScene(R"(:main
LoadPic 5, "sub\\pic.png"
SChk 100, 5, "sub/pic.png"
SChk 101, 5, "SUB\\PIC.PNG"
SChk 102, 5, "other.png"
SChk 103, 5
LoadPic 1001, "sub\\pic.png"
LoadPic 6, "missing.png"
SChk 104, 6
SSize 5, 105, 106
LoadPicAdd 5, 1, 0, "sub\\pic.png"
)" + std::string("LoadPic 7, \"") + longName + "\"\n",
                            1, [&](int) {
                              // The entry keeps the last part of the path, without the folder.
                              EXPECT_STREQ(PictureNameTable[5], "pic.png");
                              // The name is entered even though the load fails, so an entry does
                              // not prove that a surface exists; SChk 104 gives 0 for it.
                              EXPECT_STREQ(PictureNameTable[6], "missing.png");
                              EXPECT_EQ(std::string(PictureNameTable[7]), std::string(127, 'n'));
                            },
                            {{"Graph/sub/pic.png", smallPicture()}, {"Graph/other.png", smallPicture()}});
  ASSERT_TRUE(r.result.started) << r.result.logText();
  EXPECT_EQ(r.result.reg(100), 1);
  // Neither letter case nor the kind of slash matters when names are compared.
  EXPECT_EQ(r.result.reg(101), 1);
  // other.png is among the files, so the 0 comes from comparing names and not from looking for the
  // file.
  EXPECT_EQ(r.result.reg(102), 0);
  EXPECT_EQ(r.result.reg(103), 1);
  EXPECT_EQ(r.result.reg(104), 0);
  EXPECT_EQ(r.result.reg(105), 4);
  EXPECT_EQ(r.result.reg(106), 2);
}

TEST(SurfaceCommandsTest, BackgroundLoadsWaitForTheLoader) {
  // With the loader thread off, loading moves on through the probe's one step per frame, so the
  // results do not depend on timing.
  DXGLsetLoaderThreadEnabled(false);
  // LoadPic with 0x10000 queues the picture. SAsyncCtrl 1 sets how many loads may be released: 0
  // holds the picture back through frame 1, and -1 lifts the limit, so it is there in frame 2.
  SceneRun r = TESTrunScene(R"(:main
SAsyncCtrl 1, 0
LoadPic 5, "pic", 0x10000
SChk 100, 5
SAsyncCtrl 2, 101, 5
Wait 1
SChk 102, 5
SAsyncCtrl 1, -1
Wait 1
SChk 103, 5
SAsyncCtrl 2, 104, 5
SAsyncCtrl 2, 105, 1005
)",
                            3, [](int) { DXGLloaderStep(); }, {{"Graph/pic.png", smallPicture()}});
  // Switched back on before the checks, so that later tests in the same process get the thread
  // again.
  DXGLsetLoaderThreadEnabled(true);
  EXPECT_EQ(r.result.reg(100), 0);
  EXPECT_EQ(r.result.reg(101), 0);
  EXPECT_EQ(r.result.reg(102), 0);  // nothing released yet
  EXPECT_EQ(r.result.reg(103), 1);
  EXPECT_EQ(r.result.reg(104), 1);
  EXPECT_EQ(r.result.reg(105), 0);
}

TEST(SurfaceCommandsTest, ModeWordsAndCacheControl) {
  SceneRun r = TESTrunScene(R"(:main
SMake 5, 1, 1
SMode 5, 0x0F, 1
SMode 5, 0x03, 0
SMode 5, 0x30, 2
SMode 5, 100, -1
SMode 6, 1, 1
SCashCtrl 101, 0, 10, 20, 30, 40, 50
SCashCtrl 102, 256, 2
SCashCtrl 103, 256, 999
SCashCtrl 104, 65535
SCashCtrl 105, 7
)",
                            1);
  // Operation 1 sets 0x0F, operation 0 clears 0x03 to leave 0x0C, and operation 2 with 0x30 gives
  // 0x3C. The codes differ from those of CDrawMode; -1 reads into the register.
  EXPECT_EQ(r.result.reg(100), 0x3C);
  EXPECT_EQ(r.result.reg(101), 1);
  // Code 256 reads back one of the five values stored by code 0, counted from 0, so index 2 is 30.
  EXPECT_EQ(r.result.reg(102), 30);
  // With index 999, past the stored values, the result is the register's own number.
  EXPECT_EQ(r.result.reg(103), 103);
  EXPECT_EQ(r.result.reg(104), 1);
  EXPECT_EQ(r.result.reg(105), 0);
}

TEST(SurfaceCommandsTest, TileTableSubroutineAndCallStackLimits) {
  // The table at "none" has just its closing entry, so the first call shows that an empty table
  // also returns to the next line.
  SceneRun r = TESTrunScene(R"(:main
SMake 5, 8, 8
CellTSet 5, "none"
@100 = 1
CellTSet 5, "tiles"
@101 = 1
Jump "idle"
:none
CellI 0, 0, 0, 0, 0, 0
:tiles
CellI 0, 0, 1, 1, 0, 0
CellI 0, 0, 2, 2, 0, 0
CellI 1, 1, 3, 3, 0, 0
CellI 0, 0, 0, 0, 0, 0
)",
                            1, [](int) {
                              const SurfRec* s = SURFget(5);
                              // Inside a lambda a failed ASSERT leaves just the lambda; it is here
                              // to keep the lines below from reading through a null pointer.
                              ASSERT_NE(s, nullptr);
                              ASSERT_NE(s->tiles, nullptr);
                              EXPECT_EQ(s->tiles[2].w, 3);
                              // The closing entry is stored too, right after the three tiles, and
                              // its width of 0 marks the end of the table.
                              EXPECT_EQ(s->tiles[3].w, 0);
                            });
  EXPECT_EQ(r.result.reg(100), 1);
  EXPECT_EQ(r.result.reg(101), 1);
  EXPECT_TRUE(r.boxes().empty());

  // A closing CellI with no CellTSet before it has nothing to return to: the script stops with a
  // box in frame 0, before it sets the register.
  SceneRun under = TESTrunScene(":main\nCellI 0, 0, 0, 0, 0, 0\n@100 = 1\n", 2);
  EXPECT_EQ(under.boxes(), Strings{"Call stack under.\n"});
  EXPECT_EQ(under.result.reg(100), 0);
  EXPECT_EQ(under.result.endFrame, 0);

  // Each round leaves one return behind: Call "in" does not come back, while CellTSet adds its own
  // and takes it off again. The stack must fill up before the 40 rounds are over.
  SceneRun over = TESTrunScene(":main\n:deep\nLoop 40, \"push\"\nJump \"idle\"\n:push\nCall \"in\"\n:in\nCellTSet 5, \"x\"\n@100 = @100 + 1\nJump \"deep\"\n:x\nCellI 0,0,0,0,0,0\n", 2);
  EXPECT_EQ(over.boxes(), Strings{"Call stack over.\n"});
  EXPECT_EQ(over.result.endFrame, 0);
}

TEST(SurfaceCommandsTest, PartsBuiltFramesBoxes) {
  // Sixteen 2 x 2 parts side by side, part k of colour k + 1.
  std::vector<uint32_t> out, nine, huge;
  // The number before the two repeat counts is a mask of the parts present, with part 0 in its
  // highest bit. 0xB0BB starts with 1011, so part 1 is absent, and the parts present are packed
  // together in the source. The last two calls, with parts 0 wide and -1 high, draw nothing.
  SceneRun r = TESTrunScene(R"(:main
SMake 5, 32, 2
@1 = 0
:p
SFillR 5, @1 * 2, 0, 2, 2, @1 + 1
@1 = @1 + 1
Loop 16, "p"
SMake 6, 8, 6
PartsBuilt 6, 0, 0, 5, 0, 0, 2, 2, 0xFFFF, 1, 0
SMake 7, 20, 20
SMake 8, 18, 2
@1 = 0
:q
SFillR 8, @1 * 2, 0, 2, 2, @1 + 1
@1 = @1 + 1
Loop 9, "q"
PartsBuilt 7, 1, 1, 8, 0, 0, 2, 2, 0xB0BB, 2, 1
SMake 9, 20, 20
PartsBuilt 9, -2000000000, -2000000000, 8, 0, 0, 2, 2, 0xB0BB, 2000000000, 2000000000
PartsBuilt 7, 0, 0, 8, 0, 0, 0, 2, 0xFFFF, 1, 1
PartsBuilt 7, 0, 0, 8, 0, 0, 2, -1, 0xFFFF, 1, 1
)",
                            1, [&](int) {
                              out = TESTpixels(6);
                              nine = TESTpixels(7);
                              huge = TESTpixels(9);
                            });
  ASSERT_TRUE(r.result.started) << r.result.logText();
  ASSERT_EQ(out.size(), 48u);
  auto at = [&](int x, int y) { return out[static_cast<size_t>(y) * 8 + x]; };
  // The vertical count is 0, so the repeated third row, parts 8 to 11 with colours 9 to 12, is
  // left out and the bottom row follows directly.
  const uint32_t rows[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {13, 14, 15, 16}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) EXPECT_EQ(at(col * 2, row * 2), rows[row][col]) << row << "," << col;
  // 0xB0BB: parts 0, 2, 3 / 8, 10, 11 / 12, 14, 15 stored as the 1st-9th.
  ASSERT_EQ(nine.size(), 400u);
  auto n = [&](int x, int y) { return nine[static_cast<size_t>(y) * 20 + x]; };
  EXPECT_EQ(n(1, 1), 1u);   // top left
  EXPECT_EQ(n(3, 1), 2u);   // top edge, twice
  EXPECT_EQ(n(5, 1), 2u);
  EXPECT_EQ(n(7, 1), 3u);   // top right
  EXPECT_EQ(n(1, 3), 4u);   // the single middle row
  EXPECT_EQ(n(5, 3), 5u);
  EXPECT_EQ(n(7, 3), 6u);
  EXPECT_EQ(n(1, 5), 7u);   // bottom row, parts 12, 14, 15
  EXPECT_EQ(n(5, 5), 8u);
  EXPECT_EQ(n(7, 5), 9u);
  // The box ends here: from x = 1 it has a left part, two middle parts and a right part, each 2
  // wide.
  EXPECT_EQ(n(9, 1), 0u);
  // Huge counts from far outside: only the middle reaches the surface.
  ASSERT_EQ(huge.size(), 400u);
  // 2000000000 repeats of 2 pixels span 4000000000, more than 32 bits can hold signed. From
  // -2000000000 they reach past the surface, so both corners show the middle part, colour 5.
  EXPECT_EQ(huge[0], 5u);
  EXPECT_EQ(huge[399], 5u);
}

}  // namespace
