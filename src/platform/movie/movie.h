// Movie player: MPEG-1 movies in eight slots, each decoded on its own thread
// into the source surface of the cell it is bound to, with its sound in the
// slot's movie stream of the mixer. Up to three further streams are blended
// into a slot's picture. Used by the start-up and shutdown, the window
// procedure's display switches, the frame runner, the game's movie command
// and the cell drawer. Main thread only.
#pragma once
#include <cstdint>
#include <mutex>

#include "platform/movie/player.h"

inline constexpr int MovieSlotCount = 8;
inline constexpr int MovieStreamMax = 4;
inline constexpr int MovieSuspendDepth = 4;
inline constexpr uint32_t MovieSourceInMemory = 1;  // source flag: read whole into `images`

// A mutex that copies as a fresh one, so that slot records copy whole.
struct MovieLock {
  std::mutex mutex;
  MovieLock() = default;
  MovieLock(const MovieLock&) {}
  MovieLock& operator=(const MovieLock&) { return *this; }
};

struct MovieSlot {
  int32_t slot;
  char names[MovieStreamMax][260];  // as the file layer resolved them
  char paths[MovieStreamMax][260];  // what each source opened
  uint32_t sourceFlags[MovieStreamMax];
  uint8_t* images[MovieStreamMax];  // file images read whole, kept until the slot closes
  uint32_t imageSizes[MovieStreamMax];
  int32_t visible;
  int32_t cell;  // the cell whose source surface shows the movie
  int32_t x, y, width, height;  // within that surface; negative sizes: the movie's own
  int32_t loop;
  int32_t running;
  int32_t paused;
  int32_t hideCells[2];  // shown flag cleared on stop; -1 none
  int32_t suspended;
  int32_t wasPaused;
  MoviePlayer* player;  // the decoder thread; null: the slot has no movie
  int32_t streamCount;
  MovieRectF rects[MovieStreamMax];  // normalised within the slot's rectangle
  float alphas[MovieStreamMax];
  int64_t savedPosition;  // 100 ns, kept by MOVsuspendAll
  uint64_t openSerial;    // tells a reopened slot from the one suspended
  int32_t lockReady;
  MovieLock lock;
};

extern MovieSlot MovieSlotTable[MovieSlotCount];

struct MovieSuspendStackRec {
  MovieSlot tables[MovieSuspendDepth][MovieSlotCount];
  int32_t depth;
};
extern MovieSuspendStackRec MovieSuspendStack;

extern int32_t MovieClosing;  // 1 while a movie slot is being closed

int MOVinit();
void MOVterm();
// flags: low 16 bits the visible flag; bit 16 reads an archived movie whole
// into memory (bit 17 is accepted and needs nothing: archives are read in
// place).
int MOVopen(int slot, const char* name, int cell, int x, int y, int width, int height, uint32_t flags, int loop,
            float alpha, int hideA, int hideB);
int MOVopenSub(int slot, const char* name, int cell, int x, int y, int width, int height, uint32_t flags, int loop,
               float alpha);
int MOVbuildGraph(int slot, const char* path, uint32_t sourceFlags);
int MOVaddSource(int slot, const char* path, uint32_t sourceFlags, int x, int y, int width, int height, float alpha);
int MOVclose(int slot);  // -1: every slot
int MOVsetRect(int slot, int cell, int x, int y, int width, int height, int visible);
int MOVsetValue(int slot, int loop);
int MOVshow(int slot, int hideA, int hideB);
int MOVstop(int slot);              // -1: every slot
int MOVpause(int slot, int pause);  // -1: every slot
int MOVanyPlaying();
// Handles the ends of movies and copies new pictures into their target
// surfaces; non-zero while a movie is running and not paused.
int MOVpollEvents();
int MOVhook();
int MOVfindByCell(int cell);
int MOVsuspendAll();
int MOVresumeAll();

// The mixer gain a movie of that resolved name plays at: the SE class's pair
// for file names beginning "ef", else the BGM class's.
void MOVvolumeFor(const char* name, int32_t* volume, int32_t* balance);

// The slot lock that the cell drawer holds while it draws the slot's cell;
// 0 when the slot has no lock.
int MOVlockSlot(int slot);
void MOVunlockSlot(int slot);

// Waits until the slot's decoder (or every slot's) has done what the
// current time asks of it: tests, and the main loop on the virtual clock.
void MOVsync(int slot);
void MOVsyncAll();
