// The message-window records: what the text drawer reads and writes (styles,
// metrics, colours, shadow and ruby settings, the pen) and the wait-icon
// fields the frame composition reads. The record is the unit of the
// snapshot, so its layout is part of the save format.
#pragma once
#include <cstddef>
#include <cstdint>

struct MessageWindow {
  int32_t cellId;  // 0 = record free
  int32_t baseStyle;
  int32_t baseWidth, baseHeight, basePitch, baseLineHeight;  // 0 or less: the style's default
  int32_t baseRubyStyle;
  int32_t baseRubyWidth, baseRubyHeight, baseRubyPitch, baseRubyLineHeight;
  int32_t userWord1, userWord2, userWord3;
  int32_t baseTextColour, baseBackColour, baseShadowColour, baseColour4, baseColour5, baseShadowFirst, baseShadowLast;
  int32_t baseRubyTextColour, baseRubyBackColour, baseRubyShadowColour, baseRubyColour4, baseRubyColour5,
      baseRubyShadowFirst, baseRubyShadowLast;
  int32_t unused29;
  int32_t charWait;  // ms per character; 0 or less: no typing delay
  int32_t flags;     // bit 0: shadow/outline passes on
  int32_t style;
  int32_t width, height, pitch, lineHeight;  // at text scale 1
  int32_t textColour, backColour, shadowColour, colour4, colour5, shadowFirst, shadowLast;  // palette indexes
  int32_t unused44[2];
  int32_t rubyStyle;
  int32_t rubyWidth, rubyHeight, rubyPitch, rubyLineHeight;
  int32_t rubyTextColour, rubyBackColour, rubyShadowColour, rubyColour4, rubyColour5, rubyShadowFirst, rubyShadowLast;
  int32_t unused58[2];
  int32_t originX, originY;
  int32_t indentColumn, indentX;
  int32_t column;  // units drawn on the line
  int32_t line;
  int32_t penX, penY;  // surface pixels (times the text scale) from the source rectangle's top-left
  int32_t plateSurface;
  char rubyText[8];  // one character and its terminator; empty: no ruby
  // The face block: every field a pair, the value for face set 0, then set 1.
  int32_t originAdjustX[2], originAdjustY[2];  // line start while the set's face is shown
  int32_t faceWidth[2], faceHeight[2];
  int32_t facesPerRow[2];  // below 1: no face
  int32_t faceAnchorX[2], faceAnchorY[2];
  int32_t faceTextColour[2];  // negative: the character's colour
  int32_t faceStyle[2];       // -100 or less: keep
  int32_t faceBaseWidth[2], faceBaseHeight[2], faceBasePitch[2], faceBaseLineHeight[2];  // negative: keep
  int32_t faceRubyColour[2];
  int32_t faceRubyStyle[2];
  int32_t faceRubyWidth[2], faceRubyHeight[2], faceRubyPitch[2], faceRubyLineHeight[2];
  int32_t namePlateMode[2];  // bit 7 draw the plate, 6 centre it, 5 fit it
  int32_t faceClearX[2], faceClearY[2], faceClearW[2], faceClearH[2];  // unscaled; the plate's start and box
  int32_t plateTextColour[2], plateStyle[2], plateWidth[2], plateHeight[2], platePitch[2], plateLineHeight[2];
  int32_t plateShadow[2];  // bytes: shadow colour, first and last shadow offset (signed)
  int32_t faceSurface[2], faceCell[2];  // negative: no face
  int32_t faceLoaded[2], faceShown[2];  // -1 none
  int32_t showRestAtOnce;
  int32_t waitState;
  int32_t waitIconShown;  // non-zero: the composition draws the wait icon
  int32_t waitIconX, waitIconY;
  int32_t waitIconKind;
  int32_t waitPosFlags, waitPosX, waitPosY;
};
static_assert(sizeof(MessageWindow) == 149 * 4, "message window is 149 words");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(MessageWindow, charWait) == 29 * 4);
static_assert(offsetof(MessageWindow, style) == 31 * 4);
static_assert(offsetof(MessageWindow, rubyStyle) == 45 * 4);
static_assert(offsetof(MessageWindow, originX) == 59 * 4);
static_assert(offsetof(MessageWindow, penX) == 65 * 4);
static_assert(offsetof(MessageWindow, rubyText) == 68 * 4);
static_assert(offsetof(MessageWindow, originAdjustX) == 70 * 4);
static_assert(offsetof(MessageWindow, faceClearX) == 110 * 4);
static_assert(offsetof(MessageWindow, faceShown) == 138 * 4);
static_assert(offsetof(MessageWindow, showRestAtOnce) == 140 * 4);
#pragma GCC diagnostic pop

inline constexpr int MessageWindowCount = 32;
extern MessageWindow MessageWindowTable[MessageWindowCount];

// The window that text goes to (none: null) and its cell number (0 none).
extern MessageWindow* CurrentMsgWindow;
extern int32_t CurrentMsgCell;

// Offsets the printers add to every position.
struct TextOffset {
  int32_t x, y;
};
extern TextOffset TextDrawOffset, TextDrawOffsetB;
