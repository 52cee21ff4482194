// The one reading of text into units that the drawer, the typing and every
// measure share: "#" and a code byte (a picture glyph), "\" and a byte (that
// byte itself), a Shift-JIS lead and trail byte, or one byte.
#pragma once
#include "shared/sjis.h"

enum class TextUnitKind { Glyph, Escaped, Double, Single };

struct TextUnit {
  TextUnitKind kind;
  unsigned char lead, trail;  // the character drawn (trail 0: one byte); a glyph's code byte in lead
  int length;                 // bytes taken from the text
  int halfUnits;              // advance in half-width units when drawn as a character
};

// Reads the unit at p, which must not be the terminator. A "#", "\" or lead
// byte right before the terminator is a unit of one byte drawn as itself;
// the terminator is never taken.
inline TextUnit TXTnextUnit(const char* p) {
  const auto c = static_cast<unsigned char>(p[0]);
  const auto next = static_cast<unsigned char>(p[1]);
  if (next != 0) {
    if (c == '#') return TextUnit{TextUnitKind::Glyph, next, 0, 2, 1};
    if (c == '\\') return TextUnit{TextUnitKind::Escaped, next, 0, 2, 1};
    if (SJISisLead(c)) return TextUnit{TextUnitKind::Double, c, next, 2, 2};
  }
  return TextUnit{TextUnitKind::Single, c, 0, 1, 1};
}
