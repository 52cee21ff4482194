#include "scene/text/message_rows.h"

#include "scene/text/backlog.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_windows.h"

const CommandHandlerRow MessageCommandRows[] = {
    {"TSet", EXETSet},
    {"{", EXEMsgOpen},
    {"}", EXEMsgClose},
    {"MsgOut", EXEMsgOut},
    {"MsgKeySet", EXEMsgKeySet},
    {"MsgKeySts", EXEMsgKeySts},
    {"MsgCSet", EXEMsgCSet},
    {"MsgCReset", EXEMsgCReset},
    {"MsgHideGet", EXEMsgHideGet},
    {"MsgHideSet", EXEMsgHideSet},
    {"MsgHideUpd", EXEMsgHideUpd},
    {"MsgHideReset", EXEMsgHideReset},
    {"CurHideGet", EXECurHideGet},
    {"CurHideSet", EXECurHideSet},
    {"MsgSmooth", EXEMsgSmooth},
    {"MsgRect", EXEMsgRect},
    {"MsgFace", EXEMsgFace},
    {"MsgVoice", EXEMsgVoice},
    {"HistoryCtrl", EXEHistoryCtrl},
};
const int MessageCommandRowCount = static_cast<int>(sizeof MessageCommandRows / sizeof MessageCommandRows[0]);
