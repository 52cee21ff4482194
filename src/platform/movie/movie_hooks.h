// What the movie player needs of the cells above it (the script machine's
// cell table), filled by the start-up (app/hooks.cpp). Without the entries
// no picture is delivered and no cell is hidden.
#pragma once

struct MovieHooksRec {
  // The source surface of a cell, or -1 when there is no such cell.
  int (*cellSurface)(int cell);
  // A new picture was copied into the cell's surface: mark the cell changed.
  void (*cellChanged)(int cell);
  // The movie stopped: clear the shown flag of the cell, if it exists.
  void (*hideCell)(int cell);
};
extern MovieHooksRec MovieHooks;
