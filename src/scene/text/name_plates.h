// Name plates: a character's name, and optionally its reading as ruby,
// drawn into the current window with the shorter of the two spread over the
// longer, leaving the window as it was but for the pen.
#pragma once
#include <cstdint>

// `string` picks the name 2 * (string / 2) of the character and, when odd,
// its reading as ruby. Flags: bit 0 the face set, bit 4 the plate's look
// from the face set, bit 24 centred in the set's box, bit 25 fitted to it.
// Otherwise the plate is at the pen + (x, y) in the style and colours given.
// penFlags bit 0 keeps the pen where the name ended; (dx, dy) is added.
void TXTdrawString(int32_t surface, int32_t string, int32_t character, int32_t flags, int32_t x, int32_t y,
                   int32_t style, int32_t textColour, int32_t shadowColour, int32_t penFlags, int32_t dx, int32_t dy);
