// Folders and drives: making the folders of a path before writing into it,
// and the kind of storage a path lives on.
#pragma once

// Creates every missing folder of path that is followed by a separator
// (the last component is a file name unless the path ends with '\'); a
// folder that exists in another letter case is reused. 1 when all exist.
int FILEmakeDirs(const char* path);

// 1 fixed disk, 2 network, 3 optical disc, 4 RAM disk, 0 unknown root or
// missing path (5, removable, is never reported).
int FILEdriveKindA(const char* path);
