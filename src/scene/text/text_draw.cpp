// The text drawer: units of Shift-JIS text written as 1-bit glyphs straight
// into the window cell's surface, picture glyphs through the compositor.
#include "scene/text/text_draw.h"

#include <array>
#include <cstring>

#include "platform/display/display.h"
#include "platform/host/fonts.h"
#include "scene/text/fonts.h"
#include "scene/text/glyphs.h"
#include "scene/text/message_window.h"
#include "scene/text/text_settings.h"
#include "scene/text/units.h"
#include "script/vm/cells.h"

uint32_t TextPalettes[TextPaletteCount][256];
const uint32_t* TextPalette = TextPalettes[0];
TextTracker TextCursor, WindowTextExtent;
void (*TextDrawHook)(const char* text, const MessageWindow& window, int scale);

namespace {

// Ring r holds 8r offsets, so three rings give 8 + 16 + 24 = 48. Each side stops short of its last
// corner, which the next side starts with, so no offset comes twice. The window's shadowFirst and
// shadowLast index this order: 0 to 7 is exactly the inner ring.
constexpr std::array<ShadowOffset, ShadowOffsetCount> shadowRings() {
  std::array<ShadowOffset, ShadowOffsetCount> t{};
  int i = 0;
  for (int r = 1; r <= 3; ++r) {
    for (int y = r; y > -r; --y) t[i++] = {r, y};     // up the right edge
    for (int x = r; x > -r; --x) t[i++] = {x, -r};    // left along the top
    for (int y = -r; y < r; ++y) t[i++] = {-r, y};    // down the left edge
    for (int x = -r; x < r; ++x) t[i++] = {x, r};     // right along the bottom
  }
  return t;
}
constexpr std::array<ShadowOffset, ShadowOffsetCount> Rings = shadowRings();
// These checks pin the first and last offset of each ring, since a changed order would alter what
// a given shadow range draws.
static_assert(Rings[0].dx == 1 && Rings[0].dy == 1 && Rings[7].dx == 0 && Rings[7].dy == 1);
static_assert(Rings[8].dx == 2 && Rings[8].dy == 2 && Rings[23].dx == 1 && Rings[23].dy == 2);
static_assert(Rings[24].dx == 3 && Rings[24].dy == 3 && Rings[47].dx == 2 && Rings[47].dy == 3);

// A palette colour, or -1 for an index outside the table (transparent).
int64_t colourOf(int32_t index) {
  // The 64-bit result keeps -1 apart from the colours, which run from 0 to 0xFFFFFF.
  if (index < 0 || index > 255 || !TextPalette) return -1;
  return TextPalette[index] & 0xFFFFFFu;
}

struct Target {
  uint8_t* pixels;
  int32_t width, height, pitch;
};

// The right and bottom edges are exclusive. A box from -3 to 5 fills columns 0 to 4, and one
// wholly off the surface leaves the loops nothing to do.
void fillBox(const Target& t, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > t.width) x1 = t.width;
  if (y1 > t.height) y1 = t.height;
  for (int32_t y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(t.pixels + static_cast<int64_t>(y) * t.pitch);
    for (int32_t x = x0; x < x1; ++x) row[x] = colour;
  }
}

// One character: its opaque box first (the glyph's own advance by the cell
// height), then its set pixels.
void drawChar(const Target& t, HostFont* font, unsigned lead, unsigned trail, int32_t x, int32_t y, int64_t colour,
              int64_t back) {
  if (!font || (colour < 0 && back < 0)) return;
  const HostGlyph* g = HOSTfontGlyph(font, HOSTcp932CodePoint(lead, trail));
  HostTextMetrics m{};
  if (!g || !HOSTgetTextMetrics(font, &m)) return;
  if (back >= 0) fillBox(t, x, y, x + g->advance, y + m.height, static_cast<uint32_t>(back));
  if (colour < 0) return;
  // y is the top of the line: the baseline lies m.ascent below it and the glyph's first row g->top
  // above the baseline.
  const int32_t left = x + g->left, top = y + m.ascent - g->top;
  // The glyph's columns that land on the surface; empty bytes are skipped.
  const int32_t c0 = left < 0 ? -left : 0;
  // On a surface 640 wide, a glyph at left 636 keeps columns 0 to 3. A glyph wholly outside gives
  // c1 <= c0, which the row loop tests before touching a pixel.
  const int32_t c1 = left + g->width > t.width ? t.width - left : g->width;
  const auto ink = static_cast<uint32_t>(colour);
  for (int32_t r = 0; r < g->rows && c0 < c1; ++r) {
    const int32_t py = top + r;
    if (py < 0 || py >= t.height) continue;
    uint32_t* row = reinterpret_cast<uint32_t*>(t.pixels + static_cast<int64_t>(py) * t.pitch);
    const uint8_t* bits = g->bits + static_cast<int64_t>(r) * g->pitch;
    for (int32_t c = c0; c < c1;) {
      const uint8_t byte = bits[c >> 3];
      if (byte == 0) {
        // Moves to the next byte's first column, such as from 3 to 8; passing c1 just ends the
        // row.
        c = (c | 7) + 1;
        continue;
      }
      // The highest bit of a byte is its leftmost pixel.
      if ((byte >> (7 - (c & 7))) & 1) row[left + c] = ink;
      ++c;
    }
  }
}

// One run over the text: the offset is in surface pixels, already scaled, and shadow selects the
// shadow colours.
struct Pass {
  int32_t offX, offY;
  bool shadow;
  bool paintBack;  // backgrounds go under the first pass only
};

// What one TXTdrawText call looks up once and shares among its passes; an empty ruby string means
// no ruby.
struct Setting {
  MessageWindow* w;
  CellRecord* cell;
  int surface;
  Target target;
  int scale;
  HostFont* font;
  HostFont* rubyFont;
  char ruby[3];
  int glyphFace, glyphSize;
};

// Draws each unit at the pen, its ruby first, and moves the window's penX and column along. The
// pen is left at the end of the text, so a caller that wants another pass over the same place must
// put it back.
void runUnits(const Setting& st, const char* text, const Pass& pass) {
  MessageWindow& w = *st.w;
  const int64_t colour = colourOf(pass.shadow ? w.shadowColour : w.textColour);
  const int64_t back = pass.paintBack ? colourOf(w.backColour) : -1;
  const int64_t rubyColour = colourOf(pass.shadow ? w.rubyShadowColour : w.rubyTextColour);
  const int64_t rubyBack = pass.paintBack ? colourOf(w.rubyBackColour) : -1;
  const int32_t s = st.scale;
  for (const char* p = text; *p;) {
    const TextUnit u = TXTnextUnit(p);
    p += u.length;
    int n = u.halfUnits;
    int glyph = -1;
    if (u.kind == TextUnitKind::Glyph) {
      const char code[2] = {static_cast<char>(u.lead), 0};
      glyph = FNTfindGlyph(code, st.glyphFace, st.glyphSize);
      // A picture glyph that is found takes its width in half units from the table; one that is
      // not found is drawn as an ordinary character.
      if (glyph >= 0) n = GlyphTable[glyph].advance;
    }
    // Glyph advances come from scripts: kept small enough for 64 bits.
    const int64_t units = n < -65536 ? -65536 : n > 65536 ? 65536 : n;
    // Rounding comes before scaling, so both scales lay text out alike. At pitch 25 a half unit is
    // (25 + 1) / 2 = 13 pixels, 26 at scale 2, and a full unit is (50 + 1) / 2 = 25.
    const int64_t advance = ((static_cast<int64_t>(w.pitch) * units + 1) / 2) * s;
    const int64_t x = static_cast<int64_t>(st.cell->srcX) + w.penX + pass.offX;
    const int64_t y = static_cast<int64_t>(st.cell->srcY) + w.penY + pass.offY;
    // Keeps the casts to 32 bits exact and the sums in drawChar small. A unit out of range is not
    // drawn but still advances the pen.
    const bool onSurface = x > -65536 && x < 65536 && y > -65536 && y < 65536;
    if (onSurface && st.ruby[0]) {
      // Centres the ruby over the unit: an advance of 24 and a ruby pitch of 12 at scale 1 put it
      // 6 pixels in.
      const int64_t rx = x + (advance - static_cast<int64_t>(w.rubyPitch) * s) / 2;
      const int64_t ry = y - static_cast<int64_t>(w.rubyLineHeight) * s;
      if (rx > -65536 && rx < 65536 && ry > -65536 && ry < 65536)
        drawChar(st.target, st.rubyFont, static_cast<unsigned char>(st.ruby[0]), static_cast<unsigned char>(st.ruby[1]),
                 static_cast<int32_t>(rx), static_cast<int32_t>(ry), rubyColour, rubyBack);
    }
    if (onSurface) {
      if (glyph >= 0) {
        // A picture glyph with this flag is drawn even when the pass has no colour: bit 0 serves
        // the main pass, bit 16 the shadow passes.
        const bool keeps = (GlyphTable[glyph].flags & (pass.shadow ? 0x10000u : 0x1u)) != 0;
        if (colour >= 0 || keeps)
          FNTdrawGlyph(st.surface, static_cast<int32_t>(x), static_cast<int32_t>(y), glyph, st.glyphFace,
                       st.glyphSize, pass.shadow, s == 2, colour < 0 ? 0u : static_cast<uint32_t>(colour));
      } else {
        drawChar(st.target, st.font, u.lead, u.trail, static_cast<int32_t>(x), static_cast<int32_t>(y), colour, back);
      }
    }
    // Added as unsigned so that an overflow wraps instead of being undefined.
    w.column = static_cast<int32_t>(static_cast<uint32_t>(w.column) + static_cast<uint32_t>(n));
    w.penX = static_cast<int32_t>(static_cast<uint32_t>(w.penX) + static_cast<uint32_t>(advance));
  }
}

// The first point is the earliest in reading order, the topmost and then the leftmost, so it need
// not lie at the left edge.
void trackStart(TextTracker& t, int32_t x, int32_t y, bool ruby, int32_t rubyTop) {
  if (x < t.left) t.left = x;
  if (y < t.firstY || (y == t.firstY && x < t.firstX)) t.firstX = x, t.firstY = y;
  if (ruby && rubyTop < t.top) t.top = rubyTop;
}

// The last point is the lowest and then the rightmost, with lastY at the bottom of the line, not
// at its pen position.
void trackEnd(TextTracker& t, int32_t x, int32_t y, int32_t lineHeight) {
  const int32_t bottom = static_cast<int32_t>(static_cast<int64_t>(y) + lineHeight);
  if (x > t.right) t.right = x;
  if (bottom > t.bottom) t.bottom = bottom;
  if (bottom > t.lastY || (bottom == t.lastY && x > t.lastX)) t.lastX = x, t.lastY = bottom;
}

}  // namespace

const std::array<ShadowOffset, ShadowOffsetCount> ShadowOffsetTable = shadowRings();

void TXTresetTracker(TextTracker* t, int32_t x, int32_t y) { *t = TextTracker{x, y, x, y, x, y, x, y}; }

int TXTtextScale() {
  const CellRecord* c = CELLget(CurrentMsgCell);
  return c && c->effectKind == 18 && ActiveTextSmoothOff == 0 ? 2 : 1;
}

void TXTdrawText(const char* text) {
  MessageWindow* w = CurrentMsgWindow;
  CellRecord* cell = CELLget(CurrentMsgCell);
  if (!w || !cell || !text || cell->srcSurface < 0 || cell->srcSurface > 999) return;
  const int surface = cell->srcSurface;
  SurfRec* rec = SURFget(surface);
  if (!rec) return;
  // Glyphs are written through the pixel pointer, so another kind of surface is remade as a DIB of
  // the same size. It is filled with the cell's colour key, and the record is fetched again
  // because the remake may have changed it.
  if (!SURFisDib(rec)) {
    SURFmake(surface, rec->width, rec->height, SurfDibKind);
    DXGLfill(surface, nullptr, cell->colourKey);
    rec = SURFget(surface);
    if (!rec || !SURFisDib(rec)) return;
  }
  Setting st{};
  st.w = w;
  st.cell = cell;
  st.surface = surface;
  st.target = Target{rec->pixels, rec->width, rec->height, rec->pitch};
  st.scale = TXTtextScale();
  if (TextDrawHook) TextDrawHook(text, *w, st.scale);
  if (!st.target.pixels) return;
  st.font = FNTstyleFont(w->style, st.scale);
  st.glyphFace = st.glyphSize = -1;
  FNTstyleSlot(w->style, &st.glyphFace, &st.glyphSize);
  // A ruby text is one character of the record's 8 bytes.
  if (w->rubyText[0]) {
    // The added terminator keeps the unit reader within the first character when more bytes
    // follow. Only a double-byte unit uses the second byte.
    const char bounded[3] = {w->rubyText[0], w->rubyText[1], 0};
    const TextUnit u = TXTnextUnit(bounded);
    st.ruby[0] = static_cast<char>(u.kind == TextUnitKind::Double ? u.lead : bounded[0]);
    st.ruby[1] = u.kind == TextUnitKind::Double ? static_cast<char>(u.trail) : 0;
    st.rubyFont = FNTstyleFont(w->rubyStyle, st.scale);
  }
  const int32_t s = st.scale;

  bool shadowRan = false;
  if ((w->flags & 1) && w->shadowFirst >= 0) {
    // Each shadow pass moves the pen, so it is put back after each one and all passes start from
    // the same point.
    const int32_t column = w->column, penX = w->penX, line = w->line, penY = w->penY;
    const int32_t last = w->shadowLast > ShadowOffsetCount - 1 ? ShadowOffsetCount - 1 : w->shadowLast;
    for (int32_t i = w->shadowFirst; i <= last; ++i) {
      // Only the first pass that runs paints backgrounds; painting them again would cover the
      // shadow already drawn.
      runUnits(st, text, Pass{ShadowOffsetTable[i].dx * s, ShadowOffsetTable[i].dy * s, true, !shadowRan});
      shadowRan = true;
      w->column = column, w->penX = penX, w->line = line, w->penY = penY;
    }
  }
  if (!text[0]) return;
  // The trackers hold unscaled pixels: penY 80 and a ruby line of 10 at scale 2 give (80 - 20) / 2
  // = 30.
  const int32_t rubyTop = static_cast<int32_t>((static_cast<int64_t>(w->penY) - static_cast<int64_t>(w->rubyLineHeight) * s) / s);
  // Must come before the main pass, which moves the pen; trackEnd then reads where it stopped.
  // Shadow offsets do not count in either tracker.
  for (TextTracker* t : {&TextCursor, &WindowTextExtent}) trackStart(*t, w->penX / s, w->penY / s, st.ruby[0] != 0, rubyTop);
  runUnits(st, text, Pass{0, 0, false, !shadowRan});
  for (TextTracker* t : {&TextCursor, &WindowTextExtent}) trackEnd(*t, w->penX / s, w->penY / s, w->lineHeight);
}
