/*
 * Draws a character's name with an optional reading above it by lending the current window record
 * to the plate. The record is copied, its pen, style, metrics and colours are overwritten for the
 * reading and then for the name, and the copy is put back at the end with only the pen changed.
 * Both texts are measured first, because the shorter one is spread over the width of the longer.
 * The text drawer works from the same record, so the fields must be set before each draw.
 */
#include "scene/text/name_plates.h"

#include <cstring>

#include "platform/input/ime.h"
#include "scene/text/fonts.h"
#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "scene/text/speakers.h"
#include "scene/text/text_draw.h"
#include "script/vm/cells.h"
#include "shared/arith.h"
#include "shared/sjis.h"

namespace {

// An empty text measures as width 0, bytes 0 and lastSize 1.
struct Measure {
  int32_t width;  // pixels at the scale
  int32_t bytes;
  int32_t lastSize;  // bytes of the last character (1 or 2)
};

// A lead byte with its trail is a full pitch, any other byte half of it.
Measure measure(const char* text, int32_t pitch, int32_t s) {
  Measure m{0, 0, 1};
  // Half a pitch is rounded up, so a pitch of 23 gives 12.
  const int64_t half = ARIdiv(ARIadd(pitch, 1), 2);
  int64_t w = 0;
  for (size_t i = 0; text[i];) {
    // A lead byte just before the terminator counts as a single byte, which keeps the loop from
    // stepping over the end.
    if (SJISisLead(static_cast<unsigned char>(text[i])) && text[i + 1]) {
      w += static_cast<int64_t>(pitch) * s;
      m.lastSize = 2;
      i += 2;
    } else {
      w += half * s;
      m.lastSize = 1;
      i += 1;
    }
    m.bytes = static_cast<int32_t>(i);
  }
  m.width = static_cast<int32_t>(w);
  return m;
}

// A name string of the table: 32 bytes, not always terminated.
void nameOf(int32_t character, int32_t index, char out[VoiceCharNameBytes]) {
  out[0] = 0;
  if (character < 0 || character >= VoiceCharCount || index < 0 || index >= VoiceCharNameCount) return;
  const char* s = VoiceCharNames[character][index];
  // At most 31 bytes are kept, cut between characters, so that the terminator fits into out.
  const size_t n = SJIScutLength(s, strnlen(s, VoiceCharNameBytes), VoiceCharNameBytes - 1);
  std::memcpy(out, s, n);
  out[n] = 0;
}

// A byte of plateShadow as a signed number.
int32_t shadowByte(int32_t packed, int byte) { return static_cast<int8_t>((static_cast<uint32_t>(packed) >> (8 * byte)) & 0xFF); }

// A value of 0 or more stands. A negative one takes the character's own colour word, unless that
// is negative too or the character lies outside the table.
int32_t orCharacter(int32_t value, int32_t character, int word) {
  if (value >= 0 || character < 0 || character >= VoiceCharCount) return value;
  const int32_t own = VoiceCharValues[character][word];
  return own >= 0 ? own : value;
}

void drawEscaped(const char* text) {
  char escaped[2 * VoiceCharNameBytes + 8];
  IMEescapeText(escaped, text, static_cast<int>(sizeof escaped));
  TXTdrawText(escaped);
}

// How the shorter text spreads over the longer: its pitch and x offset.
void spread(int32_t longWidth, const Measure& m, int32_t ownPitch, int32_t s, int32_t* pitch, int32_t* x) {
  // The last character ends at the right edge of the longer text. For a width of 144 at scale 2,
  // an own pitch of 12 and three two-byte characters, the pitch is 2 * (72 - 12) / 4 = 30: they
  // start at 0, 30 and 60, and the last ends at 72. Below 3 bytes the divisor would be 0 or less,
  // so the text is centred instead.
  if (m.bytes >= 3) {
    *pitch = ARIdiv(ARImul(2, ARIsub(ARIdiv(longWidth, s), ownPitch)), m.bytes - 2);
    *x = 0;
  } else {
    *pitch = ownPitch;
    *x = ARIdiv(ARIsub(longWidth, ARImul(ownPitch, s)), 2);
  }
}

}  // namespace

void TXTdrawString(int32_t surface, int32_t string, int32_t character, int32_t flags, int32_t x, int32_t y,
                   int32_t style, int32_t textColour, int32_t shadowColour, int32_t penFlags, int32_t dx, int32_t dy) {
  MessageWindow* w = CurrentMsgWindow;
  // Cell 0 is never a window: nothing is drawn without the window's cell.
  if (!w || w->cellId != CurrentMsgCell || !MSGwindowCell(*w)) return;
  // Set before the copy is taken, so it outlasts the restoring at the end.
  w->plateSurface = surface;
  const MessageWindow saved = *w;
  const int32_t s = TXTtextScale();
  char name[VoiceCharNameBytes], reading[VoiceCharNameBytes];
  const bool validString = string >= 0 && string < VoiceCharNameCount;
  // Names sit at even numbers with their reading right behind: string 5 draws name 4 with reading
  // 5, string 4 draws name 4 alone. An invalid number passes -1, which leaves the name empty.
  nameOf(character, validString ? string / 2 * 2 : -1, name);
  if (validString && (string & 1)) nameOf(character, string / 2 * 2 + 1, reading);
  else reading[0] = 0;

  // Without a name nothing is drawn, but the pen below still moves by (dx, dy).
  if (name[0]) {
    const int f = flags & 1;
    if (flags & (1 << 4)) {
      w->penX = ARImul(w->faceClearX[f], s);
      w->penY = ARImul(w->faceClearY[f], s);
      w->textColour = orCharacter(w->plateTextColour[f], character, 0);
      w->style = w->plateStyle[f];
      // The packed bytes are signed, so a colour byte of 0xFF reads as -1 and takes the
      // character's word 1.
      w->shadowColour = orCharacter(shadowByte(w->plateShadow[f], 0), character, 1);
      w->shadowFirst = shadowByte(w->plateShadow[f], 1);
      w->shadowLast = shadowByte(w->plateShadow[f], 2);
      w->rubyShadowFirst = w->shadowFirst;
      w->rubyShadowLast = w->shadowLast;
    } else {
      w->penX = ARIadd(w->penX, ARImul(x, s));
      w->penY = ARIadd(w->penY, ARImul(y, s));
      w->style = style;
      w->textColour = textColour;
      w->shadowColour = shadowColour;
    }
    w->rubyTextColour = w->textColour;
    w->rubyShadowColour = w->shadowColour;
    // The metrics come from the face set whether or not bit 4 is given; that bit only decides
    // position, style, colours and shadow offsets.
    w->width = w->plateWidth[f];
    w->height = w->plateHeight[f];
    w->pitch = w->platePitch[f];
    w->lineHeight = w->plateLineHeight[f];
    w->style = FNTresolveStyle(w->style);

    Measure n = measure(name, w->pitch, s), r = measure(reading, w->rubyPitch, s);
    const int32_t box = w->faceClearW[f];
    // The longer text is counted as wide as the box if its pitch is small enough. For a box of
    // 120, a pitch of 24 and three two-byte characters, room is 120 + 24 = 144 and the bound 2 *
    // (144 / 8) = 36, so the name passes and its width becomes the box's.
    if (flags & (1 << 25)) {
      auto fits = [&](int32_t pitch, const Measure& m, int32_t extra) {
        const int32_t room = ARIadd(box, ARIdiv(ARImul(4 - m.lastSize, pitch), 2));
        return pitch < ARImul(2, ARIdiv(room, m.bytes - m.lastSize + extra));
      };
      if (n.width >= r.width) {
        if (fits(w->pitch, n, 4)) n.width = ARImul(box, s);
      } else if (fits(w->rubyPitch, r, 2)) {
        r.width = ARImul(box, s);
      }
    }
    int32_t namePitch = w->pitch, nameX = 0, rubyPitch = w->rubyPitch, rubyX = 0;
    if (n.width >= r.width) spread(n.width, r, w->rubyPitch, s, &rubyPitch, &rubyX);
    else spread(r.width, n, w->pitch, s, &namePitch, &nameX);
    if (flags & (1 << 24)) {
      // Both texts move by the same amount, which keeps the reading in place over the name. A box
      // of 120 at scale 2 and a name 144 wide give a shift of 48.
      const int32_t shift = ARIdiv(ARIsub(ARImul(box, s), n.width), 2);
      nameX = ARIadd(nameX, shift);
      rubyX = ARIadd(rubyX, shift);
    }

    // Kept because drawing the reading moves the pen and replaces the style, metrics and colour
    // that the name needs afterwards.
    const int32_t left = w->penX, top = w->penY;
    const int32_t nameStyle = w->style, nameWidth = w->width, nameHeight = w->height;
    const int32_t nameLineHeight = w->lineHeight, nameColour = w->textColour;
    if (reading[0]) {
      const int32_t rubyStyle = FNTresolveStyle(w->rubyStyle);
      int32_t defW = 0, defH = 0;
      FNTstyleDefaults(rubyStyle, &defW, &defH);
      w->style = rubyStyle;
      w->width = w->rubyWidth;
      w->height = w->rubyHeight;
      w->pitch = rubyPitch;
      w->lineHeight = w->rubyLineHeight;
      w->textColour = w->rubyTextColour;
      w->penX = ARIadd(left, rubyX);
      // The reading is raised by the default height of its style, not by rubyHeight.
      w->penY = ARIsub(top, ARImul(defH, s));
      drawEscaped(reading);
    }
    w->style = nameStyle;
    w->width = nameWidth;
    w->height = nameHeight;
    w->pitch = namePitch;
    w->lineHeight = nameLineHeight;
    w->textColour = nameColour;
    w->penX = ARIadd(left, nameX);
    w->penY = top;
    drawEscaped(name);
    if (CellRecord* c = MSGwindowCell(*w)) c->changed = 1;
  }

  // Worked out before the copy goes back, since that overwrites the pen left at the end of the
  // name.
  const int32_t penX = ARIadd((penFlags & 1) ? w->penX : saved.penX, dx);
  const int32_t penY = ARIadd((penFlags & 1) ? w->penY : saved.penY, dy);
  *w = saved;
  w->penX = penX;
  w->penY = penY;
}
