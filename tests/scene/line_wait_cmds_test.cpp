// New lines, clears, the click wait, timed waits, the typing switch, the
// window moved with its frame and the icon's placement, from message text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "compositor/ext_halve.h"
#include "platform/input/message_keys.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "scene/text/text_draw.h"
#include "scene/text/text_settings.h"
#include "msgtext_script.h"
#include "scene/text/fonts.h"
#include "support/scene_fixture.h"
#include "script/vm/page_words.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"
#include "shared/registers.h"

namespace {

// Runs short message texts through the script engine and checks what the new-line, clear, wait and
// window-move codes leave in window record 0, the two text trackers and the text surface. A test
// hands over a start function that sets the globals and a function called after a frame that reads
// them back while the engine is still up. Table cases go through runCases for one frame; the wait
// tests go through runWait, which samples the window over several frames and notes when the script
// got past the wait. Much of it runs twice, once normally and once as a re-display, because some
// codes act differently there. Register 101 serves as a marker set by the script line after a text
// block.
MessageWindow& W() { return MessageWindowTable[0]; }

// One message text with its setup and its check. The setup may be null when the default state will
// do.
struct Case {
  const char* what;
  std::string lines;
  std::function<void()> start;
  std::function<void()> check;  // after the first frame
  // False runs the text at scale 1, true at scale 2, where window units count double on the
  // surface.
  bool smooth = false;
};

// Runs the cases in order, with the case name in the trace of a failure. A script that does not
// start ends the whole function, so the cases after it are not run.
void runCases(const Case* cases, size_t n, bool replay) {
  for (size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.what) + (replay ? " (re-display)" : ""));
    // Set from inside the callback, so a run that never reached its first frame fails instead of
    // passing with nothing compared.
    bool checked = false;
    const ScriptRunResult r = TESTrunTextScript(TextScript{c.lines, c.start, nullptr, [&](int f) {
                                                    if (f == 0) c.check(), checked = true;
                                                  },
                                                  1, replay, c.smooth});
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_TRUE(checked);
    EXPECT_EQ(r.reg(100), 1) << "the commands ended in the first frame";
  }
}

// Compares the pen in surface pixels. A failure points at these lines, so the trace set by
// runCases is what tells which case it came from.
void penAt(int32_t x, int32_t y) {
  EXPECT_EQ(W().penX, x);
  EXPECT_EQ(W().penY, y);
}

TEST(LineWaitCommandsTest, NewLinesAndTheTypingSwitch) {
  const Case cases[] = {
      {"a new line goes to the indent point, the empty trackers follow the pen", "{10\n\\n\n}", [] {
         // The indent values differ from the current column 9 and pen x 90, so a new line that
         // kept either would show.
         W().indentColumn = 3;
         W().indentX = 30;
         W().column = 9;
         W().penX = 90;
         W().penY = 8;
         W().line = 2;
         // Leaves this tracker empty at (1, 1), so the new line has to carry it to the pen.
         TXTresetTracker(&TextCursor, 1, 1);
         WindowTextExtent = TextTracker{0, 0, 50, 20, 0, 0, 40, 20};  // holds text
       },
       [] {
         EXPECT_EQ(W().column, 3);
         EXPECT_EQ(W().line, 3);
         // The x is the indent and the y is 8 plus a line height of 20.
         penAt(30, 28);
         EXPECT_EQ(TextCursor.left, 30);
         EXPECT_EQ(TextCursor.bottom, 28);
         EXPECT_EQ(TextCursor.lastX, 30);
         // A tracker that holds text stays where it is, so the right edge keeps its 50.
         EXPECT_EQ(WindowTextExtent.right, 50);
       }},
      {"at scale 2 the line height doubles and the trackers take the pen halved", "{10\n\\n\n}", [] {
         W().indentX = 40;
         W().penY = 10;
       },
       [] {
         // The line height of 20 counts as 40 here: 10 + 40 = 50. The trackers then hold half the
         // pen, 50 / 2 = 25 and 40 / 2 = 20.
         penAt(40, 50);
         EXPECT_EQ(TextCursor.top, 25);
         EXPECT_EQ(TextCursor.firstX, 20);
       },
       true},
      {"\\w and \\r switch the rest at once", "{10\n\\w\n}\n@101 = 1\n{10\n\\w\\r\n}", nullptr, [] {
         // The last code run is \r, so the switch ends at 0. Register 101 shows that the line
         // between the two blocks was reached in the same frame.
         EXPECT_EQ(W().showRestAtOnce, 0);
         EXPECT_EQ(RegisterFile[101], 1);
       }},
      {"\\WaitPos( sets its three fields, the missing ones kept", "{10\n\\WaitPos(0x303)\n}", [] {
         W().waitPosX = 7;
         W().waitPosY = 9;
       },
       [] {
         // The text gives one number, so the two offsets must still hold the 7 and 9 put there by
         // the setup.
         EXPECT_EQ(W().waitPosFlags, 0x303);
         EXPECT_EQ(W().waitPosX, 7);
         EXPECT_EQ(W().waitPosY, 9);
       }},
  };
  // The expected values are the same in both modes: these codes change the window during a
  // re-display too.
  runCases(cases, std::size(cases), false);
  runCases(cases, std::size(cases), true);
}

}  // namespace

namespace {

// Must differ from TextKey, or cleared() would be true before any clear has run.
constexpr uint32_t Other = 0xFF112233;

// The surface first filled with another colour, so a clear shows.
void paintOther() { TESTsolidSurface(TextSurface, 200, 100, Other); }
// A clear leaves TextKey behind. The surface is 200 by 100, so (199, 99) is its last pixel.
bool cleared(int x, int y) { return TESTtextPixel(x, y) == TextKey; }

// Sets one of the window's two areas that a clear may spare. The numbers are in window units and
// are doubled on the surface at scale 2.
void faceArea(int set, int32_t x, int32_t y, int32_t w, int32_t h) {
  W().faceClearX[set] = x;
  W().faceClearY[set] = y;
  W().faceClearW[set] = w;
  W().faceClearH[set] = h;
}

TEST(LineWaitCommandsTest, ClearsAndTheirReset) {
  const Case normal[] = {
      {"\\e keeps the face area of set 1 when the page's speaker is a character", "{10\n\\e\n}", [] {
         paintOther();
         faceArea(1, 10, 10, 30, 20);  // (20, 20)-(80, 60) at scale 2
         faceArea(0, 100, 0, 50, 50);
         // This value makes the clear use set 1; the cases that leave it alone rely on set 0.
         PageFace[0] = 3;
       },
       [] {
         // The right and bottom edges are exclusive: (20, 20) and (79, 59) are the corner pixels
         // kept, and the first four points of the list lie one pixel beyond the left, right, top
         // and bottom edges.
         EXPECT_FALSE(cleared(20, 20));
         EXPECT_FALSE(cleared(79, 59));
         for (auto [x, y] : {std::pair{19, 20}, {80, 59}, {20, 19}, {79, 60}, {120, 10}, {199, 99}})
           EXPECT_TRUE(cleared(x, y)) << x << "," << y;
       },
       true},
      {"at scale 1 \\e clears only the top-left quarter of the source rectangle", "{10\n\\e\n}", paintOther, [] {
         // Half of 200 by 100 is 100 by 50, so (99, 49) is the last pixel cleared, and one step
         // right or down is untouched.
         EXPECT_TRUE(cleared(99, 49));
         EXPECT_FALSE(cleared(100, 49));
         EXPECT_FALSE(cleared(99, 50));
       }},
      {"\\ea clears the whole surface with the face shown", "{10\n\\ea\n}", [] {
         paintOther();
         faceArea(0, 0, 0, 50, 50);
         // Narrowing the source rectangle to 100 shows that \ea goes by the surface: pixel 199 is
         // cleared all the same.
         CELLget(TextCell)->srcW = 100;
       },
       [] {
         EXPECT_TRUE(cleared(0, 0));
         EXPECT_TRUE(cleared(199, 99));
       }},
      {"a rectangle partly outside the surface fills only its inside", "{10\n\\e\n}", [] {
         paintOther();
         CellRecord* c = CELLget(TextCell);
         // The rectangle spans x 150 to 350 and y -40 to 60. Cut to the surface that leaves (150,
         // 0) to (200, 60), whose last pixel is (199, 59).
         c->srcX = 150;
         c->srcY = -40;
         // Doubled, this area ends at x = -960, so it spares no visible pixel; the fill still has
         // to cope with its bounds.
         faceArea(0, -500, 30, 20, 900);  // an area from script-set fields, far outside
       },
       [] {
         EXPECT_TRUE(cleared(150, 0));
         EXPECT_TRUE(cleared(199, 59));
         EXPECT_FALSE(cleared(149, 10));
         EXPECT_FALSE(cleared(150, 60));
       },
       true},
      {"after a smooth-text switch the clear takes the old scale, the pen the new one", "MsgSmooth 0\n{10\n\\e\n}", [] {
         paintOther();
         W().originX = 5;
         W().originY = 6;
       },
       [] {
         EXPECT_EQ(ActiveTextSmoothOff, 1);
         EXPECT_TRUE(cleared(199, 99));  // the whole rectangle: scale 2
         // The origin is taken at scale 1. Had the old scale still counted, the pen would stand at
         // (10, 12).
         penAt(5, 6);
         EXPECT_EQ(W().indentX, 5);
         EXPECT_EQ(TextCursor.firstX, 5);
         EXPECT_EQ(WindowTextExtent.bottom, 6);
       },
       true},
      {"the pen goes to the origin and the offsets, the styles back to the base", "{10\n\\e\n}", [] {
         W().originX = 4;
         W().originY = 3;
         // The same odd value in four fields, so one the clear forgets is still 77 at the check.
         W().penX = W().indentX = W().column = W().line = 77;
         W().baseTextColour = 5;
         W().baseShadowLast = 9;
         W().baseStyle = 0;
         W().baseWidth = 12;
         // A base pitch of 0 stands for the style's own default, so the check asks for a positive
         // pitch and not for 0.
         W().basePitch = 0;
         W().baseRubyTextColour = 6;
         W().baseRubyPitch = 7;
         W().rubyWidth = 33;
         W().waitIconShown = 1;
         // The setup touches TextSizeMode alone; its value must have reached ActiveTextSizeMode by
         // the end of the frame.
         TextSizeMode = 2;
       },
       [] {
         // The origin (4, 3) doubled at scale 2. The trackers work in unscaled units and keep 4
         // and 3.
         penAt(8, 6);
         EXPECT_EQ(W().indentX, 8);
         // The OR is 0 only if the three fields are 0.
         EXPECT_EQ(W().indentColumn | W().column | W().line, 0);
         EXPECT_EQ(W().textColour, 5);
         EXPECT_EQ(W().shadowLast, 9);
         EXPECT_EQ(W().width, 12);
         EXPECT_GT(W().pitch, 0);  // the style's default
         EXPECT_EQ(W().rubyTextColour, 6);
         EXPECT_EQ(W().rubyPitch, 7);
         EXPECT_EQ(W().rubyWidth, 33);  // not reset
         EXPECT_EQ(ActiveTextSizeMode, 2);
         EXPECT_EQ(W().waitIconShown, 0);
         EXPECT_EQ(TextCursor.left, 4);
         EXPECT_EQ(TextCursor.lastY, 3);
       },
       true},
  };
  // Not repeated as a re-display, where a clear ignores the face area and the source rectangle;
  // the replay table below covers that.
  runCases(normal, std::size(normal), false);

  // A task whose "{" found no window works on the free record 0: its fields
  // change, and nothing is drawn or filled.
  const Case free[] = {
      {"a free record changes and draws nothing", "{10\n\\e\\n\\p\n}\n@101 = 1", [] {
         paintOther();
         W().cellId = 0;
         W().originY = 3;
       },
       [] {
         EXPECT_FALSE(cleared(0, 0));
         // The clear puts the line at 0 and the one new line makes it 1, so the text state
         // advances although no pixel changes.
         EXPECT_EQ(W().line, 1);
         EXPECT_GT(W().penY, 3);
         EXPECT_EQ(W().waitIconShown, 1);
         EXPECT_EQ(CELLget(TextCell)->changed, 0);
       }},
  };
  for (bool replay : {false, true}) {
    const Case& c = free[0];
    bool checked = false;
    const ScriptRunResult r = TESTrunTextScript(TextScript{c.lines, [&] {
                                                    c.start();
                                                    // Reset after the setup, so that a mark found at the
                                                    // check comes from the commands.
                                                    CELLget(TextCell)->changed = 0;
                                                  },
                                                  nullptr,
                                                  [&](int f) {
                                                    // The full check expects the wait icon to be shown,
                                                    // which does not happen in a re-display, so there
                                                    // only the untouched pixel is compared.
                                                    if (f == 0 && !replay) c.check(), checked = true;
                                                    if (f == 0 && replay) {
                                                      EXPECT_FALSE(cleared(0, 0));
                                                      checked = true;
                                                    }
                                                  },
                                                  1, replay});
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_TRUE(checked);
  }

  // A re-display clears the whole source surface and keeps no face area.
  const Case replay[] = {
      {"\\e clears everything during a re-display", "{10\n\\e\n}", [] {
         paintOther();
         faceArea(0, 0, 0, 100, 100);
         // Neither the source width of 20 nor the face area of 100 by 100 may limit the clear, so
         // the far corner is the pixel to look at.
         CELLget(TextCell)->srcW = 20;
       },
       [] { EXPECT_TRUE(cleared(199, 99)); }},
      {"the pen takes the re-display's text offsets", "{10\n\\ea\n}", [] {
         W().originX = 4;
         TextDrawOffset = {1, 2};
         TextDrawOffsetB = {10, 20};
       },
       [] {
         // Origin and both offsets are added, then doubled: (4 + 1 + 10) x 2 = 30 and (0 + 2 + 20)
         // x 2 = 44.
         penAt(30, 44);
         EXPECT_EQ(W().indentX, 30);
       },
       true},
  };
  runCases(replay, std::size(replay), true);
}

TEST(LineWaitCommandsTest, MoveTheWindowWithItsFrame) {
  const Case cases[] = {
      {"\\vw moves the frame and the window by the same amounts, neither marked", "{10\n\\vw 30, 50, 60, 7\n}",
       [] {
         // The new frame cell stands at 0, so the numbers in the text are also the amounts moved:
         // the window goes from 100, 200 and order 3 to 150, 260 and 10.
         CELLcreate(30);
         CellRecord* win = CELLget(TextCell);
         win->x = 100;
         win->y = 200;
         win->order = 3;
       },
       [] {
         const CellRecord* frame = CELLget(30);
         const CellRecord* win = CELLget(TextCell);
         // Stops here if a cell is gone, as the lines below read through both pointers.
         ASSERT_TRUE(frame && win);
         EXPECT_EQ(frame->x, 50);
         EXPECT_EQ(frame->y, 60);
         EXPECT_EQ(frame->order, 7);
         EXPECT_EQ(win->x, 150);
         EXPECT_EQ(win->y, 260);
         EXPECT_EQ(win->order, 10);
         EXPECT_EQ(frame->changed | win->changed, 0);
       }},
      {"a missing cell moves nothing", "{10\n\\vw 31, 50, 60, 7\n\\vw -1, 5, 5, 5\n\\vw 5000, 1, 1, 1\n}", nullptr,
       [] {
         // Cell 31 was not created, and -1 and 5000 are no valid cell numbers. The window must not
         // move by the amounts given either.
         EXPECT_EQ(CELLget(TextCell)->x, 0);
         EXPECT_EQ(CELLget(TextCell)->order, 0);
       }},
  };
  for (const Case& c : cases) {
    Case unmarked = c;
    // Wraps the setup to clear the changed mark after it, so the first case can tell that the move
    // itself left both cells unmarked. The setup may be null, hence the test before the call.
    unmarked.start = [s = c.start] {
      if (s) s();
      CELLget(TextCell)->changed = 0;
    };
    runCases(&unmarked, 1, false);
    runCases(&unmarked, 1, true);
  }
}

}  // namespace

namespace {

// Frames in which the wait stood (the marker after it not yet set), and the
// window's wait fields after each.
struct Waited {
  int endFrame = -1;  // first frame after which @101 was set
  // One entry per frame run, indexed by frame number.
  std::vector<int32_t> shown, state;
};

// Puts the text in a block followed by the marker line and runs it for the given number of frames.
// The before function is called ahead of a frame, so a button pressed there for frame 3 can end
// the wait in frame 3. The end frame stays -1 if the marker is not reached.
Waited runWait(const std::string& text, int frames, std::function<void()> start, std::function<void(int)> before,
               bool replay = false) {
  Waited out;
  const ScriptRunResult r = TESTrunTextScript(TextScript{"{10\n" + text + "\n}\n@101 = 1", std::move(start), std::move(before),
                                                [&](int f) {
                                                  out.shown.push_back(W().waitIconShown);
                                                  out.state.push_back(W().waitState);
                                                  // The register stays 1 afterwards, so the test for a
                                                  // negative value keeps the first frame instead of
                                                  // the last.
                                                  if (out.endFrame < 0 && RegisterFile[101] == 1) out.endFrame = f;
                                                },
                                                frames, replay});
  EXPECT_TRUE(r.started) << r.logText();
  return out;
}

TEST(LineWaitCommandsTest, TheClickWaitEndsOnAFreshPressOnly) {
  // A press in frame 3 (down, then up in frame 4) ends the wait in frame 3.
  Waited w = runWait("A\\p", 8, nullptr, [](int f) {
    if (f == 3) TESTbutton(4, true);
    if (f == 4) TESTbutton(4, false);
  });
  EXPECT_EQ(w.endFrame, 3);
  EXPECT_EQ(w.shown, (std::vector<int32_t>{1, 1, 1, 0, 0, 0, 0, 0}));

  // Held since before the wait: no advance while held, nor at the release;
  // the next press ends it.
  w = runWait("A\\p", 10, [] { TESTbutton(4, true); }, [](int f) {
    if (f == 4) TESTbutton(4, false);
    if (f == 7) TESTbutton(4, true);
  });
  // State 1 stands while the button is still held from before. The release in frame 4 brings it to
  // 0, the icon is still up in frame 6, and the press in frame 7 is the first that counts.
  EXPECT_EQ(w.endFrame, 7);
  EXPECT_EQ(w.state[0], 1);
  EXPECT_EQ(w.state[4], 0);
  EXPECT_EQ(w.shown[6], 1);

  // Without the advance enable the press does nothing.
  w = runWait("A\\p", 6, [] { MsgKeyState &= ~2u; }, [](int f) {
    if (f == 2) TESTbutton(4, true);
  });
  EXPECT_EQ(w.endFrame, -1);

  // Skipping: no icon, and no end by itself, press or not.
  w = runWait("A\\p", 6, [] { SkipActive = 1; }, [](int f) {
    if (f == 2) TESTbutton(4, true);
  });
  EXPECT_EQ(w.endFrame, -1);
  EXPECT_EQ(w.shown, (std::vector<int32_t>(6, 0)));

  // A re-display does not wait.
  w = runWait("A\\p", 2, [] { W().waitIconShown = W().waitState = 1; }, nullptr, true);
  EXPECT_EQ(w.endFrame, 0);
  EXPECT_EQ(w.shown[0] | w.state[0], 0);
}

TEST(LineWaitCommandsTest, TheWaitIconsPlace) {
  // The flags under test with the icon position and kind they should give. The flag values used
  // here repeat one choice in both of their low bytes.
  struct IconCase {
    int32_t flags;
    int32_t x, y;
    int32_t kind;
    bool smooth;
  };
  // The pen stands at (64, 30) in surface pixels; the window cell at (100, 200).
  const IconCase cases[] = {
      {0x0303, 64, 30, 0, false},          // the pen point
      {0x0202, 64 + 7, 30 + 9, 0, false},  // the pen plus the offset
      {0x0303, 32, 15, 0, true},           // the pen halved at scale 2
      {0x0000, 7, 9, 0, false},            // the offset alone
      {0x0505, 100, 200, 5, false},        // the cell's position; the page's icon kind
  };
  for (const IconCase& c : cases) {
    SCOPED_TRACE(c.flags);
    // No case expects -1, so a callback that never ran fails the comparison.
    int32_t x = -1, y = -1, kind = -1;
    TESTrunTextScript(TextScript{"{10\n\\p\n}", [&] {
                          W().penX = 64;
                          W().penY = 30;
                          W().waitPosFlags = c.flags;
                          W().waitPosX = 7;
                          W().waitPosY = 9;
                          CellRecord* cell = CELLget(TextCell);
                          cell->x = 100;
                          cell->y = 200;
                          if (c.kind) {
                            // The low bits give the index 40; the 3 in the top bits must be masked
                            // off before the lookup.
                            CurrentPage = (3 << 28) | 40;
                            // The kind sits in bits 8 to 11: kind 5 makes the word 0xF501, and the
                            // digits around the 5 must be dropped in the read.
                            PageArgs[40] = static_cast<uint32_t>(c.kind) << 8 | 0xF001;
                          }
                        },
                        nullptr,
                        [&](int) {
                          x = W().waitIconX;
                          y = W().waitIconY;
                          kind = W().waitIconKind;
                        },
                        1, false, c.smooth});
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(kind, c.kind);
  }
  // A page number outside the table reads no icon kind.
  int32_t kind = -1;
  // The low 28 bits are all set, which makes an index far beyond the table. The kind must become
  // 0, not stay at the -1 set above.
  TESTrunTextScript(TextScript{"{10\n\\p\n}", [] { CurrentPage = 0x0FFFFFFF; }, nullptr, [&](int) { kind = W().waitIconKind; }});
  EXPECT_EQ(kind, 0);
}

TEST(LineWaitCommandsTest, TheClickWaitHidesAndShowsTheListedCells) {
  // A hide request hides the listed cells and holds the wait; a show
  // request brings them back; then a press ends the wait.
  Waited w = runWait("A\\p", 8, [] {
    CELLcreate(40)->shown = 1;
    MsgCursorCells[0] = MsgCursorCell{40, 2};
    MsgCursorCellCount = 1;
    // Slot 0 is the hide request, slot 1 the show request, and slot 2 tells whether the cells are
    // hidden now.
    MsgHideState[0] = 1;
  }, [](int f) {
    // This runs ahead of frame 1, so it sees what frame 0 did with the hide. The show requested
    // here is carried out in frame 1 and seen ahead of frame 2.
    if (f == 1) {
      EXPECT_EQ(CELLget(40)->shown, 0);
      EXPECT_EQ(MsgHideState[2], 1u);
      EXPECT_EQ(W().waitState, 1);
      EXPECT_EQ(W().waitIconShown, 0);
      MsgHideState[1] = 1;
    }
    if (f == 2) {
      EXPECT_EQ(CELLget(40)->shown, 1);
      EXPECT_EQ(MsgHideState[2], 0u);
    }
    if (f == 4) TESTbutton(4, true);
  });
  EXPECT_EQ(w.endFrame, 4);

  // The cursor hide bits 16-23 hold the wait, press or not, unless the
  // window is exempt (flags bit 31).
  for (const bool exempt : {false, true}) {
    w = runWait("A\\p", 5, [exempt] {
      CurHideState = 0x10000;
      if (exempt) W().flags = static_cast<int32_t>(0x80000000u);
    }, [](int f) {
      if (f == 2) TESTbutton(4, true);
    });
    EXPECT_EQ(w.endFrame, exempt ? 2 : -1);
    // This global would otherwise hold the wait in runs that follow.
    CurHideState = 0;
  }
}

TEST(LineWaitCommandsTest, TimedWaits) {
  struct WaitCase {
    const char* text;
    int button;  // held from the start; 0 none
    int endFrame;
  };
  // Zero, negative and the largest 32-bit length end in the first frame. For \tk the held button
  // sets the pace: a length of 60 ends in frame 3 with button 5 and in frame 15 with button 4.
  const WaitCase cases[] = {
      {"\\t 0", 0, 0},
      {"\\t 2", 0, 2},
      {"\\t 2147483647", 0, 0},
      {"\\t -5", 0, 0},
      {"\\tk 60", 5, 3},  // 61 x 16 less 256 a frame: ends on its fourth run
      {"\\tk 60", 4, 15},
      {"\\tk 3", 0, 3},
  };
  // A re-display waits the same.
  for (const bool replay : {false, true}) {
    for (const WaitCase& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (replay ? " (re-display)" : ""));
      // Twenty frames leave room for the longest wait, which ends in frame 15.
      Waited w = runWait(c.text, 20, [&] {
        if (c.button) TESTbutton(c.button, true);
      }, nullptr, replay);
      EXPECT_EQ(w.endFrame, c.endFrame);
      // A wait that ends in frame 0 is over before the first sample, so there is no waiting state
      // to look for.
      if (c.endFrame > 0) {
        EXPECT_EQ(w.state[0], 1);
      }
    }
  }
}

}  // namespace
