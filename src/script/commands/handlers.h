// Execution handlers of the script machine's own rows of the command table:
// flow control, registers and the application information. Each follows the
// machine's handler contract (script/vm/vm.h). Rows whose handlers belong to
// the layers above are filled in by the start-up (SCRinstallHandlers); until
// then, and for commands still to be built, they only consume their
// arguments (SCRpendingCommand).
#pragma once

struct ArgFrame;

// Accepts the command and consumes its arguments (the starred rows).
void SCRexecNothing(ArgFrame* frame);

void EXEDebugT(ArgFrame* frame);
void EXEConnect(ArgFrame* frame);
void EXEJump(ArgFrame* frame);
void EXEExtJump(ArgFrame* frame);
void EXEForceJump(ArgFrame* frame);
void EXECall(ArgFrame* frame);
void EXEExtCall(ArgFrame* frame);
void EXEReturn(ArgFrame* frame);
void EXEClrRet(ArgFrame* frame);
void EXEGetLabel(ArgFrame* frame);
void EXEGetExtLabel(ArgFrame* frame);
void EXECallSub(ArgFrame* frame);
void EXEExtCallSub(ArgFrame* frame);
void EXECallPop(ArgFrame* frame);
void EXECallPush(ArgFrame* frame);
void EXEReserveJump(ArgFrame* frame);
void EXEWait(ArgFrame* frame);
void EXEWaitR(ArgFrame* frame);
void EXEIf(ArgFrame* frame);
void EXEOn(ArgFrame* frame);
void EXEIf2(ArgFrame* frame);
void EXEElse(ArgFrame* frame);
void EXESwitch(ArgFrame* frame);
void EXECase(ArgFrame* frame);
void EXEContinue(ArgFrame* frame);
void EXEBreak(ArgFrame* frame);
void EXELoop(ArgFrame* frame);
void EXESkipReset(ArgFrame* frame);
void EXEFileExist(ArgFrame* frame);
void EXERegSet(ArgFrame* frame);
void EXERegSetStr(ArgFrame* frame);
void EXERegSetPath(ArgFrame* frame);
void EXERegSetNum(ArgFrame* frame);
void EXERegLoad(ArgFrame* frame);
void EXERegPrintf(ArgFrame* frame);
void EXERegCopy(ArgFrame* frame);
void EXERegFill(ArgFrame* frame);
void EXERegStrLen(ArgFrame* frame);
void EXERegStrCut(ArgFrame* frame);
void EXERegStrEsc(ArgFrame* frame);
void EXERegCalc(ArgFrame* frame);
void EXEGetAppInfo(ArgFrame* frame);
void EXESetAppInfo(ArgFrame* frame);
