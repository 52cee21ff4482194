// The message window's key words and hide states, read by the input update's
// skip and auto keys.
#pragma once
#include <cstdint>

inline constexpr uint32_t MsgKeyCodeDefaults[13] = {0xA010, 0xA010, 0x400000, 0x110000, 0x8000, 0x110000, 0,
                                                   0x120000, 0, 0x140000, 0xA03F, 0x2000, 0xA03F};
inline constexpr uint32_t MsgKeyStateDefault = 0xCF;

// Virtual-button masks: 2 the hold-skip key and 3 its mode bits; 4, 6, 8 the
// toggle-skip keys with mode bits 5, 7, 9; 10 and 12 keys tested as held
// now; 11 the auto key.
extern uint32_t MsgKeyCodes[13];
// Key enables: 4 skip keys, 8 held skip key, 0x40 auto key, 0x80 key 12.
extern uint32_t MsgKeyState;
// Hide request, show request, hidden state.
extern uint32_t MsgHideState[3];
// Bytes tested apart; bits 16-23 block the skip and auto keys.
extern uint32_t CurHideState;
