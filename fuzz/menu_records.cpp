// The system windows' table and queue, the control menus' records and their
// pointer, generator and input words as scripts and saves could leave them
// (any words at all), then a few frames of the windows and the menus over
// small cells with input words from the input.
//
// The input is a list of records, each a tag byte and its bytes:
//   1 window-table words: offset (2 bytes), count (1), words
//   2 the queue: count word, 16 words
//   3 control-menu words: menu (1), offset (2), count (1), words
//   4 the frame's input: pressed, released, held, repeat A, repeat B, mouse
//     x, y, keyMouse, IME-independent mouse-button byte
//   5 the pointer and generators: mode, frozen, the motion (9 words), the
//     enable mask, 16 key words, 16 generators of 9 words
//   6 a queue or table operation: op (1), group (1), index (1), word
// New tables join as new tags.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/adventure/control_menu.h"
#include "game/adventure/cursor.h"
#include "game/adventure/excmd.h"
#include "game/adventure/menu_input.h"
#include "game/adventure/syscmd.h"
#include "platform/input/input.h"
#include "platform/input/message_keys.h"
#include "platform/movie/movie.h"
#include "scene/cells/composition.h"
#include "script/vm/cells.h"
#include "script/vm/flow.h"
#include "shared/calllog.h"
#include "shared/registers.h"
#include "support/app_fixture.h"
#include "support/scene_fixture.h"

namespace {

constexpr int Surface = 5, FirstCell = 1, LastCell = 8;

struct Reader {
  const uint8_t* p;
  size_t left;
  uint8_t byte() {
    if (left == 0) return 0;
    --left;
    return *p++;
  }
  uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
  int32_t word() { return static_cast<int32_t>(u16() | static_cast<uint32_t>(u16()) << 16); }
  void words(int32_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = word();
  }
};

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  TESTresetEngine();
  CALLsetRecording(false);
  TESTstartRunningEngine();
  TESTsolidSurface(Surface, 24, 16, 0xFF336699);
}

// Small cells the records may name, some of them drawn from the surface.
void makeCells() {
  for (int n = FirstCell; n <= LastCell; ++n) {
    CellRecord* c = TESTmakeCell(n, Surface, 10 * n, 8 * n);
    if (c && (n & 1)) c->srcSurface = 77;  // a surface that does not exist
  }
}

void cleanUp() {
  for (int n = 0; n < MainTaskId; ++n) CELLdelete(n);
  TESTresetMenus();
  MovieSuspendStack.depth = 0;
  CursorMode[2] = 0;
  CurHideState = 0;
  OverlaysOff = RedrawAllFlag = 0;
  ForcedJumpMask = 0;
  RegisterFile[10] = 0;
  ExitVoiceCode = 0;
  InputState.keyMouse = 0;
}

void readRecord(Reader& r) {
  switch (r.byte() % 7) {
    case 1: {
      const int at = r.u16() % (ExCmdGroupCount * ExCmdGroupWords);
      const int n = std::min<int>(r.byte(), ExCmdGroupCount * ExCmdGroupWords - at);
      r.words(&ExCmdTable[0][0] + at, static_cast<size_t>(n));
      break;
    }
    case 2:
      ExCmdQueue.count = r.word();
      r.words(ExCmdQueue.words, ExCmdQueueSize);
      break;
    case 3: {
      const int m = r.byte() % ControlMenuCount;
      const int at = r.u16() % ControlMenuWords;
      const int n = std::min<int>(r.byte(), ControlMenuWords - at);
      r.words(&ControlMenuTable[m][at], static_cast<size_t>(n));
      // Calls would look for script files: the call targets stay empty.
      std::memset(&ControlMenuTable[m][MenuCallFileWord], 0, 8 * 32);
      break;
    }
    case 4: {
      InputStateRec& s = InputState;
      s.buttonsPressed = static_cast<uint32_t>(r.word());
      s.buttonsReleased = static_cast<uint32_t>(r.word());
      s.buttonsHeld = static_cast<uint32_t>(r.word());
      s.buttonsRepeatA = static_cast<uint32_t>(r.word());
      s.buttonsRepeatB = static_cast<uint32_t>(r.word());
      s.mouseX = r.word();
      s.mouseY = r.word();
      s.keyMouse = r.word();
      s.heldKeys[0x110] = (r.byte() & 1) ? 0x80 : 0;
      break;
    }
    case 5: {
      MenuPointerMode = r.word();
      MenuInputFrozen = r.word();
      int32_t motion[9];
      r.words(motion, 9);
      std::memcpy(&MenuPointerMotion, motion, sizeof MenuPointerMotion);
      MenuGeneratorMask = static_cast<uint32_t>(r.word());
      for (uint32_t& k : MenuGeneratorKeys) k = static_cast<uint32_t>(r.word());
      for (MenuInputGenerator& g : MenuInputGenerators) {
        int32_t w[9];
        r.words(w, 9);
        std::memcpy(&g, w, sizeof g);
      }
      break;
    }
    case 6: {
      const int op = r.byte();
      const int group = static_cast<int8_t>(r.byte()), index = static_cast<int8_t>(r.byte());
      int32_t words[32];
      r.words(words, 1);
      std::fill(words + 1, words + 32, words[0]);
      SYSexCmd(op, group, index, words);
      break;
    }
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  setUp();
  makeCells();
  Reader r{data, size};
  const int frames = 1 + r.byte() % 4;
  for (int f = 0; f < frames; ++f) {
    // Each frame takes the records up to a tag of 0.
    for (int n = 0; n < 64 && r.left > 0; ++n) {
      if (r.p[0] == 0) {
        r.byte();
        break;
      }
      readRecord(r);
    }
    SYSupdateExCmd();
    MENUupdate();
  }
  cleanUp();
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  struct Writer {
    std::vector<uint8_t> b;
    void byte(int v) { b.push_back(static_cast<uint8_t>(v)); }
    void u16(int v) {
      byte(v & 0xFF);
      byte((v >> 8) & 0xFF);
    }
    void word(int64_t v) {
      const uint32_t u = static_cast<uint32_t>(v);
      for (int i = 0; i < 4; ++i) byte(static_cast<int>((u >> (8 * i)) & 0xFF));
    }
    void table(int offset, std::vector<int64_t> words) {
      byte(1);
      u16(offset);
      byte(static_cast<int>(words.size()));
      for (int64_t w : words) word(w);
    }
    void menu(int m, int offset, std::vector<int64_t> words) {
      byte(3);
      byte(m);
      u16(offset);
      byte(static_cast<int>(words.size()));
      for (int64_t w : words) word(w);
    }
    void input(uint32_t pressed, uint32_t released, uint32_t repeat, int x, int y) {
      byte(4);
      for (int64_t w : {int64_t{pressed}, int64_t{released}, int64_t{pressed}, int64_t{repeat}, int64_t{0}, int64_t{x},
                        int64_t{y}, int64_t{0}})
        word(w);
      byte(1);
    }
    void request(int32_t w) {
      byte(6);
      byte(19);
      byte(0xFF);
      byte(0xFF);
      word(w);
    }
  };
  // A window with two buttons over the cells, opened, hovered and confirmed.
  {
    Writer w;
    w.byte(3);
    const int g = 1 * 512;
    w.table(g, {int64_t{0x80F30000} | (1 << 12) | (1 << 13), 2, 0, 3, 0x100, 5, 0x1F1, 101, 0x100, 0});
    w.table(g + 32, {Surface, -1, 1, 0, 0, 24, 16, 0, 0, 100, 100, 5, 1});
    w.table(g + 64, {Surface, 3, 2, 0, 0, 12, 8, 0, 0, 0, 0, 6, 2});
    w.table(g + 96, {Surface, 4, 0, 12, 0, 12, 8, 0, 0});
    w.table(g + 128, {Surface, -1, 3, 0, 0, 12, 8, -12, 0, 0, 0, 6, 3});
    w.request(0x101);
    w.byte(0);
    w.input(0, 0, 1u << 1, 104, 104);
    w.byte(0);
    w.input(0, 1u << 4, 0, 104, 104);
    w.byte(0);
    out.push_back(w.b);
  }
  // Quit, snapshot and close-all requests behind a stop bit.
  {
    Writer w;
    w.byte(2);
    w.table(2 * 512, {int64_t{0x81000000}, 7, 9});
    w.table(2 * 512 + 32, {Surface, 2, 4, 0, 0, 800, 600, -5, -5, 900, -900, 0, 0});
    w.request(0x2FF);
    w.request(0x2F2);
    w.request(0x201);
    w.request(0x28F1);
    w.byte(0);
    w.byte(2);
    w.word(40);
    for (int i = 0; i < 16; ++i) w.word(0x100 * i + (i & 1));
    w.byte(0);
    out.push_back(w.b);
  }
  // A menu with hit-tested, hovered, keyed and animated items and a motion.
  {
    Writer w;
    w.byte(3);
    w.menu(0, 75, {(1 << 24) | (1 << 22) | (1 << 21) | 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2});
    const int item = MenuHeaderWords;
    w.menu(0, item, {0, 2});
    w.menu(0, item + 74, {int64_t{0xC3003F03}, 1, 1, 2, 3, 4});
    w.menu(0, item + 109, {3, Surface, -103, 0, 1, 0, 0, 0, 2, 5, -101, 0, 0, -1});
    w.menu(0, item + 367, {70, 0, 0, 0});
    w.menu(0, item + 371 + 4 * 4, {0x1100FF12, 0x21, 3, 0, 0x13000001, 0, 0, 0});
    w.menu(0, item + MenuItemWords, {1, 99});
    w.menu(0, item + MenuItemWords + 74, {int64_t{0x49000003}, 0});
    w.menu(0, item + MenuItemWords + 109, {5});
    w.byte(5);
    w.word(1);
    w.word(1);
    for (int64_t v : {int64_t{0x10}, int64_t{0}, int64_t{0}, int64_t{300}, int64_t{400}, int64_t{0}, int64_t{-3},
                      int64_t{0}, int64_t{0}})
      w.word(v);
    w.word(0x1F);
    for (int k = 0; k < 16; ++k) w.word(1 << (k % 8));
    for (int k = 0; k < 16; ++k)
      for (int64_t v : {int64_t{0}, int64_t{k}, int64_t{9}, int64_t{1}, int64_t{1}, int64_t{2}, int64_t{0},
                        int64_t{-1}, int64_t{3}})
        w.word(v);
    w.input(1u << 4, 0, 0, 30, 24);
    w.byte(0);
    w.byte(0);
    out.push_back(w.b);
  }
}
