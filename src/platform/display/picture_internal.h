// Shared between the picture loads, the blends and the cache: sizing and
// filling a surface from a file image, the restore-log writes of loads and
// a scoped loader pause.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/display/pictures.h"
#include "platform/display/surfaces.h"

inline constexpr size_t PathBytes = 260;

struct PictureShape {
  bool png;
  int32_t width, height;
  BmpInfo bmp;
};

// Tells PNG from BMP and gives the size; false for a refused picture.
bool PICsizePicture(const uint8_t* image, size_t size, PictureShape* shape);
// Decodes into a record made at the picture's size; false when a PNG failed.
bool PICfill(SurfRec* rec, const uint8_t* image, size_t size, const PictureShape& shape);
// The whole-picture load behind DXGLloadSurf; a borrowed slot's restore log
// is left alone and its load is always synchronous.
int PICload(int slot, const char* name, uint32_t flags, int32_t age, bool borrowed);
// Writes the whole-load record of entry e (none when e < 0).
void PIClogWholeLoad(int e, const char* path, int32_t width, int32_t height, uint32_t flags);
// Clears the record the next log write would use, when there is room.
void PIClogClearNext(int e);
// DXGLputCache for a record not (yet) in the table.
int PICcachePut(SurfRec* rec, int32_t increment);

class PauseHold {
 public:
  PauseHold();
  ~PauseHold();
  PauseHold(const PauseHold&) = delete;
  PauseHold& operator=(const PauseHold&) = delete;
};
