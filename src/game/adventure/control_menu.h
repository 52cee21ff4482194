// Control menus: 64 menus of 64 items that the engine hit-tests, hovers,
// keys and animates every frame (MENUupdate, in syscmd.h) while scripts
// define them and read their results word by word through MenuCtrl. The
// word numbers of the menu header and of the item are the script interface.
#pragma once
#include <cstdint>

inline constexpr int ControlMenuCount = 64;
inline constexpr int ControlItemCount = 64;
inline constexpr int MenuHeaderWords = 285;
inline constexpr int MenuItemWords = 499;
inline constexpr int ControlMenuWords = MenuHeaderWords + ControlItemCount * MenuItemWords;

extern int32_t ControlMenuTable[ControlMenuCount][ControlMenuWords];
static_assert(sizeof ControlMenuTable == 64 * (285 + 64 * 499) * 4, "64 menus of a header and 64 items");

inline int32_t* MENUheader(int menu) { return ControlMenuTable[menu]; }
inline int32_t* MENUitem(int menu, int item) {
  return &ControlMenuTable[menu][MenuHeaderWords + MenuItemWords * item];
}

// Menu header words.
inline constexpr int MenuFlagsWord = 75, MenuStateWord = 81, MenuCellWord = 92;
inline constexpr int MenuCallFileWord = 93, MenuCallLabelWord = 157;  // 8 x 32 and 8 x 64 bytes
// Item words.
inline constexpr int ItemKindWord = 1, ItemFlagsWord = 74, ItemLinkWord = 75, ItemStateWord = 84;
inline constexpr int ItemHitWord = 88, ItemCellWord = 109, ItemTileSurfaceWord = 110, ItemAnimWord = 111;
inline constexpr int ItemFrameWord = 367, ItemTimerWord = 368, ItemPictureWord = 369, ItemKeySlotWord = 371;

// Flag bits shared by menus and items.
inline constexpr uint32_t MenuDefined = 1u << 0, MenuInteractive = 1u << 1, MenuDisabled = 1u << 5;
inline constexpr uint32_t MenuStatesOn = 1u << 24, MenuStatesOff = 1u << 28;
inline constexpr uint32_t MenuHidden = 1u << 22;     // in the state words
inline constexpr uint32_t ItemHovered = 1u << 28;    // in the item's state word

// The linked item of an item; an out-of-range link is the item itself.
inline int MENUlinkedItem(int menu, int item) {
  const int32_t l = MENUitem(menu, item)[ItemLinkWord];
  return l >= 0 && l < ControlItemCount ? l : item;
}

// Non-zero while the control menus drive the mouse pointer.
extern int32_t MenuPointerMode;
// Kind in bits 0-15 (1 linear, 2 sine ease-out, 4 cosine ease-in-out, 0x10
// constant speed), the kind again in bits 16-31 once arrived.
struct MenuPointerMotionRec {
  int32_t motion;
  int32_t startX, startY, targetX, targetY;
  int32_t counter, steps;  // steps: pixels per frame for kind 0x10
  int32_t pointerX, pointerY;
};
extern MenuPointerMotionRec MenuPointerMotion;
// Non-zero while the menus get synthetic input from the generators.
extern int32_t MenuInputFrozen;

// A key-bit source that idles d0, is on d1, idles d2, is on d3 and then
// alternates d4 off and d5 on until its step count.
struct MenuInputGenerator {
  int32_t timer, step, count;
  int32_t durations[6];
};
inline constexpr int MenuGeneratorCount = 16;
extern MenuInputGenerator MenuInputGenerators[MenuGeneratorCount];
extern uint32_t MenuGeneratorKeys[MenuGeneratorCount];
// Bit k enables generator k; bit 16 + k marks it done.
extern uint32_t MenuGeneratorMask;

// Raises an item event (low byte of `event`) with the parameters from
// params[*used] on (`available` in all; missing ones read 0) and adds the
// number it takes to *used. 1 for a known event, also when nothing changed.
int MENUitemEvent(int menu, int item, int32_t event, const int32_t* params, int available, int* used);

// Sets the generators as MenuCtrl 0x2020 does; generator -1 sets up the
// first five as one key stroke.
void MENUsetGenerators(uint32_t mask, int32_t generator, uint32_t keys, int32_t count, const int32_t* durations);
