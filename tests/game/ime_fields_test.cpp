// Text-input fields through IMMCtrl, headless: the wanted input-method
// state, editing by results, compositions and keys, the exit keys, the
// filter and escapes, drawing into the field's cell and reading texts back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/window.h"
#include "game/adventure/ime_fields.h"
#include "platform/display/surfaces.h"
#include "platform/host/fonts.h"
#include "platform/host/input_devices.h"
#include "platform/host/input_msgs.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "scene/text/text_draw.h"
#include "scene/text/text_settings.h"
#include "script/vm/cells.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"
#include "shared/calllog.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"
#include "support/script_harness.h"
#include "support/surface_fixture.h"

namespace {

// SDL scancodes of the keys the fields read.
constexpr int KeyTab = 43, KeyReturn = 40, KeyEscape = 41, KeyBackspace = 42, KeyDelete = 76;
constexpr int KeyRight = 79, KeyLeft = 80, KeyDown = 81, KeyUp = 82;

constexpr int FieldCell = 100, FieldSurface = 100;

// One frame's input, delivered before the frame runs.
struct Input {
  std::vector<std::string> editing;  // compositions (UTF-8), cursor at the end
  std::string commit;                // a result, when not empty
  bool commitFirst = false;          // the result before the compositions
  std::vector<int> keys;             // tapped in this frame
};

Input press(std::vector<int> keys) {
  Input in;
  in.keys = std::move(keys);
  return in;
}
Input compose(std::vector<std::string> editing, std::vector<int> keys = {}) {
  Input in;
  in.editing = std::move(editing);
  in.keys = std::move(keys);
  return in;
}
// A result, then an emptied composition, as the host sends a commit.
Input commit(const std::string& utf8, std::vector<int> keys = {}) {
  Input in;
  in.commit = utf8;
  in.commitFirst = true;
  in.editing = {""};
  in.keys = std::move(keys);
  return in;
}

// The harness starts no input method: attach it as the start-up does, with
// nothing left of an earlier run.
void startInput() {
  InputLive = InputLiveRec{};
  InputLive.focused = 1;
  ImeState = ImeStateRec{};
  ImeFieldRedraw = ImeFieldRefresh = 0;
  IMEresetFields();
  IMEattach(MainWindow);
  ImeSettings = {0, 0, 0, 200};
}

void deliver(const Input& in) {
  auto edit = [](const std::string& utf8) {
    HostTextEvent ev;
    ev.utf8 = utf8;
    int chars = 0;
    for (unsigned char c : utf8) chars += (c & 0xC0) != 0x80;
    ev.cursor = chars;
    TESTevents().scriptText(0, ev);
  };
  auto commit = [&] {
    if (in.commit.empty()) return;
    HostTextEvent ev;
    ev.result = true;
    ev.utf8 = in.commit;
    TESTevents().scriptText(0, ev);
  };
  if (in.commitFirst) commit();
  for (const std::string& e : in.editing) edit(e);
  if (!in.commitFirst) commit();
  SYSdispatchMessages();
  // The keys of the last frame go up, this frame's go down: a key pressed
  // again needs a frame without it between.
  static std::vector<int> down;
  for (int k : down) INPtakeMessage(HOSTkeyMsg(k, HOSTscancodeVirtualKey(k), false, false, false));
  down = in.keys;
  for (int k : down) INPtakeMessage(HOSTkeyMsg(k, HOSTscancodeVirtualKey(k), true, false, false));
}

// Field 0 on cell 100: maximum `limit` bytes, `width` cells a line, pitch
// and line height 16; it is activated and edited every frame with
// `exitKeys`, the exit code in register 390 and the caret in 391 and 392.
std::string fieldScript(int limit, int width, const std::string& text, const std::string& exitKeys) {
  return ":main\nIMMCtrl -1, 0x11, 1\nIMMCtrl -1, 0x21, 1\nIMMCtrl -1, 0x31, 1\n"
         "IMMCtrl -1, 0x80, 0, " + std::to_string(FieldCell) + ", " + std::to_string(limit) + ", " +
         std::to_string(width) + ", 0, 8, 16, 16, 16, -1, -1, -1, -1, 0\n"
         "IMMCtrl -1, 0x90, 0, \"" + text + "\"\nIMMCtrl -1, 0x91, 0\n"
         ":loop\nIMMCtrl 390, 0x92, " + exitKeys + ", 391, 392\nWait 1\nJump \"loop\"\n";
}

struct Seen {
  std::string text;
  ImeCaretRec caret{}, display{};
  std::vector<int32_t> exits;  // per input frame
  int32_t x = 0, y = 0;
};

// Frame 0 defines the field; frame 1 lets the input method open; the
// inputs follow one a frame. `caretAt` (a byte offset, -1 the end) places
// the caret before the first input.
Seen runField(int limit, int width, const std::string& text, int caretAt, const std::vector<Input>& inputs,
              const std::string& exitKeys = "0x10000011") {
  Seen seen;
  ScriptRunOptions o;
  o.frames = 2 + static_cast<int>(inputs.size());
  o.afterStart = [] {
    startInput();
    SURFmake(FieldSurface, 200, 64, 0);
    if (CellRecord* c = CELLcreate(FieldCell)) c->srcSurface = FieldSurface;
  };
  o.afterFrame = [&](int f) {
    if (f == 0 && caretAt >= 0) {
      ImeCaretRec& c = ImeCaret[0];
      IMEoffsetToCell(&c.column, &c.row, &c.atEnd, IMEfieldLimit(0), ImeField[0][2], ImeFieldText[0], caretAt);
    }
    if (f >= 2) seen.exits.push_back(RegisterFile[390]);
    if (f + 1 >= 2 && f - 1 < static_cast<int>(inputs.size())) deliver(inputs[static_cast<size_t>(f - 1)]);
  };
  const ScriptRunResult r = TESTrunScripts({{"_system.zjs", fieldScript(limit, width, text, exitKeys)}}, o);
  IMEdetach();
  EXPECT_TRUE(r.started) << r.logText();
  seen.text = ImeFieldText[0];
  seen.caret = ImeCaret[0];
  seen.display = ImeDisplayCaret[0];
  seen.x = r.reg(391);
  seen.y = r.reg(392);
  return seen;
}

struct EditCase {
  const char* name;
  int limit, width;
  std::string text;
  int caretAt;
  std::vector<Input> inputs;
  std::string text2;
  int col, row, dispCol, dispRow;
  std::vector<int32_t> exits;
  std::string exitKeys = "0x10000011";
};

TEST(ImeFieldEdit, EditingTable) {
  const std::string a = "\x82\xA0", kanji = "\x88\x9F", kana = "\xB1";  // あ 亜 ｱ
  const std::vector<EditCase> cases = {
      // A result past the free space: what fits, then the old tail to the limit.
      {"result cut", 5, 20, "abcd", 2, {commit("\xE3\x81\x82\xE3\x81\x84")}, "ab" + a + "c", 4, 0, 4, 0, {0}},
      {"result all", 6, 20, "abcd", 2, {commit("xyz")}, "abxyzc", 5, 0, 5, 0, {0}},
      // Exactly filling the line puts the caret at the start of the next row.
      {"fill wraps", 10, 4, "abc", -1, {commit("d")}, "abcd", 0, 1, 0, 1, {0}},
      // The Return of a commit does nothing more; the next one ends the input.
      {"commit return", 20, 20, "", -1,
       {compose({"\xE3\x81\x82"}), commit("\xE4\xBA\x9C", {KeyReturn}), press({}), press({KeyReturn})},
       kanji, 2, 0, 2, 0, {0, 0, 0, 0x10}},
      // An Escape as the composition empties without a result takes no keys.
      {"cancel escape", 20, 20, "ab", -1, {compose({"\xE3\x81\x82"}), compose({""}, {KeyEscape}), press({}), press({KeyEscape})},
       "ab", 2, 0, 2, 0, {0, 0, 0, 0x10000000}},
      // Up and down keep the column; up on row 0 goes to the start, down on
      // the last row to the end.
      {"up", 20, 4, "abcdefghij", 6, {press({KeyUp})}, "abcdefghij", 2, 0, 2, 0, {0}},
      {"down", 20, 4, "abcdefghij", 2, {press({KeyDown})}, "abcdefghij", 2, 1, 2, 1, {0}},
      {"up start", 20, 4, "abcdefghij", 2, {press({KeyUp})}, "abcdefghij", 0, 0, 0, 0, {0}},
      {"down end", 20, 4, "abcdefghij", 9, {press({KeyDown})}, "abcdefghij", 2, 2, 2, 2, {0}},
      // Left, right, Delete and Backspace step whole characters.
      {"left", 20, 20, "a" + a + kana + "b", 3, {press({KeyLeft})}, "a" + a + kana + "b", 1, 0, 1, 0, {0}},
      {"right", 20, 20, "a" + a + kana + "b", 1, {press({KeyRight})}, "a" + a + kana + "b", 3, 0, 3, 0, {0}},
      {"delete", 20, 20, "a" + a + kana + "b", 1, {press({KeyDelete})}, "a" + kana + "b", 1, 0, 1, 0, {0}},
      {"backspace", 20, 20, "a" + a + kana + "b", 4, {press({KeyBackspace})}, "a" + a + "b", 3, 0, 3, 0, {0}},
      {"lead at end", 20, 20, "ab\x82", 3, {press({KeyBackspace})}, "ab", 2, 0, 2, 0, {0}},
      // While composing no key is taken; the display caret is in the composition.
      {"composing", 20, 20, "ab", -1, {compose({"\xE3\x81\x82\xE3\x81\x84"}, {KeyLeft, KeyReturn})}, "ab", 2, 0, 6, 0, {0}},
      {"draw only", 20, 20, "ab", -1, {press({KeyLeft, KeyReturn})}, "ab", 2, 0, 2, 0, {0}, "0x90000011"},
      // Exit keys: the last pressed of Tab, Return, Escape that is allowed.
      {"tab", 20, 20, "ab", -1, {press({KeyTab})}, "ab", 2, 0, 2, 0, {1}},
      {"escape", 20, 20, "ab", -1, {press({KeyEscape})}, "ab", 2, 0, 2, 0, {0x10000000}},
      {"tab return", 20, 20, "ab", -1, {press({KeyTab, KeyReturn})}, "ab", 2, 0, 2, 0, {0x10}},
      {"not allowed", 20, 20, "ab", -1, {press({KeyTab, KeyEscape})}, "ab", 2, 0, 2, 0, {0}, "0x10"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Seen s = runField(c.limit, c.width, c.text, c.caretAt, c.inputs, c.exitKeys);
    EXPECT_EQ(s.text, c.text2);
    EXPECT_EQ(s.caret.column, c.col);
    EXPECT_EQ(s.caret.row, c.row);
    EXPECT_EQ(s.display.column, c.dispCol);
    EXPECT_EQ(s.display.row, c.dispRow);
    EXPECT_EQ(s.exits, c.exits);
    EXPECT_EQ(s.x, 16 * c.dispCol / 2);
    EXPECT_EQ(s.y, 16 * c.dispRow);
  }
}


// A script on fields 0 and 1 (cells 100 and 101 at (300, 200) and (300,
// 300)), with the input method attached; `afterFrame` sees each frame.
ScriptRunResult runFields(const std::string& body, int frames, std::function<void(int)> afterFrame = nullptr) {
  ScriptRunOptions o;
  o.frames = frames;
  o.afterStart = [] {
    startInput();
    for (int f = 0; f < 2; ++f) {
      SURFmake(FieldSurface + f, 200, 64, 0);
      if (CellRecord* c = CELLcreate(FieldCell + f)) {
        c->srcSurface = FieldSurface + f;
        c->x = 300;
        c->y = 200 + 100 * f;
      }
    }
  };
  o.afterFrame = std::move(afterFrame);
  ScriptRunResult r = TESTrunScripts({{"_system.zjs", ":main\n" + body + "\n:idle\nWait 1\nJump \"idle\"\n"}}, o);
  IMEdetach();
  EXPECT_TRUE(r.started) << r.logText();
  return r;
}

std::string defineField(int field, int width) {
  return "IMMCtrl -1, 0x80, " + std::to_string(field) + ", " + std::to_string(FieldCell + field) + ", 100, " +
         std::to_string(width) + ", 0, 8, 64, 16, 16, 1, 1, -1, -1, 0\n";
}
const std::string wantAll = "IMMCtrl -1, 0x11, 1\nIMMCtrl -1, 0x21, 1\nIMMCtrl -1, 0x31, 1\n";

TEST(ImeFieldSettings, ReadAndSetPairsAndTheTextInputSwitch) {
  // Each word set and read back, then op 0 puts every word to its default.
  ScriptRunResult r = runFields(
      "IMMCtrl 300, 0x11, 1\nIMMCtrl -1, 0x21, -1\nIMMCtrl -1, 0x31, 1\nIMMCtrl -1, 0x41, 0x2000\n"
      "IMMCtrl -1, 0x51, 8\nIMMCtrl -1, 0x61, 77\n"
      "IMMCtrl -1, 0x10, 301\nIMMCtrl -1, 0x20, 302\nIMMCtrl -1, 0x30, 303\nIMMCtrl -1, 0x40, 304\n"
      "IMMCtrl -1, 0x50, 305\nIMMCtrl -1, 0x60, 306\nIMMCtrl -1, 0x10, 5000\n"
      "IMMCtrl -1, 0\nIMMCtrl -1, 0x10, 311\nIMMCtrl -1, 0x20, 312\nIMMCtrl -1, 0x30, 313\nIMMCtrl -1, 0x40, 314\n"
      "IMMCtrl -1, 0x50, 315\nIMMCtrl -1, 0x60, 316\n",
      1);
  EXPECT_EQ(r.reg(300), 0);
  EXPECT_EQ(std::vector<int32_t>(r.registers.begin() + 301, r.registers.begin() + 307),
            (std::vector<int32_t>{1, -1, 1, 0x2000, 8, 77}));
  EXPECT_EQ(std::vector<int32_t>(r.registers.begin() + 311, r.registers.begin() + 317),
            (std::vector<int32_t>{0, 0, 0, 0, 0, 200}));

  // After a turn the host's text input runs exactly while enable, open and
  // accept are all wanted.
  struct Case {
    int e, o, a;
    bool on;
  } cases[] = {{1, 1, 1, true}, {0, 1, 1, false}, {1, 1, 0, false}, {1, 0, 0, false}, {0, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.e << c.o << c.a);
    bool on = !c.on;
    runFields("IMMCtrl -1, 0x11, " + std::to_string(c.e) + "\nIMMCtrl -1, 0x21, " + std::to_string(c.o) +
                  "\nIMMCtrl -1, 0x31, " + std::to_string(c.a) + "\n",
              2, [&](int f) {
                if (f == 1) on = HOSTtextInputOn();
              });
    EXPECT_EQ(on, c.on);
  }
  // Activating opens it; deactivating, with accept no longer wanted, stops it.
  std::vector<bool> on;
  runFields("IMMCtrl -1, 0x11, 1\nIMMCtrl -1, 0x31, 1\nIMMCtrl -1, 0x91, 0\nWait 1\nWait 1\n"
            "IMMCtrl -1, 0x31, 0\nIMMCtrl -1, 0x93\n",
            5, [&](int) { on.push_back(HOSTtextInputOn()); });
  EXPECT_EQ(on, (std::vector<bool>{false, true, true, false, false}));
}

TEST(ImeFieldText, FilterEscapesAndTheTextDrawn) {
  static std::vector<std::string> drawn;
  drawn.clear();
  TextDrawHook = [](const char* text, const MessageWindow&, int) { drawn.push_back(text); };
  runFields(wantAll + defineField(0, 20) + "IMMCtrl -1, 0x91, 0\n:loop\nIMMCtrl -1, 0x92, 0x10\nWait 1\nJump \"loop\"\n", 4,
            [](int f) {
              if (f != 1) return;
              HostTextEvent ev;
              ev.result = true;
              ev.utf8 = "\x07" "a\x7F\xE8\xA1\xA8\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3#1\\";  // 表ｱｲｳ
              TESTevents().scriptText(0, ev);
              SYSdispatchMessages();
            });
  TextDrawHook = nullptr;
  // Control bytes go; a trail byte 0x5C and half-width katakana stay whole.
  EXPECT_EQ(std::string(ImeFieldText[0]), "a\x95\x5C\xB1\xB2\xB3#1\\");
  // "#" and "\" reach the text drawer escaped: drawn as typed.
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back(), "a\x95\x5C\xB1\xB2\xB3\\#1\\\\");
}

TEST(ImeFieldText, ReadBackSegmentsTextAndTheRegisterFileEnd) {
  std::vector<std::string> calls;
  const ScriptRunResult r = runFields(
      wantAll + defineField(0, 20) + "IMMCtrl -1, 0x90, 0, \"ab\"\nIMMCtrl -1, 0x91, 0\nWait 1\nWait 1\n"
      "IMMCtrl -1, 0x92, 0x10\nIMMCtrl -1, 0x94, 400, 1\nIMMCtrl -1, 0x94, 410, 2\nIMMCtrl -1, 0x94, 420, 3\n"
      "IMMCtrl -1, 0x94, 430, 5\nIMMCtrl -1, 0x94, 440, 0\nIMMCtrl -1, 0x94, 450, 9\nWait 1\n"
      "IMMCtrl -1, 0x94, 4000, 0\n",
      5, [&](int f) {
        if (f == 1) {
          HostTextEvent ev;
          ev.utf8 = "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x82\x92";  // 漢字を, the second character the target
          ev.cursor = 1;
          ev.selLength = 1;
          TESTevents().scriptText(0, ev);
          SYSdispatchMessages();
        }
        if (f == 2) {
          calls = TESTcallsMatching({"HOSTsetTextInputRect"});
          // 4095 bytes that end in a double-byte character.
          std::string big = "a";
          while (big.size() < 4095) big += "\x82\xA0";
          std::memcpy(ImeFieldText[0], big.data(), big.size() + 1);
        }
      });
  EXPECT_EQ(r.regString(400), "\x8A\xBF");  // 漢: converted before the target
  EXPECT_EQ(r.regString(410), "");
  EXPECT_EQ(r.regString(420), "\x8E\x9A");  // 字: the target
  EXPECT_EQ(r.regString(430), "\x82\xF0");  // を: converted after it
  EXPECT_EQ(r.regString(440), "ab");
  EXPECT_EQ(r.regString(450), "ab");
  // Registers 4000-4999 hold 3999 bytes and the zero: the cut falls between characters.
  const std::string tail = r.regString(4000);
  EXPECT_EQ(tail.size(), 3999u);
  EXPECT_EQ(tail.substr(3995), "\x82\xA0\x82\xA0");
  EXPECT_EQ(static_cast<uint32_t>(r.reg(4999)) >> 24, 0u);
  // The candidate list opens at the caret inside the composition: the cell at
  // (300, 200), the caret after "ab" and the converted 漢 (four cells of 8 pixels).
  EXPECT_EQ(calls, std::vector<std::string>{"HOSTsetTextInputRect(332,200,1,16)"});
}

TEST(ImeFieldText, NumbersOutOfRangeAndAZeroWidthLine) {
  ScriptRunResult r = runFields(defineField(0, 0) + "IMMCtrl -1, 0x90, 0, \"abc\"\nIMMCtrl -1, 0x91, 0\n"
                                "IMMCtrl -1, 0x80, 4, 1, 2, 3\nIMMCtrl -1, 0x80, -2, 1, 2, 3\nIMMCtrl -1, 0x81, 0, 8, 1, 2\n"
                                "IMMCtrl -1, 0x81, 4, 0, 1, 2\nIMMCtrl -1, 0x90, 4, \"x\"\nIMMCtrl -1, 0x91, -2\n"
                                "IMMCtrl 390, 0x92, 0x10\n",
                                1);
  EXPECT_EQ(ImeActiveField, 0);
  EXPECT_EQ(ImeField[0][0], FieldCell);
  for (int f = 1; f < ImeFieldCount; ++f)
    for (int w = 0; w < ImeFieldWords; ++w) EXPECT_EQ(ImeField[f][w], 0);
  for (int f = 0; f < ImeFieldCount; ++f)
    for (int k = 0; k < ImeKindCount; ++k)
      for (int w = 0; w < ImeStyleWords; ++w) EXPECT_EQ(ImeFieldPart[f][k][w], 0);
  EXPECT_EQ(std::string(ImeFieldText[0]), "abc");
  // No line holds a character: each goes alone on a row of its own, as the
  // caret walk puts it.
  EXPECT_EQ(TESTcallsMatching({"IMEprintPiece"}),
            (std::vector<std::string>{"IMEprintPiece(0,7,0,1,a)", "IMEprintPiece(0,7,0,2,b)", "IMEprintPiece(0,7,0,3,c)"}));
}


// Field 0 shows "ab" and, while composing, "かな" from its caret; field 1
// shows "cd" and is not active. Smoothing is off, so every ink pixel has a
// colour of the palette exactly.
// IPAGothic at 16 pixels, the three wanted words, fields 0 ("ab") and 1
// ("cd") on cells 100 and 101 with composition kind 3 in colour 3, field 0
// active.
const std::string twoFields = R"(FontCtrl 0, 273, 0, 1
FontCtrl 0, 274, 0, "IPAGothic"
FontCtrl 0, 289, 0, 16, 8, 400
FontCtrl 0, 305, 0, 0, 0
FontCtrl 0, 0
)" + wantAll + defineField(0, 20) + defineField(1, 20) +
                              "IMMCtrl -1, 0x81, 0, 3, 3, -1, -1, -1, 0\nIMMCtrl -1, 0x81, 1, 3, 3, -1, -1, -1, 0\n"
                              "IMMCtrl -1, 0x90, 0, \"ab\"\nIMMCtrl -1, 0x90, 1, \"cd\"\nIMMCtrl -1, 0x91, 0\n";

TEST(ImeFieldDraw, CommittedTextAndCompositionInTheirColours) {
  constexpr uint32_t Text = 0xFFFFFF, Shadow = 0x0000FF, Composed = 0xFF0000, Back = 0xFF00FF00u;
  HOSTfontsUsePrivate({"IPAGothic"});
  std::vector<uint32_t> field0, field1, again;
  bool stamped = false;
  runFields(twoFields +
                "IMMCtrl -1, 0x81, 0, 7, 1, -1, 2, -1, 0\nIMMCtrl -1, 0x81, 1, 7, 1, -1, 2, -1, 0\n"
                ":loop\nIMMCtrl -1, 0x92, 0x10\nWait 1\nJump \"loop\"\n",
            5, [&](int f) {
              if (f == 0) {
                TextSmoothOff = 1;
                TextPalettes[0][1] = Text;
                TextPalettes[0][2] = Shadow;
                TextPalettes[0][3] = Composed;
              }
              if (f == 1) {
                HostTextEvent ev;
                ev.utf8 = "\xE3\x81\x8B\xE3\x81\xAA";  // かな, not yet converted
                ev.cursor = 2;
                TESTevents().scriptText(0, ev);
                SYSdispatchMessages();
              }
              if (f == 2) {
                field0 = TESTpixels(FieldSurface);
                field1 = TESTpixels(FieldSurface + 1);
                // A frame without a request draws nothing: a stamp stays.
                SURFget(FieldSurface)->pixels[0] = 0x12;
                stamped = true;
              }
              if (f == 4) again = TESTpixels(FieldSurface);
            });
  HOSTfontsUseSystem();
  ASSERT_EQ(field0.size(), 200u * 64u);
  ASSERT_TRUE(stamped);
  // The committed text in columns 0-1 (x < 16), the composition from the
  // caret's cell on (x 16-47), the rest of the surface untouched.
  int text = 0, shadow = 0, composed = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 200; ++x) {
      const uint32_t p = field0[static_cast<size_t>(y) * 200 + x];
      if (p == Back) continue;
      const uint32_t rgb = p & 0xFFFFFF;
      SCOPED_TRACE(testing::Message() << x << "," << y << " " << std::hex << p);
      ASSERT_LT(y, 17);
      if (rgb == Composed) {
        ++composed;
        EXPECT_GE(x, 16);
        EXPECT_LT(x, 48);
      } else {
        EXPECT_TRUE(rgb == Text || rgb == Shadow);
        EXPECT_LT(x, 17);
        (rgb == Text ? text : shadow) += 1;
      }
    }
  EXPECT_GT(text, 10);
  EXPECT_GT(shadow, 10);
  EXPECT_GT(composed, 10);
  // The inactive field shows its committed text only.
  int inked = 0;
  for (uint32_t p : field1) {
    EXPECT_NE(p & 0xFFFFFF, Composed);
    inked += p != Back;
  }
  EXPECT_GT(inked, 10);
  ASSERT_EQ(again.size(), field0.size());
  EXPECT_EQ(again[0] & 0xFF, 0x12u);
}

// Drawing a field again marks its cell changed, so that the screen is
// composed again there: a conversion (かな to カナ) changes the field's
// picture without moving the caret or any cell, and must still show. A
// frame that draws nothing leaves the mark alone.
TEST(ImeFieldDraw, ADrawnFieldMarksItsCellChanged) {
  int32_t markedWhenDrawn = -1, markedWhenIdle = -1;
  runFields(wantAll + defineField(0, 20) + "IMMCtrl -1, 0x90, 0, \"ab\"\nIMMCtrl -1, 0x91, 0\n"
                ":loop\nIMMCtrl -1, 0x92, 0x10\nWait 1\nJump \"loop\"\n",
            6, [&](int f) {
              CellRecord* cell = CELLget(FieldCell);
              ASSERT_NE(cell, nullptr);
              if (f == 2) {
                cell->changed = 0;
                ImeFieldRedraw = 1;
                IMEdrawFields();
                markedWhenDrawn = cell->changed;
                cell->changed = 0;
              }
              if (f == 4) markedWhenIdle = cell->changed;
            });
  EXPECT_EQ(markedWhenDrawn, 1);
  EXPECT_EQ(markedWhenIdle, 0);
}

// 0x91 while a composition shows: the newly active field takes the
// composition, and the old one is redrawn with its committed text only.
TEST(ImeFieldDraw, SwitchingTheActiveFieldWhileComposing) {
  constexpr uint32_t Composed = 0xFF0000, Back = 0xFF00FF00u;
  HOSTfontsUsePrivate({"IPAGothic"});
  std::vector<uint32_t> before[2], after[2];
  runFields(twoFields +
                ":loop\nIf2 @395 == 1\n  IMMCtrl -1, 0x91, 1\n  @395 = 2\nEndIf\n"
                "IMMCtrl -1, 0x92, 0x10\nWait 1\nJump \"loop\"\n",
            6, [&](int f) {
              if (f == 0) {
                TextSmoothOff = 1;
                TextPalettes[0][1] = 0xFFFFFF;
                TextPalettes[0][3] = Composed;
              }
              if (f == 1) {
                HostTextEvent ev;
                ev.utf8 = "\xE3\x81\x8B\xE3\x81\xAA";  // かな
                ev.cursor = 2;
                TESTevents().scriptText(0, ev);
                SYSdispatchMessages();
              }
              if (f == 2) {
                for (int k = 0; k < 2; ++k) before[k] = TESTpixels(FieldSurface + k);
                RegisterFile[395] = 1;
              }
              if (f == 4)
                for (int k = 0; k < 2; ++k) after[k] = TESTpixels(FieldSurface + k);
            });
  HOSTfontsUseSystem();
  auto count = [](const std::vector<uint32_t>& px, bool composed) {
    int n = 0;
    for (uint32_t p : px) n += p != Back && ((p & 0xFFFFFF) == Composed) == composed;
    return n;
  };
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(before[k].size(), 200u * 64u);
    ASSERT_EQ(after[k].size(), 200u * 64u);
  }
  EXPECT_GT(count(before[0], true), 10);
  EXPECT_EQ(count(before[1], true), 0);
  EXPECT_EQ(count(after[0], true), 0);  // redrawn without the composition
  EXPECT_GT(count(after[0], false), 10);  // its committed text stays
  EXPECT_GT(count(after[1], true), 10);
  EXPECT_EQ(RegisterFile[395], 2);
}

TEST(ImeFieldSettings, APageRedisplayOnlyTakesTheArguments) {
  ScriptRunOptions o;
  o.afterStart = [] {
    startInput();
    PlayModeFlags |= 0x2;
    ReplayTask = MainTaskId;
  };
  const ScriptRunResult r = TESTrunScripts({{"_system.zjs", ":main\n@390 = 7\nIMMCtrl 390, 0x11, 1\nIMMCtrl 390, 0x10, 391\n"}}, o);
  ReplayTask = -1;
  PlayModeFlags = 0;
  IMEdetach();
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(390), 7);
  EXPECT_EQ(r.reg(391), 0);
  EXPECT_EQ(ImeSettings.wantEnable, 0);
}

}  // namespace
