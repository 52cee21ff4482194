// Picture loading: a picture file into a surface slot at once, from the
// cache, or in the background on the loader thread; and the two loads that
// composite a picture with alpha into part of an existing surface.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/display/surfaces.h"

inline constexpr uint32_t LoadAsync = 0x10000u;
inline constexpr uint32_t LoadDone = 0x20000u;
inline constexpr uint32_t LoadFailed = 0x40000u;

struct LoadRequest {
  char name[260];
  uint32_t flags;  // bit 16: pending
  int32_t ageIncrement;
};

struct LoaderStateRec {
  std::atomic<int32_t> pending;   // requests queued
  std::atomic<int32_t> released;  // requests the loader may still take
};
extern LoaderStateRec LoaderState;

int DXGLloadSurf(int slot, const char* name, uint32_t flags, int cacheAge);
// Pauses nest: 1 adds a pause and returns once the loader stands between
// requests; 0 takes one off. The loader runs only with no pause held.
int DXGLpauseLoader(int pause);
// The pauses held (tests: a borrower gives back what it took).
int DXGLloaderPauses();
int DXGLloadSurfBlend(int slot, int x, int y, const char* name, uint32_t flags, int unused1, int cacheAge,
                      int unused2);
int DXGLloadSurfPair(int colourSlot, int alphaSlot, int x, int y, const char* colourName, const char* alphaName,
                     uint32_t flags, int cacheAge);

// One turn of the loader's loop body: takes the lowest released request and
// loads it. 1 when a request was taken. Tests drive it without the thread.
int DXGLloaderStep();
// The display's own pause while it has no device: held by DXGLterm (and the
// release inside DXGLinit), let go when DXGLinit is done. Not counted.
void DXGLholdLoader(bool hold);
// Shutdown: a stop that overrides any pause; the thread is joined and the
// queue emptied.
void DXGLstopLoader();
// Main thread, once a frame: shows a retry box the loader asked for.
void DXGLserviceLoader();
// A copy of the queued request of a slot (0-1007); false for another number.
bool DXGLqueuedRequest(int slot, LoadRequest* out);
// Test access: false keeps the thread from starting, so that tests drive
// DXGLloaderStep themselves.
void DXGLsetLoaderThreadEnabled(bool enabled);
bool DXGLloaderThreadRunning();
// Test access: the loader waits for the answer to a retry box.
bool DXGLloaderBoxAsked();

// The scenario-file entry whose name is the resolved path without its
// extension (or with it), or -1.
int PICfindScenarioFile(const char* path);
