// Choices, play modes, the music record, the snapshot ring's control, the
// register patches of saves and the key-wait sound channels. The start-up
// puts the handlers into the command table from PlayCommandRows.
#pragma once
#include <cstdint>

#include "script/command_table.h"
#include "script/vm/vm.h"

// Choices and play modes (choice_cmds.cpp, play_modes.cpp).
void EXEISelStart(ArgFrame* frame);
void EXEISelEnd(ArgFrame* frame);
void EXEISelect(ArgFrame* frame);
void EXEISelSet(ArgFrame* frame);
void EXEIGblSelSet(ArgFrame* frame);
void EXEIGblSelDel(ArgFrame* frame);
void EXEIGblPageMode(ArgFrame* frame);
void EXEISkipGet(ArgFrame* frame);
void EXEISkipSet(ArgFrame* frame);

// The music record (music_record.cpp).
void EXEIMPlay(ArgFrame* frame);
void EXEIMStop(ArgFrame* frame);
// Records the music a page plays, for the snapshot to name and a load to
// restart; plays nothing. Returns the format recorded, 0 when the name
// resolves to nothing (the record is then unchanged).
int32_t SNDplayPageSound(const char* name, int channel, int loopStart, int loopEnd, int left, int right);
// Clears the music's link; its path and the playing music stay.
void SNDstopPageSound();

// The ring's control and the automatic page call (ring_ctrl.cpp).
void EXEIQSaveCtrl(ArgFrame* frame);
// Reads the ring file from disk into the ring and deletes it, whatever it
// holds; 1 when it became the ring, else 0 with the ring empty.
int SAVloadRingFile();

// Register patches of the current snapshot and of saves (save_patch.cpp).
void EXEIChgSaveReg(ArgFrame* frame);
void EXEISaveChgReg(ArgFrame* frame);
// One patch: live registers live .. live + count - 1 into saved registers
// saved .. saved + count - 1.
struct RegisterPatch {
  int32_t saved, live, count;
};
inline constexpr int RegisterPatchMax = 32;
// Patches a slot's saved registers: a ring slot (bit 23) its ring block, a
// file slot its file, rewritten whole. Negative slots and bad files change
// nothing. 1 when a block was patched.
int SAVpatchSlot(int32_t slot, const RegisterPatch* patches, int count);

// The key-wait sound channels (sound_wait_cmd.cpp).
void EXESEKWaitSet(ArgFrame* frame);

extern const CommandHandlerRow PlayCommandRows[];
extern const int PlayCommandRowCount;
