// The control menus' frame: pointer motions, synthetic input, the item
// reset, hit tests, hover, key slots, animation, hide and show, and the
// directional navigation of item event 0xFF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/adventure/control_menu.h"
#include "game/adventure/menu_input.h"
#include "game/adventure/syscmd.h"
#include "platform/display/surfaces.h"
#include "platform/host/main_window.h"
#include "platform/input/ime.h"
#include "platform/input/input.h"
#include "platform/input/input_codes.h"
#include "script/vm/cells.h"
#include "shared/calllog.h"
#include "shared/registers.h"
#include "support/scene_fixture.h"
#include "system_sounds_fixture.h"

namespace {

constexpr uint32_t Defined = 1, Interactive = 2, StatesOn = 1u << 24;
constexpr uint32_t Live = Defined | Interactive | StatesOn;

int32_t* header(int m) { return MENUheader(m); }
int32_t* item(int m, int i) { return MENUitem(m, i); }
uint32_t state(int m, int i) { return static_cast<uint32_t>(item(m, i)[ItemStateWord]); }

void defineMenu(int m, uint32_t flags = Live, int32_t cell = 0) {
  std::fill(header(m), header(m) + ControlMenuWords, 0);
  header(m)[0] = m;
  header(m)[MenuFlagsWord] = static_cast<int32_t>(flags);
  header(m)[MenuCellWord] = cell;
}
void defineItem(int m, int i, int32_t kind, uint32_t flags, int32_t cell) {
  int32_t* it = item(m, i);
  std::fill(it, it + MenuItemWords, 0);
  it[0] = i;
  it[ItemKindWord] = kind;
  it[ItemFlagsWord] = static_cast<int32_t>(flags | Defined);
  it[ItemCellWord] = cell;
}

// A 40 x 20 cell of one colour at (x, y) (surface = cell number).
void solidCell(int cell, int x, int y, uint32_t colour) {
  TESTsolidSurface(cell, 40, 20, colour);
  TESTmakeCell(cell, cell, x, y);
}

void mouse(int x, int y) {
  InputState.mouseX = x;
  InputState.mouseY = y;
}

using MenuUpdateTest = SystemSoundsTest;

TEST_F(MenuUpdateTest, PointerMotionsStepToTheirTargets) {
  struct Case {
    const char* what;
    int32_t kind, steps, tx, ty;
    std::vector<std::pair<int, int>> path;  // the pointer after each frame
    int doneAfter;                          // frames until the motion is done
  };
  const Case cases[] = {
      {"linear in four steps", 1, 4, 100, 0, {{25, 0}, {50, 0}, {75, 0}, {100, 0}, {100, 0}}, 5},
      {"constant speed", 0x10, 10, 15, 20, {{6, 8}, {12, 16}, {15, 20}}, 3},
      {"sine ease-out ends on target", 2, 4, 80, 40, {{30, 15}, {56, 28}, {73, 36}, {80, 40}, {80, 40}}, 5},
      {"cosine ease-in-out ends on target", 4, 4, 80, 40, {{11, 5}, {40, 20}, {68, 34}, {80, 40}, {80, 40}}, 5},
      {"no steps: at once", 1, 0, 33, 44, {{33, 44}}, 1},
      {"negative speed: at once", 0x10, -5, 33, 44, {{33, 44}}, 1},
      {"distance 0", 0x10, 7, 0, 0, {{0, 0}}, 1},
  };
  for (const Case& c : cases) {
    mouse(0, 0);
    MenuPointerMode = 1;
    MenuPointerMotion = {c.kind, 0, 0, c.tx, c.ty, 0, c.steps, 0, 0};
    for (size_t f = 0; f < c.path.size(); ++f) {
      MENUupdate();
      EXPECT_EQ(InputState.mouseX, c.path[f].first) << c.what << " frame " << f + 1;
      EXPECT_EQ(InputState.mouseY, c.path[f].second) << c.what << " frame " << f + 1;
      const uint32_t m = static_cast<uint32_t>(MenuPointerMotion.motion);
      EXPECT_EQ((m >> 16) == (m & 0xFFFF), static_cast<int>(f) + 1 >= c.doneAfter) << c.what << " frame " << f + 1;
    }
    EXPECT_EQ(static_cast<uint32_t>(InputState.keyMouse) >> 31, 1u) << c.what;
  }
  // A pointer moved by anyone else is put back, through the warp.
  mouse(300, 300);
  CALLentries().clear();
  MENUupdate();
  EXPECT_EQ(InputState.mouseX, 0);
  EXPECT_EQ(TESTcallsMatching({"INPwarpCursor"}), std::vector<std::string>{"INPwarpCursor(0,0)"});
  MenuPointerMode = 0;
  InputState.keyMouse = 3 | static_cast<int32_t>(0x80000000u);
  MENUupdate();
  EXPECT_EQ(InputState.keyMouse, 3);
}

TEST_F(MenuUpdateTest, GeneratorPresetMakesOneKeyStroke) {
  const int32_t d[6] = {5, 3, 0, 0, 0, 0};
  MENUsetGenerators(0x1F, -1, 0x10, 2, d);
  MenuInputFrozen = 1;
  InputState.buttonsPressed = 0xFF;  // real input does not reach the menus
  std::string pressed, released, held;
  for (int f = 1; f <= 10; ++f) {
    MENUupdate();
    pressed += MenuInputState[0] == 0x10 ? '1' : MenuInputState[0] == 0 ? '.' : '?';
    released += MenuInputState[1] == 0x10 ? '1' : MenuInputState[1] == 0 ? '.' : '?';
    held += MenuInputState[2] == 0x10 ? '1' : MenuInputState[2] == 0 ? '.' : '?';
  }
  EXPECT_EQ(pressed, "....1.....");
  EXPECT_EQ(held, "....111...");
  EXPECT_EQ(released, ".......1..");
  EXPECT_EQ(MenuGeneratorMask & 0x70000u, 0x70000u);  // the three strokes are done
  // Unfrozen, the menus see the real words and the generators stand still.
  MENUsetGenerators(0x1, 0, 0x20, 4, d);
  MenuInputFrozen = 0;
  MENUupdate();
  MENUupdate();
  EXPECT_EQ(MenuInputState[0], 0xFFu);
  EXPECT_EQ(MenuInputGenerators[0].timer, 0);
  EXPECT_EQ(MenuInputGenerators[0].step, 0);
}

TEST_F(MenuUpdateTest, ItemResetHitValuesAndTheHitChain) {
  defineMenu(0);
  // Items 0 and 1 over the same place; 0 cuts the chain when hit.
  solidCell(10, 100, 100, 0xFF445566);
  solidCell(11, 100, 100, 0xFF778899);
  solidCell(12, 200, 100, 0xFF010203);
  defineItem(0, 0, 2, Interactive | (7u << 8) | (1u << 13), 10);
  defineItem(0, 1, 2, Interactive | (1u << 8), 11);
  item(0, 1)[ItemKeySlotWord] = static_cast<int32_t>((1u << 24) | 0xF3);  // key 0 sets register 300 to 1
  item(0, 1)[ItemKeySlotWord + 1] = 300;
  item(0, 1)[ItemKeySlotWord + 2] = 1;
  RegisterFile[300] = 0;
  InputState.buttonsPressed = 1;
  defineItem(0, 2, 204, Interactive | (1u << 11), 12);  // hit-tested, never hovered
  defineItem(0, 3, 3, Interactive | (1u << 12), 12);    // a miss counts
  item(0, 0)[ItemStateWord] = static_cast<int32_t>(0xFu | (3u << 8) | MenuHidden | (3u << 24) | ItemHovered);
  for (int w = 85; w <= 88; ++w) item(0, 0)[w] = w;
  mouse(110, 105);
  MENUupdate();
  // Bits 2 and 22 survive the reset; the last frame's values moved to 89-92.
  EXPECT_EQ(state(0, 0) & ~((3u << 24) | ItemHovered), 0x4u | MenuHidden);
  EXPECT_EQ(std::vector<int32_t>(item(0, 0) + 89, item(0, 0) + 93), (std::vector<int32_t>{85, 86, 87, 88}));
  EXPECT_EQ(std::vector<int32_t>(item(0, 0) + 85, item(0, 0) + 89),
            (std::vector<int32_t>{0x66, 0x55, 0x44, 0x445566}));
  EXPECT_EQ(item(0, 1)[ItemHitWord], 0);  // not tested behind the chain
  EXPECT_EQ(item(0, 1)[85], -1);
  EXPECT_EQ(state(0, 1) & ItemHovered, 0u);
  EXPECT_EQ(RegisterFile[300], 1);  // its key slots still fire
  EXPECT_EQ(item(0, 2)[ItemHitWord], 0);
  mouse(215, 107);
  MENUupdate();
  EXPECT_EQ(item(0, 1)[ItemHitWord], 0);
  EXPECT_EQ(item(0, 2)[ItemHitWord], 0x010203);
  EXPECT_EQ(item(0, 2)[85], 15);  // relative to the cell
  EXPECT_EQ(item(0, 2)[86], 7);
  EXPECT_EQ(state(0, 2) & ItemHovered, 0u);
  EXPECT_EQ(state(0, 2) >> 24 & 3, 0u);
  EXPECT_EQ(item(0, 0)[ItemHitWord], 0);
  EXPECT_EQ(item(0, 3)[ItemHitWord], 0x010203);
  mouse(500, 500);
  MENUupdate();
  EXPECT_EQ(item(0, 3)[ItemHitWord], 0x7F000000);
}

TEST_F(MenuUpdateTest, HoverSourcesPartnersCopiesAndDisplayStates) {
  defineMenu(0);
  solidCell(10, 100, 100, 0xFF000011);  // under the mouse
  solidCell(11, 300, 100, 0xFF000022);
  defineItem(0, 0, 2, Interactive | StatesOn | (1u << 18) | (1u << 25), 10);
  item(0, 0)[76] = 7;
  item(0, 0)[83] = 8;
  defineItem(0, 1, 101, Interactive | StatesOn | (1u << 27), 11);  // hovered and shown by 0
  item(0, 1)[ItemLinkWord] = 0;
  defineItem(0, 2, 2, Interactive | StatesOn | (1u << 30), 11);    // gives its mark to 3
  item(0, 2)[ItemLinkWord] = 3;
  defineItem(0, 3, 2, Interactive | StatesOn | (1u << 26), 11);
  defineItem(0, 4, 99, Interactive | StatesOn, 11);                 // not hit; copies 0
  defineItem(0, 5, 2, Interactive | StatesOn | (1u << 30), 10);     // hovered, marks 6
  item(0, 5)[ItemLinkWord] = 6;
  defineItem(0, 6, 2, Interactive | StatesOn, 11);
  defineItem(0, 7, 2, Interactive, 10);                              // display states off
  mouse(110, 105);
  sounds();
  MENUupdate();
  EXPECT_EQ(sounds(), "m");
  struct Want {
    int item;
    bool hovered;
    uint32_t display;
  };
  for (const Want& w : {Want{0, true, 2}, Want{1, true, 2}, Want{2, false, 1}, Want{3, false, 3}, Want{4, false, 1},
                        Want{5, true, 1}, Want{6, true, 1}, Want{7, true, 0}})
  {
    EXPECT_EQ((state(0, w.item) & ItemHovered) != 0, w.hovered) << w.item;
    EXPECT_EQ(state(0, w.item) >> 24 & 3, w.display) << w.item;
  }
  EXPECT_EQ(item(0, 4)[76], 7);
  EXPECT_EQ(item(0, 4)[83], 8);
  EXPECT_EQ(item(0, 4)[88], 0x11);
  MENUupdate();
  EXPECT_EQ(sounds(), "");  // still hovered: no second sound
  // A menu with display states off shows nothing hovered in its states.
  header(0)[MenuFlagsWord] |= static_cast<int32_t>(1u << 28);
  MENUupdate();
  EXPECT_EQ(state(0, 0) >> 24 & 3, 0u);
}

TEST_F(MenuUpdateTest, KeySlotsFireByTheirRules) {
  // Slot 4 of items 0 and 1 counts register 300 up on a pressed confirm.
  constexpr uint32_t Pressed = 1u << 24, HoverOnly = 1u << 16;
  struct Case {
    const char* what;
    uint32_t trigger0, trigger1;
    bool hover0, ime, mouseHeld;
    int32_t fires;
  };
  const Case cases[] = {
      {"both fire", Pressed, Pressed, false, false, false, 2},
      {"not when the key already fired in the menu", Pressed, Pressed | (1u << 20), false, false, false, 1},
      {"not when any key fired in the menu", Pressed, Pressed | (1u << 21), false, false, false, 1},
      {"only while hovered, not hovered", Pressed | HoverOnly, Pressed, false, false, false, 1},
      {"only while hovered, hovered", Pressed | HoverOnly, Pressed, true, false, false, 2},
      {"no key word chosen", 0, Pressed, false, false, false, 1},
      {"input method open", Pressed, Pressed, false, true, false, 0},
      {"input method open with a mouse button held", Pressed, Pressed, false, true, true, 2},
  };
  IMEattach(MainWindow);
  for (const Case& c : cases) {
    defineMenu(0);
    solidCell(10, 100, 100, 0xFF000011);
    for (int i = 0; i < 2; ++i) {
      defineItem(0, i, 2, Interactive, 10);
      int32_t* slot = item(0, i) + ItemKeySlotWord + 4 * 4;
      slot[0] = static_cast<int32_t>((i == 0 ? c.trigger0 : c.trigger1) | 0xF2);
      slot[1] = 300;
      slot[2] = 99;
    }
    mouse(c.hover0 ? 110 : 500, 105);
    RegisterFile[300] = 0;
    InputState.buttonsPressed = 1u << 4;
    InputState.heldKeys[INP_MOUSE_LEFT] = c.mouseHeld ? 0x80 : 0;
    IMEsetOpen(c.ime ? 1 : 0);
    ASSERT_EQ(IMEisOpen(), c.ime ? 1 : 0) << c.what;
    MENUupdate();
    EXPECT_EQ(RegisterFile[300], c.fires) << c.what;
  }
  IMEsetOpen(0);
  IMEdetach();
  InputState.heldKeys[INP_MOUSE_LEFT] = 0;
  // One slot raising two events, the second taking the parameters after the
  // first's; each of bits 22 and 23 stops a second slot of the same item.
  struct Pair {
    uint32_t second;  // trigger bits of slot 5 (slot 4 fires first)
    int32_t reg301;
  };
  for (const Pair& p : {Pair{0, 1}, Pair{1u << 22, 1}, Pair{1u << 23, 0}}) {
    defineMenu(0);
    defineItem(0, 0, 2, Interactive, 10);
    int32_t* s4 = item(0, 0) + ItemKeySlotWord + 4 * 4;
    s4[0] = static_cast<int32_t>(Pressed | 0xF3F2);  // 300 up to 99, then 301 := the missing 0
    s4[1] = 300;
    s4[2] = 99;
    s4[3] = 301;
    int32_t* s5 = item(0, 0) + ItemKeySlotWord + 4 * 5;
    s5[0] = static_cast<int32_t>(Pressed | p.second | 0xF2);
    s5[1] = 301;
    s5[2] = 99;
    RegisterFile[300] = RegisterFile[301] = 0;
    InputState.buttonsPressed = (1u << 4) | (1u << 5);
    MENUupdate();
    EXPECT_EQ(RegisterFile[300], 1) << p.second;
    EXPECT_EQ(RegisterFile[301], p.reg301) << p.second;
  }
}

TEST_F(MenuUpdateTest, AnimationVariantsDurationsStepsAndTiles) {
  defineMenu(0);
  TESTsolidSurface(20, 64, 16, 0xFF112233);
  const CellTile tiles[] = {{0, 0, 16, 16, 1, 1}, {16, 0, 16, 16, 2, 2}, {32, 0, 16, 16, 3, 3}, {0, 0, 0, 0, 0, 0}};
  DXGLsetCellRects(20, tiles, 1);
  solidCell(10, 500, 500, 0xFF000011);
  defineItem(0, 0, 2, StatesOn, 10);  // not interactive: never hovered, display state 1
  item(0, 0)[ItemTileSurfaceWord] = 20;
  // Variant 2 (state 1, not hovered): entries 16-21.
  const int32_t frames[][4] = {{0, 0, 2, 0},   {1, 0, 1, 1},    {99, 0, 9, 0},  {-103, 0, 1, 0},
                               {-102, 0, 1, 0}, {-101, 0, 1, 0}, {-5, 0, 1, 0}, {2, 0, 0, 0}};
  for (int e = 0; e < 8; ++e) std::copy(frames[e], frames[e] + 4, item(0, 0) + ItemAnimWord + 4 * (16 + e));
  struct Step {
    int32_t frame;  // word 367 after the update
    int32_t srcX, shown, surface;
  };
  // Entry 0 lasts 2 frames, entry 1 one and skips entry 2; -103 shows with
  // the surface as it was, -102 sets the surface, -101 shows; -5 hides; a
  // duration of 0 starts over.
  const Step steps[] = {{0, 0, 1, 20},  {1, 16, 1, 20}, {3, 16, 1, 10}, {4, 16, 1, 20},
                        {5, 16, 1, 10}, {6, 16, 0, 10}, {7, 32, 1, 20}, {0, 0, 1, 20}};
  CellRecord* c = CELLget(10);
  for (const Step& s : steps) {
    c->srcSurface = 10;
    MENUupdate();
    EXPECT_EQ(item(0, 0)[ItemFrameWord], s.frame) << s.frame;
    EXPECT_EQ(c->srcX, s.srcX) << s.frame;
    EXPECT_EQ(c->shown, s.shown) << s.frame;
    EXPECT_EQ(c->srcSurface, s.surface) << s.frame;
  }
  // A frame outside the 64 entries starts over; the script's frame with bit 31.
  item(0, 0)[ItemFrameWord] = 1000;
  item(0, 0)[ItemTimerWord] = 0;
  MENUupdate();
  EXPECT_EQ(item(0, 0)[ItemFrameWord], 0);
  item(0, 0)[ItemFlagsWord] |= static_cast<int32_t>(1u << 31);
  item(0, 0)[ItemFrameWord] = 1;
  for (int i = 0; i < 3; ++i) MENUupdate();
  EXPECT_EQ(item(0, 0)[ItemFrameWord], 1);
  EXPECT_EQ(c->srcX, 16);
  // A hovered variant: interactive, under the mouse, entries 24-31.
  item(0, 0)[ItemFlagsWord] = static_cast<int32_t>(Defined | Interactive | StatesOn);
  item(0, 0)[ItemAnimWord + 4 * 24] = 2;
  item(0, 0)[ItemAnimWord + 4 * 24 + 2] = 5;
  item(0, 0)[ItemFrameWord] = 0;
  mouse(510, 505);
  MENUupdate();
  EXPECT_EQ(c->srcX, 32);
  // Menu states off hide the cell, marking it changed.
  header(0)[MenuFlagsWord] &= ~static_cast<int32_t>(StatesOn);
  c->changed = 0;
  MENUupdate();
  EXPECT_EQ(c->shown, 0);
  EXPECT_EQ(c->changed, 1);
}

TEST_F(MenuUpdateTest, HideShowAndTheShowStack) {
  defineMenu(0, Live, 50);
  solidCell(50, 0, 0, 0xFF000001);
  solidCell(51, 0, 0, 0xFF000002);
  solidCell(52, 0, 0, 0xFF000003);
  defineItem(0, 0, 7, 0, 51);        // an unknown kind: never animated
  defineItem(0, 1, 2, StatesOn, 52); // animated: tile -103 shows it
  item(0, 1)[ItemAnimWord + 4 * 16] = -103;
  item(0, 1)[ItemAnimWord + 4 * 16 + 2] = 1;
  item(0, 1)[ItemAnimWord + 4 * 16 + 3] = -1;  // stays on its frame
  CELLget(51)->shown = 0;
  header(0)[MenuFlagsWord] |= static_cast<int32_t>(1u << 22);  // hide
  MENUupdate();
  EXPECT_EQ(static_cast<uint32_t>(header(0)[MenuStateWord]) & MenuHidden, MenuHidden);
  EXPECT_EQ(CELLget(50)->shown, -1);
  EXPECT_EQ(CELLget(51)->shown, -1);
  EXPECT_EQ(CELLget(51)->showDepth, 1);
  EXPECT_EQ(CELLget(51)->showStack[0], 0);
  EXPECT_EQ(CELLget(52)->shown, 0);  // the animation hides a hidden item
  // A script shows the hidden item's cell: the value waits on the stack.
  CELLget(51)->shown = 1;
  MENUupdate();
  EXPECT_EQ(CELLget(51)->shown, -1);
  EXPECT_EQ(CELLget(51)->showStack[0], 1);
  // Shown again: each cell takes its stacked value.
  header(0)[MenuFlagsWord] |= static_cast<int32_t>((1u << 21) | (1u << 22));
  MENUupdate();
  EXPECT_EQ(CELLget(50)->shown, 1);
  EXPECT_EQ(CELLget(51)->shown, 1);
  EXPECT_EQ(CELLget(51)->showDepth, 0);
  EXPECT_EQ(CELLget(52)->shown, 1);
  EXPECT_EQ(static_cast<uint32_t>(header(0)[MenuStateWord]) & MenuHidden, 0u);
  EXPECT_EQ(state(0, 0) & MenuHidden, 0u);
  // A frozen menu keeps its requests and its cells but resets its items.
  header(0)[MenuFlagsWord] |= static_cast<int32_t>((1u << 8) | (1u << 22));
  item(0, 0)[88] = 5;
  MENUupdate();
  EXPECT_EQ(CELLget(51)->shown, 1);
  EXPECT_NE(static_cast<uint32_t>(header(0)[MenuFlagsWord]) & (1u << 22), 0u);
  EXPECT_EQ(item(0, 0)[88], 0);
  EXPECT_EQ(item(0, 0)[92], 5);
}

TEST_F(MenuUpdateTest, ItemEventsByCode) {
  struct Case {
    const char* what;
    int32_t event;
    std::vector<int32_t> params;
    int32_t result, used;
    int word;            // the item word that changes, 0 none
    int32_t before, after;
    uint32_t stateBits;  // state bits raised
    const char* sound;
  };
  const Case cases[] = {
      {"confirm", 1, {}, 1, 0, 0, 0, 0, 1, "o"},
      {"cancel", 2, {}, 1, 0, 0, 0, 0, 2, "c"},
      {"nothing, known", 0x0F, {}, 1, 0, 0, 0, 0, 0, ""},
      {"channel 1 down", 0x11, {3}, 1, 1, 85, 5, 4, 4, ""},
      {"channel 1 down at the limit", 0x11, {5}, 1, 1, 85, 5, 5, 0, ""},
      {"channel 1 up at the limit", 0x12, {10}, 1, 1, 85, 10, 10, 0, ""},
      {"channel 4 up", 0x42, {10}, 1, 1, 88, 3, 4, 4, ""},
      {"second set, channel 1 down", 0x13, {0}, 1, 1, 80, 2, 1, 8, ""},
      {"second set, channel 4 up", 0x44, {9}, 1, 1, 83, 2, 3, 8, ""},
      {"only the low byte counts", 0x1244, {9}, 1, 1, 83, 2, 3, 8, ""},
      {"channel 5: unknown", 0x51, {9}, 0, 0, 0, 0, 0, 0, ""},
      {"unknown", 0x77, {9}, 0, 0, 0, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    defineMenu(0);
    defineItem(0, 0, 2, (1u << 16) | (1u << 17), 0);
    if (c.word) item(0, 0)[c.word] = c.before;
    sounds();
    int used = 0;
    EXPECT_EQ(MENUitemEvent(0, 0, c.event, c.params.data(), static_cast<int>(c.params.size()), &used), c.result)
        << c.what;
    EXPECT_EQ(used, c.used) << c.what;
    if (c.word) {
      EXPECT_EQ(item(0, 0)[c.word], c.after) << c.what;
    }
    EXPECT_EQ(state(0, 0), c.stateBits) << c.what;
    EXPECT_EQ(sounds(), c.sound) << c.what;
  }
  // Registers: down while above, up while below, set; outside the file nothing.
  struct Reg {
    int32_t event, start, limit, after;
  };
  for (const Reg& g : {Reg{0xF1, 5, 3, 4}, Reg{0xF1, 3, 3, 3}, Reg{0xF2, 5, 9, 6}, Reg{0xF2, 9, 9, 9}, Reg{0xF3, 5, -8, -8}}) {
    RegisterFile[300] = g.start;
    const int32_t p[2] = {300, g.limit};
    int used = 0;
    EXPECT_EQ(MENUitemEvent(0, 0, g.event, p, 2, &used), 1);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(RegisterFile[300], g.after) << g.event << " " << g.start;
    const int32_t outside[2] = {5000, 1};
    EXPECT_EQ(MENUitemEvent(0, 0, g.event, outside, 2, &used), 1);
  }
  // The sound switches of a linked source.
  defineItem(0, 1, 2, 1u << 27, 0);
  item(0, 1)[ItemLinkWord] = 0;
  defineItem(0, 2, 2, (1u << 27) | (1u << 16), 0);
  item(0, 2)[ItemLinkWord] = 3;
  int used = 0;
  MENUitemEvent(0, 1, 1, nullptr, 0, &used);
  EXPECT_EQ(sounds(), "o");
  MENUitemEvent(0, 2, 1, nullptr, 0, &used);
  EXPECT_EQ(sounds(), "");
  EXPECT_EQ(MENUitemEvent(0, 64, 1, nullptr, 0, &used), 0);
  EXPECT_EQ(MENUitemEvent(64, 0, 1, nullptr, 0, &used), 0);
}

TEST_F(MenuUpdateTest, NavigationMovesToTheNextCandidate) {
  // Items on a grid: group, x (77), y (78); cells at (100 x, 100 y), 40 x 20.
  struct Place {
    int item, group, x, y;
  };
  const Place places[] = {{0, 1, 1, 1}, {1, 1, 2, 1}, {2, 1, 3, 1}, {3, 1, 1, 2}, {4, 2, 1, 1}, {5, 2, 2, 3}, {6, 3, 0, 0}};
  auto setUp = [&] {
    defineMenu(0);
    for (const Place& p : places) {
      solidCell(20 + p.item, 100 * p.x, 100 * p.y, 0xFF000001);
      defineItem(0, p.item, 2, Interactive | StatesOn, 20 + p.item);
      item(0, p.item)[76] = p.group;
      item(0, p.item)[77] = p.x;
      item(0, p.item)[78] = p.y;
    }
  };
  // The centre of item i's cell.
  auto at = [](int i) {
    const int x = 100 * (i == 6 ? 0 : i == 3 || i == 4 ? 1 : i == 1 || i == 5 ? 2 : i == 2 ? 3 : 1) + 20;
    const int y = 100 * (i == 6 ? 0 : i == 3 ? 2 : i == 5 ? 3 : 1) + 10;
    return "INPwarpCursor(" + std::to_string(x) + "," + std::to_string(y) + ")";
  };
  struct Case {
    const char* what;
    int from;
    uint32_t p;
    std::string to;  // "" for no move
    void (*change)();
  };
  const Case cases[] = {
      {"axis 1 within the group", 0, 0x01, at(1), nullptr},
      {"axis 1 negated", 2, 0x11, at(1), nullptr},
      {"axis 1 from the largest: none", 2, 0x01, "", nullptr},
      {"axis 1 wraps to the smallest of the group", 2, 0x21, at(0), nullptr},
      {"axis 2 within the group", 0, 0x02, at(3), nullptr},
      {"a zero byte ends the parameter", 0, 0x0100, "", nullptr},
      {"axis 0 with wrap: the next key of any group", 2, 0x20, at(3), nullptr},
      {"axis 0 negated from the largest", 6, 0x10, at(5), nullptr},
      {"axis 8: one per other group", 0, 0x08, at(4), nullptr},
      {"axis 6: group then x", 3, 0x06, at(1), nullptr},
      {"axis 7: group then y", 0, 0x07, at(3), nullptr},
      {"axis 4: x then y", 0, 0x04, at(3), nullptr},
      {"axis 5: y then x", 3, 0x15, at(2), nullptr},
      {"axes 9-15 do nothing", 0, 0x09, "", nullptr},
      {"the second byte wins", 0, 0x0201, at(3), nullptr},
      {"a disabled candidate is skipped", 0, 0x01, at(2), [] { item(0, 1)[ItemFlagsWord] |= 1 << 5; }},
      {"so is one without display states", 0, 0x01, at(2), [] { item(0, 1)[ItemFlagsWord] &= ~(1 << 24); }},
      {"or with states off", 0, 0x01, at(2), [] { item(0, 1)[ItemFlagsWord] |= 1 << 28; }},
      {"or of kind 99", 0, 0x01, at(2), [] { item(0, 1)[ItemKindWord] = 99; }},
      {"or without a cell", 0, 0x01, at(2), [] { CELLdelete(21); }},
      {"or not interactive", 0, 0x01, at(2), [] { item(0, 1)[ItemFlagsWord] &= ~2; }},
      {"the hit-test picture's centre", 0, 0x01, "INPwarpCursor(213,110)",
       [] {
         item(0, 1)[ItemPictureWord] = 30;
         item(0, 1)[ItemPictureWord + 1] = 0;
       }},
  };
  TESTsolidSurface(30, 64, 16, 0xFF000001);
  const CellTile tile[] = {{8, 0, 26, 20, 0, 0}, {0, 0, 0, 0, 0, 0}};
  DXGLsetCellRects(30, tile, 1);
  for (const Case& c : cases) {
    setUp();
    if (c.change) c.change();
    const CellRecord before = *CELLget(20 + c.from);
    CALLentries().clear();
    int used = 0;
    const int32_t p = static_cast<int32_t>(c.p);
    EXPECT_EQ(MENUitemEvent(0, c.from, 0xFF, &p, 1, &used), 1) << c.what;
    EXPECT_EQ(used, 1) << c.what;
    const std::vector<std::string> moves = TESTcallsMatching({"INPwarpCursor"});
    EXPECT_EQ(moves.empty() ? "" : moves.back(), c.to) << c.what;
    EXPECT_EQ(std::memcmp(&before, CELLget(20 + c.from), sizeof before), 0) << c.what;
  }
  // The picture was put back.
  EXPECT_EQ(CELLget(21)->srcSurface, 21);
}

}  // namespace
