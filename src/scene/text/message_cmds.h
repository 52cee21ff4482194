// The commands around the typing: message keys, the cells that hide and
// show with the message window, the cursor hide word, smooth text, the text
// rectangles, the page face, the voice masks and the eight message settings.
#pragma once
#include <cstdint>

struct ArgFrame;
struct MessageWindow;

// The cells hidden and shown with the window. Mode 0: hidden when the
// window shows again, 1: shown then, any other: back to what it was.
struct MsgCursorCell {
  int32_t cell, mode;
};
inline constexpr int MsgCursorCellMax = 32;
extern MsgCursorCell MsgCursorCells[MsgCursorCellMax];
extern int32_t MsgCursorCellCount;
// Shows the listed cells again after a show request, or hides them (saving
// their visibility on their show stacks unless the request is 2); each
// listed cell that exists is marked changed.
void MSGshowListed(int32_t request);
void MSGhideListed(int32_t request);
// The hide and show requests, handled while a wait stands (the window not
// exempt, bit 31 of its flags, and the list not empty); true when one was
// taken and the wait goes on next frame.
bool MSGtakeHideRequest(MessageWindow& w);

extern int32_t SavedTextSmoothOff;  // ActiveTextSmoothOff while the window is hidden
extern int32_t VoiceWaitWords[2];   // unread page, read page

// Two rectangles per window: entry window * 2 + k.
inline constexpr int MsgRectCount = 64;
extern int32_t MsgRects[MsgRectCount][4];

// The page's face: character, face number.
extern int32_t PageFace[2];

// 128-bit voice masks: the one in force (when active), one per window, and
// the saved pair.
extern uint32_t VoiceMask[4];
extern int32_t VoiceMaskActive;
extern uint32_t WindowVoiceMasks[32][4];
extern uint32_t SavedVoiceMask[4];
extern int32_t SavedVoiceMaskActive;

// The eight message settings from (op 1) or into (op 0) the registers
// r[0..7]; a negative register number is skipped. Returns 0.
int MSGconfig(int op, const int32_t r[8]);

void EXEMsgKeySet(ArgFrame* f);
void EXEMsgKeySts(ArgFrame* f);
void EXEMsgCSet(ArgFrame* f);
void EXEMsgCReset(ArgFrame* f);
void EXEMsgHideGet(ArgFrame* f);
void EXEMsgHideSet(ArgFrame* f);
void EXEMsgHideUpd(ArgFrame* f);
void EXEMsgHideReset(ArgFrame* f);
void EXECurHideGet(ArgFrame* f);
void EXECurHideSet(ArgFrame* f);
void EXEMsgSmooth(ArgFrame* f);
void EXEMsgRect(ArgFrame* f);
void EXEMsgFace(ArgFrame* f);
void EXEMsgVoice(ArgFrame* f);
