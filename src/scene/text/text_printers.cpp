/*
 * Prints formatted text by drawing it into a temporary surface and then putting that on the
 * target. Both entry points wrap their values and call print, which formats, lends surface slot 0
 * and a cell to the job, sets up a local message window and runs TXTdrawText line by line.
 * TextCursor then tells how far the text reached, and the result goes out through CELLdraw or a
 * plain blit. The drawer works on globals, so Borrowed saves them first and restores them on every
 * way out.
 */
#include "scene/text/text_printers.h"

#include <cstring>
#include <vector>

#include "platform/display/display.h"
#include "platform/host/main_window.h"
#include "scene/cells/cell_draw.h"
#include "scene/text/borrowed_cell.h"
#include "scene/text/fonts.h"
#include "scene/text/message_window.h"
#include "scene/text/text_draw.h"
#include "scene/text/text_settings.h"
#include "shared/arith.h"
#include "shared/sjis.h"

namespace {

// Serves both as the fill of the box and as the cell's colour key, so the two must stay equal.
constexpr uint32_t BoxKey = 0xFF00FF00u;

struct ListValues : TextFormatValues {
  // Only a view of the caller's array, so this object must not outlive the call that made it.
  std::initializer_list<TextArg> list;
  explicit ListValues(std::initializer_list<TextArg> l) : list(l) {}
  const TextArg* at(int i) const { return i >= 0 && static_cast<size_t>(i) < list.size() ? list.begin() + i : nullptr; }
  int32_t number(int i) const override {
    const TextArg* a = at(i);
    // A text where a number is wanted gives 0, as a missing value does.
    return a && !a->isText ? a->number : 0;
  }
  void text(int i, char* out, size_t capacity) const override {
    const TextArg* a = at(i);
    const char* s = a && a->isText && a->text ? a->text : "";
    const size_t n = SJIScutLength(s, std::strlen(s), capacity - 1);
    std::memcpy(out, s, n);
    out[n] = 0;
  }
};

// Everything a call borrows, put back exactly by its destructor.
struct Borrowed {
  // The initialisers run before the constructor's body, so they catch the state as it was before
  // anything changes.
  int32_t smoothOff = ActiveTextSmoothOff, sizeMode = ActiveTextSizeMode;
  MessageWindow* window = CurrentMsgWindow;
  int32_t cell = CurrentMsgCell;
  int32_t resetting = DisplayResetting;
  SurfRec* slot0 = nullptr;
  BorrowedCell temp;
  Borrowed() {
    // Slot 0's restore-log entry must survive its stand-in, and the loader
    // must not fill slot 0 while it is lent.
    DisplayResetting = 1;
    DXGLpauseLoader(1);
    // Takes the real record out of slot 0 and leaves the slot empty for the box.
    slot0 = SURFexchange(0, nullptr);
  }
  ~Borrowed() {
    TXTreturnCell(&temp);
    DXGLdeleteSurf(0);
    SURFexchange(0, slot0);
    DXGLpauseLoader(0);
    DisplayResetting = resetting;
    ActiveTextSmoothOff = smoothOff;
    ActiveTextSizeMode = sizeMode;
    CurrentMsgWindow = window;
    CurrentMsgCell = cell;
  }
};

// Draws each line (ended by CR, LF, CR LF or LF CR) from the pen's start.
void drawLines(const char* text, MessageWindow* w, int32_t startX, int32_t step) {
  // As large as the whole formatted text, so a single line always fits.
  char line[TextFormatMax];
  const char* p = text;
  for (;;) {
    size_t n = 0;
    while (p[n] && p[n] != '\r' && p[n] != '\n') ++n;
    std::memcpy(line, p, n);
    line[n] = 0;
    // An empty line draws nothing, but the pen still moves down by a step.
    TXTdrawText(line);
    w->penX = startX;
    w->penY = ARIadd(w->penY, step);
    if (!p[n]) break;
    const char c = p[n];
    p += n + 1;
    // Only a different second character belongs to the same break: CR LF is one break, LF LF is
    // two with an empty line between.
    if ((*p == '\r' || *p == '\n') && *p != c) ++p;
  }
}

int32_t scaled(int32_t v, int s) { return ARImul(v, s); }

void print(const TextBox& b, const char* format, const TextFormatValues& values, bool clipToTarget) {
  char text[TextFormatMax];
  TXTformat(format, values, text);
  const int s = b.smooth ? 2 : 1;
  // 64 bits keep these products from overflowing before the limits are tested. A 1280 by 720 box
  // at scale 2 has 2560 * 1440 = 3686400 pixels, under the limit of 4194304.
  const int64_t bw = static_cast<int64_t>(b.boxW) * s, bh = static_cast<int64_t>(b.boxH) * s;
  // At most 4 M pixels: a screen-sized box at scale 2 fits.
  if (bw < 1 || bh < 1 || bw > 16384 || bh > 16384 || bw * bh > (int64_t{1} << 22)) return;
  // The size test above returns with nothing borrowed; from here each return restores through the
  // destructor.
  Borrowed keep;
  ActiveTextSmoothOff = b.smooth ? 0 : 1;
  ActiveTextSizeMode = TextSizeMode;
  if (!SURFmake(0, static_cast<int>(bw), static_cast<int>(bh), 0)) return;
  DXGLfill(0, nullptr, BoxKey);
  const int cellNo = keep.cell;
  CellRecord* c = TXTborrowCell(CELLvalid(cellNo) ? cellNo : 0, &keep.temp);
  if (!c) return;
  c->dstSurface = b.target;
  c->x = b.boxX;
  c->y = b.boxY;
  c->srcSurface = 0;
  c->srcW = static_cast<int32_t>(bw);
  c->srcH = static_cast<int32_t>(bh);
  // At scale 1 the box is shown as it is; the halving kernel would show
  // only its top-left quarter.
  c->effectKind = s == 2 ? 18 : 0;
  c->colourKey = BoxKey;
  c->shown = 1;

  // This window lives on the stack, so CurrentMsgWindow must not keep pointing at it after the
  // call.
  MessageWindow w{};
  w.cellId = keep.temp.number;
  w.style = FNTresolveStyle(b.style);
  int32_t defW = 0, defH = 0;
  FNTstyleDefaults(w.style, &defW, &defH);
  // A negative pitch or line height asks for the style's default; 0 is taken as given.
  w.pitch = b.pitch < 0 ? defW : b.pitch;
  w.lineHeight = b.lineHeight < 0 ? defH : b.lineHeight;
  w.textColour = b.textColour;
  w.shadowColour = b.shadowColour;
  w.backColour = b.backColour;
  w.shadowFirst = b.shadowFirst;
  w.shadowLast = b.shadowLast;
  // Bit 0 turns on the shadow passes of TXTdrawText, here only for a range that is not empty.
  w.flags = b.shadowFirst >= 0 && b.shadowLast >= 0 && b.shadowLast >= b.shadowFirst ? 1 : 0;
  const int32_t startX = scaled(ARIadd(ARIadd(TextDrawOffset.x, TextDrawOffsetB.x), b.textX), s);
  w.penX = startX;
  w.penY = scaled(ARIadd(ARIadd(TextDrawOffset.y, TextDrawOffsetB.y), b.textY), s);
  CurrentMsgWindow = &w;
  CurrentMsgCell = w.cellId;
  // Starting the tracker at the pen makes the extent cover this print alone; if nothing is drawn,
  // its first and last points stay equal.
  TXTresetTracker(&TextCursor, w.penX / s, w.penY / s);
  drawLines(text, &w, startX, scaled(w.lineHeight, s));

  const TextTracker& t = TextCursor;
  if (b.compose) {
    // The cell shows the box from its top-left corner to the printed text's
    // far corner: a text that starts inside the box is shown whole.
    c->srcW = scaled(t.lastX, s);
    c->srcH = scaled(t.lastY, s);
    if (clipToTarget)
      if (const SurfRec* r = SURFget(DXGLmapSlot(b.target))) CELLsetClip(w.cellId, Rect{0, 0, r->width, r->height});
    CELLdraw(b.target, w.cellId, nullptr);
  } else {
    // The tracker is unscaled, so its points are multiplied back to surface pixels. The target
    // rectangle has the same size, so nothing is stretched.
    const Rect from{scaled(t.firstX, s), scaled(t.firstY, s), scaled(t.lastX, s), scaled(t.lastY, s)};
    const int32_t dx = scaled(b.boxX, s), dy = scaled(b.boxY, s);
    const Rect to{dx, dy, ARIadd(dx, ARIsub(from.right, from.left)), ARIadd(dy, ARIsub(from.bottom, from.top))};
    // Text that drew nothing leaves an empty rectangle and is not blitted.
    if (from.right > from.left && from.bottom > from.top) DXGLblit(0, &from, b.target, &to, NoColourKey);
  }
}

}  // namespace

void TXTprintA(const TextBox& box, const char* format, std::initializer_list<TextArg> values) {
  print(box, format, ListValues(values), false);
}

// Unlike TXTprintA, asks for the cell to be clipped to the target surface, which takes effect only
// when the box is composed.
void TXTlayoutCells(const TextBox& box, const char* format, const ScriptOp* operands, int count) {
  print(box, format, ScriptOperandValues(operands, count), true);
}
