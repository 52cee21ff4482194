// The text-input fields over fuzzed field words, styles, texts, composition
// segments, results and keys: IMMCtrl's ops and the editing turn keep every
// text terminated within its buffer and never read or write past a segment,
// a register or the field's surface.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "command_input.h"
#include "game/adventure/ime_fields.h"
#include "platform/display/display.h"
#include "platform/display/surfaces.h"
#include "platform/input/ime.h"
#include "platform/input/input.h"
#include "shared/registers.h"

namespace {

constexpr int Surface = 5, Cell = 10;
constexpr int32_t Ops[] = {0,    0x10, 0x11, 0x20, 0x21, 0x30, 0x31, 0x40, 0x41, 0x50, 0x51, 0x60,
                           0x61, 0x80, 0x81, 0x90, 0x91, 0x92, 0x93, 0x94, 0xFF};
constexpr int OpCount = static_cast<int>(sizeof Ops / sizeof Ops[0]);

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  SURFmake(Surface, 48, 24, 0);
  if (CellRecord* c = CELLcreate(Cell)) c->srcSurface = Surface;
}

// Bytes of the input as a zero-terminated text of at most `max` bytes.
int takeText(FuzzInput& in, char* out, int max) {
  int n = in.byte() * 16 + in.byte() % 16;
  if (n > max) n = max;
  int k = 0;
  for (; k < n && in.more(); ++k) out[k] = static_cast<char>(in.byte());
  out[k] = 0;
  return k;
}

}  // namespace

// Input: operations, each a selector byte then its data.
//   0: IMMCtrl: op index, count byte (0-15) and that many words
//   1: a field's text (field byte, then a text)
//   2: a composition segment (segment byte, text) and the cursor word
//   3: a result text (bit 7 of the segment mask set)
//   4: the repeat and pressed button words
//   5: IMEeditField (exit keys and two register words)
//   6: a field word (field byte, word byte, value word)
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  IMEresetFields();
  ImeState = ImeStateRec{};
  ImeSettings = {0, 0, 0, 200};
  InputState = InputStateRec{};
  ImeField[0][0] = Cell;
  FuzzInput in{data, data + size};
  for (int ops = 0; in.more() && ops < 48; ++ops) {
    switch (in.byte() % 7) {
      case 0: {
        std::vector<int32_t> args(2 + in.byte() % 16);
        args[0] = static_cast<int32_t>(in.byte()) * 20 - 100;
        args[1] = Ops[in.byte() % OpCount];
        for (size_t k = 2; k < args.size(); ++k) args[k] = in.word();
        FUZZrunCommand(EXEIMMCtrl, args);
        break;
      }
      case 1: {
        const int f = in.byte() % ImeFieldCount;
        takeText(in, ImeFieldText[f], ImeFieldLengthMax);
        break;
      }
      case 2: {
        const int s = in.byte() % ImeSegmentCount;
        ImeState.segmentLength[s] = takeText(in, ImeState.compSegments[s], ImeBufferSize);
        ImeState.cursorPos = in.word();
        break;
      }
      case 3:
        ImeState.resultStrLen = takeText(in, ImeState.resultStr, ImeBufferSize);
        ImeState.segmentMask |= 0x80;
        break;
      case 4:
        InputState.buttonsRepeatA = static_cast<uint32_t>(in.word());
        InputState.buttonsPressed = static_cast<uint32_t>(in.word());
        break;
      case 5: {
        const uint32_t keys = static_cast<uint32_t>(in.word());
        const int32_t x = in.word(), y = in.word();
        IMEeditField(keys, x, y);
        break;
      }
      default: {
        const int f = in.byte() % ImeFieldCount, w = in.byte() % ImeFieldWords;
        ImeField[f][w] = in.word();
        break;
      }
    }
    if (ImeActiveField < 0 || ImeActiveField >= ImeFieldCount) std::abort();
    for (int f = 0; f < ImeFieldCount; ++f)
      if (strnlen(ImeFieldText[f], ImeFieldTextSize) > static_cast<size_t>(ImeFieldLengthMax)) std::abort();
  }
  REGclearAll();
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  struct Seed : FuzzSeed {
    Seed& b(uint8_t v) {
      FuzzSeed::b(v);
      return *this;
    }
    Seed& w(int32_t v) {
      FuzzSeed::w(v);
      return *this;
    }
    Seed& text(const std::string& t) {
      b(static_cast<uint8_t>(t.size() / 16)).b(static_cast<uint8_t>(t.size() % 16));
      for (char c : t) b(static_cast<uint8_t>(c));
      return *this;
    }
  };
  auto field = [](Seed& s, int limit, int width) {
    // IMMCtrl -1, 0x80, 0, cell, limit, width, style, 8, 24, 16, 16, 1, 1, -1, -1
    s.b(0).b(13).b(0).b(13).w(0).w(Cell).w(limit).w(width).w(0).w(8).w(24).w(16).w(16).w(1).w(1).w(-1).w(-1);
    s.b(0).b(1).b(0).b(16).w(0);  // 0x91 0
  };
  Seed a;
  field(a, 40, 6);
  a.b(1).b(0).text("ab\x82\xA0\xB1#\\cdefgh");
  a.b(3).text("\x07xy\x95\x5C");
  a.b(5).w(0x10000011).w(391).w(392);
  a.b(4).w(0x0300000F).w(0x1C000000);
  a.b(5).w(0x10000011).w(391).w(392);
  out.push_back(a.bytes);
  Seed b;
  field(b, 5000, 0);
  b.b(2).b(3).text("\x82\xA9\x82\xC8").w(2);
  b.b(2).b(0).text("\x8A\xBF").w(1);
  b.b(5).w(0x10).w(4999).w(-1);
  b.b(0).b(2).b(0).b(19).w(4990).w(1);  // 0x94 into the end of the register file
  b.b(0).b(2).b(0).b(19).w(4999).w(0);
  out.push_back(b.bytes);
  Seed c;
  field(c, 4095, 1);
  c.b(1).b(0).text(std::string(4000, '\x82'));
  c.b(4).w(0x03000004).w(0);
  c.b(5).w(0).w(-1).w(-1);
  c.b(6).b(0).b(6).w(0x7FFFFFFF);
  c.b(6).b(0).b(7).w(-0x7FFFFFFF);
  c.b(5).w(0x80000000).w(0).w(1);
  out.push_back(c.bytes);
}
