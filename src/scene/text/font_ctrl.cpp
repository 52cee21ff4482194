/*
 * Runs the font commands of the scripts: one sub-command number selects which table is filled, or
 * whether fonts are built or deleted. Most commands only store settings in the tables that
 * fonts.cpp and the glyph code own, and the font pairs change when sub-command 0 builds them, so
 * slots, sizes and fallbacks must be set before it. Style entries are looked up at drawing time
 * and need no build. Indexes are checked before a table is written, and a bad one drops the
 * command.
 */
#include "scene/text/font_ctrl.h"

#include <cstring>

#include "scene/text/fonts.h"
#include "scene/text/glyphs.h"
#include "script/vm/vm.h"
#include "shared/arith.h"

namespace {

bool inRange(int32_t v, int32_t count) { return v >= 0 && v < count; }

// 274 and 275: patterns 0.. in order; the first empty or missing one clears
// itself and every pattern after it.
void readPatterns(ArgFrame* f, char (*patterns)[FontPatternBytes]) {
  // p carries over from the reading loop to the clearing loop. No gap can remain, which matters
  // because FNTfindFace stops at the first empty pattern.
  int p = 0;
  for (; p < FontPatternCount; ++p) {
    char text[FontPatternBytes] = "";
    SCRgetStr(f, text, sizeof text);
    if (!text[0]) break;
    std::memcpy(patterns[p], text, sizeof text);
  }
  for (; p < FontPatternCount; ++p) std::memset(patterns[p], 0, FontPatternBytes);
}

// The enabled word of each slot is kept, and fonts already built stay. Fallbacks become -1, which
// the build skips, whereas a 0 would end the list.
void clearTables() {
  for (FaceSlot& s : FaceSlotTable) {
    std::memset(s.include, 0, sizeof s.include);
    std::memset(s.exclude, 0, sizeof s.exclude);
    s.attributes = 0;
  }
  for (auto& list : FontFallbacks)
    for (int32_t& v : list) v = -1;
  std::memset(FontSizeTable, 0, sizeof FontSizeTable);
  for (FontStyle& st : FontStyleTable) st = FontStyle{-1, -1};
}

// 306 and 307 write styles style .. style + count - 1 that fall inside the
// table; the walk ends once it has passed the table's end.
template <typename Pair>
void writeStyles(int32_t style, int32_t count, Pair pair) {
  // The 64-bit index keeps style + i from overflowing. The pair is fetched even for a negative
  // style, so 306 still consumes its arguments: style -2 with count 5 drops two pairs and writes
  // styles 0 to 2.
  for (int64_t i = 0; i < count; ++i) {
    const int64_t s = style + i;
    if (s >= FontStyleCount) break;
    const FontStyle st = pair(static_cast<int32_t>(i));
    if (s >= 0) FontStyleTable[s] = st;
  }
}

void glyphCommand(ArgFrame* f, int32_t sub) {
  switch (sub) {
    case 512: {
      int32_t surface = 0;
      char name[260] = "";
      SCRgetStr(SCRgetInt(f, &surface), name, sizeof name);
      FNTsetGlyphSheet(surface, name);
      break;
    }
    case 528: {
      int32_t v[9] = {-1, 0, 0, 0, 0, 0, 0, 0, 0};
      for (int32_t& x : v) SCRgetInt(f, &x);
      if (!inRange(v[0], GlyphSheetCellCount)) break;
      // The two switches form an index from 0 to 3: the first adds 2, the second adds 1.
      GlyphVariant& g = GlyphSheetCell[v[0]][(v[1] != 0 ? 2 : 0) + (v[2] != 0 ? 1 : 0)];
      g = GlyphVariant{v[3], v[4], v[5], v[6], v[7], v[8]};
      break;
    }
    case 544: {
      int32_t glyph = -1, flags = 0, advance = 0;
      char code[4] = "";
      // The innermost call runs first, so the arguments arrive as glyph, code, flags, advance.
      SCRgetInt(SCRgetInt(SCRgetStr(SCRgetInt(f, &glyph), code, sizeof code), &flags), &advance);
      if (!inRange(glyph, GlyphCount)) break;
      std::memcpy(GlyphTable[glyph].code, code, sizeof code);
      GlyphTable[glyph].flags = static_cast<uint32_t>(flags);
      GlyphTable[glyph].advance = advance;
      break;
    }
    case 545: {
      int32_t glyph = -1, size = -1, face = -1, cell = -1;
      SCRgetInt(SCRgetInt(SCRgetInt(SCRgetInt(f, &glyph), &size), &face), &cell);
      if (!inRange(glyph, GlyphCount) || !inRange(size, FontSizeCount)) break;
      if (inRange(face, FaceSlotCount)) {
        GlyphIndexTable[glyph][size][face] = cell;
      } else {
        // A face outside the slots, such as the starting -1, sets the cell for every face slot at
        // this size.
        for (int32_t& e : GlyphIndexTable[glyph][size]) e = cell;
      }
      break;
    }
    case 767: FNTreleaseGlyphSheet(); break;
    default: break;
  }
}

}  // namespace

void EXEFontCtrl(ArgFrame* f) {
  int32_t ignored = 0, sub = -1;
  SCRgetInt(SCRgetInt(f, &ignored), &sub);
  // A re-display must not reconfigure or rebuild fonts, so the arguments are passed over unread.
  if (SCRreplayGuard()) {
    ArgCursor = f->count;
    return;
  }
  switch (sub) {
    case 0: FNTcreateAll(); break;
    case 256: clearTables(); break;
    case 273:
    case 276: {
      int32_t slot = -1, word = 0;
      SCRgetInt(SCRgetInt(f, &slot), &word);
      if (!inRange(slot, FaceSlotCount)) break;
      if (sub == 273)
        FaceSlotTable[slot].enabled = word;
      else
        FaceSlotTable[slot].attributes = static_cast<uint32_t>(word);
      break;
    }
    case 274:
    case 275: {
      int32_t slot = -1;
      SCRgetInt(f, &slot);
      if (!inRange(slot, FaceSlotCount)) break;
      readPatterns(f, sub == 274 ? FaceSlotTable[slot].include : FaceSlotTable[slot].exclude);
      break;
    }
    case 277: {
      int32_t slot = -1, list[16];
      SCRgetInt(f, &slot);
      // Each entry is set to -1 just before its read, so an argument that is not given becomes an
      // entry the build skips.
      for (int32_t& v : list) SCRgetInt(f, &(v = -1));
      if (inRange(slot, FaceSlotCount)) std::memcpy(FontFallbacks[slot], list, sizeof list);
      break;
    }
    case 289: {
      int32_t size = -1;
      FontSizeRec rec{};
      SCRgetInt(SCRgetInt(SCRgetInt(f, &size), &rec.height), &rec.width);
      for (int32_t& w : rec.weights) SCRgetInt(f, &w);
      if (inRange(size, FontSizeCount)) FontSizeTable[size] = rec;
      break;
    }
    case 305: {
      int32_t style = -1;
      FontStyle st{-1, -1};
      SCRgetInt(SCRgetInt(SCRgetInt(f, &style), &st.face), &st.size);
      if (inRange(style, FontStyleCount)) FontStyleTable[style] = st;
      break;
    }
    case 306: {
      int32_t style = 0, count = 0;
      SCRgetInt(SCRgetInt(f, &style), &count);
      writeStyles(style, count, [&](int32_t) {
        FontStyle st{-1, -1};
        SCRgetInt(SCRgetInt(f, &st.face), &st.size);
        return st;
      });
      break;
    }
    case 307: {
      int32_t style = 0, count = 0, v[8] = {};
      SCRgetInt(SCRgetInt(f, &style), &count);
      for (int32_t& x : v) SCRgetInt(f, &x);
      // Computes ((start + i * step) / div) mod mod. With start 0, step 1, div 4 and mod 8, styles
      // 0 to 3 get 0, 4 to 7 get 1, and style 32 is back at 0.
      auto term = [](int32_t start, int32_t step, int32_t div, int32_t mod, int32_t i) {
        return ARImod(ARIdiv(ARIadd(start, ARImul(i, step)), div), mod);
      };
      writeStyles(style, count, [&](int32_t i) {
        return FontStyle{term(v[0], v[1], v[2], v[3], i), term(v[4], v[5], v[6], v[7], i)};
      });
      break;
    }
    case 65535: FNTdeleteAll(); break;
    default: glyphCommand(f, sub); break;
  }
  ArgCursor = f->count;
}
