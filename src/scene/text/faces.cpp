// Faces beside the message text: the two face sets a window carries, the
// face command that shows one and brings its text look, the per-group modes,
// and the name plate drawn once a page after a face.
#include "scene/text/faces.h"

#include <cstdio>

#include "compositor/ext_halve.h"
#include "platform/display/display.h"
#include "platform/display/picture_load.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "scene/text/name_plates.h"
#include "scene/text/speakers.h"
#include "scene/text/msgtext_family.h"
#include "scene/text/text_draw.h"
#include "scene/text/text_settings.h"
#include "script/vm/page_words.h"
#include "script/vm/vm.h"
#include "shared/arith.h"

int32_t FaceConvTable[FaceConvWords];
int32_t FaceModeTable[FaceModeCount];

namespace {

using FacePair = int32_t (MessageWindow::*)[2];
// The face set's fields in the order the init command takes its values.
constexpr FacePair InitOrder[33] = {
    &MessageWindow::faceSurface,     &MessageWindow::faceCell,         &MessageWindow::faceWidth,
    &MessageWindow::faceHeight,      &MessageWindow::facesPerRow,      &MessageWindow::faceAnchorX,
    &MessageWindow::faceAnchorY,     &MessageWindow::originAdjustX,    &MessageWindow::originAdjustY,
    &MessageWindow::faceTextColour,  &MessageWindow::faceStyle,        &MessageWindow::faceBaseWidth,
    &MessageWindow::faceBaseHeight,  &MessageWindow::faceBasePitch,    &MessageWindow::faceBaseLineHeight,
    &MessageWindow::faceRubyColour,  &MessageWindow::faceRubyStyle,    &MessageWindow::faceRubyWidth,
    &MessageWindow::faceRubyHeight,  &MessageWindow::faceRubyPitch,    &MessageWindow::faceRubyLineHeight,
    &MessageWindow::namePlateMode,   &MessageWindow::faceClearX,       &MessageWindow::faceClearY,
    &MessageWindow::faceClearW,      &MessageWindow::faceClearH,       &MessageWindow::plateTextColour,
    &MessageWindow::plateStyle,      &MessageWindow::plateWidth,       &MessageWindow::plateHeight,
    &MessageWindow::platePitch,      &MessageWindow::plateLineHeight,  &MessageWindow::plateShadow,
};

// A group outside the table has no mode bits.
uint32_t modeOf(int32_t group) {
  return group >= 0 && group < FaceModeCount ? static_cast<uint32_t>(FaceModeTable[group]) : 0;
}

// Names are judged in pairs: the index is rounded down to an even one, so string 3 counts as
// present when string 2 is not empty.
bool hasPlateName(int32_t character, int32_t string) {
  if (character < 0 || character >= VoiceCharCount || string < 0 || string >= VoiceCharNameCount) return false;
  return VoiceCharNames[character][string / 2 * 2][0] != 0;
}

// Wipes the set's clear rectangle with the window cell's colour key. The far edges are scaled
// after adding position and size, so x 10 and width 50 at scale 2 cover 20 to 120.
void clearFaceArea(const MessageWindow& w, int set, int32_t s) {
  CellRecord* cell = MSGwindowCell(w);
  if (!cell) return;
  const Rect r{ARImul(w.faceClearX[set], s), ARImul(w.faceClearY[set], s),
               ARImul(ARIadd(w.faceClearX[set], w.faceClearW[set]), s),
               ARImul(ARIadd(w.faceClearY[set], w.faceClearH[set]), s)};
  DXGLfill(cell->srcSurface, &r, cell->colourKey);  // clipped to the surface
  cell->changed = 1;
}

// Null means no face can be shown. The check for at least one face per row also guards the
// division and remainder in showFace, so it must stay ahead of them.
CellRecord* faceCellOf(const MessageWindow& w, int set) {
  if (w.faceSurface[set] < 0 || w.faceSurface[set] > 999 || w.faceCell[set] < 0 || w.faceCell[set] >= MainTaskId ||
      w.facesPerRow[set] < 1 || (modeOf(PageKind) & 0x80))
    return nullptr;
  return CELLget(w.faceCell[set]);
}

bool insideSheet(int32_t surface, const CellRecord& c) {
  const SurfRec* sheet = SURFget(surface);
  if (!sheet) return false;
  // The sums are 64-bit so that a large source position cannot wrap. The right and bottom edges
  // are exclusive: on a sheet 256 wide, x 192 with width 64 ends at 256 and passes, while x 256
  // fails.
  const int64_t left = c.srcX, top = c.srcY, right = left + c.srcW, bottom = top + c.srcH;
  return left >= 0 && left < sheet->width && right >= 1 && right <= sheet->width && top >= 0 &&
         top < sheet->height && bottom >= 1 && bottom <= sheet->height;
}

// Draws only when bit 0x80 is set both in the set's plate mode and in the character's flags. Mode
// bit 0x40 wins over 0x20 when both are set, and the low four flag bits choose the string.
void drawFacePlate(MessageWindow& w, int set, int32_t character) {
  if (!(w.namePlateMode[set] & 0x80) || character < 0 || character >= VoiceCharCount ||
      !(VoiceCharFlags[character] & 0x80))
    return;
  int32_t flags = set + 16;
  if (w.namePlateMode[set] & 0x40) flags += 0x1000000;
  else if (w.namePlateMode[set] & 0x20) flags += 0x2000000;
  if (CurrentPage != -1 && !(TXCpageArgs() & 1)) ActiveTextSmoothOff = TextSmoothOff;
  TXTdrawString(1001, VoiceCharFlags[character] & 0xF, character, flags, 0, 0, w.style, w.textColour,
                w.shadowColour, 0, 0, 0);
}

// Shows face b of sheet a in its set's cell; a face outside its sheet falls
// back once to face a of sheet 0, which then stands in a and b.
void showFace(MessageWindow& w, int32_t* a, int32_t* b) {
  // Runs at most twice. Sheet 3 with face 7 outside it becomes sheet 0 with face 3, and with a now
  // 0 the fallback cannot be taken again.
  for (;;) {
    // Worked out afresh on each pass, because the fallback moves from set 1 to set 0 with its own
    // cell, surface and sizes.
    const int set = *a != 0 ? 1 : 0;
    // Done before the cell is checked, so the old face area is wiped even when no new face can be
    // shown.
    if (PageTextState != 0) clearFaceArea(w, set, TXTtextScale());
    CellRecord* face = faceCellOf(w, set);
    if (!face) return;
    const int32_t surface = w.faceSurface[set];
    // The sheet is read only when it differs from the one this set last loaded; the -1 left by the
    // init command forces a load.
    if (w.faceLoaded[set] != *a) {
      char name[32];
      std::snprintf(name, sizeof name, "face%02d.FBX", static_cast<int>(*a));
      DXGLloadSurf(surface, name, 0, 16);
      w.faceLoaded[set] = *a;
      // The load comes between the first lookup and the writes below, so the cell is looked up
      // again and a missing one ends the call.
      if (!(face = CELLget(w.faceCell[set]))) return;
    }
    const int32_t perRow = w.facesPerRow[set];
    // Faces are numbered along the rows: face 7 with 4 per row and 96 by 96 pixels sits in column
    // 3, row 1, at 288, 96.
    face->srcX = ARImul(ARImod(*b, perRow), w.faceWidth[set]);
    face->srcY = ARImul(ARIdiv(*b, perRow), w.faceHeight[set]);
    face->srcW = w.faceWidth[set];
    face->srcH = w.faceHeight[set];
    face->anchorX = w.faceAnchorX[set];
    face->anchorY = w.faceAnchorY[set];
    face->changed = 1;
    w.faceShown[set] = *b;
    // Must follow the assignments above, since the check reads the source rectangle from the cell
    // itself.
    if (!insideSheet(surface, *face)) {
      if (*a != 0) {
        *b = *a;
        *a = 0;
        continue;
      }
      // Sheet 0 has no further fallback, so the cell is not marked as changed for a rectangle
      // outside the sheet.
      face->changed = 0;
    }
    // The character is the sheet number, or the face number on sheet 0; applyLook picks its
    // character the same way.
    drawFacePlate(w, set, *a != 0 ? *a : *b);
    return;
  }
}

// The window's value wins when it is not negative, then the character's own. With both negative
// the window's value passes through: -1 and 5 give 5, -1 and -2 give -1.
int32_t orOwn(int32_t value, int32_t own) { return value >= 0 ? value : own >= 0 ? own : value; }

// The set's text look goes into the base block; the next text reset
// rebuilds the current block from it.
void applyLook(MessageWindow& w, int32_t a, int32_t b) {
  const int set = a != 0 ? 1 : 0;
  const int32_t k = a != 0 ? a : b;
  const int32_t ownText = TXCcharacterValue(k, 0), ownShadow = TXCcharacterValue(k, 1);
  w.originX = w.originAdjustX[set];
  w.originY = w.originAdjustY[set];
  w.baseTextColour = orOwn(w.faceTextColour[set], ownText);
  // Shadow colours go into the current block as well as the base block, so they hold without
  // waiting for a text reset.
  if (ownShadow >= 0) w.baseShadowColour = w.shadowColour = ownShadow;
  // Negative styles down to -99 are real styles, which FNTresolveStyle maps by size mode, so only
  // a value below -99 keeps the base style. For the sizes and pitches any negative value does
  // that.
  if (w.faceStyle[set] >= -99) w.baseStyle = w.faceStyle[set];
  if (w.faceBaseWidth[set] >= 0) w.baseWidth = w.faceBaseWidth[set];
  if (w.faceBaseHeight[set] >= 0) w.baseHeight = w.faceBaseHeight[set];
  if (w.faceBasePitch[set] >= 0) w.basePitch = w.faceBasePitch[set];
  if (w.faceBaseLineHeight[set] >= 0) w.baseLineHeight = w.faceBaseLineHeight[set];
  w.baseRubyTextColour = orOwn(w.faceRubyColour[set], ownText);
  if (ownShadow >= 0) w.baseRubyShadowColour = w.rubyShadowColour = ownShadow;
  if (w.faceRubyStyle[set] >= -99) w.baseRubyStyle = w.faceRubyStyle[set];
  if (w.faceRubyWidth[set] >= 0) w.baseRubyWidth = w.faceRubyWidth[set];
  if (w.faceRubyHeight[set] >= 0) w.baseRubyHeight = w.faceRubyHeight[set];
  if (w.faceRubyPitch[set] >= 0) w.baseRubyPitch = w.faceRubyPitch[set];
  if (w.faceRubyLineHeight[set] >= 0) w.baseRubyLineHeight = w.faceRubyLineHeight[set];
}

}  // namespace

// Acts once per page: the face command sets bit 0x20 and this step sets 0x40 when it has run. A
// step the mode word turns down leaves 0x40 clear, so a later new line or clear can still act.
void FACEplateStep(bool newLine) {
  if (!CurrentMsgWindow || !(PageTextState & 0x20) || (PageTextState & 0x40)) return;
  MessageWindow& w = *CurrentMsgWindow;
  const bool replay = SCRreplayGuard();
  const uint32_t u = modeOf(replay ? ReplayPageGroup : PageKind);
  auto bit = [u](int n) { return (u >> n) & 1u; };
  bool on;
  // With a mode word of 0, normal play does nothing, but a clear on a re-display goes ahead
  // because bit 15 is unset. A new line on a re-display needs bit 25 or bit 9 as well.
  if (!replay) on = bit(newLine ? 17 : 16) && !bit(23);
  else if (newLine) on = (bit(25) && !bit(31)) || (bit(9) && !bit(15));
  else on = (bit(24) && !bit(31)) || !bit(15);
  if (!on) return;
  const int32_t* e = &FaceConvTable[replay ? 0 : 6];
  const int32_t k = TXCspeaker(), s = TXTtextScale();
  // The plate's own name string decides, not one picked by the face number.
  if (hasPlateName(k, e[2])) {
    const int32_t colour = orOwn(e[3], TXCcharacterValue(k, replay ? 2 : 0));
    TXTdrawString(replay ? 1003 : 1002, e[2], k, 0, e[0], e[1], w.style, colour,
                  TXCcharacterValue(k, replay ? 3 : 1), 0, 0, 0);
    TextDrawOffsetB.y = e[5];
    // A new line moves the pen on from where it stands, a clear places it from the origin. With
    // shift 30 and scale 2, a pen at 50 goes to 110; a clear with origin 20 and no offset gives
    // 100.
    w.penY = newLine ? ARIadd(w.penY, ARImul(e[5], s)) : ARImul(ARIadd(ARIadd(w.originY, e[5]), TextDrawOffset.y), s);
  }
  // The sideways shift applies even when the speaker has no plate name; the downward one needs a
  // plate.
  TextDrawOffsetB.x = e[4];
  w.penX = ARImul(ARIadd(ARIadd(w.originX, e[4]), TextDrawOffset.x), s);
  // Only a clear moves the indent along with the pen; after a new line the earlier indent stands.
  if (!newLine) w.indentX = w.penX;
  PageTextState |= 0x40;
}

void EXEtxt_FaceInit(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  int32_t v[34];
  v[0] = 0;
  // Surface, cell and everything from the text colour on start at -1; sizes, faces per row,
  // anchors and origin shifts start at 0. Value i + 1 belongs to InitOrder entry i, so the two
  // must change together.
  for (int i = 1; i <= 33; ++i) v[i] = i <= 2 || i >= 10 ? -1 : 0;
  TXCread(f, v, 34);
  const int set = v[0] != 0 ? 1 : 0;
  for (int i = 0; i < 33; ++i) (w.*InitOrder[i])[set] = v[i + 1];
  // No sheet number matches -1 in normal use, so the next face reloads its sheet even if the
  // surface is unchanged.
  w.faceLoaded[set] = -1;
  w.faceShown[set] = -1;
}

void EXEtxt_FaceConv(ArgFrame* f) {
  TXCselect();
  int32_t v[7] = {-1, 0, 0, 0, 0, 0, 0};
  TXCread(f, v, 7);
  // The entry number starts at -1, so a call that supplies none leaves the table alone. Entry 1
  // fills words 6 to 11.
  if (v[0] != 0 && v[0] != 1) return;
  for (int i = 0; i < 6; ++i) FaceConvTable[v[0] * 6 + i] = v[i + 1];
}

// A re-display takes over the look but draws no picture. In normal play showFace runs first,
// because its fallback may rewrite a and b, and the look and the saved page must match the face
// really shown.
void EXEtxt_Face(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  int32_t v[2] = {0, 0};
  const bool replay = TXCread(f, v, 2);
  int32_t a = v[0], b = v[1];
  if (!replay) showFace(w, &a, &b);
  applyLook(w, a, b);
  if (PageTextState != 0) {
    PageFace[0] = a;
    PageFace[1] = b;
    // Bit 0x20 arms FACEplateStep for this page.
    PageTextState |= 0x22;
  }
}

// Only selects and reads: no prologue.
void EXEtxt_FaceMode(ArgFrame* f) {
  TXCselect();
  int32_t v[2] = {-1, 0};
  for (int32_t& x : v) f = SCRgetInt(f, &x);
  // The reads are chained through the returned frame, so it can be null here.
  ArgCursor = f ? f->cursor : 0;
  if (v[0] >= 0 && v[0] < FaceModeCount) FaceModeTable[v[0]] = v[1];
}

void EXEtxt_PageKind(ArgFrame* f) {
  TXCselect();
  // Starts from the current kind, so a read that supplies nothing changes nothing.
  int32_t k = PageKind;
  TXCread(f, &k, 1);
  PageKind = k;
}
