// text/: fonts, glyphs, text drawing and the printers.
// The face slots, sizes and styles the scripts configure, the installed faces
// they choose from, and the prebuilt normal and double-size font of every
// face slot and size (made and freed by the start-up and shutdown around the
// script engine, and by FontCtrl).
#pragma once
#include <cstdint>

struct HostFont;

// An installed face as the desktop's enumeration gives it (its 60-byte
// logical-font record), with the file and face index that draw it.
struct LogFontRec {
  int32_t height, width, escapement, orientation, weight;
  uint8_t italic, underline, strikeOut, charset, outPrecision, clipPrecision, quality, pitchAndFamily;
  char faceName[32];
};
static_assert(sizeof(LogFontRec) == 60, "logical-font record is 60 bytes");
struct InstalledFace {
  LogFontRec logFont;
  char file[256];
  int32_t faceIndex;
};
struct InstalledFaceListRec {
  InstalledFace* faces;  // heap block of `count` records; null when none
  int32_t count;
};
extern InstalledFaceListRec InstalledFaceList;

inline constexpr int FaceSlotCount = 16, FontSizeCount = 32, FontStyleCount = 64;
inline constexpr int FontPatternCount = 16, FontPatternBytes = 128;

struct FaceSlot {
  int32_t enabled;
  char include[FontPatternCount][FontPatternBytes];
  char exclude[FontPatternCount][FontPatternBytes];
  uint32_t attributes;  // bits 0-7 rotation code, bit 24 italic
};
extern FaceSlot FaceSlotTable[FaceSlotCount];
// Per face slot the slots to try when its own patterns find nothing; ends at
// the first 0.
extern int32_t FontFallbacks[FaceSlotCount][16];

struct FontSizeRec {
  int32_t height, width;
  int32_t weights[FaceSlotCount];
};
extern FontSizeRec FontSizeTable[FontSizeCount];

struct FontStyle {
  int32_t face, size;  // -1 none
};
extern FontStyle FontStyleTable[FontStyleCount];

// The description a font is built from, sixteen words.
struct FontDesc {
  int32_t height, width, escapement, orientation, weight, italic, underline, strikeOut, charset, outPrecision,
      clipPrecision, quality, pitchAndFamily;
  int32_t face;  // index into InstalledFaceList
  int32_t unitWidth, unitHeight;
};
static_assert(sizeof(FontDesc) == 64);
inline constexpr int FontStyleDefaultCount = 39;
extern const FontDesc FontStyleDefaults[FontStyleDefaultCount];

struct FontPair {
  HostFont* normal;
  HostFont* doubled;  // double size, for smooth text
};
extern FontPair FontPairTable[FaceSlotCount][FontSizeCount];
extern int32_t FaceChoiceTable[FaceSlotCount][FontSizeCount];
extern int32_t FallbackChoiceTable[FaceSlotCount][FontSizeCount];

extern int32_t ActiveTextSizeMode;  // 0-2, the member of a style group in force

void FNTenumFaces();
void FNTfreeFaces();
int FNTnameContains(const char* name, const char* pattern);
int FNTfindFace(FontDesc* desc, int slot, int size);
void FNTdescribeFont(FontDesc* desc, int slot, int size, int face);
void FNTcreateFont(const FontDesc* desc, int slot, int size);
void FNTcreateAll();
void FNTdeleteAll();
void FNTreleaseGlyphSheet();

// A style number as the windows and printers give it: negative numbers name
// a group of three and ActiveTextSizeMode picks the member.
int32_t FNTresolveStyle(int32_t style);
// The default width and height of a resolved style: from the table for
// 0-38; for 39-63 those of the style's size record when it names one with a
// height, else, as for every other number, those of the last default.
void FNTstyleDefaults(int32_t resolved, int32_t* width, int32_t* height);
// The font of a resolved style at text scale 1 or 2; the stock font (the
// default face at 16 x 8) when the style has none; null when no face is
// installed.
HostFont* FNTstyleFont(int32_t resolved, int scale);
// The face slot and size of a resolved style; false when it names none.
bool FNTstyleSlot(int32_t resolved, int* face, int* size);
