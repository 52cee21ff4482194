// The system windows' table and request queue: scripts describe up to 15
// pop-up windows word by word and post requests (open, close, quit, snapshot)
// that SYSupdateExCmd carries out once per frame. The interface proper is in
// syscmd.h; this header holds the storage and the shared helpers.
#pragma once
#include <cstdint>

#include "script/command_table.h"
#include "script/vm/vm.h"

inline constexpr int ExCmdGroupCount = 16;
inline constexpr int ExCmdGroupWords = 512;  // 16 entries of 32 words
inline constexpr int ExCmdEntryWords = 32;
inline constexpr int ExCmdQueueSize = 16;
inline constexpr int ExCmdButtonMax = 7;

// Group 0 is never handled per frame; groups 1-15 are windows. Word 0 is the
// window's flags, words 32-44 its frame cell, 64 + 64i button i.
extern int32_t ExCmdTable[ExCmdGroupCount][ExCmdGroupWords];
static_assert(sizeof ExCmdTable == 16 * 512 * 4, "16 groups of 512 words");

// Request words: bits 0-7 the code, 8-15 the group, the rest kept.
struct ExCmdQueueRec {
  int32_t words[ExCmdQueueSize];
  int32_t count;
};
extern ExCmdQueueRec ExCmdQueue;

// 1 for a window whose open pushed a level of the movie suspension, which
// its close then pops; an open that found the levels used up pops nothing.
extern uint8_t ExCmdMoviesSuspended[ExCmdGroupCount];

// Flag bits of word 0.
inline constexpr uint32_t ExCmdOverlaysSaved = 1u << 9;
inline constexpr uint32_t ExCmdCursorSaved = 1u << 11;
inline constexpr uint32_t ExCmdCentreOnDefault = 1u << 12;
inline constexpr uint32_t ExCmdWarpToDefault = 1u << 13;
inline constexpr uint32_t ExCmdKeysOnPress = 1u << 16;
inline constexpr uint32_t ExCmdSoundOk = 1u << 20;
inline constexpr uint32_t ExCmdSoundCancel = 1u << 21;
inline constexpr uint32_t ExCmdSoundMove = 1u << 22;
inline constexpr uint32_t ExCmdDrainStop = 1u << 24;
inline constexpr uint32_t ExCmdPausesScripts = 1u << 25;
inline constexpr uint32_t ExCmdMouseAboveOff = 1u << 26;
inline constexpr uint32_t ExCmdHideAbove = 1u << 27;
inline constexpr uint32_t ExCmdOpen = 1u << 30;
inline constexpr uint32_t ExCmdInteractive = 1u << 31;

// Speaks a system-voice code on the system-voice channel: 0 none, 1-99 a
// kind, negative a kind with the last variant of any kind, 100 and above a
// kind and a variant; global value 27 chooses the variant of the first two.
void SYSspeakVoiceCode(int32_t code);
// The three system sounds the start-up loads.
void SYSplayOk();
void SYSplayCancel();
void SYSplayMove();

void EXEExCmdCtrl(ArgFrame* frame);
void EXEMenuCtrl(ArgFrame* frame);

// The system-window and control-menu handlers by command name.
extern const CommandHandlerRow MenuCommandRows[];
extern const int MenuCommandRowCount;
