// What every command written inside message text shares: it acts on the
// running task's window, reads its arguments over the defaults the caller
// put in place, and runs the message prologue unless the task re-displays a
// page (the commands act during a re-display too, since it draws the text
// again).
//
//   MessageWindow& w = TXCselect();
//   int32_t v[2] = {w.textColour, w.rubyTextColour};  // the defaults
//   TXCbegin(TXCints(f, v, 2));
//   ... act; a waiting command sets ExecStatus |= ExecRepeatNextFrame.
#pragma once
#include <cstddef>
#include <cstdint>

struct ArgFrame;
struct MessageWindow;

// Makes the running task's window current (CurrentMsgWindow and
// CurrentMsgCell) and returns it: record 0 when the task's index lies
// outside the table or no task runs. The record may be free (cellId 0):
// fields still change, but nothing draws or fills through it.
MessageWindow& TXCselect();
// Reads n ints in order; one the script leaves out keeps v's value.
ArgFrame* TXCints(ArgFrame* f, int32_t* v, int n);
// Reads a string cut between characters to capacity - 1 bytes; "" when
// left out.
ArgFrame* TXCstr(ArgFrame* f, char* out, size_t capacity);
// True while an argument is left to read.
bool TXChasArg(const ArgFrame* f);
// Ends the reading and runs the prologue unless the task re-displays a
// page; `prologue` false reads only.
void TXCbegin(ArgFrame* f, bool prologue = true);
// True while the running task re-displays a page.
bool TXCreplaying();
// TXCbegin(TXCints(f, v, n)), then TXCreplaying().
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
