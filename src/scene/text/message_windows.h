// The message windows' commands: TSet makes a window of a cell, "{" and "}"
// open and close a text block, MsgOut types a text into the task's window.
#pragma once
#include <cstdint>
#include <string>

struct ArgFrame;
struct CellRecord;
struct MessageWindow;

// Per-character waits (ms) for an unread and a read page.
extern int32_t DefaultCharWaits[2];

// Ends the key-held play modes (PlayModeFlags bits 28 and 12), taking their
// keys out of this frame's button words so they do not start them again.
void MSGkeyModeReset();
// The key-mode reset, then clears the text offsets; nothing while the running
// task re-displays a page.
void MSGprologue();
// 1 while the running task re-displays a page and has reached its message.
int PAGEisReplaying();

// The record at a task's window index (record 0 for an index outside the
// table), and the window's cell when the record is in use and the cell has a
// source surface to draw into; null otherwise.
MessageWindow* MSGtaskWindow(const CellRecord& task);
CellRecord* MSGwindowCell(const MessageWindow& w);

// The text a task's MsgOut types, copied when it starts so that it outlives
// the module and the registers it came from; textPosition is an offset + 1
// into it.
const std::string& MSGtypingText(int task);
// True when MsgOut would type the window's text unit by unit now: a
// character wait above 0, no advance key pressed, not shown at once, no
// skip and no re-display.
bool MSGtypesUnitByUnit(const MessageWindow& w);
void MSGresetTyping();

void EXETSet(ArgFrame* f);
void EXEMsgOpen(ArgFrame* f);
void EXEMsgClose(ArgFrame* f);
void EXEMsgOut(ArgFrame* f);
