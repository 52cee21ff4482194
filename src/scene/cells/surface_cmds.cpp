// Script commands that make, load, erase, fill and copy surfaces, ask about
// them, define their tile tables and build framed boxes from part pictures.
#include "scene/cells/surface_cmds.h"

#include <algorithm>
#include <cstring>

#include "platform/display/display.h"
#include "platform/display/picture_cache.h"
#include "platform/files/resolve.h"
#include "scene/cells/cmd_support.h"
#include "script/commands/flow_support.h"
#include "scene/cells/commands.h"
#include "scene/text/text_printers.h"
#include "script/commands/handlers.h"
#include "script/vm/flow.h"
#include "shared/registers.h"
#include "script/source_reader.h"
#include "script/vm/vm.h"
#include "shared/arith.h"
#include "shared/sjis.h"

// One row per surface, divided into entries that start 16 bytes apart. An entry is a starting
// point, not a limit: a longer name runs on into the entries behind it.
char PictureNameTable[PictureNameSurfaces][PictureNameBytes];
TileBuilderRec TileBuilder;

namespace {

constexpr int NameSize = 260;
// A load in the background is finished once QueuedFlag is joined by LoadedFlag or FailedFlag; SChk
// and SAsyncCtrl both test for that.
constexpr uint32_t QueuedFlag = 0x10000u, LoadedFlag = 0x20000u, FailedFlag = 0x40000u;

// The display's own slots (primary, back buffers, bridge and the fixed names
// of the back buffers) are never made, loaded or freed by a script.
bool scriptSurface(int32_t s) { return SURFslotInRange(s) && !(s >= 1000 && s <= 1005); }

// Two resolved paths name the same file: case and the kind of folder
// separator do not count ('/' is never part of a double-byte character).
bool sameFile(char* a, char* b) {
  // Rewrites the separators in the callers' buffers, so both paths must be writable copies. The
  // loop moves only p; a and b still point at the beginnings afterwards.
  for (char* p : {a, b})
    for (; *p; ++p)
      if (*p == '/') *p = '\\';
  return PICnamesEqual(a, b, std::strlen(a) + 1);
}

// y is 64 bits wide, so the product with the pitch is too and a large offset does not wrap.
int64_t rowBase(const SurfRec* r, int64_t y) { return y * r->pitch; }

}  // namespace

void SCNclearPictureNames(int surface) {
  if (surface >= 0 && surface < PictureNameSurfaces) std::memset(PictureNameTable[surface], 0, PictureNameBytes);
}

// Writes at entry * 16 and may use the rest of the row. A name of 20 bytes in entry 0 reaches into
// entry 1, and a later write to entry 1 replaces its tail from byte 16 on. Surfaces without a row,
// bad entries and a null name are ignored.
void SCNsetPictureName(int surface, int entry, const char* name) {
  if (surface < 0 || surface >= PictureNameSurfaces || entry < 0 || entry >= PictureNameBytes / 16 || !name) return;
  const char* file = PATHfileA(name);
  char* out = PictureNameTable[surface] + entry * 16;
  const size_t room = static_cast<size_t>(PictureNameBytes - entry * 16);
  // A name too long for the row is cut at a character boundary, with one byte kept for the closing
  // zero.
  const size_t n = SJIScutLength(file, std::strlen(file), room - 1);
  std::memcpy(out, file, n);
  out[n] = 0;
}

void EXESInit(ArgFrame* frame) {
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  // Stops at 993, whereas SErase with a negative number goes on to 999.
  for (int s = 0; s < 994; ++s) DXGLdeleteSurf(s);
  std::memset(PictureNameTable, 0, sizeof PictureNameTable);
}

// Without a name it asks whether the surface exists and is not still waiting for its picture; with
// a name, whether that surface holds this very file.
void EXESChk(ArgFrame* frame) {
  int32_t reg = -1, surface = -1;
  char name[NameSize] = "";
  SCRgetStr(SCRgetInt(SCRgetInt(frame, &reg), &surface), name, sizeof name);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard() || reg < 0) return;
  const SurfRec* r = SURFslotInRange(surface) ? SURFget(surface) : nullptr;
  int32_t result = 0;
  // Flags 0x10000 alone mean a load still under way and give 0. A finished load, 0x30000 or
  // 0x50000, passes, and so does a surface that was never queued.
  if (r && !((r->flags & QueuedFlag) && !(r->flags & (LoadedFlag | FailedFlag)))) {
    if (!name[0]) {
      result = 1;
    } else {
      char a[NameSize], b[NameSize], stored[sizeof r->name + 1];
      // The name field may be full without a closing zero, so the copy has one byte more and is
      // closed here.
      std::memcpy(stored, r->name, sizeof r->name);
      stored[sizeof r->name] = 0;
      uint32_t fa = 0, fb = 0;
      // Both names are resolved in the same way before they are compared, so different spellings
      // of one file match. A surface without a stored name, or a name that cannot be resolved,
      // gives 0.
      result = stored[0] && FILEresolve(a, sizeof a, &fa, name, "Graph", 0x01010100u) &&
                       FILEresolve(b, sizeof b, &fb, stored, "Graph", 0x01010100u) && sameFile(a, b)
                   ? 1
                   : 0;
    }
  }
  REGset(reg, result);
}

void EXESMake(ArgFrame* frame) {
  int32_t surface = -1, w = 0, h = 0, kind = 0;
  SCRgetInt(SCRgetInt(SCRgetInt(SCRgetInt(frame, &surface), &w), &h), &kind);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard() || !scriptSurface(surface)) return;
  // Kind 0 means no flags, and 1 and 2 both become 0x800; any other kind is passed on as the flag
  // bits themselves.
  const uint32_t flags = kind == 0 ? 0u : (kind == 1 || kind == 2 ? 0x800u : static_cast<uint32_t>(kind));
  DXGLmakeSurf(surface, w, h, flags);
  SCNclearPictureNames(surface);
}

void EXELoadPic(ArgFrame* frame) {
  int32_t surface = -1, flags = 0, weight = 256;
  char name[NameSize] = "";
  SCRgetInt(SCRgetInt(SCRgetStr(SCRgetInt(frame, &surface), name, sizeof name), &flags), &weight);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard() || !scriptSurface(surface)) return;
  SCRfixPath(name);
  DXGLloadSurf(surface, name, static_cast<uint32_t>(flags), weight);
  // A plain load names entry 0, while the blended loads below ask addedEntry for theirs.
  SCNsetPictureName(surface, 0, name);
}

namespace {

// The name entry a blended load writes: the surface's logged operations
// less one while it is on the restore list, else 0.
int addedEntry(int surface) {
  const int e = SURFrestoreEntry(surface);
  if (e < 0) return 0;
  // Three logged operations give entry 2. Entry 7 is the last, so from the eighth operation on
  // each name replaces the one before it.
  const int64_t k = static_cast<int64_t>(SurfRestoreCounts[e]) - 1;
  return k < 0 ? 0 : static_cast<int>(std::min<int64_t>(k, 7));
}

}  // namespace

void EXELoadPicAdd(ArgFrame* frame) {
  int32_t surface = -1, x = 0, y = 0, key = 0xFFFFFF, flags = 0, weight = 256;
  char name[NameSize] = "";
  SCRgetInt(SCRgetInt(SCRgetInt(SCRgetStr(SCRgetInt(SCRgetInt(SCRgetInt(frame, &surface), &x), &y), name,
                                          sizeof name),
                                &key),
                      &flags),
            &weight);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard() || !scriptSurface(surface)) return;
  SCRfixPath(name);
  // The load must come before addedEntry, which subtracts one for the operation just logged.
  DXGLloadSurfBlend(surface, x, y, name, static_cast<uint32_t>(flags), key, weight, 0);
  SCNsetPictureName(surface, addedEntry(surface), name);
}

void EXELoadPicAddA(ArgFrame* frame) {
  int32_t s1 = -1, s2 = -1, x = 0, y = 0, flags = 0, weight = 256;
  char n1[NameSize] = "", n2[NameSize] = "";
  SCRgetInt(frame, &s1);
  SCRgetInt(frame, &s2);
  SCRgetInt(frame, &x);
  SCRgetInt(frame, &y);
  SCRgetStr(frame, n1, sizeof n1);
  SCRgetStr(frame, n2, sizeof n2);
  SCRgetInt(frame, &flags);
  SCRgetInt(frame, &weight);
  ArgCursor = frame->cursor;
  // Both surfaces must be open to scripts, otherwise neither is loaded.
  if (SCRreplayGuard() || !scriptSurface(s1) || !scriptSurface(s2)) return;
  SCRfixPath(n1);
  SCRfixPath(n2);
  DXGLloadSurfPair(s1, s2, x, y, n1, n2, static_cast<uint32_t>(flags), weight);
  SCNsetPictureName(s1, addedEntry(s1), n1);
  SCNsetPictureName(s2, addedEntry(s2), n2);
}

void EXESAsyncCtrl(ArgFrame* frame) {
  int32_t mode = 0, a = 0, b = -1;
  SCRgetInt(SCRgetInt(SCRgetInt(frame, &mode), &a), &b);
  // Skips whatever arguments remain, since the modes use different numbers of them.
  ArgCursor = frame->count;
  if (SCRreplayGuard()) return;
  if (mode == 1) {
    // A negative number releases as many loads as are pending at this moment.
    LoaderState.released.store(a < 0 ? LoaderState.pending.load() : a);
  } else if (mode == 2) {
    const SurfRec* r = b >= 0 && b < 1000 ? SURFget(b) : nullptr;
    // Failed loads count as done too, so a script waiting for the 1 does not wait forever. A
    // surface that was never queued gives 0.
    const bool done = r && (r->flags & QueuedFlag) && (r->flags & (LoadedFlag | FailedFlag));
    REGset(a, done ? 1 : 0);
  }
}

// Mode 0 sets the five limits, 256 asks for one value and 65535 clears the cache; for any other
// mode the register is left untouched. How many further arguments are read depends on the mode, so
// the cursor goes to the end of the list.
void EXESCashCtrl(ArgFrame* frame) {
  int32_t reg = -1, mode = -1;
  SCRgetInt(SCRgetInt(frame, &reg), &mode);
  int32_t result = 0;
  bool store = true;
  if (mode == 0) {
    int32_t l[5];
    // The present limits are the defaults, so a script can omit those it does not want to change.
    for (int i = 0; i < 5; ++i) l[i] = PictureCacheLimits.limit[i];
    for (int32_t& v : l) SCRgetInt(frame, &v);
    result = DXGLsetCacheBudget(l[0], l[1], l[2], l[3], l[4]);
  } else if (mode == 256) {
    int32_t item = -1;
    SCRgetInt(frame, &item);
    if (item >= 0 && item <= 4)
      result = PictureCacheLimits.limit[item];
    else if (item == 256)
      result = static_cast<int32_t>(PictureCacheLimits.budget);
    else if (item == 257)
      result = static_cast<int32_t>(DXGLcacheBytesInUse());
    else
      result = reg;
  } else if (mode == 65535) {
    result = DXGLclearCache();
  } else {
    store = false;
  }
  ArgCursor = frame->count;
  if (store && reg >= 0 && reg < RegisterCount) RegisterFile[reg] = result;
}

void EXESSize(ArgFrame* frame) {
  int32_t surface = -1, wr = -1, hr = -1;
  SCRgetInt(SCRgetInt(SCRgetInt(frame, &surface), &wr), &hr);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  const SurfRec* r = SURFget(DXGLmapSlot(surface));
  // A missing surface reports 0 by 0. Either register may be left out by a negative number.
  if (wr >= 0) REGset(wr, r ? r->width : 0);
  if (hr >= 0) REGset(hr, r ? r->height : 0);
}

// With mode bits 6 and value 3, code 0 clears to 4, code 2 toggles to 5, and other codes set to 7.
// Code -1 only reads: value is then the number of the register that receives the bits.
void EXESMode(ArgFrame* frame) {
  int32_t surface = -1, value = 0, code = 0;
  SCRgetInt(SCRgetInt(SCRgetInt(frame, &surface), &value), &code);
  ArgCursor = frame->cursor;
  SurfRec* r = SURFget(surface);
  if (!r) return;
  const uint32_t v = static_cast<uint32_t>(value);
  if (code == 0)
    r->mode &= ~v;
  else if (code == 2)
    r->mode ^= v;
  else if (code == -1)
    REGset(value, static_cast<int32_t>(r->mode));
  else
    r->mode |= v;
}

void EXESErase(ArgFrame* frame) {
  int32_t surface = -1;
  SCRgetInt(frame, &surface);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  if (surface >= 0) {
    if (!scriptSurface(surface)) return;
    DXGLdeleteSurf(surface);
    SCNclearPictureNames(surface);
    return;
  }
  // Covers the slots below 1000, so the display's own from 1000 to 1005 are left standing.
  for (int s = 0; s < 1000; ++s) DXGLdeleteSurf(s);
  std::memset(PictureNameTable, 0, sizeof PictureNameTable);
}

// Each edge is clamped to the surface. On one 800 wide, x -10 with width 30 fills columns 0 to 19,
// and x 700 with width -1 fills from 700 to the right edge. Edges are added in 64 bits so that
// huge sizes do not wrap, and an empty box fills nothing.
void EXESFillR(ArgFrame* frame) {
  int32_t v[6] = {-1, 0, 0, 0, 0, 0};  // surface, x, y, width, height, colour
  for (int32_t& x : v) SCRgetInt(frame, &x);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  const SurfRec* r = SURFget(DXGLmapSlot(v[0]));
  if (!r) return;
  // Kept inside the surface; a negative size reaches its edge.
  const int64_t right = v[3] < 0 ? r->width : static_cast<int64_t>(v[1]) + v[3];
  const int64_t bottom = v[4] < 0 ? r->height : static_cast<int64_t>(v[2]) + v[4];
  Rect box{static_cast<int32_t>(std::clamp<int64_t>(v[1], 0, r->width)),
           static_cast<int32_t>(std::clamp<int64_t>(v[2], 0, r->height)),
           static_cast<int32_t>(std::clamp<int64_t>(right, 0, r->width)),
           static_cast<int32_t>(std::clamp<int64_t>(bottom, 0, r->height))};
  if (box.right <= box.left || box.bottom <= box.top) return;
  DXGLfill(v[0], &box, static_cast<uint32_t>(v[5]));
}

void EXESCopy(ArgFrame* frame) {
  int32_t to = -1, from = -1;
  SCRgetInt(SCRgetInt(frame, &to), &from);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  const SurfRec* d = SURFget(DXGLmapSlot(to));
  const SurfRec* s = SURFget(DXGLmapSlot(from));
  if (!d || !s) return;
  // Only the part common to both sizes is copied, from the top left corner and without scaling.
  Rect rect{0, 0, std::min(s->width, d->width), std::min(s->height, d->height)};
  if (rect.right <= 0 || rect.bottom <= 0) return;
  DXGLcopy(from, &rect, to, &rect, NoColourKey);
}

void EXESCopyR(ArgFrame* frame) {
  int32_t v[8] = {-1, 0, 0, -1, 0, 0, 0, 0};  // dst, dx, dy, src, sx, sy, w, h
  for (int32_t& x : v) SCRgetInt(frame, &x);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  // Both rectangles share one width and height, and ARIadd forms the far edges.
  Rect d{v[1], v[2], ARIadd(v[1], v[6]), ARIadd(v[2], v[7])};
  Rect s{v[4], v[5], ARIadd(v[4], v[6]), ARIadd(v[5], v[7])};
  DXGLblit(v[3], &s, v[0], &d, NoColourKey);
}

// Copies a single byte of each pixel, so one channel can be moved between surfaces of different
// pixel sizes. The byte numbers are 0-3 and must lie within a pixel of their surface.
void EXESCopyRL(ArgFrame* frame) {
  int32_t v[10] = {-1, 0, 0, 0, -1, 0, 0, 0, 0, 0};  // dst, dbyte, dx, dy, src, sbyte, sx, sy, w, h
  for (int32_t& x : v) SCRgetInt(frame, &x);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  const int32_t dByte = v[1], sByte = v[5];
  if (dByte < 0 || dByte > 3 || sByte < 0 || sByte > 3) return;
  const int dSlot = DXGLmapSlot(v[0]), sSlot = DXGLmapSlot(v[4]);
  SurfRec* d = SURFget(dSlot);
  SurfRec* s = SURFget(sSlot);
  if (!d || !s || d->bytesPerPixel <= dByte || s->bytesPerPixel <= sByte) return;
  Rect dr{v[2], v[3], ARIadd(v[2], v[8]), ARIadd(v[3], v[9])};
  Rect sr{v[6], v[7], ARIadd(v[6], v[8]), ARIadd(v[7], v[9])};
  const Rect screen{0, 0, 800, 600};
  const Rect dBox{0, 0, d->width, d->height}, sBox{0, 0, s->width, s->height};
  // The first two calls hold the destination to 800 by 600 and to its own surface; the third swaps
  // the rectangles to hold the source to its surface. The partner rectangle is passed along each
  // time so that the two stay matched.
  if (!DXGLclipRect(&sr, &dr, &screen) || !DXGLclipRect(&sr, &dr, &dBox) || !DXGLclipRect(&dr, &sr, &sBox)) return;
  uint8_t* dm = DXGLlock(dSlot, 1);
  // When both are the same surface it is locked once and the pointer shared; the unlocking below
  // follows the same rule.
  uint8_t* sm = d == s ? dm : DXGLlock(sSlot, 1);
  if (dm && sm) {
    const int w = dr.right - dr.left, h = dr.bottom - dr.top;
    for (int y = 0; y < h; ++y) {
      uint8_t* to = dm + rowBase(d, dr.top + y) + static_cast<int64_t>(dr.left) * d->bytesPerPixel + dByte;
      const uint8_t* from = sm + rowBase(s, sr.top + y) + static_cast<int64_t>(sr.left) * s->bytesPerPixel + sByte;
      // Each side steps by its own pixel size: from 1-byte to 4-byte pixels, bytes 0, 1, 2 go to
      // offsets 0, 4, 8 behind the chosen byte.
      for (int x = 0; x < w; ++x) to[x * d->bytesPerPixel] = from[x * s->bytesPerPixel];
    }
  }
  DXGLlock(dSlot, 0);
  if (d != s) DXGLlock(sSlot, 0);
}

void EXESPrintf(ArgFrame* frame) {
  int32_t v[13] = {};
  for (int32_t& x : v) SCRgetInt(frame, &x);
  char format[TextFormatMax] = "";
  SCRgetStr(frame, format, sizeof format);
  ScriptOp values[16];
  // At most 16 values are taken for the format; setting the cursor to the end of the list skips
  // any beyond that.
  int count = 0;
  while (frame->cursor < frame->count && count < 16) SCRgetOp(frame, &values[count++]);
  ArgCursor = frame->count;
  if (SCRreplayGuard()) return;
  const TextBox box{v[0], 0, 0, v[3], v[4], v[1], v[2], 1, v[5], v[6], v[7], 1, v[8], v[9], v[10], v[11], v[12]};
  TXTlayoutCells(box, format, values, count);
}

// Begins a tile table: it empties the builder, pushes a return address and jumps to the label. The
// CellI lines there collect the tiles, and the closing one stores the table and returns to the
// command after this one.
void EXECellTSet(ArgFrame* frame) {
  int32_t surface = -1;
  char label[256] = "";
  SCRgetStr(SCRgetInt(frame, &surface), label, sizeof label);
  ArgCursor = frame->cursor;
  TileBuilder.target = surface;
  TileBuilder.tiles.clear();
  // The CellI lines run as a subroutine on the running task's call stack.
  const int stack = CallDepthTop >= 0 && CallDepthTop < CallStackCount ? CallDepthTop : OutsideListStack;
  // Checked before anything is pushed; a full call stack stops the script.
  if (CallDepths[stack] >= CallStackDepth) {
    SCRshowBox("Call stack over.\n");
    ExecStatus |= ExecStopAll;
    return;
  }
  const uint32_t position = SCRfindLabel(CurrentModule, label[0] ? label : nullptr, 1);
  // Leaves before the push, so a missing label does not leave a frame behind.
  if (position == 0) return;
  // NextOp must be saved before the jump, which moves it.
  SCRpushFrame(stack, SCRslotName(CurrentModule), static_cast<int32_t>(SCRcodeOffset(NextOp)));
  SCRjumpWithin(position);
}

void EXECellI(ArgFrame* frame) {
  CellTile t{0, 0, 0, 0, 0, 0};
  int32_t* v[6] = {&t.x, &t.y, &t.w, &t.h, &t.anchorX, &t.anchorY};
  for (int32_t* p : v) SCRgetInt(frame, p);
  ArgCursor = frame->cursor;
  // A line with a width or height of 0 is not a tile but the end of the list.
  if (t.w != 0 && t.h != 0) {
    TileBuilder.tiles.push_back(t);
    return;
  }
  if (!TileBuilder.tiles.empty()) {
    // DXGLsetCellRects gets no count, so a tile of zeros marks the end. A list without tiles
    // stores nothing.
    TileBuilder.tiles.push_back(CellTile{0, 0, 0, 0, 0, 0});
    DXGLsetCellRects(TileBuilder.target, TileBuilder.tiles.data(), 1);
  }
  TileBuilder.tiles.clear();
  TileBuilder.tiles.shrink_to_fit();
  // Pops the frame that CellTSet pushed.
  EXEReturn(frame);
}

void EXECellTReset(ArgFrame* frame) {
  int32_t surface = -1;
  SCRgetInt(frame, &surface);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  DXGLclearCellRects(surface);
}

namespace {

// Describes a box of sixteen possible parts, in four rows of four. Positions are 64 bits wide
// because they are summed over many repeated parts.
struct PartsBox {
  int32_t dst, parts;
  int64_t x, y;
  int32_t px, py, pw, ph;
  uint32_t mask;
  int64_t dstW, dstH;
};

// Part 0 is the highest of the 16 mask bits and part 15 the lowest: mask 0x8000 has part 0 alone.
bool partExists(const PartsBox& b, int k) { return (b.mask >> (15 - k)) & 1u; }

// The j-th existing part's rectangle in the parts surface.
Rect partRect(const PartsBox& b, int k) {
  // Existing parts stand side by side in the picture and absent ones take no room. With mask
  // 0xB000, parts 0, 2 and 3 exist, so part 2 is the second picture, at px + pw.
  int j = 0;
  for (int i = 0; i < k; ++i) j += partExists(b, i);
  const int64_t left = static_cast<int64_t>(b.px) + static_cast<int64_t>(j) * b.pw;
  const auto c = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return Rect{c(left), b.py, c(left + b.pw), c(static_cast<int64_t>(b.py) + b.ph)};
}

void drawPart(const PartsBox& b, int k, int64_t x, int64_t y) {
  // Parts wholly outside the destination are dropped; this also brings x and y into 32-bit range
  // before they are narrowed below.
  if (x >= b.dstW || y >= b.dstH || x + b.pw <= 0 || y + b.ph <= 0) return;
  Rect s = partRect(b, k);
  Rect d{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + b.pw),
         static_cast<int32_t>(y + b.ph)};
  DXGLblit(b.parts, &s, b.dst, &d, NoColourKey);
}

// One row of the box from its first part; the middle run is walked only
// where it can reach the destination.
void drawRow(const PartsBox& b, int first, int64_t columns, int64_t y) {
  int64_t x = b.x;
  // The first two parts are drawn once each; x moves on only for those that exist, so the rest
  // closes up.
  for (int col = 0; col < 2; ++col) {
    if (!partExists(b, first + col)) continue;
    drawPart(b, first + col, x, y);
    x += b.pw;
  }
  if (partExists(b, first + 2) && columns > 0) {
    int64_t n = columns;
    if (x + b.pw <= 0) {
      // Jumps over the copies left of the destination: with x -50 and width 16 it skips 3 and goes
      // on at -2, the first copy that reaches column 0.
      const int64_t skip = std::min(n, (-x) / b.pw);
      x += skip * b.pw;
      n -= skip;
    }
    for (; n > 0 && x < b.dstW; --n, x += b.pw) drawPart(b, first + 2, x, y);
    // Adds the copies beyond the right edge that were not drawn, so the last part stands where the
    // full run would end.
    x += n * b.pw;
  }
  if (partExists(b, first + 3)) drawPart(b, first + 3, x, y);
}

bool rowExists(const PartsBox& b, int first) {
  return partExists(b, first) || partExists(b, first + 1) || partExists(b, first + 2) || partExists(b, first + 3);
}

}  // namespace

void EXEPartsBuilt(ArgFrame* frame) {
  int32_t v[11] = {-1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0};
  for (int32_t& x : v) SCRgetInt(frame, &x);
  ArgCursor = frame->cursor;
  // The arguments come as target, x, y, parts surface, first part's rectangle, mask, columns,
  // rows. The destination size is filled in once the surface is known.
  PartsBox b{v[0], v[3], v[1], v[2], v[4], v[5], v[6], v[7], static_cast<uint32_t>(v[8]) & 0xFFFFu, 0, 0};
  const SurfRec* d = SURFget(DXGLmapSlot(b.dst));
  if (!d || !SURFget(DXGLmapSlot(b.parts)) || b.pw <= 0 || b.ph <= 0) return;
  b.dstW = d->width;
  b.dstH = d->height;
  const int64_t columns = v[9], rows = v[10];
  int64_t y = b.y;
  // Draws one row of four parts and moves y down. A row without parts takes no height, while one
  // outside the destination still does, which keeps the rows below in place.
  auto row = [&](int first) {
    if (!rowExists(b, first)) return;
    if (y < b.dstH) drawRow(b, first, columns, y);
    y += b.ph;
  };
  row(0);
  row(4);
  // Parts 8-11 form the repeated row. With y -70, height 20 and 5 rows, three are skipped, two are
  // drawn at -10 and 10, and the bottom row follows at 30.
  if (rowExists(b, 8) && rows > 0) {
    int64_t n = rows;
    if (y + b.ph <= 0) {
      const int64_t skip = std::min(n, (-y) / b.ph);
      y += skip * b.ph;
      n -= skip;
    }
    for (; n > 0 && y < b.dstH; --n, y += b.ph) drawRow(b, 8, columns, y);
    y += n * b.ph;
  }
  row(12);
}
