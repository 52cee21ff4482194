// Fills, clipping, plain and keyed copies on whole surfaces, and the
// presentation of the back buffer into the headless screen image.
#include <gtest/gtest.h>

#include "shared/calllog.h"
#include "shared/pacing.h"
#include "platform/display/display.h"
#include "support/surface_fixture.h"

namespace {

using DrawTest = DisplayTest;

// Opaque alpha with x from bit 12 up and y in the low 12 bits, so no two pixels of an 800 by 600
// picture share a value. Pixel (1, 2) is 0xFF001002; a picture moved by even one pixel on either
// axis reads back differently.
uint32_t backPattern(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x) << 12 | static_cast<uint32_t>(y); }

void paintBack() {
  for (int y = 0; y < 600; ++y) {
    uint32_t* row = TESTrow(1001, y);
    for (int x = 0; x < 800; ++x) row[x] = backPattern(x, y);
  }
}

// Reads the presented picture, not the back buffer. The image is row-major and 800 wide, so this
// holds only for the 800 by 600 mode.
uint32_t shown(int x, int y) { return TESTvideo().lastImage()[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)]; }

TEST_F(DrawTest, FillInsideAcrossAndOutside) {
  ASSERT_EQ(DXGLmakeSurf(1, 10, 10, 0x80000000u), 1);
  // Right and bottom edges are exclusive and the surface is 10 by 10: {2, 2, 5, 4} covers 3 x 2 =
  // 6 pixels, and {-3, -3, 2, 2} keeps only the 2 x 2 corner. The last case spans the whole int32
  // range, where right minus left no longer fits 32 bits, so clipping has to come before any width
  // is computed.
  struct Case {
    Rect r;
    int filled;
  } cases[] = {{{2, 2, 5, 4}, 6}, {{-3, -3, 2, 2}, 4}, {{8, 8, 30, 30}, 4}, {{20, 0, 30, 5}, 0},
               {{5, 5, 5, 9}, 0}, {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 100}};
  for (const auto& c : cases) {
    // Clears the last case's colour, otherwise its pixels would be counted again.
    DXGLfill(1, nullptr, 0);
    EXPECT_EQ(DXGLfill(1, &c.r, 0xABCDEF01u), 1);
    int n = 0;
    for (uint32_t v : TESTpixels(1)) n += v == 0xABCDEF01u;
    EXPECT_EQ(n, c.filled) << c.r.left << "," << c.r.top;
  }
  EXPECT_EQ(DXGLfill(2, nullptr, 0), 0);
  // Slot numbers for drawing pass through the back-buffer mapping.
  EXPECT_EQ(DXGLfill(1004, nullptr, 0x11223344u), 1);
  EXPECT_EQ(TESTrow(1001, 599)[799], 0x11223344u);
}

TEST_F(DrawTest, ClipRectMovesBothRectangles) {
  // What is cut from b on a side is cut from a on the same side. The left edge goes from -10 to 0,
  // so a.left becomes 100 + 10 = 110; the right edge goes from 90 to 50, so a.right becomes 200 -
  // 40 = 160.
  Rect a{100, 100, 200, 200}, b{-10, -20, 90, 80};
  const Rect clip{0, 0, 50, 50};
  EXPECT_EQ(DXGLclipRect(&a, &b, &clip), 1);
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(b.right, 50);
  EXPECT_EQ(b.bottom, 50);
  EXPECT_EQ(a.left, 110);
  EXPECT_EQ(a.top, 120);
  EXPECT_EQ(a.right, 160);
  EXPECT_EQ(a.bottom, 170);
  Rect c{0, 0, 10, 10}, d{900, 0, 910, 10};
  EXPECT_EQ(DXGLclipRect(&c, &d, nullptr), 0);  // slot 1001's bounds by default
  DXGLdeleteSurf(1001);
  Rect e{0, 0, 10, 10}, f{0, 0, 10, 10};
  EXPECT_EQ(DXGLclipRect(&e, &f, nullptr), 0);  // nothing to clip against
}

TEST_F(DrawTest, ShakeShiftsThePictureWithABlackBorder) {
  struct Case {
    int sx, sy;
  } cases[] = {{0, 0}, {5, 0}, {0, -3}, {4, -3}, {-7, 9}, {900, 0}};
  for (const auto& c : cases) {
    paintBack();
    ScreenShake[0] = c.sx;
    ScreenShake[1] = c.sy;
    ASSERT_EQ(DXGLflip(0, nullptr, 1), 1);
    for (int y = 0; y < 600; y += 1) {
      // Every fiftieth row is compared in full, the others at every 37th column.
      for (int x = 0; x < 800; x += (y % 50 == 0 ? 1 : 37)) {
        // A screen pixel shows the back-buffer pixel at its own position minus the shake. Where
        // that falls outside the buffer the screen must be 0, so a shake of 900 blackens the whole
        // 800-pixel width.
        const int bx = x - c.sx, by = y - c.sy;
        const uint32_t want = (bx >= 0 && bx < 800 && by >= 0 && by < 600) ? backPattern(bx, by) : 0u;
        ASSERT_EQ(shown(x, y), want) << "shake " << c.sx << "," << c.sy << " at " << x << "," << y;
      }
    }
  }
  // The named cases at their edges.
  ScreenShake[0] = 4;
  ScreenShake[1] = -3;
  DXGLflip(0, nullptr, 1);
  // With a shake of (4, -3), screen pixel (3, 596) maps to x = -1, while (4, 596) maps to (0,
  // 599), the last row. Row 597 would need row 600, so it is black across.
  EXPECT_EQ(shown(3, 596), 0u);
  EXPECT_EQ(shown(4, 596), backPattern(0, 599));
  EXPECT_EQ(shown(3, 597), 0u);
  EXPECT_EQ(shown(799, 597), 0u);
}

TEST_F(DrawTest, DirtyRectanglesPresentTheirBoundingBox) {
  paintBack();
  ASSERT_EQ(DXGLflip(0, nullptr, 1), 1);
  // A solid colour over the pattern tells newly presented pixels from those left by the first
  // flip.
  DXGLfill(1001, nullptr, 0xFF0000FFu);
  const Rect rects[] = {{10, 10, 20, 20}, {100, 50, 110, 60}};
  const int before = TESTvideo().presentCount_;
  ASSERT_EQ(DXGLflip(0, rects, 2), 1);
  EXPECT_EQ(TESTvideo().presentCount_, before + 1);
  EXPECT_EQ(TESTvideo().lastBox_.left, 10);
  EXPECT_EQ(TESTvideo().lastBox_.top, 10);
  EXPECT_EQ(TESTvideo().lastBox_.right, 110);
  EXPECT_EQ(TESTvideo().lastBox_.bottom, 60);
  // This pixel lies in neither rectangle, only in the box around both.
  EXPECT_EQ(shown(50, 30), 0xFF0000FFu);   // inside the box
  EXPECT_EQ(shown(9, 30), backPattern(9, 30));  // outside it: the earlier frame
  EXPECT_EQ(shown(110, 59), backPattern(110, 59));
  EXPECT_EQ(TESTcallsMatching({"DXGLflip"}), (std::vector<std::string>{"DXGLflip(0,whole)", "DXGLflip(0,2 rects)"}));
}

TEST_F(DrawTest, SuppressedOrFailedPresentation) {
  NoDrawFlag = 1;
  EXPECT_EQ(DXGLflip(0, nullptr, 1), 0);
  EXPECT_EQ(DisplayLost, 0);
  NoDrawFlag = 0;
  // A failing presenter call reports the display lost until it is rebuilt.
  TESTvideo().failPresent_ = true;
  EXPECT_EQ(DXGLflip(0, nullptr, 1), 0);
  EXPECT_EQ(DisplayLost, 1);
  TESTvideo().failPresent_ = false;
  // Clearing the flag alone does not help: the next flip fails again and sets it again, although
  // the presenter no longer reports an error. Only DXGLinit makes flips succeed.
  DisplayLost = 0;
  EXPECT_EQ(DXGLflip(0, nullptr, 1), 0);
  EXPECT_EQ(DisplayLost, 1);
  DisplayLost = 0;
  ASSERT_EQ(DXGLinit(&TESTvideo(), 800, 600, 32, 0x300), 1);
  EXPECT_EQ(DXGLflip(0, nullptr, 1), 1);
  // A missing back buffer, primary or bridge.
  for (int slot : {1001, 1000, 1003}) {
    // Rebuilds the surface deleted in the pass before, so each pass lacks just one slot.
    ASSERT_EQ(DXGLinit(&TESTvideo(), 800, 600, 32, 0x300), 1);
    DXGLdeleteSurf(slot);
    DisplayLost = 0;
    EXPECT_EQ(DXGLflip(0, nullptr, 1), 0) << slot;
    EXPECT_EQ(DisplayLost, 1) << slot;
  }
}

// The screen image is written in place; while the presenter is lost it keeps
// the last picture shown (the screenshot's picture) until the display is
// rebuilt.
TEST_F(DrawTest, ALostPresenterKeepsTheLastPicture) {
  paintBack();
  ASSERT_EQ(DXGLflip(0, nullptr, 1), 1);
  TESTvideo().markLost();
  DXGLfill(1001, nullptr, 0xFF0000FFu);
  EXPECT_EQ(DXGLflip(0, nullptr, 1), 0);
  EXPECT_EQ(DisplayLost, 1);
  EXPECT_EQ(shown(50, 30), backPattern(50, 30));
  EXPECT_EQ(shown(799, 599), backPattern(799, 599));
  DisplayLost = 0;
  ASSERT_EQ(DXGLinit(&TESTvideo(), 800, 600, 32, 0x300), 1);
  DXGLfill(1001, nullptr, 0xFF0000FFu);
  ASSERT_EQ(DXGLflip(0, nullptr, 1), 1);
  EXPECT_EQ(shown(50, 30), 0xFF0000FFu);
}

TEST_F(DrawTest, VsyncFollowsTheFastSkipSetting) {
  // Going on, off and on again checks both changes. Only the global is set here, so the flip
  // itself must hand it to the presenter.
  for (int wait : {1, 0, 1}) {
    FlipWaitVblank = wait;
    ASSERT_EQ(DXGLflip(0, nullptr, 1), 1);
    EXPECT_EQ(TESTvideo().vsync(), wait == 1);
  }
}

}  // namespace
