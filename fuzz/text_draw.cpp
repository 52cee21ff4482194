// The text drawer over arbitrary bytes with window fields from the input:
// pens, pitches and source offsets of any size, shadow ranges and colour
// indexes outside their tables, a ruby text without terminator, picture
// glyphs with any advance, into a small surface with the fixture font.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "compositor/ext_halve.h"
#include "platform/display/display.h"
#include "platform/host/fonts.h"
#include "scene/text/fonts.h"
#include "scene/text/glyphs.h"
#include "scene/text/message_window.h"
#include "scene/text/text_draw.h"
#include "script/vm/cells.h"

namespace {

constexpr int Surface = 5, Sheet = 7, Cell = 10, W = 64, H = 32;
// Ten words (40 bytes), 16 single-byte fields and 8 bytes of ruby text; the text to draw follows.
constexpr size_t HeaderBytes = 64;

// Runs once, so fonts, palette and glyph tables carry over from input to input; only the advance
// of GlyphTable[1] is set afresh each time.
void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  HOSTfontsUsePrivate({"IPAGothic"});
  for (int s = 0; s < 2; ++s) {
    FaceSlotTable[s].enabled = 1;
    std::strcpy(FaceSlotTable[s].include[0], "IPAGothic");
  }
  FontSizeTable[0] = FontSizeRec{12, 6, {400, 700}};
  FontSizeTable[1] = FontSizeRec{20, 10, {400, 400}};
  FontStyleTable[0] = FontStyle{0, 0};
  FontStyleTable[1] = FontStyle{1, 1};
  FontStyleTable[2] = FontStyle{1, 0};
  FontStyleTable[3] = FontStyle{40, 0};  // names no slot
  FNTcreateAll();
  // The multiples differ for each index (2 gives 0x020406), so palette entries can be told apart.
  for (int i = 0; i < 256; ++i) TextPalettes[0][i] = 0x010203u * static_cast<uint32_t>(i);
  SURFmake(Sheet, 8, 8, 0);
  DXGLfill(Sheet, nullptr, 0xFF00FF00u);
  const Rect dot{1, 1, 3, 3};
  DXGLfill(Sheet, &dot, 0xFF808080u);
  GlyphSheetSurface = Sheet;
  // Every bit set reads as -1 in a signed entry; the few entries assigned below are the
  // exceptions.
  std::memset(GlyphIndexTable, 0xFF, sizeof GlyphIndexTable);
  GlyphTable[0] = GlyphEntry{"g", 0, 2};
  GlyphTable[1] = GlyphEntry{"k", 0x10001, 3};
  for (int v = 0; v < 4; ++v) GlyphSheetCell[0][v] = GlyphVariant{0, 0, 4 + v, 4, v, -v};
  GlyphIndexTable[0][0][0] = GlyphIndexTable[1][0][0] = GlyphIndexTable[0][1][1] = 0;
  GlyphIndexTable[1][1][1] = 300;  // a cell outside the sheet's table
}

// Copies the bytes, since the input need not be aligned for an int32_t; i counts words, so i = 3
// reads bytes 12 to 15.
int32_t word(const uint8_t* h, int i) {
  int32_t v;
  std::memcpy(&v, h + 4 * i, sizeof v);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < HeaderBytes || size > 4096) return 0;
  setUp();
  const uint8_t* h = data;
  // Words 0-9 are taken whole; the bytes after them are small fields.
  const uint8_t* b = h + 40;
  CellRecord* c = CELLcreate(Cell);
  if (!c) return 0;
  // Bit 0 replaces the surface by one of the heap kind. Without it, a surface left by an earlier
  // input is kept, and one is made only if there is none.
  if (b[0] & 1) {
    SURFmake(Surface, W, H, SurfHeapKind);  // not drawable as it stands: made again
  } else if (!SURFget(Surface)) {
    SURFmake(Surface, W, H, 0);
  }
  c->srcSurface = (b[0] & 2) ? 1001 : Surface;
  c->srcX = word(h, 0);
  c->srcY = word(h, 1);
  c->colourKey = 0xFF000000u;
  c->effectKind = (b[0] & 4) ? 18 : 0;
  ActiveTextSmoothOff = (b[0] >> 3) & 1;
  MessageWindow w{};
  w.cellId = Cell;
  w.penX = word(h, 2);
  w.penY = word(h, 3);
  w.pitch = word(h, 4);
  w.lineHeight = word(h, 5);
  w.shadowFirst = word(h, 6);
  w.shadowLast = word(h, 7);
  w.rubyPitch = word(h, 8);
  w.rubyLineHeight = word(h, 9);
  // The remainder keeps the sign of the byte, so styles run from -4 to 4: 0xFF gives -1, and 3
  // picks the style that names no slot.
  w.style = static_cast<int8_t>(b[1]) % 5;
  w.rubyStyle = static_cast<int8_t>(b[2]) % 5;
  w.flags = b[3];
  // Text and shadow colours take 16 signed bits, the others 8, so both negative indexes and
  // indexes past the 256 palette entries occur.
  w.textColour = static_cast<int16_t>(b[4] | b[5] << 8);
  w.backColour = static_cast<int8_t>(b[6]);
  w.shadowColour = static_cast<int16_t>(b[7] | b[8] << 8);
  w.rubyTextColour = static_cast<int8_t>(b[9]);
  w.rubyBackColour = static_cast<int8_t>(b[10]);
  w.rubyShadowColour = static_cast<int8_t>(b[11]);
  // Low byte first; the top byte is made unsigned before the shift so that a set high bit does not
  // overflow an int.
  GlyphTable[1].advance = static_cast<int32_t>(b[12] | b[13] << 8 | b[14] << 16 | static_cast<uint32_t>(b[15]) << 24);
  std::memcpy(w.rubyText, h + 56, 8);  // no terminator promised
  CurrentMsgWindow = &w;
  CurrentMsgCell = Cell;
  const std::string text(reinterpret_cast<const char*>(data + HeaderBytes), size - HeaderBytes);
  TXTdrawText(text.c_str());
  // The window is a local of this call, so the global pointer must not outlive it.
  CurrentMsgWindow = nullptr;
  CELLdelete(Cell);
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  // Short lists are padded with zeros to 10 words and 16 bytes; ruby is cut at 8 bytes and stored
  // without its terminator.
  auto seed = [&](std::vector<int32_t> words, std::vector<uint8_t> small, const char* ruby, const std::string& text) {
    std::vector<uint8_t> s(HeaderBytes, 0);
    words.resize(10);
    std::memcpy(s.data(), words.data(), 40);
    small.resize(16);
    std::memcpy(s.data() + 40, small.data(), 16);
    std::memcpy(s.data() + 56, ruby, std::min<size_t>(8, std::strlen(ruby)));
    s.insert(s.end(), text.begin(), text.end());
    out.push_back(s);
  };
  // The first character's second byte is 0x5C, the code of a backslash, so bytes must be read in
  // pairs here; an escaped # and a single-byte kana follow.
  seed({0, 0, 2, 2, 12, 12, 0, 7, 12, 6}, {0, 0, 0, 1, 1, 0, 0xFF, 2, 0, 3, 0xFF, 4, 2}, "\x82\xA0",
       "\x95\x5C" "A#g#k\\#\xB1");
  // Eight bytes of ruby fill the field with no terminator, the advance is 0x7FFFFFFF, and the text
  // ends in half a character.
  seed({0, 0, 4, 6, 20, 20, 0, 60, 0, 0}, {4, 1, 1, 1, 5, 0, 3, 6, 0, 1, 2, 3, 0xFF, 0xFF, 0xFF, 0x7F}, "\x82\xA0\x82\xA0\x82\xA0\x82\xA0",
       "#k#k\x81");
  seed({-5, 1 << 30, -100, 30, 0x7FFFFFFF, 0, -1, 3, 0, 0}, {1 | 8 | 4, 3, 2, 1, 1, 1, 1, 1}, "", "AAAA#");
  // The pen starts at 60, 28, near the corner of the 64 by 32 surface, and the text is a lone
  // backslash.
  seed({0, 0, 60, 28, 16, 16, 40, 47, 0, 0}, {2, 2, 0, 1, 1}, "x", "\\");
}
