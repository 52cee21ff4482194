// Faces beside the message text: the face sets, the face command with its
// sheet, fallback and text look, the modes, and the name plate that the
// first new line or clear after a face draws.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "msgtext_script.h"
#include "scene/text/faces.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_window.h"
#include "scene/text/speakers.h"
#include "scene/text/text_draw.h"
#include "support/engine_fixture.h"
#include "support/fbx_encoder.h"
#include "support/picture_writer.h"
#include "support/scene_fixture.h"
#include "script/vm/page_words.h"
#include "script/vm/vm.h"
#include "shared/registers.h"

namespace {

// Runs short message texts through the script engine and checks what the face commands leave
// behind in window 0, the face cells, the page words and the log of text draws. The runner puts
// two face sets before each case's text, prepares the cells and the case's own state, and makes
// the checks in the first frame callback. A face picks a set, a sheet and the text look; a
// following new line or clear may then add the name plate, as the mode bits decide. Some cases run
// as a re-display, which keeps the look but leaves the face cells and surfaces alone.
MessageWindow& W() { return MessageWindowTable[0]; }

// A 4 x 4 sheet of 96 x 96 faces, wrapped.
std::string sheet() {
  // 384 is four faces of 96, so a sheet holds faces 0 to 15 and any higher number lies outside it.
  const std::vector<uint8_t> fbx = FBXencode(PNGTfromPixels(384, 384, std::vector<uint32_t>(384 * 384, 0xFF806040)));
  return std::string(fbx.begin(), fbx.end());
}
const ScriptSources& sheets() {
  // Built once and shared by all cases. Only sheets 0 and 3 exist: sheet 0 is the one a failed
  // face falls back to, and other numbers, such as 200, stand for a missing file.
  static const ScriptSources s = {{"Graph/face00.FBX", sheet()}, {"Graph/face03.FBX", sheet()}};
  return s;
}

// Set 1 on surface 60 and cell 50, set 0 on surface 61 and cell 51: 96 x
// 96 faces four to a row, anchors (1, 2) and (3, 4), line starts (30, 4)
// and (20, 2), face areas (0, 0, 24, 24) and (0, 0, 12, 12), the rest kept.
const char* const FaceSets =
    "\\FaceInit(1, 60, 50, 96, 96, 4, 1, 2, 30, 4, 7, -100, -1, -1, 22, -1, -1, -100, -1, -1, -1, -1, 0, "
    "0, 0, 24, 24, -1, -1, -1, -1, -1, -1, -1)"
    "\\FaceInit(0, 61, 51, 96, 96, 4, 3, 4, 20, 2, -1, 5, -1, -1, -1, -1, -1, -100, -1, -1, -1, -1, 0, "
    "0, 0, 12, 12, -1, -1, -1, -1, -1, -1, -1)";

// One text with its preparation and its checks. An empty start is allowed and skipped; check is
// called without a test, so a case must supply it.
struct Case {
  const char* what;
  std::string text;  // inside the window's block, after the face sets
  std::function<void()> start;
  std::function<void()> check;
};

// With replay set, the same kind of text runs as a re-display, and the trace says so, because a
// case may appear in both modes.
void runCases(const std::vector<Case>& cases, bool replay) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (replay ? " (re-display)" : ""));
    bool checked = false;
    const ScriptRunResult r = TESTrunTextScript(TextScript{std::string("{10\n") + FaceSets + c.text + "\n}",
                                                  [&] {
                                                    // The cells must exist before the face command runs.
                                                    // Their source rectangles are still zero at this
                                                    // point, which is how later checks recognise a cell
                                                    // that was not touched.
                                                    CELLcreate(50);
                                                    CELLcreate(51);
                                                    if (c.start) c.start();
                                                  },
                                                  nullptr,
                                                  [&](int f) {
                                                    // The flag records that the callback came at all;
                                                    // without it a script that never reached frame 0
                                                    // would pass with nothing checked.
                                                    if (f == 0) c.check(), checked = true;
                                                  },
                                                  1, replay, false, sheets()});
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_TRUE(checked);
    EXPECT_EQ(r.reg(100), 1);
  }
}

// A missing cell ends only this helper, not the calling check, and the assertion used for it needs
// a void return type.
void srcRect(int cell, int32_t x, int32_t y, int32_t w, int32_t h) {
  const CellRecord* c = CELLget(cell);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->srcX, x);
  EXPECT_EQ(c->srcY, y);
  EXPECT_EQ(c->srcW, w);
  EXPECT_EQ(c->srcH, h);
}

// The pattern stops after the 6 so that it matches loads into both sheet surfaces, 60 and 61.
size_t loads() { return TESTcallsMatching({"DXGLloadSurf(6"}).size(); }

TEST(FacesTest, TheFaceCommandShowsAFaceAndBringsItsLook) {
  const std::vector<Case> normal = {
      {"the face sets take their values in order", "", nullptr, [] {
         // The first argument picks the set, and the rest are spread over arrays indexed by it. A
         // fresh set has -1 for both the loaded sheet and the shown face, meaning none yet.
         EXPECT_EQ(W().faceSurface[1], 60);
         EXPECT_EQ(W().faceCell[0], 51);
         EXPECT_EQ(W().facesPerRow[1], 4);
         EXPECT_EQ(W().faceAnchorY[0], 4);
         EXPECT_EQ(W().originAdjustX[1], 30);
         EXPECT_EQ(W().faceTextColour[1], 7);
         EXPECT_EQ(W().faceBasePitch[1], 22);
         EXPECT_EQ(W().faceClearW[0], 12);
         EXPECT_EQ(W().plateShadow[1], -1);
         EXPECT_EQ(W().faceLoaded[0], -1);
         EXPECT_EQ(W().faceShown[1], -1);
       }},
      {"face 7 of sheet 3 in set 1's cell", "\\Face(3, 7)", nullptr, [] {
         // Four faces to a row put face 7 in column 3 of row 1: x = 3 * 96 = 288, y = 1 * 96 = 96.
         srcRect(50, 288, 96, 96, 96);
         const CellRecord* c = CELLget(50);
         EXPECT_EQ(c->anchorX, 1);
         EXPECT_EQ(c->anchorY, 2);
         EXPECT_EQ(W().faceLoaded[1], 3);
         EXPECT_EQ(W().faceShown[1], 7);
         EXPECT_EQ(PageFace[0], 3);
         EXPECT_EQ(PageFace[1], 7);
         // The page alone has state 1, as the new line case without a face shows; the face adds
         // 0x22.
         EXPECT_EQ(PageTextState, 0x23);
         EXPECT_EQ(W().originX, 30);
         EXPECT_EQ(W().originY, 4);
         EXPECT_EQ(W().baseTextColour, 7);
         EXPECT_EQ(W().basePitch, 22);
         EXPECT_EQ(W().baseStyle, 0);  // -100 keeps it
         EXPECT_EQ(loads(), 1u);
       }},
      {"a face outside its sheet falls back to face a of sheet 0", "\\Face(3, 40)", [] { VoiceCharValues[3][0] = 9; }, [] {
         // Face 40 would be in row 10, below the sheet. The sheet number then becomes the face
         // number in sheet 0: face 3, at x = 3 * 96 = 288 in row 0, with set 0's cell.
         srcRect(51, 288, 0, 96, 96);
         EXPECT_EQ(W().faceLoaded[0], 0);
         EXPECT_EQ(PageFace[0], 0);
         EXPECT_EQ(PageFace[1], 3);
         EXPECT_EQ(W().originX, 20);  // set 0's look
         EXPECT_EQ(W().baseStyle, 5);
         // Set 0 gives -1 as its text colour, so the colour comes from character 3's first value.
         EXPECT_EQ(W().baseTextColour, 9);  // the character's colour
       }},
      {"face 40 of sheet 0 is outside too: the cell keeps the rectangle", "\\Face(0, 40)", nullptr, [] {
         // Sheet 0 has nothing further to fall back to, so the rectangle is taken as computed:
         // column 0, row 10, y = 10 * 96 = 960.
         srcRect(51, 0, 960, 96, 96);
         EXPECT_EQ(W().faceShown[0], 40);
       }},
      {"the same sheet again loads nothing", "\\Face(3, 7)\\Face(3, 2)", nullptr, [] {
         // The set remembers that sheet 3 is loaded, so the second command only moves the
         // rectangle to face 2, at x = 2 * 96 = 192.
         EXPECT_EQ(loads(), 1u);
         srcRect(50, 192, 0, 96, 96);
       }},
      {"mode bit 7 changes only the look and the origin", "\\Face(3, 7)", [] { FaceModeTable[0] = 0x80; }, [] {
         srcRect(50, 0, 0, 0, 0);
         EXPECT_EQ(loads(), 0u);
         EXPECT_EQ(W().originX, 30);
         EXPECT_EQ(W().baseTextColour, 7);
       }},
      {"a face with the page text state 0 clears no area and sets no page face", "\\Face(3, 7)", [] {
         // With state 0 there is no page to mark or clear. The text surface is painted first so
         // that a clear would show up as a changed pixel.
         PageTextState = 0;
         TESTsolidSurface(TextSurface, 200, 100, 0xFF112233);
       },
       [] {
         EXPECT_EQ(TESTtextPixel(0, 0), 0xFF112233u);
         // The two words are joined with OR, so the result is 0 only if both are.
         EXPECT_EQ(PageFace[0] | PageFace[1], 0);
         EXPECT_EQ(PageTextState, 0);
         srcRect(50, 288, 96, 96, 96);
       }},
      {"the face area is cleared on a page", "\\Face(3, 7)", [] { TESTsolidSurface(TextSurface, 200, 100, 0xFF112233); },
       [] {
         // Set 1's area is 24 x 24 from the corner, so (23, 23) is the last pixel cleared and x =
         // 24 the first one kept.
         EXPECT_EQ(TESTtextPixel(23, 23), TextKey);
         EXPECT_EQ(TESTtextPixel(24, 0), 0xFF112233u);
       }},
      {"surface and cell numbers outside their tables mean no face",
       "\\FaceInit(1, 60, 1500, 96, 96, 4, 1, 2, 30, 4, 7, -100, -1, 22, -1, -1, -1, -100, -1, -1, -1, -1, 0, "
       "0, 0, 24, 24, -1, -1, -1, -1, -1, -1, -1)\\Face(3, 7)"
       "\\FaceInit(0, 1000, 51, 96, 96, 4, 3, 4, 20, 2, -1, 5, -1, -1, -1, -1, -1, -100, -1, -1, -1, -1, 0, "
       "0, 0, 12, 12, -1, -1, -1, -1, -1, -1, -1)\\Face(0, 1)",
       nullptr, [] {
         // Cell 1500 and surface 1000 each rule out the picture, yet the text look still applies:
         // the origin is 20, the line start of set 0, which the last face used.
         EXPECT_EQ(loads(), 0u);
         EXPECT_EQ(W().originX, 20);
       }},
  };
  runCases(normal, false);

  // A re-display changes only the look, the page face and the origin.
  const std::vector<Case> replay = {
      {"a face during a re-display", "\\Face(3, 7)", [] { TESTsolidSurface(TextSurface, 200, 100, 0xFF112233); }, [] {
         // The untouched rectangle and the sheet still at -1 show that no picture work was done,
         // while the page face is recorded as usual.
         srcRect(50, 0, 0, 0, 0);
         EXPECT_EQ(loads(), 0u);
         EXPECT_EQ(W().faceLoaded[1], -1);
         EXPECT_EQ(TESTtextPixel(0, 0), 0xFF112233u);
         EXPECT_EQ(PageFace[0], 3);
         EXPECT_EQ(PageFace[1], 7);
         EXPECT_EQ(W().originX, 30);
         EXPECT_EQ(W().baseTextColour, 7);
       }},
  };
  runCases(replay, true);
}

// Collects the draws whose whole text equals the given string, in drawing order, so a size of 1
// also proves that the plate was not drawn twice.
std::vector<TextDraw> named(const char* text) {
  std::vector<TextDraw> out;
  for (const TextDraw& d : TESTtextDraws())
    if (d.text == text) out.push_back(d);
  return out;
}

// The first two values are the character's text and shadow colours in normal display, the last two
// those for a re-display. All four differ, so a check can tell which one was used.
void nameCharacter3() {
  std::strcpy(VoiceCharNames[3][0], "Aki");
  VoiceCharValues[3][0] = 8;
  VoiceCharValues[3][1] = 9;
  VoiceCharValues[3][2] = 12;
  VoiceCharValues[3][3] = 13;
}

// Plate at (2, 3) from the pen, name string 0, colour 4, pen shifts (5, 6).
const char* const Conv = "\\FaceConv(1, 2, 3, 0, 4, 5, 6)\\FaceConv(0, 1, 1, 0, -1, 7, 8)";

TEST(FacesTest, TheNamePlateComesOnceAPageAfterAFace) {
  // Builds the preparation for a given mode word. The word is captured by value because the
  // returned function runs after this call has ended.
  const auto plates = [](uint32_t mode) {
    return [mode] {
      nameCharacter3();
      FaceModeTable[0] = static_cast<int32_t>(mode);
    };
  };
  const std::vector<Case> normal = {
      {"the first new line after a face draws the plate and shifts the pen", std::string(Conv) + "\\Face(3, 7)\\n\\n",
       plates(1u << 17), [] {
         // Bit 17 ties the plate to the new line. It stands at the new pen position plus the plate
         // offset, x = 0 + 2 and y = 20 + 3. Its text colour 4 comes from the conversion and its
         // shadow 9 from the character. State 0x63 is 0x23 with 0x40 added, which keeps the second
         // new line from drawing it again.
         const std::vector<TextDraw> d = named("Aki");
         ASSERT_EQ(d.size(), 1u);
         EXPECT_EQ(d[0].penX, 2);
         EXPECT_EQ(d[0].penY, 23);
         EXPECT_EQ(d[0].textColour, 4);
         EXPECT_EQ(d[0].shadowColour, 9);
         EXPECT_EQ(PageTextState, 0x63);
         EXPECT_EQ(W().penX, 0);  // the second line starts at the indent point
         EXPECT_EQ(W().penY, 46);
       }},
      {"a clear after a face draws it from the origin", std::string(Conv) + "\\Face(3, 7)\\e",
       plates(1u << 16), [] {
         // Bit 16 ties it to the clear. The pen starts at the face's origin (30, 4) plus the
         // shifts (5, 6), giving (35, 10), and the indent takes the same x.
         EXPECT_EQ(named("Aki").size(), 1u);
         EXPECT_EQ(W().penX, 35);
         EXPECT_EQ(W().indentX, 35);
         EXPECT_EQ(W().penY, 10);
       }},
      {"a new line without a face draws no plate", std::string(Conv) + "\\n", plates(1u << 17), [] {
         EXPECT_TRUE(TESTtextDraws().empty());
         EXPECT_EQ(PageTextState, 1);
         EXPECT_EQ(W().penY, 20);
       }},
      {"bit 23 vetoes the plate and the shifts", std::string(Conv) + "\\Face(3, 7)\\n",
       plates(1u << 17 | 1u << 23), [] {
         // Bit 17 is set as well, so only the veto explains the missing plate, the unshifted pen
         // and the missing 0x40.
         EXPECT_TRUE(named("Aki").empty());
         EXPECT_EQ(W().penX, 0);
         EXPECT_EQ(PageTextState, 0x23);
       }},
      {"the plate's own name string decides: an empty one draws nothing but the pen still shifts",
       "\\FaceConv(1, 2, 3, 0, 4, 5, 6)\\Face(3, 7)\\n", [] {
         // Only string 2 is filled, while the conversion asks for string 0. The shift does not
         // depend on a name, so the pen still ends at x = 30 + 5 = 35.
         std::strcpy(VoiceCharNames[3][2], "Bo");
         FaceModeTable[0] = 1 << 17;
       },
       [] {
         EXPECT_TRUE(TESTtextDraws().empty());
         EXPECT_EQ(W().penX, 35);
         EXPECT_EQ(W().penY, 20);
       }},
      {"string 3 names the pair from string 2", "\\FaceConv(1, 2, 3, 3, 4, 5, 6)\\Face(3, 7)\\n", [] {
         std::strcpy(VoiceCharNames[3][2], "Bo");
         FaceModeTable[0] = 1 << 17;
       },
       [] { EXPECT_EQ(named("Bo").size(), 1u); }},
      {"a string outside 0-7 or a speaker outside the table has no plate",
       "\\FaceConv(1, 2, 3, 9, 4, 5, 6)\\Face(3, 7)\\n\\FaceConv(1, 2, 3, 0, 4, 5, 6)\\Face(200, 0)\\e",
       plates(1u << 17 | 1u << 16), [] {
         // Sheet 3 still stands in the surface when sheet 200 is missing.
         EXPECT_TRUE(TESTtextDraws().empty());
         // The page face keeps the number that was asked for, even though that sheet cannot be
         // loaded and no speaker belongs to it.
         EXPECT_EQ(PageFace[0], 200);
       }},
      {"a face whose character has a plate draws it with the face set's look",
       "\\FaceInit(1, 60, 50, 96, 96, 4, 1, 2, 30, 4, 7, -100, -1, -1, 22, -1, -1, -100, -1, -1, -1, -1, 0xC0, "
       "0, 0, 24, 24, -1, -1, -1, -1, -1, -1, -1)\\Face(3, 7)",
       [] {
         // The text has no new line, no clear and no mode bits, so the plate must come from the
         // face command itself, through the 0xC0 in the face set and the 0x80 in the character's
         // flags.
         nameCharacter3();
         VoiceCharFlags[3] = 0x80;
       },
       [] { EXPECT_EQ(named("Aki").size(), 1u); }},
  };
  runCases(normal, false);

  const std::vector<Case> replay = {
      {"a re-display takes entry 0, the group's mode and the character's re-display colours",
       std::string(Conv) + "\\Face(3, 7)\\n", [] {
         nameCharacter3();
         // The mode word is read from the page group's entry, so bit 25 is set in entry 2 only.
         ReplayPageGroup = 2;
         FaceModeTable[2] = 1 << 25;
       },
       [] {
         const std::vector<TextDraw> d = named("Aki");
         ASSERT_EQ(d.size(), 1u);
         // Entry 0 of the conversions has colour -1, so the character's third value is used. Its
         // shifts 7 and 8 go into the draw offset.
         EXPECT_EQ(d[0].textColour, 12);
         EXPECT_EQ(d[0].shadowColour, 13);
         EXPECT_EQ(TextDrawOffsetB.x, 7);
         EXPECT_EQ(TextDrawOffsetB.y, 8);
       }},
      {"a clear during a re-display draws it while bit 15 is clear", std::string(Conv) + "\\Face(3, 7)\\e",
       nameCharacter3, [] { EXPECT_EQ(named("Aki").size(), 1u); }},
      {"a group outside the table reads no mode bits", std::string(Conv) + "\\Face(3, 7)\\n", [] {
         nameCharacter3();
         ReplayPageGroup = 16;
         // The bit that would draw the plate is set in entry 0, so the case fails if group 16 were
         // to fall back to that entry.
         FaceModeTable[0] = 1 << 25;
       },
       [] { EXPECT_TRUE(named("Aki").empty()); }},
  };
  runCases(replay, true);
}

TEST(FacesTest, ModesConversionsAndThePageKind) {
  const std::vector<Case> cases = {
      {"the tables take entries inside them only",
       "\\FaceMode(15, 0x20000)\\FaceMode(16, 1)\\FaceMode(-1, 1)\\FaceConv(1, 1, 2, 3, 4, 5, 6)"
       "\\FaceConv(2, 9, 9, 9, 9, 9, 9)\\FaceConv(-1, 9, 9, 9, 9, 9, 9)\\PageKind(5)",
       nullptr, [] {
         EXPECT_EQ(FaceModeTable[15], 0x20000);
         EXPECT_EQ(FaceModeTable[0], 0);
         // The two entries lie one after the other, six values each, so entry 1 fills places 6 to
         // 11. The nines aimed at entries 2 and -1 must not appear anywhere.
         const int32_t want[12] = {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6};
         for (int i = 0; i < 12; ++i) EXPECT_EQ(FaceConvTable[i], want[i]) << i;
         EXPECT_EQ(PageKind, 5);
       }},
  };
  runCases(cases, false);
  // The same case runs again as a re-display, since these commands only store settings and have to
  // act alike in both modes.
  runCases(cases, true);
}

}  // namespace
