// The editing turn of the active text-input field: a committed result is
// inserted once, a composition moves the display caret into it, and without
// one the cursor keys, Delete and Backspace edit and the exit keys end the
// input. Offsets are byte offsets into the field's Shift-JIS text.
#include <algorithm>
#include <cstring>

#include "game/adventure/ime_fields.h"
#include "platform/host/input_devices.h"
#include "platform/input/ime.h"
#include "platform/input/input.h"
#include "shared/registers.h"
#include "shared/sjis.h"

namespace {

// Virtual buttons the fields read.
constexpr uint32_t Bit(int button) { return 1u << button; }
constexpr int ButtonLeft = 0, ButtonRight = 1, ButtonUp = 2, ButtonDown = 3;
constexpr int ButtonDelete = 24, ButtonBackspace = 25, ButtonTab = 26, ButtonReturn = 27, ButtonEscape = 28;

// The display text holds the text up to the caret and the five segments.
constexpr int DisplayTextSize = 8192;

struct Field {
  int index;
  char* text;
  int limit;  // the maximum length, the wrap bound
  int width;

  int length() const { return static_cast<int>(strnlen(text, ImeFieldTextSize)); }
  ImeCaretRec cellOf(int offset) const {
    ImeCaretRec c{};
    IMEoffsetToCell(&c.column, &c.row, &c.atEnd, limit, width, text, offset);
    return c;
  }
  int offsetOf(const ImeCaretRec& c) const {
    int offset = 0, atEnd = 0;
    IMEcellToOffset(&offset, &atEnd, limit, width, text, c.column, c.row);
    return offset;
  }
};

bool same(const ImeCaretRec& a, const ImeCaretRec& b) {
  return a.column == b.column && a.row == b.row && a.atEnd == b.atEnd;
}

bool composing() {
  for (int s = 0; s < ImeSegmentCount; ++s)
    if (ImeState.segmentLength[s] > 0) return true;
  return false;
}

// Inserts the filtered result at the caret while the text stays within its
// maximum, then the old tail while it fits; returns the caret's new offset.
int insertResult(const Field& f, int caret, const char* result) {
  static char merged[ImeFieldTextSize];
  std::memcpy(merged, f.text, static_cast<size_t>(caret));
  int n = caret, bytes = 0, cells = 0;
  for (int p = 0; IMEcharNext(&bytes, &cells, result, p), bytes > 0; p += bytes) {
    if (n + bytes > f.limit) break;
    std::memcpy(merged + n, result + p, static_cast<size_t>(bytes));
    n += bytes;
  }
  const int newCaret = n;
  for (int p = caret; IMEcharNext(&bytes, &cells, f.text, p), bytes > 0; p += bytes) {
    if (n + bytes > f.limit) break;
    std::memcpy(merged + n, f.text + p, static_cast<size_t>(bytes));
    n += bytes;
  }
  std::memcpy(f.text, merged, static_cast<size_t>(n));
  std::memset(f.text + n, 0, static_cast<size_t>(ImeFieldTextSize - n));
  return newCaret;
}

// Takes the input method's result, at most once.
bool takeResult(char* out) {
  ImeStateRec& s = ImeState;
  if (!(s.segmentMask & 0x80)) return false;
  s.segmentMask &= ~0x80u;
  const bool any = s.resultStrLen > 0 && s.resultStr[0] != 0;
  out[0] = 0;
  if (any) IMEfilterText(out, s.resultStr, ImeFieldTextSize);
  s.resultStr[0] = 0;
  s.resultStrLen = 0;
  return out[0] != 0;
}

// The display caret inside the composition: the text up to the caret, then
// the segments, wrapped as the field wraps with room for the composition.
ImeCaretRec compositionCaret(const Field& f, int caret) {
  static char display[DisplayTextSize];
  int n = static_cast<int>(SJIScutLength(f.text, static_cast<size_t>(caret), DisplayTextSize - 1));
  std::memcpy(display, f.text, static_cast<size_t>(n));
  int composed = 0;
  for (int s = 0; s < 5; ++s) {
    const char* seg = ImeState.compSegments[s];
    const int len = std::clamp(ImeState.segmentLength[s], 0, ImeBufferSize);
    const int take = static_cast<int>(SJIScutLength(seg, static_cast<size_t>(len), static_cast<size_t>(DisplayTextSize - 1 - n)));
    std::memcpy(display + n, seg, static_cast<size_t>(take));
    n += take;
    composed += take;
  }
  display[n] = 0;
  const int cursor = std::clamp(ImeState.cursorPos, 0, composed);
  const int bound = f.length() + std::clamp(ImeSettings.maxCompLength, 1, ImeFieldLengthMax);
  ImeCaretRec c{};
  IMEoffsetToCell(&c.column, &c.row, &c.atEnd, bound, f.width, display, n - composed + cursor);
  return c;
}

int prevOffset(const Field& f, int offset) {
  int bytes = 0, cells = 0;
  return IMEcharPrev(&bytes, &cells, f.text, offset);
}

int nextOffset(const Field& f, int offset) {
  int bytes = 0, cells = 0;
  return IMEcharNext(&bytes, &cells, f.text, offset);
}

void removeRange(const Field& f, int from, int to) {
  const int len = f.length();
  std::memmove(f.text + from, f.text + to, static_cast<size_t>(len - to + 1));
}

// The editing keys in their order; returns the caret's offset.
int applyKeys(const Field& f, int caret, uint32_t keys) {
  if (keys & Bit(ButtonLeft)) caret = prevOffset(f, caret);
  if (keys & Bit(ButtonRight)) caret = nextOffset(f, caret);
  if (keys & Bit(ButtonUp)) {
    // Back until on another row at a column not right of the start's.
    const ImeCaretRec start = f.cellOf(caret);
    while (caret > 0) {
      caret = prevOffset(f, caret);
      const ImeCaretRec c = f.cellOf(caret);
      if (c.row != start.row && c.column <= start.column) break;
    }
  }
  if (keys & Bit(ButtonDown)) {
    const ImeCaretRec start = f.cellOf(caret);
    for (int next = nextOffset(f, caret); next != caret; next = nextOffset(f, caret)) {
      caret = next;
      const ImeCaretRec c = f.cellOf(caret);
      if (c.row != start.row && c.column >= start.column) break;
    }
  }
  if (keys & Bit(ButtonDelete)) {
    const int next = nextOffset(f, caret);
    if (next != caret) removeRange(f, caret, next);
  }
  if (keys & Bit(ButtonBackspace)) {
    const int prev = prevOffset(f, caret);
    if (prev != caret) {
      removeRange(f, prev, caret);
      caret = prev;
    }
  }
  return caret;
}

// The last pressed exit key of Tab, Return and Escape that exitKeys allows.
uint32_t exitKey(uint32_t exitKeys, uint32_t pressed) {
  uint32_t code = 0;
  if ((exitKeys & ImeExitTab) && (pressed & Bit(ButtonTab))) code = ImeExitTab;
  if ((exitKeys & ImeExitReturn) && (pressed & Bit(ButtonReturn))) code = ImeExitReturn;
  if ((exitKeys & ImeExitEscape) && (pressed & Bit(ButtonEscape))) code = ImeExitEscape;
  return code;
}

void writeReg(int32_t reg, int32_t value) {
  if (reg >= 0) REGset(reg, value);
}

}  // namespace

uint32_t IMEeditField(uint32_t exitKeys, int32_t xReg, int32_t yReg) {
  const int index = ImeActiveField >= 0 && ImeActiveField < ImeFieldCount ? ImeActiveField : 0;
  const int32_t* words = ImeField[index];
  const Field f{index, ImeFieldText[index], IMEfieldLimit(index), words[2]};
  ImeCaretRec& caret = ImeCaret[index];
  ImeCaretRec& display = ImeDisplayCaret[index];
  int offset = f.offsetOf(caret);
  uint32_t code = 0;

  static char result[ImeFieldTextSize];
  if (takeResult(result)) {
    offset = insertResult(f, offset, result);
    caret = f.cellOf(offset);
    ImeFieldRedraw = ImeFieldRefresh = 1;
  }
  const bool inComposition = composing();
  if (inComposition) {
    const ImeCaretRec c = compositionCaret(f, offset);
    if (!same(c, display)) ImeFieldRedraw = 1;
    display = c;
  } else if (ImeFieldRefresh) {
    // The key that committed or cancelled the composition does nothing more.
    INPclearEdges(1, 1, 0, 0);
    ImeFieldRefresh = 0;
  } else if (IMEisOpen() && !(exitKeys & ImeDrawOnly)) {
    const int moved = applyKeys(f, offset, InputState.buttonsRepeatA);
    const ImeCaretRec c = f.cellOf(moved);
    if (moved != offset || !same(c, caret)) ImeFieldRedraw = 1;
    offset = moved;
    caret = c;
    code = exitKey(exitKeys, InputState.buttonsPressed);
    if (code) ImeFieldRedraw = 1;
  }
  if (!inComposition) {
    const ImeCaretRec c = f.cellOf(f.offsetOf(caret));
    if (!same(c, display)) ImeFieldRedraw = 1;
    display = c;
  }
  IMEdrawFields();

  const int32_t x = static_cast<int32_t>(static_cast<int64_t>(words[6]) * display.column / 2);
  const int32_t y = static_cast<int32_t>(static_cast<int64_t>(words[7]) * display.row);
  writeReg(xReg, x);
  writeReg(yReg, y);
  // The input method's candidate list opens at the caret.
  if (!(exitKeys & ImeDrawOnly))
    if (const CellRecord* cell = CELLget(words[0])) {
      auto screen = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -30000, 30000)); };
      HOSTsetTextInputRect(screen(int64_t{cell->x} + x), screen(int64_t{cell->y} + y), 1, std::clamp(words[7], 1, 600));
    }
  return code;
}
