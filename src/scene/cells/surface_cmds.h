// What the surface commands remember: which picture went into which surface,
// and the tile table being defined by a CellTSet subroutine.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/display/surfaces.h"

// Per picture surface 0-999: eight 16-byte name entries, the file parts of
// the pictures loaded into it (a long name runs on into the next entries).
inline constexpr int PictureNameSurfaces = 1000;
inline constexpr int PictureNameBytes = 128;
extern char PictureNameTable[PictureNameSurfaces][PictureNameBytes];

// Stores the file part of `name` at entry `entry` of the surface's names,
// cut between characters at the end of the surface's 128 bytes.
void SCNsetPictureName(int surface, int entry, const char* name);
void SCNclearPictureNames(int surface);

struct TileBuilderRec {
  int32_t target;
  std::vector<CellTile> tiles;
};
extern TileBuilderRec TileBuilder;
