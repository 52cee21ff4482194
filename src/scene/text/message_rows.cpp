#include "scene/text/message_rows.h"

#include "scene/text/backlog.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_windows.h"
#include "scene/text/text_colour_cmds.h"
#include "scene/text/text_style_cmds.h"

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
    {"\\Shadow(", EXEtxt_Shadow},
    {"\\ShadowR(", EXEtxt_ShadowR},
    {"\\FontCol(", EXEtxt_FontCol},
    {"\\Col(", EXEtxt_Col},
    {"\\ColS(", EXEtxt_ColS},
    {"\\ColF(", EXEtxt_ColF},
    {"\\DifTbl(", EXEtxt_DifTbl},
    {"\\DifCur(", EXEtxt_DifCur},
    {"\\Efc(", EXEtxt_Efc},
    {"\\EfcR(", EXEtxt_Efc},
    {"\\ms", EXEtxt_ms},
    {"\\msr", EXEtxt_msr},
    {"\\md", EXEtxt_md},
    {"\\mdr", EXEtxt_mdr},
    {"\\m", EXEtxt_m},
    {"\\mr", EXEtxt_mr},
    {"\\TextWait(", EXEtxt_TextWait},
};
const int MessageCommandRowCount = static_cast<int>(sizeof MessageCommandRows / sizeof MessageCommandRows[0]);
