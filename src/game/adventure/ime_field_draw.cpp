// Drawing the text-input fields into their cells' source surfaces: the
// committed text, and for the active field the composition over it from the
// caret on, each segment cut into pieces that fit the rest of the line.
#include <algorithm>
#include <cstring>

#include "game/adventure/ime_fields.h"
#include "platform/display/display.h"
#include "platform/display/surfaces.h"
#include "platform/input/ime.h"
#include "scene/text/text_printers.h"
#include "scene/text/text_settings.h"
#include "shared/calllog.h"

namespace {

constexpr uint32_t FieldBackground = 0xFF00FF00u;
// A piece goes through the escape whole, which reads at most this much.
constexpr int PieceMax = ImeFieldTextMax;

struct Target {
  int field;
  int slot;
  const SurfRec* surface;
};

struct Pen {
  int column, row;
};

void printPiece(const Target& t, int kind, const char* piece, int bytes, const Pen& at) {
  static char raw[PieceMax + 1];
  static char escaped[2 * PieceMax + 1];
  std::memcpy(raw, piece, static_cast<size_t>(bytes));
  raw[bytes] = 0;
  IMEescapeInput(escaped, raw, sizeof escaped);
  CALLrecord("IMEprintPiece(%d,%d,%d,%d,%s)", t.field, kind, at.column, at.row, escaped);
  const int32_t* w = ImeField[t.field];
  const int32_t* style = ImeFieldPart[t.field][kind];
  const int64_t boxX = int64_t{w[6]} * at.column / 2, boxY = int64_t{w[7]} * at.row;
  // A piece wholly below or right of the surface shows nothing.
  if (boxX >= t.surface->width || boxY >= t.surface->height || boxX < -32768 || boxY < -32768) return;
  int32_t first = -1, last = -1, shadow = 0;
  if (style[2] >= 0) first = w[8], last = w[9], shadow = style[2];
  if (style[3] >= 0) first = w[10], last = w[11], shadow = style[3];
  const int32_t boxW = static_cast<int32_t>(std::clamp<int64_t>(int64_t{w[4]} * w[2], -1, 1 << 20));
  const TextBox box{t.slot, 0, 0, static_cast<int32_t>(boxX), static_cast<int32_t>(boxY), boxW, w[5], 0, w[3], w[6],
                    w[7], TextSmoothOff ? 0 : 1, style[0], first, last, shadow, style[1]};
  TXTprintA(box, "%s", {escaped});
}

// Prints `text` from the pen on, wrapping as the caret walk wraps: before a
// character that would pass the line width. A piece always holds at least
// one character, so a line too narrow for any still advances.
void drawSegment(const Target& t, int kind, const char* text, int length, Pen* pen) {
  const int width = ImeField[t.field][2];
  int start = 0, p = 0;
  Pen from = *pen;
  auto flush = [&] {
    if (p > start) printPiece(t, kind, text + start, p - start, from);
    start = p;
    from = *pen;
  };
  while (p < length) {
    int bytes = 0, cells = 0;
    IMEcharNext(&bytes, &cells, text, p);
    if (bytes == 0) break;
    if (p + bytes > length) break;
    if (pen->column + cells > width) {
      flush();
      pen->column = 0;
      ++pen->row;
      from = *pen;
    } else if (p + bytes - start > PieceMax) {
      flush();
    }
    pen->column += cells;
    p += bytes;
  }
  flush();
}

}  // namespace

void IMEdrawFields() {
  if (!ImeFieldRedraw) return;
  for (int f = 0; f < ImeFieldCount; ++f) {
    CellRecord* cell = CELLget(ImeField[f][0]);
    const SurfRec* surface = cell ? SURFget(cell->srcSurface) : nullptr;
    if (!surface) continue;
    const Target t{f, cell->srcSurface, surface};
    cell->changed = 1;  // its picture is drawn again, so the screen is composed again there
    DXGLfill(t.slot, nullptr, FieldBackground);
    const char* text = ImeFieldText[f];
    Pen pen{0, 0};
    drawSegment(t, ImeCommittedKind, text, static_cast<int>(strnlen(text, ImeFieldTextSize)), &pen);
    if (f != ImeActiveField) continue;
    pen = {ImeCaret[f].column, ImeCaret[f].row};
    for (int s = 0; s < 5; ++s)
      drawSegment(t, s, ImeState.compSegments[s], std::clamp(ImeState.segmentLength[s], 0, ImeBufferSize), &pen);
  }
  ImeFieldRedraw = 0;
}
