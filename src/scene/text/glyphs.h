// Picture glyphs: small pictures cut from one glyph sheet and drawn inline
// in text, per face slot and size, tinted to the text colour or not.
#pragma once
#include <cstdint>

inline constexpr int GlyphCount = 64, GlyphSheetCellCount = 256;

extern int32_t GlyphSheetSurface;  // 1-999; 0 or less: none
extern char GlyphSheetName[260];

struct GlyphEntry {
  char code[4];    // only the first byte is compared
  uint32_t flags;  // bit 0 keep own colours in the main pass, bit 16 in shadow passes
  int32_t advance;  // half-width units
};
extern GlyphEntry GlyphTable[GlyphCount];

struct GlyphVariant {
  int32_t left, top, width, height, anchorX, anchorY;
};
// Variants: normal, shadow pass, double size, double-size shadow pass.
extern GlyphVariant GlyphSheetCell[GlyphSheetCellCount][4];
// [glyph][size][face] -> sheet cell, -1: the glyph does not exist there.
extern int32_t GlyphIndexTable[GlyphCount][32][16];

// The first glyph with that code byte that exists for the face and size; -1.
int FNTfindGlyph(const char* code, int face, int size);
void FNTdrawGlyph(int surface, int x, int y, int glyph, int face, int size, int shadowPass, int doubleSize,
                  uint32_t colour);
void FNTloadGlyphSheet();
// FontCtrl 512: a new sheet, its tables cleared.
void FNTsetGlyphSheet(int32_t surface, const char* name);
// Every glyph table back to its start (nothing defined).
void FNTclearGlyphs();
