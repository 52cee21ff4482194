// Internal entry of the input-method support, for its tests: sorts
// ImeState.compStr by ImeState.compAttr into the segments.
#pragma once

void IMEsplitSegments();
