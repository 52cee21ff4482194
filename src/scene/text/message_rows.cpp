#include "scene/text/message_rows.h"

#include "scene/text/message_windows.h"

const CommandHandlerRow MessageCommandRows[] = {
    {"TSet", EXETSet},
    {"{", EXEMsgOpen},
    {"}", EXEMsgClose},
    {"MsgOut", EXEMsgOut},
};
const int MessageCommandRowCount = static_cast<int>(sizeof MessageCommandRows / sizeof MessageCommandRows[0]);
