/*
 * Holds the key words, starting at the header's defaults, and the zeroed hide states.
 */
#include "platform/input/message_keys.h"

uint32_t MsgKeyCodes[13] = {0xA010, 0xA010, 0x400000, 0x110000, 0x8000, 0x110000, 0,
                            0x120000, 0, 0x140000, 0xA03F, 0x2000, 0xA03F};
uint32_t MsgKeyState = MsgKeyStateDefault;
uint32_t MsgHideState[3];
uint32_t CurHideState;
