// The choice, play-mode, music-record, ring-control, register-patch and
// key-wait handlers by command name, for the start-up to put into the
// command table.
#include "game/adventure/play_cmds.h"

const CommandHandlerRow PlayCommandRows[] = {
    {"ISelStart", EXEISelStart},     {"ISelEnd", EXEISelEnd},         {"ISelect", EXEISelect},
    {"ISelSet", EXEISelSet},         {"IGblSelSet", EXEIGblSelSet},   {"IGblSelDel", EXEIGblSelDel},
    {"IGblPageMode", EXEIGblPageMode}, {"ISkipGet", EXEISkipGet},     {"ISkipSet", EXEISkipSet},
    {"IMPlay", EXEIMPlay},           {"IMStop", EXEIMStop},           {"IQSaveCtrl", EXEIQSaveCtrl},
    {"IChgSaveReg", EXEIChgSaveReg}, {"ISaveChgReg", EXEISaveChgReg}, {"SEKWaitSet", EXESEKWaitSet},
};
const int PlayCommandRowCount = static_cast<int>(sizeof PlayCommandRows / sizeof PlayCommandRows[0]);
