// The face list, the face-slot choice and the build of every font pair,
// narrowed until a full-width character fits in two half-width units.
#include "scene/text/fonts.h"

#include <cstdio>
#include <cstring>

#include "platform/host/fonts.h"

InstalledFaceListRec InstalledFaceList;
FaceSlot FaceSlotTable[FaceSlotCount];
// Slot numbers tried in order when a slot finds no face of its own; 0 ends the list, so slot 0
// cannot serve as a fallback.
int32_t FontFallbacks[FaceSlotCount][16];
FontSizeRec FontSizeTable[FontSizeCount];
FontStyle FontStyleTable[FontStyleCount];
// Holds a font at the size itself and one at twice the size. FNTdeleteAll and FNTcreateFont free
// the old pair, so font pointers must not be kept across a build.
FontPair FontPairTable[FaceSlotCount][FontSizeCount];
// Index into InstalledFaceList, or -1; valid only as long as that list.
int32_t FaceChoiceTable[FaceSlotCount][FontSizeCount];
// Position within the slot's fallback list, not the slot number found there; -1 when no fallback
// was used.
int32_t FallbackChoiceTable[FaceSlotCount][FontSizeCount];
int32_t ActiveTextSizeMode;

namespace {

constexpr FontDesc styleDefault(int32_t h, int32_t w, int32_t weight) {
  return FontDesc{h, w, 0, 0, weight, 0, 0, 0, 128, 7, 32, 2, 0, 0, w, h};
}
// Three equal entries per size, because FNTresolveStyle turns a negative style into a group of
// three plus the size mode; modes 0 to 2 then share the same metrics.
#define QARN_STYLE_GROUP(h, w, weight) styleDefault(h, w, weight), styleDefault(h, w, weight), styleDefault(h, w, weight)

// Made on first use from the first installed face: the font of a style that
// names none.
HostFont* StockFont = nullptr;
// Keeps a failed attempt from being repeated at every draw; FNTdeleteAll clears it.
bool StockTried = false;

constexpr int32_t FixedPitchBit = 0x1;

const InstalledFace* faceAt(int32_t i) {
  return i >= 0 && i < InstalledFaceList.count && InstalledFaceList.faces ? &InstalledFaceList.faces[i] : nullptr;
}

// Creates fonts from `start` down by `step` until the widest character
// measures at most `limit`; the last font made is kept. Narrowing stops at
// width 1 (a face can be too wide for any width).
HostFont* narrowed(const FontDesc& d, const InstalledFace& face, int32_t height, int32_t start, int32_t step,
                   int64_t limit, int64_t measured) {
  HostFont* font = nullptr;
  int32_t lfWidth = start;
  // The measured value passed in starts above the limit to force a first try. For height 16 and
  // width 8 the tries go 14, 13, 12 and so on until the widest character is at most 16. If no font
  // can be made at all, the result is null.
  while (measured > limit) {
    HostFont* f = HOSTcreateFont(face.file, face.faceIndex, height, lfWidth, d.weight, d.italic != 0, d.orientation);
    if (!f) break;
    HostTextMetrics m{};
    // The previous font is freed only once its successor exists, so a failed creation leaves the
    // last good one to return.
    HOSTdeleteFont(font);
    font = f;
    if (!HOSTgetTextMetrics(f, &m)) break;
    // Later tries ask for the height just measured, not the one first requested.
    height = m.height;
    measured = m.maxCharWidth;
    if (lfWidth <= 1) break;
    lfWidth = lfWidth - step < 1 ? 1 : lfWidth - step;
  }
  return font;
}

// The stock font is built with the others; a draw before any build makes it.
void buildStock() {
  // Set before the attempt, so that it counts even when no face is installed.
  StockTried = true;
  if (const InstalledFace* face = faceAt(0)) {
    FontDesc d = styleDefault(16, 8, 400);
    StockFont = narrowed(d, *face, 16, 8 + 6, 1, 16, 1024);
  }
}

void deletePair(FontPair& p) {
  HOSTdeleteFont(p.normal);
  HOSTdeleteFont(p.doubled);
  p = FontPair{};
}

void clearChoices() {
  for (auto& row : FaceChoiceTable)
    for (int32_t& v : row) v = -1;
  for (auto& row : FallbackChoiceTable)
    for (int32_t& v : row) v = -1;
}

}  // namespace

// Thirteen sizes of three entries make 39, so index 38, which FNTstyleDefaults uses for styles off
// the table, is the largest size.
const FontDesc FontStyleDefaults[FontStyleDefaultCount] = {
    QARN_STYLE_GROUP(6, 3, 600),    QARN_STYLE_GROUP(8, 4, 600),    QARN_STYLE_GROUP(10, 5, 600),
    QARN_STYLE_GROUP(12, 6, 600),   QARN_STYLE_GROUP(16, 8, 600),   QARN_STYLE_GROUP(20, 10, 600),
    QARN_STYLE_GROUP(24, 12, 600),  QARN_STYLE_GROUP(30, 15, 600),  QARN_STYLE_GROUP(40, 20, 900),
    QARN_STYLE_GROUP(60, 30, 900),  QARN_STYLE_GROUP(80, 40, 900),  QARN_STYLE_GROUP(90, 45, 900),
    QARN_STYLE_GROUP(120, 60, 900),
};
#undef QARN_STYLE_GROUP

void FNTfreeFaces() {
  delete[] InstalledFaceList.faces;
  InstalledFaceList = InstalledFaceListRec{};
}

void FNTenumFaces() {
  FNTfreeFaces();
  const std::vector<HostFontFace> found = HOSTenumFonts();
  if (found.empty()) return;
  // Sized for every face found, while count grows only for those kept; the entries past count stay
  // zero and are not to be read.
  InstalledFaceList.faces = new InstalledFace[found.size()]{};
  for (const HostFontFace& f : found) {
    // The layer lists only fixed-pitch outline faces of the Japanese set.
    if (f.name[0] == '@' || f.file.size() >= sizeof InstalledFace::file) continue;
    InstalledFace& e = InstalledFaceList.faces[InstalledFaceList.count++];
    // These fixed values must satisfy FNTfindFace, which wants a charset of at least 128 and the
    // lowest pitch bit set; 0x31 has that bit.
    e.logFont.weight = 400;
    e.logFont.charset = 128;
    e.logFont.pitchAndFamily = 0x31;
    std::memcpy(e.logFont.faceName, f.name, sizeof e.logFont.faceName);
    e.logFont.faceName[31] = 0;
    std::memcpy(e.file, f.file.c_str(), f.file.size() + 1);
    e.faceIndex = f.faceIndex;
  }
}

// An empty name matches nothing, but an empty pattern would match any other name, so the callers
// stop at the first empty pattern.
int FNTnameContains(const char* name, const char* pattern) {
  if (!name || !pattern || !name[0]) return 0;
  return std::strstr(name, pattern) != nullptr ? 1 : 0;
}

// The caller must have checked slot and size, which index the tables directly. A face index
// outside the list is allowed and gives charset and pitch 0.
void FNTdescribeFont(FontDesc* desc, int slot, int size, int face) {
  const FaceSlot& s = FaceSlotTable[slot];
  const FontSizeRec& z = FontSizeTable[size];
  const InstalledFace* f = faceAt(face);
  const uint32_t rotation = s.attributes & 0xFF;
  *desc = FontDesc{};
  desc->height = z.height;
  desc->width = z.width;
  // Orientation is in tenths of a degree, so rotation 1 to 3 means 90, 180 or 270 degrees.
  desc->orientation = rotation == 1 ? 900 : rotation == 2 ? 1800 : rotation == 3 ? 2700 : 0;
  desc->weight = z.weights[slot];
  desc->italic = (s.attributes >> 24) & 1;
  desc->charset = f ? f->logFont.charset : 0;
  desc->pitchAndFamily = f ? f->logFont.pitchAndFamily : 0;
  desc->outPrecision = 7;
  desc->clipPrecision = 32;
  desc->quality = 2;
  desc->face = face;
  desc->unitWidth = z.width;
  desc->unitHeight = z.height;
}

// Patterns rank above list order: a face matching the first pattern wins even if one matching the
// second stands earlier in the list. The description is written only on success, otherwise the
// result is -1.
int FNTfindFace(FontDesc* desc, int slot, int size) {
  if (slot < 0 || slot >= FaceSlotCount || size < 0 || size >= FontSizeCount) return -1;
  const FontSizeRec& z = FontSizeTable[size];
  // Only negative sizes are refused here; a zero height or width can still find a face, but
  // FNTcreateFont then makes no font.
  if (z.height < 0 || z.width < 0 || z.weights[0] < 0) return -1;
  const FaceSlot& s = FaceSlotTable[slot];
  for (int p = 0; p < FontPatternCount; ++p) {
    if (!s.enabled || !s.include[p][0]) return -1;
    for (int i = 0; i < InstalledFaceList.count; ++i) {
      const char* name = InstalledFaceList.faces[i].logFont.faceName;
      const LogFontRec& lf = InstalledFaceList.faces[i].logFont;
      if (name[0] == '@' || lf.charset < 128 || !(lf.pitchAndFamily & FixedPitchBit)) continue;
      if (!FNTnameContains(name, s.include[p])) continue;
      bool excluded = false;
      for (int x = 0; x < FontPatternCount && s.exclude[x][0] && !excluded; ++x)
        excluded = FNTnameContains(name, s.exclude[x]) != 0;
      if (excluded) continue;
      FNTdescribeFont(desc, slot, size, i);
      return i;
    }
  }
  return -1;
}

void FNTcreateFont(const FontDesc* desc, int slot, int size) {
  if (slot < 0 || slot >= FaceSlotCount || size < 0 || size >= FontSizeCount) return;
  FontPair& pair = FontPairTable[slot][size];
  // Comes before the checks, so a null or unusable description leaves the pair empty instead of
  // keeping old fonts.
  deletePair(pair);
  const InstalledFace* face = desc ? faceAt(desc->face) : nullptr;
  if (!face || !face->logFont.faceName[0] || desc->height < 1 || desc->width < 1) return;
  const int32_t h = desc->height, w = desc->width;
  const int64_t w64 = w;
  // For height 24 and width 12 the doubled font has height 48 and narrows from 36 by 2 until its
  // widest character is at most 48; the normal one narrows from 18 by 1 down to at most 24. The
  // 64-bit tests skip a font whose starting width would not fit in 32 bits.
  if (2 * w64 + 12 <= INT32_MAX) pair.doubled = narrowed(*desc, *face, 2 * h, 2 * w + 12, 2, 4 * w64, 2048);
  if (w64 + 6 <= INT32_MAX) pair.normal = narrowed(*desc, *face, h, w + 6, 1, 2 * w64, 1024);
}

void FNTdeleteAll() {
  for (auto& row : FontPairTable)
    for (FontPair& p : row) deletePair(p);
  HOSTdeleteFont(StockFont);
  StockFont = nullptr;
  StockTried = false;
  FNTfreeFaces();
  // The face indexes would name a list that is gone.
  clearChoices();
}

// Everything old goes first, and the faces are listed before the stock font and the search, since
// both pick from that list. It can be called again after any table change.
void FNTcreateAll() {
  FNTdeleteAll();
  FNTenumFaces();
  if (InstalledFaceList.count == 0) {
    static bool said = false;
    if (!said) std::fprintf(stderr, "qarn: no Japanese fixed-pitch font is installed; text is not drawn\n");
    said = true;
  }
  buildStock();
  for (int s = 0; s < FaceSlotCount; ++s) {
    for (int z = 0; z < FontSizeCount; ++z) {
      FontDesc desc{};
      int face = FNTfindFace(&desc, s, z);
      for (int k = 0; face < 0 && k < 16; ++k) {
        const int32_t fb = FontFallbacks[s][k];
        if (fb == 0) break;
        if (fb < 1 || fb >= FaceSlotCount) continue;  // a cleared entry (-1) names no slot
        // The description carries the fallback slot's weight, slant and rotation, yet the font is
        // stored under the slot that asked for it.
        face = FNTfindFace(&desc, fb, z);
        if (face >= 0) FallbackChoiceTable[s][z] = k;
      }
      if (face < 0) continue;
      FaceChoiceTable[s][z] = face;
      FNTcreateFont(&desc, s, z);
    }
  }
}

int32_t FNTresolveStyle(int32_t style) {
  if (style >= 0) return style;
  // Style -5 in size mode 1 gives 3 * (5 / 3) + 1 = 4, and -1 to -2 fall into the first group.
  // Widening before the negation keeps the lowest 32-bit value from overflowing.
  const int64_t v = 3 * (-static_cast<int64_t>(style) / 3) + ActiveTextSizeMode;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

void FNTstyleDefaults(int32_t resolved, int32_t* width, int32_t* height) {
  const FontDesc& d = FontStyleDefaults[resolved >= 0 && resolved < FontStyleDefaultCount ? resolved : 38];
  int32_t w = d.width, h = d.height;
  // A style past the table that a game defined takes its own size's metrics:
  // the last default (120 pixels) would put its ruby far above the line.
  if (resolved >= FontStyleDefaultCount && resolved < FontStyleCount) {
    const int32_t size = FontStyleTable[resolved].size;
    if (size >= 0 && size < FontSizeCount && FontSizeTable[size].height > 0) {
      h = FontSizeTable[size].height;
      // A missing width becomes half the height, rounded up: height 25 gives 13.
      w = FontSizeTable[size].width > 0 ? FontSizeTable[size].width : (h + 1) / 2;
    }
  }
  if (width) *width = w;
  if (height) *height = h;
}

// The outputs are written only when both the face slot and the size are in range; either pointer
// may be null.
bool FNTstyleSlot(int32_t resolved, int* face, int* size) {
  if (resolved < 0 || resolved >= FontStyleCount) return false;
  const FontStyle& st = FontStyleTable[resolved];
  if (st.face < 0 || st.face >= FaceSlotCount || st.size < 0 || st.size >= FontSizeCount) return false;
  if (face) *face = st.face;
  if (size) *size = st.size;
  return true;
}

// Only scale 2 takes the doubled font. A style without a usable font gets the stock font at its
// one size, whatever the scale, and the result is null if that could not be made either.
HostFont* FNTstyleFont(int32_t resolved, int scale) {
  int f = 0, z = 0;
  if (FNTstyleSlot(resolved, &f, &z)) {
    const FontPair& p = FontPairTable[f][z];
    if (HostFont* font = scale == 2 ? p.doubled : p.normal) return font;
  }
  if (!StockFont && !StockTried) {
    // A draw may come before any build, or after FNTdeleteAll has dropped the list, and the stock
    // font needs a face from it.
    if (InstalledFaceList.count == 0) FNTenumFaces();
    buildStock();
  }
  return StockFont;
}
