#include "scene/text/text_colour_cmds.h"

#include <cstdint>

#include "scene/text/message_window.h"
#include "scene/text/msgtext_family.h"
#include "scene/text/text_draw.h"

namespace {

void inert(ArgFrame* f, int n) {
  TXCselect();
  int32_t v[10] = {};
  TXCbegin(TXCints(f, v, n));
}

// Slot i of a block: text, background, shadow, colour 4, colour 5.
int32_t* baseSlot(MessageWindow& w, int i, bool ruby) {
  int32_t* text[5] = {&w.baseTextColour, &w.baseBackColour, &w.baseShadowColour, &w.baseColour4, &w.baseColour5};
  int32_t* rubyText[5] = {&w.baseRubyTextColour, &w.baseRubyBackColour, &w.baseRubyShadowColour, &w.baseRubyColour4,
                          &w.baseRubyColour5};
  return ruby ? rubyText[i] : text[i];
}
int32_t* currentSlot(MessageWindow& w, int i, bool ruby) {
  int32_t* text[5] = {&w.textColour, &w.backColour, &w.shadowColour, &w.colour4, &w.colour5};
  int32_t* rubyText[5] = {&w.rubyTextColour, &w.rubyBackColour, &w.rubyShadowColour, &w.rubyColour4, &w.rubyColour5};
  return ruby ? rubyText[i] : text[i];
}

}  // namespace

void EXEtxt_Shadow(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  int32_t v[3] = {w.shadowColour, w.shadowFirst, w.shadowLast};
  TXCbegin(TXCints(f, v, 3));
  w.baseShadowColour = w.shadowColour = v[0];
  w.baseShadowFirst = w.shadowFirst = v[1];
  w.baseShadowLast = w.shadowLast = v[2];
}

void EXEtxt_ShadowR(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  int32_t v[3] = {w.rubyShadowColour, w.rubyShadowFirst, w.rubyShadowLast};
  TXCbegin(TXCints(f, v, 3));
  w.baseRubyShadowColour = w.rubyShadowColour = v[0];
  w.baseRubyShadowFirst = w.rubyShadowFirst = v[1];
  w.baseRubyShadowLast = w.rubyShadowLast = v[2];
}

void EXEtxt_FontCol(ArgFrame* f) {
  TXCselect();
  int32_t v[8] = {-1, 0, 0, 0, 0, 0, 0, 0};
  TXCbegin(TXCints(f, v, 8));
  if (v[0] < 0 || v[0] > 255) return;  // an index from the script
  for (int k = 0; k < TextPaletteCount; ++k) TextPalettes[k][v[0]] = static_cast<uint32_t>(v[k + 1]);
}

void EXEtxt_Col(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  int32_t v[2] = {w.textColour, w.rubyTextColour};
  TXCbegin(TXCints(f, v, 2));
  w.textColour = v[0] < 0 ? w.baseTextColour : v[0];
  w.rubyTextColour = v[1] >= 0 ? v[1] : w.baseRubyTextColour;
}

void EXEtxt_ColS(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  int32_t v[4] = {w.textColour, w.shadowColour, 0, 0};
  f = TXCints(f, v, 2);
  v[2] = v[0];  // the ruby colours default to the values just read
  v[3] = v[1];
  TXCbegin(TXCints(f, v + 2, 2));
  w.textColour = v[0] < 0 ? w.baseTextColour : v[0];
  w.shadowColour = v[1] < 0 ? w.baseShadowColour : v[1];
  w.rubyTextColour = v[2] < 0 ? w.baseRubyTextColour : v[2];
  w.rubyShadowColour = v[3] < 0 ? w.baseRubyShadowColour : v[3];
}

void EXEtxt_ColF(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  int32_t mask = 0;
  f = TXCints(f, &mask, 1);
  const auto bits = static_cast<uint32_t>(mask);
  for (int i = 0; i < 5; ++i) {
    for (const bool ruby : {false, true}) {
      const int at = ruby ? 8 : 0;
      if (!(bits & (1u << (at + i)))) continue;
      // A bit with no value left changes neither field of its slot.
      if (!TXChasArg(f)) continue;
      int32_t a = 0;
      f = TXCints(f, &a, 1);
      int32_t* base = baseSlot(w, i, ruby);
      const int32_t value = a >= -1 ? a : *base;
      if (!(bits & (1u << (at + 7)))) *base = value;
      if (!(bits & (1u << (at + 6)))) *currentSlot(w, i, ruby) = value;
    }
  }
  TXCbegin(f);
}

void EXEtxt_DifTbl(ArgFrame* f) { inert(f, 10); }
void EXEtxt_DifCur(ArgFrame* f) { inert(f, 5); }
void EXEtxt_Efc(ArgFrame* f) { inert(f, 1); }
