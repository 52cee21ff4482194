/*
 * Runs the commands inside message text that draw ruby words, character names and strings, and
 * those that move the pen, origin or indent. Each handler selects the running task's window, reads
 * its arguments over defaults, lets TXCbegin store the cursor and run the prologue, and only then
 * acts on the record. Drawing goes through draw, which needs the record to be the current one and
 * to have its cell; the fields change even when nothing is drawn. Pen and indent positions hold
 * scaled pixels, while origins, pitches and offsets are unscaled.
 */
#include "scene/text/ruby_name_cmds.h"

#include <algorithm>
#include <cstring>

#include "platform/input/ime.h"
#include "scene/text/fonts.h"
#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "scene/text/msgtext_family.h"
#include "scene/text/speakers.h"
#include "scene/text/text_draw.h"
#include "scene/text/units.h"
#include "script/vm/cells.h"
#include "shared/arith.h"
#include "shared/registers.h"
#include "shared/sjis.h"

namespace {

constexpr size_t RubyTextBytes = 256;   // each of a ruby word's two texts, with the terminator
constexpr size_t StringTextBytes = 1024;
// One byte more than a table entry, so a name that fills all its bytes still gets a terminator.
constexpr size_t NameBytes = VoiceCharNameBytes + 1;
constexpr int EscapedNameBytes = 2 * VoiceCharNameBytes + 8;

int32_t byteCount(const char* text) { return static_cast<int32_t>(std::strlen(text)); }

// Draws only into a window that has its cell: a free record or a missing
// cell changes fields but draws nothing.
void draw(const MessageWindow& w, const char* text) {
  if (w.cellId == CurrentMsgCell && MSGwindowCell(w)) TXTdrawText(text);
}

void drawEscaped(const MessageWindow& w, const char* text) {
  char escaped[EscapedNameBytes];
  IMEescapeText(escaped, text, EscapedNameBytes);
  draw(w, escaped);
}

void markChanged(const MessageWindow& w) {
  if (CellRecord* c = MSGwindowCell(w)) c->changed = 1;
}

// Name `index` of a character, bounded to its 32 bytes and cut between
// characters; false for a number outside the table (out is then empty).
bool nameOf(int32_t character, int32_t index, char out[NameBytes]) {
  out[0] = 0;
  if (character < 0 || character >= VoiceCharCount || index < 0 || index >= VoiceCharNameCount) return false;
  const char* s = VoiceCharNames[character][index];
  const size_t n = SJIScutLength(s, strnlen(s, VoiceCharNameBytes), VoiceCharNameBytes);
  std::memcpy(out, s, n);
  out[n] = 0;
  return true;
}

// The pitch and x offset of the narrower text spread over the wider one.
void spread(int32_t wider, int32_t bytes, int32_t ownPitch, int32_t s, int32_t* pitch, int32_t* offset) {
  // With 3 bytes or more, the pitch is set so that the last character ends at the wider text's
  // right edge. At 2 bytes the divisor would be 0, so shorter texts get an offset instead.
  if (bytes < 3) {
    *pitch = 0;
    *offset = ARIdiv(ARIsub(wider, ARImul(ownPitch, s)), 2);
  } else {
    *pitch = ARIdiv(ARImul(ARIsub(ARIdiv(wider, s), ownPitch), 2), bytes - 2);
    *offset = 0;
  }
}

// A base text with its ruby laid out over it, the narrower spread over the
// wider; the ruby draws first. `escape` draws both through the escaper.
void drawRuby(MessageWindow& w, const char* base, const char* ruby, bool escape) {
  const int32_t s = TXTtextScale();
  // Both widths are taken with the pitches still unspread, as they decide which text is the
  // narrower.
  const int32_t baseWidth = TXCtextWidth(base, w.pitch, s), rubyWidth = TXCtextWidth(ruby, w.rubyPitch, s);
  int32_t basePitch = w.pitch, baseX = 0, rubyPitch = w.rubyPitch, rubyX = 0;
  // Two base characters at pitch 24 and four ruby characters at pitch 12, all two-byte and at
  // scale 1, are both 48 wide. The ruby is then spread with (48 - 12) * 2 / 6 = 12, its own pitch,
  // so an exact fit stays as it is.
  if (baseWidth < rubyWidth) spread(rubyWidth, byteCount(base), w.pitch, s, &basePitch, &baseX);
  else spread(baseWidth, byteCount(ruby), w.rubyPitch, s, &rubyPitch, &rubyX);

  // Both draws use the same record, so the base text's look and pen are kept here while the ruby's
  // settings take their place.
  const MessageWindow saved = w;
  auto put = [&](const char* text) { escape ? drawEscaped(w, text) : draw(w, text); };
  const int32_t rubyStyle = FNTresolveStyle(w.rubyStyle);
  int32_t defW = 0, defH = 0;
  FNTstyleDefaults(rubyStyle, &defW, &defH);
  w.penX = ARIadd(saved.penX, rubyX);
  // Raises the ruby by the default height of its resolved style, whatever rubyHeight says.
  w.penY = ARIsub(w.penY, ARImul(defH, s));
  w.style = rubyStyle;
  w.width = w.rubyWidth;
  w.height = w.rubyHeight;
  w.pitch = rubyPitch;
  w.lineHeight = w.rubyLineHeight;
  w.textColour = w.rubyTextColour;
  w.backColour = w.rubyBackColour;
  w.shadowColour = w.rubyShadowColour;
  w.shadowFirst = w.rubyShadowFirst;
  w.shadowLast = w.rubyShadowLast;
  put(ruby);

  // The base starts from the saved pen, not from where the ruby ended.
  w.penX = ARIadd(saved.penX, baseX);
  w.penY = saved.penY;
  w.style = saved.style;
  w.width = saved.width;
  w.height = saved.height;
  w.lineHeight = saved.lineHeight;
  w.textColour = saved.textColour;
  w.shadowColour = saved.shadowColour;
  w.backColour = saved.backColour;
  w.shadowFirst = saved.shadowFirst;
  w.shadowLast = saved.shadowLast;
  w.pitch = basePitch;
  put(base);

  // The pen moves on by the wider text's measured width rather than to where drawing stopped,
  // because a spread pitch or an offset would leave it elsewhere. It moves even if nothing was
  // drawn.
  w.penX = ARIadd(saved.penX, std::max(baseWidth, rubyWidth));
  w.pitch = saved.pitch;
  markChanged(w);
}

// The pen at the origin plus (x, y) and the text offsets.
void placePen(MessageWindow& w, int32_t originX, int32_t originY, int32_t x, int32_t y) {
  const int32_t s = TXTtextScale();
  // The sum is made unscaled and multiplied once: origin 10, x 5 and offsets of 0 at scale 2 put
  // the pen at 30. Outside a re-display the prologue has just cleared both offsets, so they count
  // only while a page is drawn again.
  w.penX = ARImul(ARIadd(ARIadd(originX, x), ARIadd(TextDrawOffset.x, TextDrawOffsetB.x)), s);
  w.penY = ARImul(ARIadd(ARIadd(originY, y), ARIadd(TextDrawOffset.y, TextDrawOffsetB.y)), s);
  TXCtrackPen(w.penX, w.penY, s);
}

}  // namespace

// A lead byte with its trail takes a full pitch and any other byte half of one, rounded up before
// scaling. At pitch 23 and scale 2 that is 46 and 24.
int32_t TXCtextWidth(const char* text, int32_t pitch, int32_t scale) {
  const int32_t full = ARImul(pitch, scale), half = ARImul(ARIdiv(ARIadd(pitch, 1), 2), scale);
  int32_t width = 0;
  for (size_t i = 0; text[i];) {
    const bool wide = SJISisLead(static_cast<unsigned char>(text[i])) && text[i + 1];
    width = ARIadd(width, wide ? full : half);
    i += wide ? 2 : 1;
  }
  return width;
}

// Moves a tracker's box or its first and last points to the pen only while they are empty, that
// is, while both ends coincide. Once something has widened them they stay, so placing the pen does
// not lose an extent already gathered.
void TXCtrackPen(int32_t penX, int32_t penY, int32_t scale) {
  const int32_t x = ARIdiv(penX, scale), y = ARIdiv(penY, scale);
  for (TextTracker* t : {&TextCursor, &WindowTextExtent}) {
    if (t->left == t->right && t->top == t->bottom) t->left = t->right = x, t->top = t->bottom = y;
    if (t->firstX == t->lastX && t->firstY == t->lastY) t->firstX = t->lastX = x, t->firstY = t->lastY = y;
  }
}

void EXEtxt_R(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  char base[RubyTextBytes], ruby[RubyTextBytes];
  // The inner call runs first, so the base text is read before its ruby.
  TXCbegin(TXCstr(TXCstr(f, base, sizeof base), ruby, sizeof ruby));
  drawRuby(w, base, ruby, false);
}

void EXEtxt_RA(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  char text[RubyTextBytes];
  TXCbegin(TXCstr(f, text, sizeof text));
  // Clears the whole field, so the one or two bytes stored below are followed by a terminator and
  // an empty argument turns the ruby off.
  std::memset(w.rubyText, 0, sizeof w.rubyText);
  if (!text[0]) return;
  w.rubyText[0] = text[0];
  if (SJISisLead(static_cast<unsigned char>(text[0])) && text[1]) w.rubyText[1] = text[1];
}

// The first argument is the name's number and the second the character's. An unknown pair leaves
// the window's pen and pitch alone.
void EXEtxt_Name(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  int32_t v[2] = {0, 0};
  TXCbegin(TXCints(f, v, 2));
  char name[NameBytes];
  if (!nameOf(v[1], v[0], name)) return;
  const int32_t s = TXTtextScale();
  const int32_t width = TXCtextWidth(name, w.pitch, s);
  const int32_t penX = w.penX, pitch = w.pitch;
  drawEscaped(w, name);
  // The pen advances by the measured width from its old place, wherever the drawing left it.
  w.penX = ARIadd(penX, width);
  w.pitch = pitch;
  markChanged(w);
}

void EXEtxt_NameR(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  int32_t v[2] = {0, 0};
  TXCbegin(TXCints(f, v, 2));
  char name[NameBytes], reading[NameBytes];
  if (!nameOf(v[1], v[0], name)) return;
  // The string after name 7 is string 0 of the next character (none after
  // the last).
  if (v[0] + 1 < VoiceCharNameCount) nameOf(v[1], v[0] + 1, reading);
  else nameOf(v[1] + 1, 0, reading);
  drawRuby(w, name, reading, true);
}

// Copies a name into n registers from r on, four bytes each, always with a terminator. Nothing is
// written unless the name exists and the whole range lies inside the register file.
void EXEtxt_NameGet(ArgFrame* f) {
  TXCselect();
  int32_t v[4] = {0, 0, -1, 0};
  TXCbegin(TXCints(f, v, 4));
  const int32_t r = v[2], n = v[3];
  char name[NameBytes];
  // The range is tested as n against RegisterCount - r, since r + n could overflow for a large n.
  if (!nameOf(v[1], v[0], name) || n < 1 || !REGvalid(r) || n > RegisterCount - r) return;
  unsigned char* out = REGbytes(r);
  const size_t room = static_cast<size_t>(n) * 4;
  const size_t length = std::strlen(name);
  // A name that fits is copied with its terminator, and the bytes behind that keep their old
  // values.
  if (length < room) {
    std::memcpy(out, name, length + 1);
    return;
  }
  // Cut after the last whole character that leaves room for the terminator.
  const size_t keep = SJIScutLength(name, length, room - 1);
  std::memcpy(out, name, keep);
  // Zeros what the cut leaves over, at least one byte. With two registers and five two-byte
  // characters, room is 8, keep is 6 and the last two bytes become 0.
  std::memset(out + keep, 0, room - keep);
}

// Draws a string line by line. Each newline is overwritten with a terminator so that the part
// before it can be drawn in place, without a copy.
void EXEtxt_Dollar(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  char text[StringTextBytes];
  TXCbegin(TXCstr(f, text, sizeof text));
  const int32_t s = TXTtextScale();
  char* part = text;
  for (char* p = text; *p;) {
    if (*p != '\n') {
      // Steps by whole units, so a newline is looked for only where a unit begins.
      p += TXTnextUnit(p).length;
      continue;
    }
    *p = 0;
    draw(w, part);
    // A new line starts at the indent, not at the origin, and one scaled line height further down.
    w.column = w.indentColumn;
    w.penX = w.indentX;
    w.line = ARIadd(w.line, 1);
    w.penY = ARIadd(w.penY, ARImul(w.lineHeight, s));
    part = ++p;
  }
  if (text[0]) draw(w, part);
  markChanged(w);
}

// Only the origin changes; the pen stays until a command such as EXEtxt_v places it. An argument
// left out keeps its present value.
void EXEtxt_xp(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  int32_t v[2] = {w.originX, w.originY};
  TXCbegin(TXCints(f, v, 2));
  w.originX = v[0];
  w.originY = v[1];
}

void EXEtxt_xi(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  int32_t v[2] = {w.indentColumn, 0};
  TXCbegin(TXCints(f, v, 2));
  w.indentColumn = v[0];
  // The indent is held as a scaled pen position and does not include the origin.
  w.indentX = ARImul(ARIadd(v[1], ARIadd(TextDrawOffset.x, TextDrawOffsetB.x)), TXTtextScale());
}

// Steps half a pitch to the right, rounded up, and makes that place the indent, so lines that
// EXEtxt_Dollar breaks afterwards start there.
void EXEtxt_x(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  TXCbegin(f);
  w.column = ARIadd(w.column, 1);
  w.penX = ARIadd(w.penX, ARImul(ARIdiv(ARIadd(w.pitch, 1), 2), TXTtextScale()));
  w.indentColumn = w.column;
  w.indentX = w.penX;
}

void EXEtxt_v(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  int32_t v[2] = {0, 0};
  TXCbegin(TXCints(f, v, 2));
  placePen(w, w.originX, w.originY, v[0], v[1]);
}

// Like EXEtxt_v, but with face set 0's line-start adjustment taken off the origin. At scale 1 with
// offsets of 0, an origin of 100, an adjustment of 30 and an x of 5 put the pen at 75.
void EXEtxt_va(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  int32_t v[2] = {0, 0};
  TXCbegin(TXCints(f, v, 2));
  placePen(w, ARIsub(w.originX, w.originAdjustX[0]), ARIsub(w.originY, w.originAdjustY[0]), v[0], v[1]);
}
