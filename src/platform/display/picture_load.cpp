// Whole-picture loads, at once or through the loader thread, and the pause
// handshake with that thread.
#include "platform/display/picture_load.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/display/scenario_files.h"
#include "shared/appinfo.h"
#include "shared/calllog.h"
#include "shared/debuglog.h"
#include "shared/pacing.h"
#include "platform/host/main_window.h"
#include "platform/host/msgbox.h"
#include "platform/display/picture_cache.h"
#include "platform/display/picture_internal.h"
#include "platform/display/pictures.h"
#include "platform/files/files.h"
#include "shared/sjis.h"

LoaderStateRec LoaderState;
uint32_t ScenarioFileIds[ScenarioFileCount];
char ScenarioFileNames[ScenarioFileCount][ScenarioNameSize];

namespace {

constexpr uint32_t GraphResolveFlags = 0x01010100u;
constexpr int ReadAttempts = 4;

LoadRequest LoaderQueue[SurfaceCount];

// Everything below is guarded by `loaderMutex`; `loaderWake` signals every
// change of it.
std::mutex loaderMutex;
std::condition_variable loaderWake;
std::thread loaderThread;
bool threadEnabled = true;
int pauseCount = 0;
bool deviceHold = false;
bool busy = false;  // the loader is inside a request
bool stopRequested = false;
struct BoxRelay {
  bool asked = false, answered = false;
  std::string text;
  int answer = 0;
} box;

// A loader still running when the program ends is stopped and joined there.
struct JoinAtExit {
  ~JoinAtExit() { DXGLstopLoader(); }
} joinAtExit;

// Shows the box the loader asked for; called on the main thread with the
// lock held, which it lets go while the box is up.
void showRelayedBox(std::unique_lock<std::mutex>& lock) {
  const std::string text = box.text;
  lock.unlock();
  const int answer = SYSmessageBox(MainWindow, text.c_str(), APPtitle(), MB_RETRYCANCEL);
  lock.lock();
  box.answer = answer;
  box.answered = true;
  loaderWake.notify_all();
}

// Loader thread: asks the main thread for the retry box and waits for the
// answer; a stop answers Cancel.
int askMainThread(const char* path) {
  char text[320];
  std::snprintf(text, sizeof text, "Cannot open file '%s'", path);
  std::unique_lock<std::mutex> lock(loaderMutex);
  box.text = text;
  box.asked = true;
  box.answered = false;
  loaderWake.notify_all();
  loaderWake.wait(lock, [] { return box.answered || stopRequested; });
  const int answer = box.answered ? box.answer : IDCANCEL;
  box = BoxRelay{};
  return answer;
}

void loaderMain() {
  std::unique_lock<std::mutex> lock(loaderMutex);
  for (;;) {
    if (stopRequested) return;
    if (pauseCount > 0) {
      loaderWake.wait(lock, [] { return stopRequested || pauseCount == 0; });
      continue;
    }
    if (LoaderState.pending.load() <= 0 || LoaderState.released.load() <= 0) {
      // Idle: the scripts raise `released` without a signal, so look again
      // once a frame period.
      loaderWake.wait_for(lock, std::chrono::milliseconds(FramePeriodMs));
      continue;
    }
    busy = true;
    lock.unlock();
    DXGLloaderStep();
    lock.lock();
    busy = false;
    loaderWake.notify_all();
  }
}

void startThreadLocked() {
  if (loaderThread.joinable() || !threadEnabled) return;
  stopRequested = false;
  loaderThread = std::thread(loaderMain);
}

// Reads the picture file: up to four attempts, each resolving the name again.
// On the main thread the file layer shows its retry box itself; the loader
// reads with the box off and has the main thread show it.
uint8_t* readPicture(const char* name, char* path, size_t pathSize, uint32_t* size) {
  const bool main = SYSisMainThread();
  for (int attempt = 0; attempt < ReadAttempts; ++attempt) {
    uint32_t resolved = 0;
    if (!FILEresolve(path, static_cast<uint32_t>(pathSize), &resolved, name, "Graph", GraphResolveFlags)) continue;
    *size = 0;
    void* image = FILEload(path, 1, 1, main ? 1 : 0, size, 0, 0);
    if (!image && !main && FileLastError == 32 && askMainThread(path) == IDRETRY)
      image = FILEload(path, 1, 1, 0, size, 0, 0);
    if (image) return static_cast<uint8_t*>(image);
  }
  SYSdebugLog(0, 0x100, "DXGLloadSurf:Surface Load Error:[%s]\n", name);
  return nullptr;
}

uint32_t normaliseKind(uint32_t flags) {
  if (flags & SurfHostKindWanted) return flags & ~SurfHostKindWanted;
  if (!(flags & (SurfHeapKind | SurfDibKind))) return flags | SurfDibKind;
  return flags;
}

// Copies a name into a request, bounded, never cutting a double-byte character.
void copyName(char (&dst)[260], const char* src) {
  std::memset(dst, 0, sizeof dst);
  const size_t n = SJIScutLength(src, std::strlen(src), sizeof dst - 1);
  std::memcpy(dst, src, n);
}

void queueRequest(int slot, const char* name, uint32_t flags, int32_t age) {
  std::lock_guard<std::mutex> g(loaderMutex);
  LoadRequest& r = LoaderQueue[slot];
  copyName(r.name, name);
  r.ageIncrement = age;
  r.flags = flags;  // last: bit 16 marks the request complete
  LoaderState.pending.fetch_add(1);
  startThreadLocked();
  loaderWake.notify_all();
}

void finishRequest(int slot) {
  {
    std::lock_guard<std::mutex> g(loaderMutex);
    LoaderQueue[slot] = LoadRequest{};
  }
  LoaderState.pending.fetch_sub(1);
  LoaderState.released.fetch_sub(1);
}

// Puts a finished record into the slot in one exchange, so that the main
// thread never sees it half made; the slot's restore log restarts.
// A picture that came in also gets its whole-load record.
void publish(int slot, SurfRec* rec, const char* path = nullptr, const PictureShape* shape = nullptr,
             uint32_t flags = 0) {
  const int e = SURFrestoreEntry(slot);
  if (e >= 0) {
    SurfRestoreCounts[e] = 0;
    SurfRestoreFileIds[e * SurfRestoreDepth] = 0;
    SurfRestoreLog[e * SurfRestoreDepth] = {0, 0, 0, NoColourKey, 0, 0};
    if (path) PIClogWholeLoad(e, path, shape->width, shape->height, flags);
  }
  DXGLfreeRec(SURFexchange(slot, rec));
}

// A request that brought no picture: the slot gets an empty record that
// carries the finished-with-failure bits, so a waiting script goes on.
void publishFailure(int slot, uint32_t flags) {
  SurfRec* rec = DXGLallocRec();
  if (rec) rec->flags = flags | LoadFailed;
  publish(slot, rec);
}

}  // namespace

bool PICsizePicture(const uint8_t* image, size_t size, PictureShape* shape) {
  uint32_t w = 0, h = 0;
  *shape = PictureShape{};
  if (PNGgetInfo(image, size, nullptr, &w, &h)) {
    if (w < 1 || h < 1) return false;
    shape->png = true;
    shape->width = static_cast<int32_t>(w);
    shape->height = static_cast<int32_t>(h);
    return true;
  }
  if (!BMPgetInfo(image, size, &shape->bmp)) return false;
  shape->width = shape->bmp.width;
  shape->height = shape->bmp.height;
  return true;
}

bool PICfill(SurfRec* rec, const uint8_t* image, size_t size, const PictureShape& shape) {
  uint8_t* pixels = DXGLlockRec(rec, 1);
  if (!pixels) return false;
  if (shape.png)
    return PNGdecode(pixels, rec->bytesPerPixel, rec->pitch, image, size, static_cast<uint32_t>(shape.width),
                     static_cast<uint32_t>(shape.height)) != 0;
  BMPdecode(image, shape.bmp, pixels, rec->bpp, rec->pitch);
  return true;
}

int PICfindScenarioFile(const char* path) {
  if (!path) return -1;
  const char* ext = PATHextA(path);
  const size_t stem = (*ext != 0 || (ext > path && ext[-1] == '.')) ? static_cast<size_t>(ext - path - 1)
                                                                      : std::strlen(path);
  if (stem >= ScenarioNameSize) return -1;
  for (int i = 0; i < ScenarioFileCount; ++i) {
    if (ScenarioFileIds[i] == 0) continue;
    const char* n = ScenarioFileNames[i];
    if (strnlen(n, ScenarioNameSize) < stem || !PICnamesEqual(n, path, stem)) continue;
    // The entry ends with the stem or goes on with its own extension.
    if (n[stem] == 0 || n[stem] == '.') return i;
  }
  return -1;
}

void PIClogClearNext(int e) {
  if (e < 0 || e >= SurfRestoreEntries) return;
  const uint32_t i = SurfRestoreCounts[e];
  if (i >= SurfRestoreDepth) return;
  SurfRestoreLog[e * SurfRestoreDepth + i] = {0, 0, 0, NoColourKey, 0, 0};
  SurfRestoreFileIds[e * SurfRestoreDepth + i] = 0;
}

void PIClogWholeLoad(int e, const char* path, int32_t width, int32_t height, uint32_t flags) {
  if (e < 0) return;
  const int f = PICfindScenarioFile(path);
  if (f < 0) {
    PIClogClearNext(e);
    return;
  }
  SURFlogAppend(e, {static_cast<uint32_t>(width) & 0xFFFF, static_cast<uint32_t>(height) & 0xFFFF, flags,
                    NoColourKey, 0, 0}, ScenarioFileIds[f]);
}

PauseHold::PauseHold() { DXGLpauseLoader(1); }
PauseHold::~PauseHold() { DXGLpauseLoader(0); }

int PICload(int slot, const char* name, uint32_t flags, int32_t age, bool borrowed) {
  if (!SURFslotInRange(slot) || !name) return 0;
  char path[PathBytes];
  uint32_t resolved = 0;
  if (!FILEresolve(path, sizeof path, &resolved, name, "Graph", GraphResolveFlags)) return 0;
  PauseHold hold;
  if (borrowed) flags &= ~LoadAsync;

  int hit = DXGLfindCache(path);
  if (hit < 0 && (flags & LoadAsync)) {
    queueRequest(slot, name, flags, age);
    return 1;
  }
  const int e = borrowed || DisplayResetting ? -1 : SURFrestoreEntry(slot);
  // The slot's record goes; a borrowed slot's restore log stays as it is.
  auto makeSurface = [&](int32_t w, int32_t h, uint32_t f) {
    if (e >= 0) SurfRestoreCounts[e] = 0;
    bool ok;
    if (borrowed) {
      DXGLfreeRec(SURFexchange(slot, nullptr));
      SurfRec* r = DXGLcreateSurf(w, h, f);
      ok = r != nullptr;
      if (r) DXGLfreeRec(SURFexchange(slot, r));
    } else {
      ok = SURFmake(slot, w, h, f) != 0;
    }
    if (e >= 0) SurfRestoreCounts[e] = 0;  // drops the creation record
    return ok;
  };

  if (hit >= 0) {
    const SurfRec* c = PictureCache[hit].copy;
    const int32_t w = c->width, h = c->height;
    if (!makeSurface(w, h, flags)) return 0;
    if (DXGLcopyFromCache(slot, hit, age)) {
      PIClogWholeLoad(e, path, w, h, flags);
      // A request served at once is finished at once.
      if (flags & LoadAsync)
        if (SurfRec* r = SURFget(slot)) r->flags |= LoadDone;
      return 1;
    }
    // Another layout than the cached copy's: read the file instead.
  }

  flags = normaliseKind(flags);
  uint32_t size = 0;
  uint8_t* image = readPicture(name, path, sizeof path, &size);
  if (!image) return 0;
  PictureShape shape;
  if (!PICsizePicture(image, size, &shape) || !makeSurface(shape.width, shape.height, flags)) {
    FILEfree(image);
    return 0;
  }
  const bool filled = PICfill(SURFget(slot), image, size, shape);
  FILEfree(image);
  if (!filled) return 0;
  DXGLsetName(slot, path);
  DXGLputCache(slot, age);
  PIClogWholeLoad(e, path, shape.width, shape.height, flags);
  return 1;
}

int DXGLloadSurf(int slot, const char* name, uint32_t flags, int cacheAge) {
  CALLrecord("DXGLloadSurf(%d,%s,%u,%d)", slot, name ? name : "", flags, cacheAge);
  return PICload(slot, name, flags, cacheAge, false);
}

int DXGLloaderStep() {
  if (LoaderState.pending.load() <= 0 || LoaderState.released.load() <= 0) return 0;
  int slot = -1;
  LoadRequest req{};
  {
    std::lock_guard<std::mutex> g(loaderMutex);
    for (int s = 0; s < SurfaceCount && slot < 0; ++s)
      if (LoaderQueue[s].flags & LoadAsync) slot = s;
    if (slot < 0) {
      LoaderState.pending.store(0);
      return 0;
    }
    req = LoaderQueue[slot];
  }
  req.name[sizeof req.name - 1] = 0;
  const uint32_t flags = normaliseKind(req.flags);
  char path[PathBytes];
  uint32_t size = 0;
  uint8_t* image = readPicture(req.name, path, sizeof path, &size);
  PictureShape shape;
  SurfRec* rec = nullptr;
  if (image && PICsizePicture(image, size, &shape)) rec = DXGLcreateSurf(shape.width, shape.height, flags);
  if (!rec) {
    FILEfree(image);
    publishFailure(slot, flags);
    finishRequest(slot);
    return 1;
  }
  const bool filled = PICfill(rec, image, size, shape);
  FILEfree(image);
  if (!filled) {
    rec->flags |= LoadFailed;
    publish(slot, rec);
    finishRequest(slot);
    return 1;
  }
  std::memset(rec->name, 0, sizeof rec->name);
  std::memcpy(rec->name, path, SJIScutLength(path, std::strlen(path), sizeof rec->name - 1));
  PICcachePut(rec, req.ageIncrement);
  // Everything is in place before the record, with its finished bit, is.
  rec->flags |= LoadDone;
  publish(slot, rec, path, &shape, flags);
  finishRequest(slot);
  return 1;
}

int DXGLloaderPauses() {
  std::lock_guard<std::mutex> lock(loaderMutex);
  return pauseCount;
}

int DXGLpauseLoader(int pause) {
  std::unique_lock<std::mutex> lock(loaderMutex);
  if (!pause) {
    if (pauseCount > 0) --pauseCount;
    loaderWake.notify_all();
    return 1;
  }
  ++pauseCount;
  loaderWake.notify_all();
  // The loader itself stands inside its own request: waiting would never end.
  if (!loaderThread.joinable() || loaderThread.get_id() == std::this_thread::get_id()) return 1;
  // The loader acknowledges between requests; while it waits for a retry box
  // in the middle of one, the box is shown from here.
  while (busy) {
    if (box.asked && !box.answered) {
      showRelayedBox(lock);
      continue;
    }
    loaderWake.wait(lock);
  }
  return 1;
}

void DXGLholdLoader(bool hold) {
  bool change;
  {
    std::lock_guard<std::mutex> g(loaderMutex);
    change = deviceHold != hold;
    deviceHold = hold;
  }
  if (change) DXGLpauseLoader(hold ? 1 : 0);
}

void DXGLstopLoader() {
  {
    std::lock_guard<std::mutex> g(loaderMutex);
    stopRequested = true;
    loaderWake.notify_all();
  }
  if (loaderThread.joinable()) loaderThread.join();
  std::lock_guard<std::mutex> g(loaderMutex);
  stopRequested = false;
  box = BoxRelay{};
  for (LoadRequest& r : LoaderQueue) r = LoadRequest{};
  LoaderState.pending.store(0);
  LoaderState.released.store(0);
}

void DXGLserviceLoader() {
  std::unique_lock<std::mutex> lock(loaderMutex);
  if (box.asked && !box.answered) showRelayedBox(lock);
}

bool DXGLqueuedRequest(int slot, LoadRequest* out) {
  if (!SURFslotInRange(slot) || !out) return false;
  std::lock_guard<std::mutex> g(loaderMutex);
  *out = LoaderQueue[slot];
  return true;
}

void DXGLsetLoaderThreadEnabled(bool enabled) {
  std::lock_guard<std::mutex> g(loaderMutex);
  threadEnabled = enabled;
}

bool DXGLloaderThreadRunning() {
  std::lock_guard<std::mutex> g(loaderMutex);
  return loaderThread.joinable();
}

bool DXGLloaderBoxAsked() {
  std::lock_guard<std::mutex> g(loaderMutex);
  return box.asked && !box.answered;
}
