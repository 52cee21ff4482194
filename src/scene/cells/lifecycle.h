// Cell lifecycle beyond create and delete: cell scripts started from other
// files, and showing, hiding and restoring groups of cells.
#pragma once
#include <cstdint>

// Runs the cell's task from a label of another script file; the label's
// position, 0 when the file or the label is not found (message boxes only
// with `report`).
uint32_t CELLstartExtScript(int cell, const char* file, const char* label, int report);

// Selector 0 takes the cells whose groupA meets the mask, 1 those whose
// groupB does, any other every cell; mode > 0 shows, 0 hides, < 0 restores
// the value saved by an earlier push. Returns 1.
int CELLsetShowGroup(int32_t selector, uint32_t mask, int32_t mode, int32_t push);
