// What the stand animator reads of the game systems: the character-position
// table among the free data tables and the blend origins of the scenario
// file registry (filled into StandHooks at start-up).
#pragma once
#include <cstdint>

// Row `row` of the "ch_pos" table in table slot `slot` (0-31): sixteen
// integer columns, loaded from the Dat folder when the slot has no such
// row. False when there is none even then.
bool FDBcharacterRow(int32_t slot, int32_t row, int32_t* out16);
// Values 6 and 7 of the first registered file whose value 0 is 5 and value
// 2 is the picture; false when none is registered.
bool PAGEblendOrigin(int32_t picture, int32_t* x, int32_t* y);
