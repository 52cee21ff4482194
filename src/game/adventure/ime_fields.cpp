// IMMCtrl: the input method's wanted state, the fields' words, styles and
// texts, activation, the editing turn and reading the texts back.
#include <algorithm>
#include <cstring>

#include "game/adventure/ime_fields.h"
#include "platform/input/ime.h"
#include "shared/registers.h"
#include "shared/sjis.h"

// One script command drives the text-input fields, with an op number choosing the step. Scripts
// set a field's words and styles, give it a text, activate it, run the editing turn repeatedly and
// read the text back. The arrays here are shared with IMEeditField and IMEdrawFields, which take
// layout, text and carets from them. Words should be set before the text, because placing the
// caret depends on the field's limit and width.
int32_t ImeField[ImeFieldCount][ImeFieldWords];
int32_t ImeFieldPart[ImeFieldCount][ImeKindCount][ImeStyleWords];
char ImeFieldText[ImeFieldCount][ImeFieldTextSize];
ImeCaretRec ImeCaret[ImeFieldCount];
ImeCaretRec ImeDisplayCaret[ImeFieldCount];
int32_t ImeActiveField;

void IMEresetFields() {
  std::memset(ImeField, 0, sizeof ImeField);
  std::memset(ImeFieldPart, 0, sizeof ImeFieldPart);
  std::memset(ImeFieldText, 0, sizeof ImeFieldText);
  std::memset(ImeCaret, 0, sizeof ImeCaret);
  std::memset(ImeDisplayCaret, 0, sizeof ImeDisplayCaret);
  // Zero is itself a valid field, so the active index can be used on the arrays right after a
  // reset.
  ImeActiveField = 0;
}

namespace {

bool validField(int32_t f) { return f >= 0 && f < ImeFieldCount; }

void readInto(int32_t reg, int32_t value) { REGset(reg, value); }

// Every consumer of a field change redraws: the fields, the frame runner's
// edge clear and the input method's own windows.
void requestAll() {
  // ImeFieldRefresh makes the next editing turn without a composition clear the key edges instead
  // of applying them, so the key press that led here does not also edit the text.
  ImeFieldRedraw = ImeFieldRefresh = 1;
  ImeState.redrawRequest = 1;
  ImeEventFlag = 1;
}

// Copies a text into the registers from `reg` on, cut between characters
// at the end of the register file.
void putText(int32_t reg, const char* text, size_t avail) {
  unsigned char* out = REGbytes(reg);
  const size_t room = REGbytesLeft(reg);
  if (!out || room == 0) return;
  // One byte is held back for the terminator. With room for 4 bytes and a text of two-byte
  // characters, the limit is 3, so one character and the zero are written.
  const size_t n = SJIScutLength(text, avail, room - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}

void setText(int32_t f, const char* text) {
  char* t = ImeFieldText[f];
  // Clearing the whole buffer leaves no tail of a longer earlier text and ends the new one for
  // strlen below.
  std::memset(t, 0, ImeFieldTextSize);
  std::memcpy(t, text, SJIScutLength(text, ImeFieldTextSize, ImeFieldLengthMax));
  ImeCaretRec& c = ImeCaret[f];
  // The caret goes to the end of the new text, and the display caret follows it.
  IMEoffsetToCell(&c.column, &c.row, &c.atEnd, IMEfieldLimit(f), ImeField[f][2], t, static_cast<int>(std::strlen(t)));
  ImeDisplayCaret[f] = c;
  ImeFieldRedraw = 1;
}

}  // namespace

// Op 0x80 stores the length word as given, so it is brought into range at each use: -5 counts as
// 0.
int IMEfieldLimit(int field) { return std::clamp(ImeField[field][1], 0, ImeFieldLengthMax); }

void EXEIMMCtrl(ArgFrame* frame) {
  int32_t resultReg = -1, op = -1;
  // The inner call runs first, so the result register is read before the op.
  frame = SCRgetInt(SCRgetInt(frame, &resultReg), &op);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  int32_t result = 0;
  int32_t a = -1;
  ImeSettingsRec& w = ImeSettings;
  // The wanted words by op >> 4 for ops 0x10-0x61: read (even) or set (odd).
  int32_t* words[7] = {nullptr,
                       &w.wantEnable,
                       &w.wantOpen,
                       &w.wantAccept,
                       reinterpret_cast<int32_t*>(&ImeState.forcedConversion),
                       reinterpret_cast<int32_t*>(&ImeState.forcedSentence),
                       &w.maxCompLength};
  switch (op) {
    case 0:
      w.wantEnable = w.wantOpen = w.wantAccept = 0;
      ImeState.forcedConversion = ImeState.forcedSentence = 0;
      w.maxCompLength = 200;
      break;
    case 0x10: case 0x20: case 0x30: case 0x40: case 0x50: case 0x60:
      frame = SCRgetInt(frame, &a);
      // Op 0x40 shifted right by 4 gives index 4, the forced conversion. The null entry 0 is not
      // reached, as these cases start at 0x10.
      readInto(a, *words[op >> 4]);
      break;
    case 0x11: case 0x21: case 0x31: case 0x41: case 0x51: case 0x61:
      // Without a further argument the word keeps its value instead of taking the preset -1.
      if (frame->cursor < frame->count) {
        frame = SCRgetInt(frame, &a);
        *words[op >> 4] = a;
      }
      break;
    case 0x80: {
      frame = SCRgetInt(frame, &a);
      int32_t v[ImeFieldWords];
      // The current words serve as defaults for the arguments. An invalid field borrows those of
      // field 0 just to read its arguments, and the result is then dropped.
      std::memcpy(v, validField(a) ? ImeField[a] : ImeField[0], sizeof v);
      for (int32_t& x : v) frame = SCRgetInt(frame, &x);
      if (validField(a)) std::memcpy(ImeField[a], v, sizeof v);
      break;
    }
    case 0x81: {
      int32_t kind = -1;
      frame = SCRgetInt(SCRgetInt(frame, &a), &kind);
      // The test covers both indexes before either is used on the style table.
      const bool ok = validField(a) && kind >= 0 && kind < ImeKindCount;
      int32_t v[ImeStyleWords];
      std::memcpy(v, ok ? ImeFieldPart[a][kind] : ImeFieldPart[0][0], sizeof v);
      for (int32_t& x : v) frame = SCRgetInt(frame, &x);
      if (ok) std::memcpy(ImeFieldPart[a][kind], v, sizeof v);
      break;
    }
    case 0x90: {
      static char text[ImeFieldTextSize];
      text[0] = 0;
      frame = SCRgetStr(SCRgetInt(frame, &a), text, sizeof text);
      if (validField(a)) setText(a, text);
      break;
    }
    case 0x91:
      frame = SCRgetInt(frame, &a);
      if (!validField(a)) break;
      ImeActiveField = a;
      // Activation only asks for the input method to open; IMEeditField applies keys once
      // IMEisOpen reports it. The field's caret stays where it was.
      w.wantOpen = 1;
      requestAll();
      break;
    case 0x92: {
      int32_t keys = 0, x = -1, y = -1;
      frame = SCRgetInt(SCRgetInt(SCRgetInt(frame, &keys), &x), &y);
      // The result is the code of the exit key that ended the input, or 0 while it goes on. A
      // negative x or y register is not written.
      result = static_cast<int32_t>(IMEeditField(static_cast<uint32_t>(keys), x, y));
      break;
    }
    case 0x93:
      // This last turn still inserts a waiting result but applies no editing or exit keys, and it
      // runs before closing is requested.
      IMEeditField(ImeDrawOnly, -1, -1);
      w.wantOpen = 0;
      requestAll();
      break;
    case 0x94: {
      int32_t which = 0;
      frame = SCRgetInt(SCRgetInt(frame, &a), &which);
      // Numbers 1 to 5 pick a composition segment; any other number, the preset 0 included, reads
      // the active field's committed text.
      if (which >= 1 && which <= 5)
        putText(a, ImeState.compSegments[which - 1], static_cast<size_t>(ImeState.segmentLength[which - 1]));
      else
        putText(a, ImeFieldText[ImeActiveField], ImeFieldTextSize);
      break;
    }
    case 0xFF:
      frame = SCRgetInt(frame, &a);
      // A negative number, which is also the preset, clears every field. Words and styles are
      // zeroed, while texts and carets stay.
      for (int f = 0; f < ImeFieldCount; ++f)
        if (a < 0 || a == f) {
          std::memset(ImeField[f], 0, sizeof ImeField[f]);
          std::memset(ImeFieldPart[f], 0, sizeof ImeFieldPart[f]);
        }
      break;
    default: break;
  }
  // Arguments the op did not read are skipped, so an unknown op also consumes its whole list.
  frame->cursor = frame->count;
  ArgCursor = frame->cursor;
  if (resultReg >= 0) REGset(resultReg, result);
}
