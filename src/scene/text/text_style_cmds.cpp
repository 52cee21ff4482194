#include "scene/text/text_style_cmds.h"

#include "scene/text/fonts.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "scene/text/msgtext_family.h"
#include "scene/text/speakers.h"
#include "script/vm/cells.h"
#include "script/vm/vm.h"

namespace {

// The style and metrics of one block (current text or current ruby).
struct Block {
  int32_t *colour, *style, *width, *height, *pitch, *lineHeight;
};
Block textBlock(MessageWindow& w) { return {&w.textColour, &w.style, &w.width, &w.height, &w.pitch, &w.lineHeight}; }
Block rubyBlock(MessageWindow& w) {
  return {&w.rubyTextColour, &w.rubyStyle, &w.rubyWidth, &w.rubyHeight, &w.rubyPitch, &w.rubyLineHeight};
}
Block baseBlock(MessageWindow& w) {
  return {&w.baseTextColour, &w.baseStyle, &w.baseWidth, &w.baseHeight, &w.basePitch, &w.baseLineHeight};
}
Block baseRubyBlock(MessageWindow& w) {
  return {&w.baseRubyTextColour, &w.baseRubyStyle, &w.baseRubyWidth, &w.baseRubyHeight, &w.baseRubyPitch,
          &w.baseRubyLineHeight};
}

// The style resolved, and each metric below 1 replaced by its default:
// width and pitch by the default width, height and line height by the
// default height.
void setStyle(const Block& b, int32_t style, int32_t width, int32_t height, int32_t pitch, int32_t lineHeight) {
  *b.style = FNTresolveStyle(style);
  int32_t defW = 0, defH = 0;
  FNTstyleDefaults(*b.style, &defW, &defH);
  *b.width = width < 1 ? defW : width;
  *b.height = height < 1 ? defH : height;
  *b.pitch = pitch < 1 ? defW : pitch;
  *b.lineHeight = lineHeight < 1 ? defH : lineHeight;
}

// Arguments c, s, w, h, p, l over the block's current values.
ArgFrame* readSix(ArgFrame* f, const Block& b, int32_t v[6]) {
  v[0] = *b.colour, v[1] = *b.style, v[2] = *b.width, v[3] = *b.height, v[4] = *b.pitch, v[5] = *b.lineHeight;
  return TXCints(f, v, 6);
}

void current(ArgFrame* f, bool ruby) {
  MessageWindow& w = TXCselect();
  const Block b = ruby ? rubyBlock(w) : textBlock(w);
  int32_t v[6];
  TXCbegin(readSix(f, b, v));
  if (v[0] >= 0) *b.colour = v[0];
  setStyle(b, v[1], v[2], v[3], v[4], v[5]);
}

// Both blocks from the arguments; the text colour may come from the speaker.
void both(ArgFrame* f, bool ruby) {
  MessageWindow& w = TXCselect();
  const Block cur = ruby ? rubyBlock(w) : textBlock(w);
  const Block base = ruby ? baseRubyBlock(w) : baseBlock(w);
  int32_t v[6];
  TXCbegin(readSix(f, cur, v));
  if (ruby) {
    if (v[0] >= 0) w.baseRubyTextColour = v[0];
  } else {
    const int32_t k = TXCspeaker();
    const int32_t text = TXCcharacterValue(k, 0), shadow = TXCcharacterValue(k, 1);
    w.baseTextColour = v[0] < 0 && text >= 0 ? text : v[0];
    if (shadow >= 0) w.baseShadowColour = w.shadowColour = shadow;
  }
  *base.style = v[1], *base.width = v[2], *base.height = v[3], *base.pitch = v[4], *base.lineHeight = v[5];
  *cur.colour = *base.colour;
  setStyle(cur, *base.style, *base.width, *base.height, *base.pitch, *base.lineHeight);
}

// Style and colour; pitch and line height back to the style's defaults.
void styleOnly(ArgFrame* f, bool ruby) {
  MessageWindow& w = TXCselect();
  const Block b = ruby ? rubyBlock(w) : textBlock(w);
  int32_t v[2] = {*b.colour, *b.style};
  TXCbegin(TXCints(f, v, 2));
  if (v[0] >= 0) *b.colour = v[0];
  *b.style = FNTresolveStyle(v[1]);
  int32_t defW = 0, defH = 0;
  FNTstyleDefaults(*b.style, &defW, &defH);
  *b.pitch = defW;
  *b.lineHeight = defH;
}

}  // namespace

void EXEtxt_ms(ArgFrame* f) { current(f, false); }
void EXEtxt_msr(ArgFrame* f) { current(f, true); }
void EXEtxt_md(ArgFrame* f) { both(f, false); }
void EXEtxt_mdr(ArgFrame* f) { both(f, true); }
void EXEtxt_m(ArgFrame* f) { styleOnly(f, false); }
void EXEtxt_mr(ArgFrame* f) { styleOnly(f, true); }

void EXEtxt_TextWait(ArgFrame* f) {
  MessageWindow& w = TXCselect();
  int32_t wait = -1;
  TXCbegin(TXCints(f, &wait, 1));
  w.charWait = wait >= 0 ? wait : DefaultCharWaits[PageRead != 0 ? 1 : 0];
  if (w.cellId > 0)
    if (CellRecord* cell = CELLget(w.cellId)) cell->waitCounter = 0;
}
