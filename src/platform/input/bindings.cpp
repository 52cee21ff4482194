// input/: input devices, the per-frame input state, virtual buttons and the input method.
// The fixed key bindings: 32 virtual buttons, up to 8 input codes each.
#include "platform/input/input.h"

namespace {

// Base codes for the joystick entries. They must be compile-time constants: a sum such as J0 +
// INP_JOY_XNEG is an int, and a braced uint16_t list accepts it only when the compiler can see
// that it fits.
constexpr uint16_t J0 = INP_JOY0, JB = INP_JOY0 + INP_JOY_BUTTON0;

}  // namespace

// One bank of the table. A row's place is its button number, so inserting or moving a row
// renumbers those behind it; {} keeps the place of an unbound button. A code may serve several
// buttons: DIK_Z is in rows 4 and 8, INP_MOUSE_LEFT in rows 4, 8 and 16. The banks differ in rows
// 5 and 6, which come in as arguments.
#define QARN_BANK(b5, b6)                                                                  \
  {                                                                                        \
    {DIK_LEFT, DIK_NUMPAD4, J0 + INP_JOY_XNEG},                                            \
    {DIK_RIGHT, DIK_NUMPAD6, J0 + INP_JOY_XPOS},                                           \
    {DIK_UP, DIK_NUMPAD8, J0 + INP_JOY_YNEG},                                              \
    {DIK_DOWN, DIK_NUMPAD2, J0 + INP_JOY_YPOS},                                            \
    {DIK_RETURN, DIK_NUMPADENTER, DIK_SPACE, JB + 0, INP_MOUSE_LEFT, DIK_Z},               \
    b5,                                                                                    \
    b6,                                                                                    \
    {DIK_ESCAPE, JB + 9},                                                                  \
    {DIK_RETURN, DIK_NUMPADENTER, DIK_SPACE, JB + 0, INP_MOUSE_LEFT, DIK_Z},               \
    {DIK_ESCAPE, DIK_NUMPAD0, JB + 1, INP_MOUSE_RIGHT, DIK_X},                             \
    {JB + 2, DIK_C},                                                                       \
    {JB + 3, DIK_A},                                                                       \
    {INP_MOUSE_X1, DIK_DIVIDE, DIK_INSERT, JB + 4, DIK_S},                                 \
    {0x115, DIK_SUBTRACT, DIK_DELETE, JB + 5, DIK_D},                                      \
    {INP_MOUSE_X2, DIK_MULTIPLY, DIK_HOME, JB + 6, DIK_W},                                 \
    {INP_MOUSE_MIDDLE, DIK_ADD, DIK_END, JB + 7, DIK_E},                                   \
    {INP_MOUSE_LEFT},                                                                      \
    {INP_MOUSE_RIGHT},                                                                     \
    {}, {}, {}, {},                                                                        \
    {DIK_W, DIK_LCONTROL, DIK_RCONTROL},                                                   \
    {DIK_Q, DIK_LSHIFT, DIK_RSHIFT},                                                       \
    {DIK_DELETE},                                                                          \
    {DIK_BACK},                                                                            \
    {INP_MOUSE_MIDDLE, DIK_TAB, JB + 7},                                                   \
    {DIK_RETURN, DIK_NUMPADENTER},                                                         \
    {DIK_ESCAPE},                                                                          \
    {},                                                                                    \
    {INP_WHEEL_UP, DIK_PRIOR, JB + 2},                                                     \
    {INP_WHEEL_DOWN, DIK_NEXT, JB + 3},                                                    \
  }

// Rows 5 and 6 are passed by macro name because a braced list written directly in the call would
// be split at its commas.
#define QARN_B5_BANK0 {DIK_NUMPAD0, JB + 1, INP_MOUSE_RIGHT, DIK_X}
#define QARN_B6_BANK0 {DIK_F1, JB + 8}
// Bank 1 adds Escape to row 5, beside its place in rows 7, 9 and 28, and drops F1 from row 6.
#define QARN_B5_BANK1 {DIK_ESCAPE, DIK_NUMPAD0, JB + 1, INP_MOUSE_RIGHT, DIK_X}
#define QARN_B6_BANK1 {JB + 8}

// Indexed by bank, button and slot. Slots a row leaves out are zero, and a ninth code or a 33rd
// row does not compile. KeyBindings[0][6] starts with DIK_F1, KeyBindings[1][6] with JB + 8.
const uint16_t KeyBindings[2][32][8] = {
    QARN_BANK(QARN_B5_BANK0, QARN_B6_BANK0),
    QARN_BANK(QARN_B5_BANK1, QARN_B6_BANK1),
};
