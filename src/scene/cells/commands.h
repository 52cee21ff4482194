// Execution handlers of the scene's rows of the command table: cell
// lifecycle, drawing state, surfaces, redraw, screen and hit tests. Each
// follows the machine's handler contract (script/vm/vm.h); the start-up puts
// them into the table from SceneCommandRows.
#pragma once

#include "script/command_table.h"

// Declares the command handlers with one common signature, so that a table row can hold a pointer
// to any of them and the machine can call them alike. They return nothing: what a handler has to
// tell the machine goes through shared state, as when SCNwaitFrames sets ExecStatus to have the
// command run again. A declaration here does not make a command reachable; its handler also needs
// a row in SceneCommandRows.
void EXESInit(ArgFrame* frame);
void EXESChk(ArgFrame* frame);
void EXESMake(ArgFrame* frame);
void EXELoadPic(ArgFrame* frame);
void EXESAsyncCtrl(ArgFrame* frame);
void EXESSize(ArgFrame* frame);
void EXELoadPicAdd(ArgFrame* frame);
void EXELoadPicAddA(ArgFrame* frame);
void EXESMode(ArgFrame* frame);
void EXESErase(ArgFrame* frame);
void EXESFillR(ArgFrame* frame);
void EXESCopy(ArgFrame* frame);
void EXESCopyR(ArgFrame* frame);
void EXESCopyRL(ArgFrame* frame);
void EXESPrintf(ArgFrame* frame);
void EXECellTSet(ArgFrame* frame);
void EXECellTReset(ArgFrame* frame);
void EXECellI(ArgFrame* frame);
void EXESCashCtrl(ArgFrame* frame);
void EXECInit(ArgFrame* frame);
void EXECChk(ArgFrame* frame);
void EXECAChk(ArgFrame* frame);
void EXECAnime(ArgFrame* frame);
void EXECExtAnime(ArgFrame* frame);
void EXECAStop(ArgFrame* frame);
void EXECMake(ArgFrame* frame);
void EXECMakeZ(ArgFrame* frame);
void EXEChangeZ(ArgFrame* frame);
void EXECUpdate(ArgFrame* frame);
void EXECShow(ArgFrame* frame);
void EXECShowGroup(ArgFrame* frame);
void EXECDrawMode(ArgFrame* frame);
void EXECPos(ArgFrame* frame);
void EXECPosZ(ArgFrame* frame);
void EXECPosM(ArgFrame* frame);
void EXECDrawSurf(ArgFrame* frame);
void EXECGroup(ArgFrame* frame);
void EXECSurf(ArgFrame* frame);
void EXECSrc(ArgFrame* frame);
void EXECReduct(ArgFrame* frame);
void EXECTone(ArgFrame* frame);
void EXECMove(ArgFrame* frame);
void EXECAlpha(ArgFrame* frame);
void EXECCKey(ArgFrame* frame);
void EXECRedraw(ArgFrame* frame);
void EXECErase(ArgFrame* frame);
void EXECReductXY(ArgFrame* frame);
void EXECSrcA(ArgFrame* frame);
void EXECToneC(ArgFrame* frame);
void EXECAlphaM(ArgFrame* frame);
void EXECSrcC(ArgFrame* frame);
void EXECSrcAC(ArgFrame* frame);
void EXECClip(ArgFrame* frame);
void EXECExtDraw(ArgFrame* frame);
void EXECExtPrm(ArgFrame* frame);
void EXECOvl(ArgFrame* frame);
void EXECCell(ArgFrame* frame);
void EXECCellA(ArgFrame* frame);
void EXECCopy(ArgFrame* frame);
void EXECCopyReg(ArgFrame* frame);
void EXECWrk(ArgFrame* frame);
void EXECLWrk(ArgFrame* frame);
void EXECAdjMsg(ArgFrame* frame);
void EXEWrite(ArgFrame* frame);
void EXEDispOff(ArgFrame* frame);
void EXEFullScrMode(ArgFrame* frame);
void EXEScreenPos(ArgFrame* frame);
void EXEScreenClip(ArgFrame* frame);
void EXEMChkChr(ArgFrame* frame);
void EXERedrawWait(ArgFrame* frame);
void EXEOvlCtrl(ArgFrame* frame);
void EXERedrawAll(ArgFrame* frame);
void EXEForceNoDraw(ArgFrame* frame);
void EXEPartsBuilt(ArgFrame* frame);

// The bound is left open, so sizeof and range-for do not compile on it here and a reader has to
// pair it with SceneCommandRowCount. A const array is local to its source file by default in C++;
// the defining file must see this extern declaration, or the link fails.
extern const CommandHandlerRow SceneCommandRows[];
// Has to equal the number of rows: a larger value sends a loop past the array, a smaller one
// leaves the last commands out.
extern const int SceneCommandRowCount;
