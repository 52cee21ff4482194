// What the line, face and voice commands written inside message text share:
// the running task's window made current, the arguments read over their
// defaults with the message prologue after them, and the style metrics and
// speaker they look up.
#pragma once
#include <cstdint>

struct ArgFrame;
struct MessageWindow;

// Makes the running task's window current (record 0 for an index outside
// the table, or with no task) and returns it.
MessageWindow& TXCselect();
// Reads n ints over the defaults in v, then runs the prologue. True while
// the running task re-displays a page.
bool TXCread(ArgFrame* f, int32_t* v, int n);
// A metric of the resolved style: the override when above 0, else the
// style's default width (wide) or height.
int32_t TXCmetric(int32_t resolved, int32_t value, bool wide);
// The page's speaker: PageFace's character when not 0, else its face.
int32_t TXCspeaker();
// A character's colour word (0 text, 1 shadow, 2 and 3 their re-display
// pair); -1 for a character outside the table.
int32_t TXCcharacterValue(int32_t character, int word);
// The argument word of the page on show; 0 between pages and for a number
// outside the table.
uint32_t TXCpageArgs();
