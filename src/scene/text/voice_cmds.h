// A character's voice line and a sound effect played where they stand in
// the message text; the voice is also recorded as the message's voice.
#pragma once

struct ArgFrame;

void EXEtxt_Voice(ArgFrame* f);
void EXEtxt_SE(ArgFrame* f);
