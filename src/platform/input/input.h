// Input devices, per-frame input and the input method (interface used by the
// start-up, the frame runner and the window procedure).
#pragma once
#include <cstdint>

#include "platform/host/events.h"

class Video;
using WindowHandle = Video*;

struct InputStateRec {
  int32_t mouseX, mouseY;
  uint8_t heldKeys[352];  // by input code: 0x80 held
  uint32_t buttonsHeld;   // virtual buttons held or pressed this frame
};
extern InputStateRec InputState;

// Device-use switches: keyboard, mouse, joysticks.
extern int32_t UseKeyboard, UseMouse, UseJoysticks;

int INPinit(WindowHandle window);
int INPterm();
int INPrecreate(WindowHandle window);
int INPacquire(int on);
void INPupdate();
// Zeroes the groups of input edge words whose argument is non-zero.
void INPclearEdges(int g1, int g2, int g3, int g4);

struct ImeSettingsRec {
  int32_t wantEnable, wantOpen, wantAccept, maxCompLength;
  int32_t forcedConversion, forcedSentence;
};
extern ImeSettingsRec ImeSettings;

int IMEattach(WindowHandle window);
int IMEdetach();
int IMEsync();
// Returns 1 when it handled the message (result in *result).
int IMEwndProc(HostMsg* msg, int64_t* result);
