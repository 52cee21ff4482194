/*
 * Handles the colour and shadow commands of message text by changing the current window's fields
 * or the shared palettes. Each handler calls TXCselect first, puts defaults in a local array, lets
 * TXCints read the arguments over them and passes the advanced frame to TXCbegin. The window keeps
 * a current and a base value for each colour: the shadow commands set both, while EXEtxt_Col and
 * EXEtxt_ColS set the current one and go back to the base on a negative argument.
 */
#include "scene/text/text_colour_cmds.h"

#include <array>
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

// Slot i (text, background, shadow, colour 4, colour 5) of the current and
// the base block, text or ruby.
using Field = int32_t MessageWindow::*;
// Indexed [ruby][base][slot]; EXEtxt_ColF uses its mask's bit number as the slot, so the order
// here is part of the script format.
constexpr Field Slots[2][2][5] = {
    {{&MessageWindow::textColour, &MessageWindow::backColour, &MessageWindow::shadowColour, &MessageWindow::colour4,
      &MessageWindow::colour5},
     {&MessageWindow::baseTextColour, &MessageWindow::baseBackColour, &MessageWindow::baseShadowColour,
      &MessageWindow::baseColour4, &MessageWindow::baseColour5}},
    {{&MessageWindow::rubyTextColour, &MessageWindow::rubyBackColour, &MessageWindow::rubyShadowColour,
      &MessageWindow::rubyColour4, &MessageWindow::rubyColour5},
     {&MessageWindow::baseRubyTextColour, &MessageWindow::baseRubyBackColour, &MessageWindow::baseRubyShadowColour,
      &MessageWindow::baseRubyColour4, &MessageWindow::baseRubyColour5}},
};

// Colour, first and last offset, into the current and the base block.
void setShadow(ArgFrame* f, std::array<Field, 3> current, std::array<Field, 3> base) {
  MessageWindow& w = TXCselect();
  int32_t v[3] = {w.*current[0], w.*current[1], w.*current[2]};
  TXCbegin(TXCints(f, v, 3));
  // Writing the base too makes a later negative shadow colour in EXEtxt_ColS return to this one.
  for (int i = 0; i < 3; ++i) w.*current[i] = w.*base[i] = v[i];
}

}  // namespace

void EXEtxt_Shadow(ArgFrame* f) {
  using W = MessageWindow;
  setShadow(f, {&W::shadowColour, &W::shadowFirst, &W::shadowLast},
            {&W::baseShadowColour, &W::baseShadowFirst, &W::baseShadowLast});
}

void EXEtxt_ShadowR(ArgFrame* f) {
  using W = MessageWindow;
  setShadow(f, {&W::rubyShadowColour, &W::rubyShadowFirst, &W::rubyShadowLast},
            {&W::baseRubyShadowColour, &W::baseRubyShadowFirst, &W::baseRubyShadowLast});
}

void EXEtxt_FontCol(ArgFrame* f) {
  TXCselect();
  // With no arguments the index stays -1 and no palette changes.
  int32_t v[8] = {-1, 0, 0, 0, 0, 0, 0, 0};
  TXCbegin(TXCints(f, v, 8));
  if (v[0] < 0 || v[0] > 255) return;  // an index from the script
  // One index and seven colours fill v exactly; a colour left out is written as 0, not kept.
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
  // With the single argument -1, v becomes {-1, current shadow, -1, current shadow}: both text
  // colours return to their bases and the ruby shadow takes the text's.
  v[2] = v[0];  // the ruby colours default to the values just read
  v[3] = v[1];
  TXCbegin(TXCints(f, v + 2, 2));
  w.textColour = v[0] < 0 ? w.baseTextColour : v[0];
  w.shadowColour = v[1] < 0 ? w.baseShadowColour : v[1];
  w.rubyTextColour = v[2] < 0 ? w.baseRubyTextColour : v[2];
  w.rubyShadowColour = v[3] < 0 ? w.baseRubyShadowColour : v[3];
}

// Mask bits 0-4 choose text slots and bits 8-12 ruby slots, with values read slot by slot, text
// before ruby. Bits 6 and 14 leave the current field alone, bits 7 and 15 the base.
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
      int32_t& base = w.*Slots[ruby][1][i];
      // Below -1 means the base value, so -1 itself can be stored as a colour. The value is
      // settled before the base is overwritten.
      const int32_t value = a >= -1 ? a : base;
      if (!(bits & (1u << (at + 7)))) base = value;
      if (!(bits & (1u << (at + 6)))) w.*Slots[ruby][0][i] = value;
    }
  }
  // The prologue waits until here because the mask decides how many values precede it.
  TXCbegin(f);
}

void EXEtxt_DifTbl(ArgFrame* f) { inert(f, 10); }
void EXEtxt_DifCur(ArgFrame* f) { inert(f, 5); }
void EXEtxt_Efc(ArgFrame* f) { inert(f, 1); }
