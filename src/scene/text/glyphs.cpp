// The glyph sheet and the picture glyphs drawn from it through a borrowed
// cell 1500, so that the compositor cuts, keys and tints them.
#include "scene/text/glyphs.h"

#include <cstring>

#include "platform/display/display.h"
#include "scene/cells/cell_draw.h"
#include "scene/text/borrowed_cell.h"
#include "scene/text/fonts.h"

int32_t GlyphSheetSurface;
char GlyphSheetName[260];
GlyphEntry GlyphTable[GlyphCount];
GlyphVariant GlyphSheetCell[GlyphSheetCellCount][4];
int32_t GlyphIndexTable[GlyphCount][32][16];

namespace {

constexpr uint32_t SheetKey = 0xFF00FF00u;

bool sheetSlotSet() { return GlyphSheetSurface >= 1 && GlyphSheetSurface <= 999; }

}  // namespace

// Filling every byte of GlyphIndexTable with 0xFF makes each entry -1, which means no glyph there.
// Zero would not do, because it would point at sheet cell 0.
void FNTclearGlyphs() {
  std::memset(GlyphTable, 0, sizeof GlyphTable);
  std::memset(GlyphSheetCell, 0, sizeof GlyphSheetCell);
  std::memset(GlyphIndexTable, 0xFF, sizeof GlyphIndexTable);
}

int FNTfindGlyph(const char* code, int face, int size) {
  if (!code || !code[0] || face < 0 || face >= 16 || size < 0 || size >= 32) return -1;
  // An entry of -1 passes the search on to later glyphs, so two glyphs may share a code byte as
  // long as they exist at different faces or sizes.
  for (int g = 0; g < GlyphCount; ++g)
    if (GlyphTable[g].code[0] == code[0] && GlyphIndexTable[g][size][face] != -1) return g;
  return -1;
}

// Does nothing once the surface exists, so FNTdrawGlyph can call it before each glyph and the
// sheet is loaded on first need.
void FNTloadGlyphSheet() {
  if (sheetSlotSet() && !SURFget(GlyphSheetSurface) && GlyphSheetName[0])
    DXGLloadSurf(GlyphSheetSurface, GlyphSheetName, 0, -1);
}

void FNTreleaseGlyphSheet() {
  if (sheetSlotSet() && SURFget(GlyphSheetSurface)) DXGLdeleteSurf(GlyphSheetSurface);
}

void FNTsetGlyphSheet(int32_t surface, const char* name) {
  if (surface > 999) return;
  // The release must come before the number changes, because it deletes whichever surface
  // GlyphSheetSurface names. A number of 0 or less therefore drops the old sheet and loads none,
  // while one above 999 returned earlier and changed nothing.
  FNTreleaseGlyphSheet();
  GlyphSheetSurface = surface;
  const size_t n = name ? strnlen(name, sizeof GlyphSheetName - 1) : 0;
  std::memcpy(GlyphSheetName, name ? name : "", n);
  GlyphSheetName[n] = 0;
  FNTclearGlyphs();
  FNTloadGlyphSheet();
}

void FNTdrawGlyph(int surface, int x, int y, int glyph, int face, int size, int shadowPass, int doubleSize,
                  uint32_t colour) {
  if (surface < 0 || surface > 999 || glyph < 0 || glyph >= GlyphCount || face < 0 || face >= 16 || size < 0 ||
      size >= 32)
    return;
  const SurfRec* target = SURFget(surface);
  const int cellNo = GlyphIndexTable[glyph][size][face];
  if (!target || cellNo < 0 || cellNo >= GlyphSheetCellCount) return;
  FNTloadGlyphSheet();
  if (!sheetSlotSet() || !SURFget(GlyphSheetSurface)) return;
  // Double size adds 2 and a shadow pass adds 1, so a double-size shadow takes variant 3.
  const GlyphVariant& v = GlyphSheetCell[cellNo][(doubleSize ? 2 : 0) + (shadowPass ? 1 : 0)];
  BorrowedCell b;
  CellRecord* c = TXTborrowCell(MainTaskId, &b);
  if (!c) return;
  c->dstSurface = surface;
  CELLsetClip(MainTaskId, Rect{0, 0, target->width, target->height});
  c->srcSurface = GlyphSheetSurface;
  c->srcX = v.left;
  c->srcY = v.top;
  c->srcW = v.width;
  c->srcH = v.height;
  c->anchorX = v.anchorX;
  c->anchorY = v.anchorY;
  c->x = x;
  c->y = y;
  c->colourKey = SheetKey;
  c->shown = 1;
  // Each pass tests its own flag bit, so a glyph can keep its own colours in the main pass and
  // still have a tinted shadow.
  if (!(GlyphTable[glyph].flags & (shadowPass ? 0x10000u : 0x1u))) {
    c->tone = 0;
    c->toneColour = colour;
  }
  CELLdraw(surface, MainTaskId, nullptr);
  TXTreturnCell(&b);
}
