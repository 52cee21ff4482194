// The page and page-history handlers by command name, for the start-up to
// put into the command table.
#include "game/adventure/page_cmds.h"

const CommandHandlerRow PageCommandRows[] = {
    {"IPageReset", EXEIPageReset},   {"IPageStart", EXEIPageStart},   {"IPageEnd", EXEIPageEnd},
    {"IHistReset", EXEIHistReset},   {"IHistCntGet", EXEIHistCntGet}, {"IHistGet", EXEIHistGet},
    {"IMsgDisp", EXEIMsgDisp},       {"IHistRewind", EXEIHistRewind}, {"IHistChk", EXEIHistChk},
};
const int PageCommandRowCount = static_cast<int>(sizeof PageCommandRows / sizeof PageCommandRows[0]);
