// The file layer: resource kinds and resolution, file access, packed
// archives, the compressed wrapper, the data scrambler, folders and drives.
#pragma once
#include "platform/files/archive.h"
#include "platform/files/fbx.h"
#include "platform/files/fileio.h"
#include "platform/files/folders.h"
#include "platform/files/hostpath.h"
#include "platform/files/resolve.h"
#include "platform/files/scramble.h"
