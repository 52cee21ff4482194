// Shift-JIS text routines of the text-input fields: stepping, wrapping,
// filtering and escaping. A lead byte directly before the end of the text is
// one byte and one cell, so no walk ever steps over the terminator.
#include <cstring>

#include "platform/input/ime.h"
#include "shared/sjis.h"

namespace {

struct ClassTable {
  uint8_t c[256] = {};
  constexpr ClassTable() {
    for (int b = 0; b < 256; ++b) {
      uint8_t k = 0;
      if (b >= 0x81 && b <= 0x9F) k = 1;
      else if (b >= 0xE0 && b <= 0xFC) k = 1;
      else if (b == '%' || b == '\\') k = 2;
      else if ((b >= 0x21 && b <= 0x24) || (b >= 0x26 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || b == 0x5B ||
               b == 0x5D || b == 0x5E || b == 0x60 || (b >= 0x7B && b <= 0x7E))
        k = 3;
      else if (b == ' ' || b == '_') k = 4;
      else if (b >= 0xA1 && b <= 0xDF) k = 5;
      else if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) k = 6;
      else if (b >= '0' && b <= '9') k = 7;
      c[b] = k;
    }
  }
};

constexpr ClassTable kClasses;

uint8_t byteAt(const char* t, int p) { return static_cast<uint8_t>(t[p]); }

// Size of the character at p: 0 at the terminator.
int charSize(const char* t, int p) {
  const uint8_t b = byteAt(t, p);
  if (b == 0) return 0;
  return SJISisLead(b) && byteAt(t, p + 1) != 0 ? 2 : 1;
}

// As charSize within the first n bytes of t: -1 when a double-byte character
// is cut by the limit (a lead byte at n - 1 whose trail byte lies beyond).
int charSizeWithin(const char* t, int p, int n) {
  if (p >= n) return 0;
  const int s = charSize(t, p);
  if (s == 2 && p + 1 >= n) return -1;
  return s;
}

// Copies `in` character by character; `escape` puts "\" before "#" and "\".
// Stops before a character (with its escape) that would pass `cap` bytes.
int copyText(char* out, const char* in, int cap, bool escape, bool filter) {
  const int n = static_cast<int>(strnlen(in, ImeFieldTextMax));
  int p = 0, q = 0;
  while (p < n) {
    const int s = charSizeWithin(in, p, n);
    if (s <= 0) break;
    const uint8_t b = byteAt(in, p);
    if (filter && s == 1 && kClasses.c[b] == 0) {
      ++p;
      continue;
    }
    const bool esc = escape && s == 1 && (b == '#' || b == '\\');
    if (q + s + (esc ? 1 : 0) > cap) break;
    if (esc) out[q++] = '\\';
    const char c0 = in[p], c1 = s == 2 ? in[p + 1] : 0;  // read before writing: the filter may work in place
    out[q++] = c0;
    if (s == 2) out[q++] = c1;
    p += s;
  }
  out[q] = 0;
  return q;
}

}  // namespace

const uint8_t ImeCharClass[256] = {
#define QARN_ROW(r)                                                                                            \
  kClasses.c[r + 0], kClasses.c[r + 1], kClasses.c[r + 2], kClasses.c[r + 3], kClasses.c[r + 4],             \
      kClasses.c[r + 5], kClasses.c[r + 6], kClasses.c[r + 7], kClasses.c[r + 8], kClasses.c[r + 9],         \
      kClasses.c[r + 10], kClasses.c[r + 11], kClasses.c[r + 12], kClasses.c[r + 13], kClasses.c[r + 14],    \
      kClasses.c[r + 15]
    QARN_ROW(0x00), QARN_ROW(0x10), QARN_ROW(0x20), QARN_ROW(0x30), QARN_ROW(0x40), QARN_ROW(0x50),
    QARN_ROW(0x60), QARN_ROW(0x70), QARN_ROW(0x80), QARN_ROW(0x90), QARN_ROW(0xA0), QARN_ROW(0xB0),
    QARN_ROW(0xC0), QARN_ROW(0xD0), QARN_ROW(0xE0), QARN_ROW(0xF0),
#undef QARN_ROW
};

int IMEcharNext(int* bytes, int* cells, const char* text, int offset) {
  int s = (text && offset >= 0) ? charSize(text, offset) : 0;
  *bytes = s;
  *cells = s;  // Shift-JIS: a byte is a cell
  return offset + s;
}

int IMEcharPrev(int* bytes, int* cells, const char* text, int offset) {
  *bytes = *cells = 0;
  if (!text || offset < 1) return offset;
  int p = 0, last = -1, lastSize = 0;
  while (p < offset) {
    const int s = charSize(text, p);
    if (s == 0) break;  // the text ends before the offset
    last = p;
    lastSize = s;
    p += s;
  }
  if (last < 0) return offset;
  // The step lands on the start of the character, even when the offset was
  // inside it or past the end of the text.
  *bytes = offset - last;
  *cells = lastSize;
  return last;
}

void IMEoffsetToCell(int* column, int* row, int* atEnd, int target, int width, const char* text, int limit) {
  int col = 0, r = 0, p = 0, s = 0;
  *atEnd = 0;
  if (text) {
    for (;;) {
      s = charSize(text, p);
      if (p < target && col + s > width) {
        col = 0;
        ++r;
      }
      if (p >= limit || s == 0) break;
      col += s;
      p += s;
    }
    if (p < target && col >= width) {
      col = 0;
      ++r;
    }
    *atEnd = s == 0 ? 1 : 0;
  }
  *column = col;
  *row = r;
}

void IMEcellToOffset(int* offset, int* atEnd, int limit, int width, const char* text, int column, int row) {
  int col = 0, r = 0, p = 0, s = 0;
  if (text) {
    for (;;) {
      s = charSize(text, p);
      if (p < limit && col + s > width) {
        col = 0;
        ++r;
      }
      if (r > row || (r == row && col >= column) || s == 0) break;
      col += s;
      p += s;
    }
  }
  *offset = p;
  *atEnd = !text || byteAt(text, p) == 0 ? 1 : 0;
}

int IMEfilterText(char* out, const char* in, int outSize) {
  if (!out || outSize <= 0) return 0;
  if (!in) {
    out[0] = 0;
    return 0;
  }
  return copyText(out, in, outSize - 1, false, true);
}

int IMEescapeInput(char* out, const char* in, int outSize) {
  if (!out || outSize <= 0) return 0;
  if (!in) {
    out[0] = 0;
    return 0;
  }
  return copyText(out, in, outSize - 1, true, false);
}

int IMEescapeText(char* out, const char* in, int outSize) {
  if (!out || outSize <= 0) return 0;
  if (!in) {
    out[0] = 0;
    return 0;
  }
  const int cap = outSize - 1 < ImeEscapedTextMax ? outSize - 1 : ImeEscapedTextMax;
  return copyText(out, in, cap, true, false);
}
