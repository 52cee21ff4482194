// Fonts as sizes of shared FreeType faces: the metrics the desktop's font
// creation would report, and 1-bit glyph bitmaps cached per code point so
// that drawing text allocates nothing once a glyph has been seen.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <array>
#include <memory>
#include <unordered_map>

#include "platform/host/fonts.h"
#include "shared/cp932.h"
#include "shared/sjis.h"

namespace {

// Created by the first openFace and kept for later faces, even when closeFace has removed the last
// one.
FT_Library Library = nullptr;

// One open font file and face index, shared by the HostFonts that use it and counted in refs. The
// measures are in font units, and their defaults hold when the file supplies nothing usable.
struct SharedFace {
  std::string file;
  int index = 0;
  FT_Face face = nullptr;
  int refs = 0;
  int64_t upem = 1000, winAscent = 880, winDescent = 120, avgWidth = 500;
  int64_t maxAdvance = -1;  // widest advance over the CP932 repertoire, font units
  bool hasBold = false;
};
// Held through pointers so that the SharedFace addresses stored in fonts stay valid when the
// vector grows or shrinks.
std::vector<std::unique_ptr<SharedFace>> Faces;

struct CachedGlyph {
  HostGlyph glyph{};
  std::vector<uint8_t> bits;
};

// Takes one reference, which the caller gives back with closeFace. Null means that nothing was
// opened and no reference is owed.
SharedFace* openFace(const char* file, int index) {
  for (auto& f : Faces)
    if (f->file == file && f->index == index) {
      ++f->refs;
      return f.get();
    }
  if (!Library && FT_Init_FreeType(&Library) != 0) {
    Library = nullptr;
    return nullptr;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(Library, file, index, &face) != 0) return nullptr;
  auto f = std::make_unique<SharedFace>();
  f->file = file;
  f->index = index;
  f->face = face;
  f->refs = 1;
  f->upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // The sum must be above zero because HOSTcreateFont divides by it.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    f->winAscent = os2->usWinAscent;
    f->winDescent = os2->usWinDescent;
  } else if (face->ascender - face->descender > 0) {
    f->winAscent = face->ascender;
    // FreeType gives the descender as negative below the baseline, while winDescent counts
    // downwards as positive.
    f->winDescent = -face->descender;
  }
  // Also a divisor in HOSTcreateFont, so an average of zero or less is replaced by half an em.
  f->avgWidth = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : f->upem / 2;
  f->hasBold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  Faces.push_back(std::move(f));
  return Faces.back().get();
}

void closeFace(SharedFace* f) {
  if (!f || --f->refs > 0) return;
  // The face has to be closed before the erase, which frees f itself.
  FT_Done_Face(f->face);
  for (auto it = Faces.begin(); it != Faces.end(); ++it)
    if (it->get() == f) {
      Faces.erase(it);
      break;
    }
}

// The widest advance of any character the engine's encoding can name.
int64_t maxAdvance(SharedFace* f) {
  // The scan below asks for thousands of characters, so its result is kept per face; -1 means not
  // measured yet.
  if (f->maxAdvance >= 0) return f->maxAdvance;
  int64_t best = 0;
  auto take = [&](unsigned lead, unsigned trail) {
    const uint32_t cp = HOSTcp932CodePoint(lead, trail);
    if (cp == HostNoCodePoint) return;
    const FT_UInt gi = FT_Get_Char_Index(f->face, cp);
    FT_Fixed adv = 0;
    // Glyph 0 stands for a missing character and is left out, so its width cannot raise the
    // maximum. FT_LOAD_NO_SCALE keeps the advance in font units, independent of the active size.
    if (gi && FT_Get_Advance(f->face, gi, FT_LOAD_NO_SCALE, &adv) == 0 && adv > best) best = adv;
  };
  for (unsigned c = 0x20; c < 0x7F; ++c) take(c, 0);
  for (unsigned c = 0xA1; c <= 0xDF; ++c) take(c, 0);
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!SJISisLead(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
      if (trail != 0x7F) take(lead, trail);
  }
  f->maxAdvance = best;
  return best;
}

}  // namespace

// Each font has its own FT_Size on a face that other fonts may share, so that size must be
// activated before the face is scaled or a glyph is loaded.
struct HostFont {
  SharedFace* face = nullptr;
  FT_Size size = nullptr;
  HostTextMetrics metrics{};
  bool bold = false, italic = false;
  int orientation = 0;  // stored; text stays upright
  std::unordered_map<uint32_t, CachedGlyph> cache;
};

// The caller owns the result and ends it with HOSTdeleteFont. Height and width must lie in 1 to
// 4096; otherwise, or when FreeType fails, the result is null and the face reference has been
// returned.
HostFont* HOSTcreateFont(const char* file, int faceIndex, int height, int width, int weight, bool italic,
                         int orientation) {
  if (!file || height < 1 || width < 1 || height > 4096 || width > 4096) return nullptr;
  SharedFace* sf = openFace(file, faceIndex);
  if (!sf) return nullptr;
  auto font = std::make_unique<HostFont>();
  font->face = sf;
  if (FT_New_Size(sf->face, &font->size) != 0) {
    closeFace(sf);
    return nullptr;
  }
  // FT_Request_Size works on the active size, and FT_New_Size does not activate the one it makes.
  FT_Activate_Size(font->size);
  // The cell height is the whole of winAscent + winDescent; the width is
  // the face's average character width.
  FT_Size_RequestRec req{};
  req.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
  // The request is the em size in 1/64 pixel, so the wanted cell is scaled by em over cell. With
  // 2048 units per em and a cell of 2304, height 18 gives 18 * 2048 * 64 / 2304 = 1024, an em of
  // 16 pixels.
  req.width = static_cast<FT_Long>(static_cast<int64_t>(width) * sf->upem * 64 / sf->avgWidth);
  req.height = static_cast<FT_Long>(static_cast<int64_t>(height) * sf->upem * 64 / (sf->winAscent + sf->winDescent));
  // FreeType takes a zero dimension as a wish to copy the other one's scale, so tiny results are
  // raised to 1.
  if (req.width < 1) req.width = 1;
  if (req.height < 1) req.height = 1;
  if (FT_Request_Size(sf->face, &req) != 0) {
    FT_Done_Size(font->size);
    closeFace(sf);
    return nullptr;
  }
  // Emboldening is synthetic and applies only where the face is not bold already.
  font->bold = weight >= 600 && !sf->hasBold;
  font->italic = italic;
  font->orientation = orientation;
  const int64_t cell = sf->winAscent + sf->winDescent;
  font->metrics.height = height;
  // Rounded to the nearest pixel: 880 of 1000 units at height 16 is 14.08, and (28160 + 1000) /
  // 2000 gives 14.
  font->metrics.ascent = static_cast<int32_t>((2 * sf->winAscent * height + cell) / (2 * cell));
  const int64_t adv = maxAdvance(sf);
  // Rounded up, plus the pixel that emboldening adds: an advance of 1000 with average 500 and
  // width 8 gives 16, or 17 in bold.
  font->metrics.maxCharWidth =
      static_cast<int32_t>((adv * width + sf->avgWidth - 1) / sf->avgWidth) + (font->bold ? 1 : 0);
  return font.release();
}

void HOSTdeleteFont(HostFont* font) {
  if (!font) return;
  // The size belongs to the face, so it must go before closeFace, which may close the face and its
  // sizes with it.
  FT_Done_Size(font->size);
  closeFace(font->face);
  delete font;
}

bool HOSTgetTextMetrics(const HostFont* font, HostTextMetrics* out) {
  if (!font || !out) return false;
  *out = font->metrics;
  return true;
}

// The returned glyph and its bits stay valid until HOSTdeleteFont, since map nodes do not move
// when the cache grows. Failures return null and are not cached, so the next call tries again.
const HostGlyph* HOSTfontGlyph(HostFont* font, uint32_t codePoint) {
  if (!font) return nullptr;
  if (auto it = font->cache.find(codePoint); it != font->cache.end()) return &it->second.glyph;
  FT_Face face = font->face->face;
  // Another font on the same face may have left its own size active.
  FT_Activate_Size(font->size);
  FT_Matrix shear{0x10000, 0x3666, 0, 0x10000};  // about 12 degrees of slant
  FT_Set_Transform(face, font->italic ? &shear : nullptr, nullptr);
  const FT_UInt gi = codePoint == HostNoCodePoint ? 0 : FT_Get_Char_Index(face, codePoint);
  FT_Error err = FT_Load_Glyph(face, gi, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP);
  // The transform belongs to the shared face, so it is cleared before the error check; otherwise a
  // slanted font would slant the others.
  FT_Set_Transform(face, nullptr, nullptr);
  if (err != 0) return nullptr;
  FT_GlyphSlot slot = face->glyph;
  // Outline units are 1/64 pixel, so this widens by one pixel and leaves the height alone. It has
  // to come between loading and rendering.
  if (font->bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return nullptr;
  CachedGlyph c;
  const FT_Bitmap& bm = slot->bitmap;
  const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
  c.bits.resize(static_cast<size_t>(pitch) * bm.rows);
  for (unsigned r = 0; r < bm.rows; ++r) {
    // Rows are copied top first with a positive pitch. For a negative pitch they are read in
    // reverse: of 3 rows, row 0 comes from stored row 2.
    const uint8_t* row = bm.buffer + (bm.pitch < 0 ? static_cast<long>(bm.rows - 1 - r) * pitch : static_cast<long>(r) * pitch);
    std::copy(row, row + pitch, c.bits.begin() + static_cast<long>(r) * pitch);
  }
  c.glyph.left = slot->bitmap_left;
  c.glyph.top = slot->bitmap_top;
  c.glyph.width = static_cast<int32_t>(bm.width);
  c.glyph.rows = static_cast<int32_t>(bm.rows);
  c.glyph.pitch = pitch;
  // The advance is rounded from 1/64 pixel: 500 becomes (500 + 32) >> 6 = 8.
  c.glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6) + (font->bold ? 1 : 0);
  auto [it, inserted] = font->cache.emplace(codePoint, std::move(c));
  // Set once the entry is in the map, so the pointer refers to the stored vector.
  it->second.glyph.bits = it->second.bits.data();
  return &it->second.glyph;
}

uint32_t HOSTcp932CodePoint(unsigned lead, unsigned trail) {
  // Decoded once per character; 0 marks one not asked yet.
  static std::array<uint32_t, 65536> table{};
  lead &= 0xFF;
  trail &= 0xFF;
  // A single-byte character has trail 0, so 0x41 sits at 0x4100 and the pair 0x82 0xA0 at 0x82A0.
  uint32_t& slot = table[lead << 8 | trail];
  if (slot != 0) return slot;
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  std::string utf8;
  uint32_t cp = HostNoCodePoint;
  if (lead != 0 && HOSTcp932ToUtf8(std::string_view(in, trail ? 2 : 1), &utf8) && !utf8.empty()) {
    const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t n = u[0] < 0x80 ? 1 : u[0] < 0xE0 ? 2 : u[0] < 0xF0 ? 3 : 4;
    // Text longer than its first character is refused, as one code point could not hold it.
    if (n == utf8.size()) {
      // The mask strips the length bits: for E3 81 82, 0xE3 & 0x0F is 3, and adding six bits twice
      // gives 0x3042.
      cp = n == 1 ? u[0] : u[0] & (0x7F >> n);
      for (size_t i = 1; i < n; ++i) cp = cp << 6 | (u[i] & 0x3F);
    }
  }
  slot = cp;
  return cp;
}
