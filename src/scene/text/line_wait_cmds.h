// The commands that structure a message: new lines, clears that reset the
// window for the next text, the click wait with its icon, timed waits, the
// typing switch, the window moved with its frame and the icon's placement.
#pragma once

struct ArgFrame;

void EXEtxt_n(ArgFrame* f);
void EXEtxt_eh(ArgFrame* f);  // also runs \e
void EXEtxt_ea(ArgFrame* f);
void EXEtxt_p(ArgFrame* f);
void EXEtxt_w(ArgFrame* f);
void EXEtxt_r(ArgFrame* f);
void EXEtxt_t(ArgFrame* f);
void EXEtxt_tk(ArgFrame* f);
void EXEtxt_WaitPos(ArgFrame* f);
void EXEtxt_vw(ArgFrame* f);
