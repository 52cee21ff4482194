// Script virtual machine (interface used by the start-up and the frame runner).
#pragma once

void SCRinit();
// Loads the main module and starts task 1500 on it; 0 when that fails.
int SCRstartMain(const char* fileName);
void SCRterm();
// Runs one slice of every task; 1 when the program must end.
int SCRrunTasks();
