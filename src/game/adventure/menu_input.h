// The control menus' own copy of five virtual-button words of the frame:
// pressed, released, held-or-pressed, repeat A, repeat B. The menus' key
// slots read it; KeyReset zeroes it.
#pragma once
#include <cstdint>

extern uint32_t MenuInputState[5];
