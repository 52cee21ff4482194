// Draw-kernel table (interface used by the start-up).
#pragma once

int DRAWselectKernels();
