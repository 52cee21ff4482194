// The font layer: the installed Japanese fonts found through fontconfig and
// drawn with FreeType, in place of the desktop's font enumeration, font
// creation, text metrics and text output. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Which fontconfig configuration the enumeration reads: the system's, or a
// private one holding only the files of the named installed families (tests:
// the same faces on every machine that has them). False when a family is not
// installed; the configuration then holds the families that were found.
void HOSTfontsUseSystem();
bool HOSTfontsUsePrivate(const std::vector<std::string>& families);

struct HostFontFace {
  char name[32];  // engine encoding (CP932), at most 31 bytes cut between characters
  std::string file;
  int faceIndex;
};
// The fixed-pitch Japanese outline faces, one entry per family name
// (English and Japanese), in order: IPAGothic, VL Gothic, Noto Sans Mono
// CJK JP, the other families by name bytes; then the Windows face names that
// scripts use, each naming an installed file.
std::vector<HostFontFace> HOSTenumFonts();
// A family name as the list holds it: in the engine's encoding, cut to 31
// bytes between characters; false for a name the encoding cannot hold or a
// vertical variant ("@...").
bool HOSTengineFaceName(const std::string& utf8, char out[32]);

// One font: a size of a shared face. Height and width as the desktop's
// font creation takes them (cell height, average character width); weight
// 600 or more on a face without a bold style is emboldened by 1 pixel.
struct HostFont;
HostFont* HOSTcreateFont(const char* file, int faceIndex, int height, int width, int weight, bool italic,
                         int orientation);
void HOSTdeleteFont(HostFont* font);

struct HostTextMetrics {
  int32_t height, ascent, maxCharWidth;
};
bool HOSTgetTextMetrics(const HostFont* font, HostTextMetrics* out);

// A 1-bit glyph bitmap (rows of `pitch` bytes, most significant bit first),
// placed at (pen x + left, baseline - top). Owned by the font's cache.
struct HostGlyph {
  int32_t left, top;
  int32_t width, rows, pitch;
  int32_t advance;  // whole pixels
  const uint8_t* bits;
};
// The glyph of a code point (HostNoCodePoint: the face's missing glyph);
// null when it cannot be rendered.
inline constexpr uint32_t HostNoCodePoint = 0xFFFFFFFFu;
const HostGlyph* HOSTfontGlyph(HostFont* font, uint32_t codePoint);

// The code point of a CP932 character (`trail` 0 for one byte), or
// HostNoCodePoint when it does not decode.
uint32_t HOSTcp932CodePoint(unsigned lead, unsigned trail);
