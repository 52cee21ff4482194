// The cell menus and cell buttons over records and words as saves and
// scripts bring them: the in-game menu's record straight from the input, the
// list and button commands with any arguments, then frames of Menu, SMenu
// and MWBTUpdate with fuzzed input words over a few small cells. ASan
// watches every read of the records, the cells and the surfaces.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "command_input.h"
#include "game/adventure/cell_buttons.h"
#include "game/adventure/cell_menu.h"
#include "platform/display/surfaces.h"
#include "platform/input/input.h"
#include "platform/input/message_keys.h"
#include "shared/registers.h"

namespace {

constexpr int CellSpan = 8;      // cells 0-7 are the menus' and buttons' cells
constexpr int SurfaceSpan = 4;   // surfaces 1-3 are small pictures; 0 is empty
constexpr int MaxOps = 96;

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int s = 1; s < SurfaceSpan; ++s) {
    SURFmake(s, 8 * s, 6, 0);
    SurfRec* r = SURFget(s);
    uint8_t* p = DXGLlock(s, 1);
    // Blues of every region code, opaque and clear pixels.
    for (int y = 0; y < r->height; ++y)
      for (int x = 0; x < r->width; ++x) {
        const uint32_t v = static_cast<uint32_t>((x * 37 + y * 11 + s) * 4) & 0xFFu;
        const uint32_t px = ((x + y) & 1 ? 0xFF000000u : 0u) | v;
        std::memcpy(p + y * r->pitch + x * 4, &px, 4);
      }
    DXGLlock(s, 0);
  }
  CellTile tiles[9] = {};
  for (int k = 0; k < 8; ++k) tiles[k] = {k, k % 3, 1 + k % 4, 1 + k % 5, k - 2, 1};
  DXGLsetCellRects(3, tiles, 1);
}

void placeCell(int cell, FuzzInput& in) {
  CellRecord* c = CELLcreate(cell);
  if (!c) return;
  const int32_t a = in.word(), b = in.word();
  c->srcSurface = (a & 0xFF) % (SurfaceSpan + 1);  // 4 is no picture
  c->x = (a >> 8) % 40;
  c->y = (a >> 16) % 40;
  c->srcX = b % 30;
  c->srcY = (b >> 8) % 10;
  c->srcW = (b >> 16) % 30;
  c->srcH = (b >> 24) % 30;
  c->anchorX = (a >> 24) % 8;
  c->work[0] = (b >> 4) % 12;
  c->work[1] = (b >> 12) % 8;
  c->drawFlags = static_cast<uint32_t>(a) & 2u;
  c->colourKey = (a & 0x100) ? 0xFFFFFFu : 0u;
  c->shown = a & 1;
}

// A cell number: mostly one of the small cells, sometimes any word.
int32_t cellWord(FuzzInput& in) {
  const uint8_t b = in.byte();
  return (b & 0x80) ? in.word() : b % (CellSpan + 1);
}

void command(FuzzInput& in) {
  const bool sys = in.byte() & 1;
  switch (in.byte() % 8) {
    case 0: FUZZrunCommand(sys ? EXESMenuInit : EXEMenuInit, {}); break;
    case 1: FUZZrunCommand(sys ? EXESetSMenu : EXESetMenu, {in.word() % 40, cellWord(in), in.word()}); break;
    case 2: FUZZrunCommand(sys ? EXESMenuCSet : EXEMenuCSet, {cellWord(in)}); break;
    case 3: FUZZrunCommand(sys ? EXESMenuCReset : EXEMenuCReset, {cellWord(in)}); break;
    case 4: FUZZrunCommand(sys ? EXESMenuStsGet : EXEMenuStsGet, {in.word() % 40, in.word()}); break;
    case 5: FUZZrunCommand(sys ? EXESMenuStsSet : EXEMenuStsSet, {in.word() % 40, in.word(), in.byte() % 4}); break;
    case 6: FUZZrunCommand(EXESetMenuRect, {in.word() % 60, in.word() % 60, in.word(), in.word()}); break;
    default: FUZZrunCommand(EXEMWBTSet, {in.word() % 40, cellWord(in), in.word() % 16, cellWord(in)}); break;
  }
}

void inputWords(FuzzInput& in) {
  InputStateRec& s = InputState;
  s.buttonsPressed = static_cast<uint32_t>(in.word());
  s.buttonsReleased = static_cast<uint32_t>(in.word());
  s.buttonsRepeatA = static_cast<uint32_t>(in.word());
  s.mousePressed = in.byte() & 1u;
  s.mouseReleased = in.byte() & 1u;
  s.mouseX = in.byte() % 50 - 2;
  s.mouseY = in.byte() % 50 - 2;
  const uint8_t h = in.byte();
  CurHideState = (h & 1) ? 0x01000000u : 0u;
  MsgHideState[0] = (h >> 1) & 1;
  MsgHideState[1] = (h >> 2) & 1;
  MsgHideState[2] = (h >> 3) & 1;
}

}  // namespace

// Input: the in-game menu's saved record, then operations, each an opcode
// byte and its data: 0 a command, 1 the input words, 2 a cell placed or
// removed, 3 a frame of Menu or SMenu, 4 an update of the buttons, 5 one of
// the button registers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(MenuStateRecord)) return 0;
  setUp();
  std::memcpy(&MenuState, data, sizeof MenuState);
  FuzzInput in{data + sizeof MenuState, data + size};
  for (int cell = 0; cell < CellSpan; ++cell) placeCell(cell, in);
  for (int ops = 0; in.more() && ops < MaxOps; ++ops) {
    switch (in.byte() % 6) {
      case 0: command(in); break;
      case 1: inputWords(in); break;
      case 2: {
        const int cell = in.byte() % CellSpan;
        if (in.byte() & 1) CELLdelete(cell);
        else placeCell(cell, in);
        break;
      }
      case 3: {
        const bool sys = in.byte() & 1;
        const int32_t n = in.word(), reg = in.word() % 5100, flags = in.word();
        const int32_t h1 = in.byte() % 7 - 2, h2 = in.byte() % 7 - 2;
        FUZZrunCommand(sys ? EXESMenu : EXEMenu, {n, reg, flags, h1, h2});
        break;
      }
      case 4:
        FUZZrunCommand(EXEMWBTUpdate, {in.word() % 40, in.word(), in.word(), in.word(), in.word(), in.word()});
        break;
      default: RegisterFile[90 + in.byte() % 9] = in.word(); break;
    }
    if (SMenuState.activeCount < 0 || SMenuState.activeCount > MenuActiveMax) std::abort();
    ExecStatus = 0;
  }
  for (int cell = 0; cell < CellSpan; ++cell) CELLdelete(cell);
  MENUresetCellMenus();
  REGclearAll();
  InputState = InputStateRec{};
  CurHideState = 0;
  std::memset(MsgHideState, 0, sizeof MsgHideState);
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  struct Seed {
    std::vector<uint8_t> bytes;
    void word(int32_t a) {
      for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(a) >> (8 * k)));
    }
    void byte(int b) { bytes.push_back(static_cast<uint8_t>(b)); }
  };
  // Cell k at (4k, 4k) on surface 1 + k % 3, 12 x 8 from (0, 0), shown.
  auto cells = [](Seed& s) {
    for (int k = 0; k < CellSpan; ++k) {
      s.word(static_cast<int32_t>((1 + k % 3) | ((4 * k) << 8) | ((4 * k) << 16)));
      s.word(static_cast<int32_t>((12 << 16) | (8 << 24)));
    }
  };
  auto input = [](Seed& s, uint32_t pressed, uint32_t released, uint32_t repeat, int x, int y, int hide) {
    s.byte(1);
    s.word(static_cast<int32_t>(pressed));
    s.word(static_cast<int32_t>(released));
    s.word(static_cast<int32_t>(repeat));
    s.byte(pressed & 0x10 ? 1 : 0);
    s.byte(released & 0x10 ? 1 : 0);
    s.byte(x + 2);
    s.byte(y + 2);
    s.byte(hide);
  };
  auto frame = [](Seed& s, bool sys, int32_t n, int32_t flags, int h1, int h2) {
    s.byte(3);
    s.byte(sys);
    s.word(n);
    s.word(200);
    s.word(flags);
    s.byte(h1 + 2);
    s.byte(h2 + 2);
  };
  auto setItem = [](Seed& s, bool sys, int item, int cell) {
    s.byte(0);
    s.byte(sys);
    s.byte(1);
    s.word(item);
    s.byte(cell);
    s.word(item + 1);
  };
  // A menu of three items picked with a click, then with the keys, both twins.
  for (bool sys : {false, true}) {
    Seed s;
    MenuStateRecord saved{};
    saved.activeCount = 2;
    saved.activeCells[0] = 6;
    saved.activeCells[1] = 7;
    saved.rect[2] = saved.rect[3] = 40;
    s.bytes.resize(sizeof saved);
    std::memcpy(s.bytes.data(), &saved, sizeof saved);
    cells(s);
    for (int i = 0; i < 3; ++i) setItem(s, sys, i, i);
    input(s, 0, 0, 0, 5, 5, 0);
    frame(s, sys, 3, 0xFF, 1, -1);
    input(s, 0x10, 0, 0, 5, 5, 0);
    frame(s, sys, 3, 0xFF, 1, -1);
    input(s, 0, 0x10, 0, 5, 5, 0);
    frame(s, sys, 3, 0xFF, 1, -1);
    input(s, 0, 0, 0x8, 9, 9, 2);
    frame(s, sys, 40, 0x80FF, -1, 2);
    input(s, 0, 0, 0x1, 9, 9, 4);
    frame(s, sys, 3, 0x8000, -1, 2);
    out.push_back(s.bytes);
  }
  // Buttons over a mask cell, with a saved record of wild words.
  Seed b;
  MenuStateRecord wild;
  std::memset(&wild, 0xA5, sizeof wild);
  b.bytes.resize(sizeof wild);
  std::memcpy(b.bytes.data(), &wild, sizeof wild);
  cells(b);
  for (int k = 0; k < 3; ++k) {
    b.byte(0);
    b.byte(0);
    b.byte(7);
    b.word(k);
    b.byte(4 + k % 2);
    b.word(k * 2);
    b.byte(1);
  }
  b.byte(5);
  b.byte(0);
  b.word(-1);
  for (int f = 0; f < 4; ++f) {
    input(b, 0, 0, 0, 4 + 3 * f, 4, 0);
    b.byte(4);
    for (int32_t w : {3, -1, -1, -1, -1, 0x40000}) b.word(w);
    frame(b, false, 32, 0xFF, 1, 2);
  }
  out.push_back(b.bytes);
}
