/*
 * Binds each command name, as the script spells it, to the handler that runs it, so that start-up
 * can put the message commands into the command table in one go.
 */
#include "scene/text/message_rows.h"

#include "scene/text/backlog.h"
#include "scene/text/faces.h"
#include "scene/text/line_wait_cmds.h"
#include "scene/text/voice_cmds.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_windows.h"

// Several spellings may share one handler: "\\e" and "\\eh" both run EXEtxt_eh. The names written
// inside message text carry their backslash, and those that take arguments also their opening
// bracket, as part of the name.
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
    // faces, lines, clears, waits and voices written inside message text
    {"\\FaceInit(", EXEtxt_FaceInit},
    {"\\FaceConv(", EXEtxt_FaceConv},
    {"\\Face(", EXEtxt_Face},
    {"\\FaceMode(", EXEtxt_FaceMode},
    {"\\PageKind(", EXEtxt_PageKind},
    {"\\n", EXEtxt_n},
    {"\\eh", EXEtxt_eh},
    {"\\e", EXEtxt_eh},
    {"\\ea", EXEtxt_ea},
    {"\\p", EXEtxt_p},
    {"\\w", EXEtxt_w},
    {"\\r", EXEtxt_r},
    {"\\t", EXEtxt_t},
    {"\\tk", EXEtxt_tk},
    {"\\WaitPos(", EXEtxt_WaitPos},
    {"\\vw", EXEtxt_vw},
    {"\\Voice(", EXEtxt_Voice},
    {"\\SE(", EXEtxt_SE},
};
// Worked out from the array itself, so a row added or removed above needs no second edit.
const int MessageCommandRowCount = static_cast<int>(sizeof MessageCommandRows / sizeof MessageCommandRows[0]);
