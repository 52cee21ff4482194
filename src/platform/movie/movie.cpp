/*
 * Keeps a table of movie slots and turns calls on them into work for each slot's MoviePlayer. An
 * open resolves the name, reads the bytes into the slot where they must be held whole, builds the
 * player and then gives it size, gain and start, which do nothing without a player. Pictures reach
 * a surface when MOVpollEvents is called, and that call also loops or closes movies that have
 * ended. The slot's mutex is shared with its player and guards the frame passed between the
 * threads. Suspending stacks copies of the table whose pointers still belong to the live slots.
 */
#include "platform/movie/movie.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sound/sound_class.h"
#include "shared/calllog.h"
#include "shared/clock.h"
#include "shared/debuglog.h"
#include "platform/display/surfaces.h"
#include "platform/files/files.h"
#include "platform/display/display.h"
#include "platform/movie/movie_hooks.h"
#include "shared/arith.h"

MovieSlot MovieSlotTable[MovieSlotCount];
MovieHooksRec MovieHooks;
MovieSuspendStackRec MovieSuspendStack;
int32_t MovieClosing;

namespace {

constexpr uint32_t kMovieLog = 0x10000000;
// Counts successful opens and is not reset when a slot closes, so two openings of one slot differ
// even if the new player lands at the old address.
uint64_t openCounter;

bool validSlot(int slot) { return slot >= 0 && slot < MovieSlotCount; }

// Cuts a name to 259 characters and the terminator; null becomes an empty name.
void copyName(char* dst, const char* src) { std::snprintf(dst, 260, "%s", src ? src : ""); }

// Everything but the lock back to zero.
void zeroSlot(MovieSlot& s) {
  // The memset stops at the offset of `lock`, because clearing a live mutex would break it. So
  // `lock` must stay the last member, and pointers must be freed before this call, which merely
  // overwrites them.
  MovieLock keep;
  s.lock = keep;
  std::memset(static_cast<void*>(&s), 0, offsetof(MovieSlot, lock));
}

// Setting bit 0x20 makes the letters compare without case. The tests stop at the first mismatch,
// so a shorter extension is not read past its terminator.
bool isWrapped(const char* name) {
  const char* ext = PATHextA(name);
  return (ext[0] | 0x20) == 'f' && (ext[1] | 0x20) == 'b' && (ext[2] | 0x20) == 'x' && ext[3] == 0;
}

// Resolves a movie name and, where the bytes must be read whole (scrambled
// or wrapped files, or asked for by bit 16), reads them into images[s].
int prepareStream(MovieSlot& m, int s, const char* name, uint32_t flags, char* resolved) {
  // On success `names[s]` and `resolved` are set, and `images[s]` too when the file is read whole.
  // A failed load returns 0 with the name already stored.
  uint32_t found = 0;
  if (!name || !FILEresolve(resolved, 260, &found, name, "Movie", 0x1010100)) {
    SYSdebugLog(0, kMovieLog, "Movie Load Error:[%s]", name ? name : "");
    return 0;
  }
  copyName(m.names[s], resolved);
  const bool archived = (found & ResolvedInArchive) != 0;
  // Wrapped files are read whole wherever they lie. For the rest, bit 16 and scrambling count for
  // archived files alone, so a loose plain file is streamed even with the bit set.
  const bool whole = isWrapped(resolved) || (archived && ((flags & 0x10000u) || (found & ResolvedScrambled)));
  if (whole) {
    uint32_t size = 0;
    void* image = FILEload(resolved, 1, 1, 1, &size, 0, 0);
    if (!image) return 0;
    // An image can be left here by an earlier stream that was read but did not open; its place is
    // taken over, so the old block goes first.
    std::free(m.images[s]);
    m.images[s] = static_cast<uint8_t*>(image);
    m.imageSizes[s] = size;
  }
  return 1;
}

// Prefers the image in the slot, which must outlive the source because the source reads straight
// from it. Null means that neither way opened.
std::unique_ptr<MovieSource> openSource(const MovieSlot& m, int s, const char* path) {
  auto source = std::make_unique<MovieSource>();
  bool ok;
  if (m.images[s]) {
    ok = source->openMemory(m.images[s], m.imageSizes[s]);
  } else {
    FileHandle* h = FILEopenA(path, 1, 1, 1, 0, nullptr);
    ok = h && source->openFile(h);
  }
  if (!ok) return nullptr;
  return source;
}

// Returns 0 and touches nothing when there is no player, so an image just read for a new movie
// survives the call.
int closeSlot(int slot) {
  MovieSlot& m = MovieSlotTable[slot];
  if (!m.player) return 0;
  MovieClosing = 1;
  MOVstop(slot);
  m.lockReady = 0;
  // The player goes before the images, since its thread may be decoding from them until it is
  // joined.
  delete m.player;  // joins the decoder thread, closes the mixer stream
  m.player = nullptr;
  for (int s = 0; s < MovieStreamMax; ++s) std::free(m.images[s]);
  zeroSlot(m);
  NoDrawFlag = 0;
  MovieClosing = 0;
  return 1;
}

void terminate() {
  for (int i = 0; i < MovieSlotCount; ++i) {
    closeSlot(i);
    // A slot whose open failed after its image was read holds it still.
    for (int s = 0; s < MovieStreamMax; ++s) std::free(MovieSlotTable[i].images[s]);
    zeroSlot(MovieSlotTable[i]);
  }
  // The saved copies hold the same player and image pointers as the live slots, so they are
  // cleared without freeing; freeing here would release the blocks twice.
  for (auto& level : MovieSuspendStack.tables)
    for (auto& s : level) zeroSlot(s);
  MovieSuspendStack.depth = 0;
}

// Works out to 100 * percent - 10000: 100 gives 0, 50 gives -5000 and 0 gives -10000.
int32_t hundredths(int32_t percent) { return ARImul(ARIsub(ARImul(5, percent), 500), 20); }

bool beginsEf(const char* path) {
  const char* f = PATHfileA(path);
  return (f[0] | 0x20) == 'e' && (f[1] | 0x20) == 'f';
}

// Copies a new picture into the bound cell's source surface at (x, y).
void deliver(MovieSlot& m) {
  // The player swaps its finished picture into `frame` under this same mutex, so the pixels cannot
  // change during the copy.
  std::lock_guard<std::mutex> lock(m.lock.mutex);
  MovieFrame& f = m.player->frame;
  if (!f.fresh) return;
  // Cleared before the checks below, so a picture that finds no visible or usable target is
  // dropped and not tried again.
  f.fresh = false;
  if (!m.visible || f.width <= 0 || f.height <= 0) return;
  if (!MovieHooks.cellSurface) return;
  const int surface = MovieHooks.cellSurface(m.cell);
  if (surface < 0) return;
  SurfRec* r = SURFget(surface);
  // Frame pixels are 32 bits wide and are copied without conversion, so a surface of another depth
  // is left alone.
  if (!r || r->bytesPerPixel != 4) return;
  uint8_t* pixels = DXGLlock(surface, 1);
  if (!pixels) return;
  // Clips the picture to the surface. With x = -10, a 320 wide picture and a 640 wide surface,
  // columns 0 to 309 are written, from source column 10 on.
  const int64_t x0 = std::max<int64_t>(0, m.x), y0 = std::max<int64_t>(0, m.y);
  const int64_t x1 = std::min<int64_t>(r->width, static_cast<int64_t>(m.x) + f.width);
  const int64_t y1 = std::min<int64_t>(r->height, static_cast<int64_t>(m.y) + f.height);
  if (x0 >= x1 || y0 >= y1) return;
  for (int64_t y = y0; y < y1; ++y) {
    const uint32_t* src = &f.pixels[static_cast<size_t>((y - m.y) * f.width + (x0 - m.x))];
    std::memcpy(pixels + y * r->pitch + x0 * 4, src, static_cast<size_t>(x1 - x0) * 4);
  }
  if (MovieHooks.cellChanged) MovieHooks.cellChanged(m.cell);
}

}  // namespace

void MOVvolumeFor(const char* name, int32_t* volume, int32_t* balance) {
  const int32_t* pair = beginsEf(name ? name : "") ? SoundClassTable.volumes[SoundClassSE]
                                                   : SoundClassTable.volumes[SoundClassBGM];
  // The louder side sets the volume and the difference sets the balance: 100 left and 50 right
  // become 0 and -5000, which gives volume 0 and balance -5000.
  const int32_t left = hundredths(pair[0]), right = hundredths(pair[1]);
  if (volume) *volume = std::max(left, right);
  if (balance) *balance = ARIsub(right, left);
}

int MOVinit() {
  CALLrecord("MOVinit");
  terminate();
  return 1;
}

void MOVterm() {
  CALLrecord("MOVterm");
  terminate();
}

int MOVopen(int slot, const char* name, int cell, int x, int y, int width, int height, uint32_t flags, int loop,
            float, int hideA, int hideB) {
  if (!validSlot(slot)) return 0;
  MovieSlot& m = MovieSlotTable[slot];
  // A busy slot closes before it takes the new name and image.
  closeSlot(slot);
  char resolved[260];
  if (!prepareStream(m, 0, name, flags, resolved)) return 0;
  // Building resets `loop` and the position, so the rectangle and loop value must follow it. If it
  // fails, the three calls after it find no player and return 0, while MOVopen still returns 1.
  MOVbuildGraph(slot, resolved, flags >> 16);
  MOVsetRect(slot, cell, x, y, width, height, static_cast<int>(flags & 0xFFFF));
  MOVsetValue(slot, loop);
  MOVshow(slot, hideA, hideB);
  return 1;
}

// The first call on an empty slot builds the movie but does not start it; MOVshow does that. Later
// calls add streams, with x, y, width and height measured inside the slot's rectangle.
int MOVopenSub(int slot, const char* name, int cell, int x, int y, int width, int height, uint32_t flags, int loop,
               float alpha) {
  if (!validSlot(slot)) return 0;
  MovieSlot& m = MovieSlotTable[slot];
  if (m.streamCount == 0) closeSlot(slot);
  if (m.streamCount >= MovieStreamMax) return 0;
  char resolved[260];
  if (!prepareStream(m, m.streamCount, name, flags, resolved)) return 0;
  if (m.streamCount == 0) {
    MOVbuildGraph(slot, resolved, flags >> 16);
    MOVsetRect(slot, cell, x, y, width, height, static_cast<int>(flags & 0xFFFF));
    MOVsetValue(slot, loop);
  } else {
    MOVaddSource(slot, resolved, flags >> 16, x, y, width, height, alpha);
  }
  return 1;
}

int MOVbuildGraph(int slot, const char* path, uint32_t sourceFlags) {
  if (!validSlot(slot) || !path) return 0;
  // Callers that have already read an image must have closed the slot before reading it, or this
  // call would free the new image along with the old movie.
  closeSlot(slot);
  MovieSlot& m = MovieSlotTable[slot];
  m.slot = slot;
  std::unique_ptr<MovieSource> source = openSource(m, 0, path);
  if (!source) {
    // A damaged or unreadable movie: the slot is left empty.
    for (int s = 0; s < MovieStreamMax; ++s) std::free(m.images[s]);
    zeroSlot(m);
    return 0;
  }
  // The player keeps a reference to the slot's mutex, which works because the slot table is static
  // and zeroSlot leaves the mutex in place.
  m.player = new MoviePlayer(slot, m.lock.mutex, std::move(source));
  m.streamCount = 1;
  m.x = m.y = 0;
  m.loop = m.running = m.paused = 0;
  copyName(m.paths[0], path);
  // Archived movies are read in place, so no temporary copy is ever made.
  m.sourceFlags[0] = (sourceFlags & ~2u) | (m.images[0] ? MovieSourceInMemory : 0);
  m.visible = 1;
  m.rects[0] = {0, 0, 1, 1};
  m.alphas[0] = 1.0f;
  m.openSerial = ++openCounter;
  m.lockReady = 1;
  return 1;
}

int MOVaddSource(int slot, const char* path, uint32_t sourceFlags, int x, int y, int width, int height, float alpha) {
  if (!validSlot(slot) || !path) return 0;
  MovieSlot& m = MovieSlotTable[slot];
  if (!m.player) return 0;
  const int s = m.streamCount;
  if (s < 1 || s >= MovieStreamMax) return 0;
  // A negative slot size stands for the movie's own, so it is replaced by the real one before
  // dividing.
  const int W = m.width < 0 ? m.player->ownWidth() : m.width;
  const int H = m.height < 0 ? m.player->ownHeight() : m.height;
  if (W <= 0 || H <= 0) return 0;
  copyName(m.paths[s], path);
  m.sourceFlags[s] = (sourceFlags & ~2u) | (m.images[s] ? MovieSourceInMemory : 0);
  const double fw = W, fh = H;
  // Stored as fractions of the slot's size, so the overlay follows later size changes. With W =
  // 640, x = 160 and width = 320 the edges are 0.25 and 0.75.
  m.rects[s] = {static_cast<float>(x / fw), static_cast<float>(y / fh),
                static_cast<float>((static_cast<double>(x) + width) / fw),
                static_cast<float>((static_cast<double>(y) + height) / fh)};
  m.alphas[s] = alpha;
  std::unique_ptr<MovieSource> source = openSource(m, s, path);
  // A stream that cannot open or has no video is left out and still counts as success.
  // `streamCount` stays as it was, so the next stream reuses this index.
  if (!source || !source->hasVideo()) return 1;
  m.player->addSource(std::move(source), m.rects[s], alpha);
  m.streamCount = s + 1;
  return 1;
}

int MOVclose(int slot) {
  CALLrecord("MOVclose(%d)", slot);
  if (slot == -1) {
    for (int i = 0; i < MovieSlotCount; ++i) closeSlot(i);
    return 1;
  }
  if (!validSlot(slot)) return 0;
  return closeSlot(slot);
}

// The position is used here when a picture is copied, while the size goes to the player as a
// command; pictures made before it is applied keep the old size.
int MOVsetRect(int slot, int cell, int x, int y, int width, int height, int visible) {
  if (!validSlot(slot) || !MovieSlotTable[slot].player) return 0;
  MovieSlot& m = MovieSlotTable[slot];
  m.cell = cell;
  m.x = x;
  m.y = y;
  m.width = width;
  m.height = height;
  m.visible = visible;
  m.player->setSize(width, height);
  return 1;
}

int MOVsetValue(int slot, int loop) {
  if (!validSlot(slot) || !MovieSlotTable[slot].player) return 0;
  MovieSlotTable[slot].loop = loop;
  return 1;
}

int MOVshow(int slot, int hideA, int hideB) {
  if (!validSlot(slot) || !MovieSlotTable[slot].player) return 0;
  MovieSlot& m = MovieSlotTable[slot];
  if (!m.player->hasVideo()) return 0;  // as a movie without a video size
  int32_t volume = 0, balance = 0;
  MOVvolumeFor(m.names[0], &volume, &balance);
  // Posted ahead of the run command, so the first sound already plays at this gain.
  m.player->setGain(volume, balance);
  m.running = 1;
  m.hideCells[0] = hideA;
  m.hideCells[1] = hideB;
  m.player->run();
  return 1;
}

int MOVstop(int slot) {
  if (slot == -1) {
    for (int i = 0; i < MovieSlotCount; ++i) MOVstop(i);
    return 1;
  }
  if (!validSlot(slot) || !MovieSlotTable[slot].player) return 0;
  MovieSlot& m = MovieSlotTable[slot];
  // The cells are hidden at once, but the player is just told to stop. It keeps its position until
  // the slot is closed.
  for (int c : m.hideCells)
    if (c >= 0)
      if (MovieHooks.hideCell) MovieHooks.hideCell(c);
  m.player->stop();
  m.running = 0;
  return 1;
}

int MOVpause(int slot, int pause) {
  if (slot == -1) {
    for (int i = 0; i < MovieSlotCount; ++i) MOVpause(i, pause);
    return 1;
  }
  if (!validSlot(slot) || !MovieSlotTable[slot].player) return 0;
  MovieSlot& m = MovieSlotTable[slot];
  if (pause) {
    // The flags are tested so that repeated calls post nothing. A slot that is not running is left
    // as it is, and the call still returns 1.
    if (m.running && !m.paused) {
      m.player->pause();
      m.paused = 1;
    }
  } else if (m.running && m.paused) {
    m.player->run();
    m.paused = 0;
  }
  return 1;
}

// A paused movie counts as playing here, unlike in the result of MOVpollEvents.
int MOVanyPlaying() {
  for (const auto& m : MovieSlotTable)
    if (m.player && m.running) return 1;
  return 0;
}

int MOVpollEvents() {
  int playing = 0;
  for (int i = 0; i < MovieSlotCount; ++i) {
    MovieSlot& m = MovieSlotTable[i];
    if (!m.player) continue;
    // Under the virtual clock the decoder is waited for until it has caught up
    // with the current time, so a headless run sees the same pictures and the
    // same end every time, however fast its threads run.
    if (HOSTclock().isVirtual()) m.player->sync();
    // The end is seen only after the last picture was made, so it is copied
    // before the slot restarts or closes.
    const bool ended = m.running && !m.paused && m.player->takeComplete();
    deliver(m);
    if (ended) {
      // The seek clears the player's completion, so the same player starts over and can report its
      // next end.
      if (m.loop) {
        m.player->seek(0);
        m.player->run();
      } else {
        MOVstop(i);
        closeSlot(i);
        continue;
      }
    }
    if (m.running && !m.paused) playing = 1;
  }
  return playing;
}

int MOVhook() { return 1; }

// Paused movies match too, and the lowest slot wins when several show the same cell.
int MOVfindByCell(int cell) {
  for (int i = 0; i < MovieSlotCount; ++i) {
    const MovieSlot& m = MovieSlotTable[i];
    if (m.player && m.running && m.cell == cell) return i;
  }
  return -1;
}

int MOVsuspendAll() {
  CALLrecord("MOVsuspendAll");
  // With the stack full nothing is paused or saved, and the call still returns 1.
  if (MovieSuspendStack.depth >= MovieSuspendDepth) return 1;
  for (int i = 0; i < MovieSlotCount; ++i) {
    MovieSlot& m = MovieSlotTable[i];
    if (!m.player || !m.running) continue;
    // A slot that is still suspended keeps its first saved position. `wasPaused` is taken anew at
    // each level, so the inner copy of a nested suspend says paused and the outer one keeps the
    // state before it.
    if (!m.suspended) m.savedPosition = m.player->position();
    m.wasPaused = m.paused;
    MOVpause(i, 1);
    m.suspended = 1;
  }
  std::copy(std::begin(MovieSlotTable), std::end(MovieSlotTable),
            MovieSuspendStack.tables[MovieSuspendStack.depth]);
  ++MovieSuspendStack.depth;
  return 1;
}

int MOVresumeAll() {
  CALLrecord("MOVresumeAll");
  if (MovieSuspendStack.depth <= 0) return 1;
  MovieSlot* saved = MovieSuspendStack.tables[--MovieSuspendStack.depth];
  for (int i = 0; i < MovieSlotCount; ++i) {
    const MovieSlot& c = saved[i];
    MovieSlot& m = MovieSlotTable[i];
    if (!c.player || !c.running || !c.suspended) continue;
    // Closed or reopened since: nothing of the copy is valid any more.
    if (m.player != c.player || m.openSerial != c.openSerial) continue;
    m.player->seek(c.savedPosition);
    m.running = 1;
    // MOVpause resumes a slot whose flags say running and paused, so both are set first to make
    // the call below take effect.
    m.paused = 1;
    MOVpause(i, 0);
    if (c.wasPaused) MOVpause(i, 1);
    m.suspended = 0;
  }
  for (int i = 0; i < MovieSlotCount; ++i) zeroSlot(saved[i]);
  return 1;
}

// The mutex is not recursive, and closing joins a thread that may be waiting for it. Release it
// before polling or closing the slot on the same thread.
int MOVlockSlot(int slot) {
  if (!validSlot(slot) || !MovieSlotTable[slot].lockReady) return 0;
  MovieSlotTable[slot].lock.mutex.lock();
  return 1;
}

void MOVunlockSlot(int slot) {
  // Tests the slot number alone, so call it after MOVlockSlot returned 1 and not otherwise.
  if (validSlot(slot)) MovieSlotTable[slot].lock.mutex.unlock();
}

void MOVsync(int slot) {
  if (validSlot(slot) && MovieSlotTable[slot].player) MovieSlotTable[slot].player->sync();
}

void MOVsyncAll() {
  for (int i = 0; i < MovieSlotCount; ++i) MOVsync(i);
}
