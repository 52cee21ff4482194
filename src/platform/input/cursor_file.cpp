/*
 * Decodes cursor files from memory or disk into 32-bit frames with hot spots and, for animated
 * ones, timed steps. INPreadCursorFile() loads the bytes and INPparseCursor() picks the format:
 * animated RIFF files go to parseAni(), the rest to parseIconDir(). An animation stores its frames
 * as complete icon files, so parseAni() hands them to parseIconDir() too, which chooses one entry
 * and passes it to the PNG or bitmap decoder. A failed check at any of these levels gives up the
 * whole file.
 */
#include "platform/input/cursor_file.h"

#include <cstring>
#include <vector>

#include "platform/display/pictures.h"
#include "platform/files/fileio.h"

namespace {

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
bool tag(const uint8_t* p, const char* t) { return std::memcmp(p, t, 4) == 0; }

// One decoded image of a cursor or icon resource (PNG or DIB).
bool decodePng(const uint8_t* p, size_t n, HostCursorFrame* f) {
  uint32_t w = 0, h = 0;
  if (!PNGgetInfo(p, n, nullptr, &w, &h)) return false;
  // The limit comes before the allocation, so a header with huge dimensions reserves nothing.
  if (w > CursorMaxSide || h > CursorMaxSide) return false;
  f->width = static_cast<int>(w);
  f->height = static_cast<int>(h);
  f->pixels.assign(static_cast<size_t>(w) * h, 0);
  return PNGdecode(reinterpret_cast<uint8_t*>(f->pixels.data()), 4, static_cast<int>(w * 4), p, n, w, h) == 1;
}

bool decodeDib(const uint8_t* p, size_t n, HostCursorFrame* f) {
  if (n < 40) return false;
  const uint32_t headerSize = u32(p);
  if (headerSize < 40 || headerSize > n) return false;
  const int32_t width = static_cast<int32_t>(u32(p + 4)), fullHeight = static_cast<int32_t>(u32(p + 8));
  const uint16_t planes = u16(p + 12), bits = u16(p + 14);
  const uint32_t compression = u32(p + 16), clrUsed = u32(p + 32);
  // The stored height covers the colour rows and the mask rows.
  if (width < 1 || width > CursorMaxSide || fullHeight < 2 || fullHeight % 2 != 0 ||
      fullHeight / 2 > CursorMaxSide || planes > 1 || compression != 0)
    return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  const int height = fullHeight / 2;
  uint64_t colours = 0;
  if (bits <= 8) {
    colours = clrUsed == 0 ? (1u << bits) : clrUsed;
    if (colours > (1u << bits)) return false;
  }
  // Palette, colour rows and mask rows follow the header in that order, with rows padded to 4
  // bytes. A 32 x 32 image with 4 bits and a 40-byte header has 16 * 4 palette bytes, so its
  // colours start at 104 with 16 bytes a row, its mask at 616, and it ends at 744.
  const uint64_t paletteAt = headerSize, xorAt = paletteAt + colours * 4;
  const uint64_t xorStride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  const uint64_t andStride = ((static_cast<uint64_t>(width) + 31) / 32) * 4;
  const uint64_t andAt = xorAt + xorStride * height, end = andAt + andStride * height;
  // A 32-bit image may leave its mask out: its alpha says everything.
  const bool hasMask = end <= n;
  // Without a complete mask a 32-bit image must still hold its colour rows; other depths are
  // refused.
  if (!hasMask && (bits != 32 || andAt > n)) return false;
  f->width = width;
  f->height = height;
  f->pixels.assign(static_cast<size_t>(width) * height, 0);
  // A 32-bit image whose alpha bytes are all 0 is treated as having no alpha, or it would be
  // wholly invisible; the mask, if present, decides then.
  bool anyAlpha = false;
  if (bits == 32) {
    for (int y = 0; y < height && !anyAlpha; ++y)
      for (int x = 0; x < width; ++x)
        if (p[xorAt + xorStride * y + x * 4 + 3] != 0) { anyAlpha = true; break; }
  }
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom first.
    const uint8_t* row = p + xorAt + xorStride * (height - 1 - y);
    const uint8_t* mask = hasMask ? p + andAt + andStride * (height - 1 - y) : nullptr;
    uint32_t* out = f->pixels.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      uint32_t rgb;
      if (bits <= 8) {
        // The leftmost pixel sits in the highest bits: with 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        const int shift = 8 - bits - (x * bits) % 8;
        const uint32_t index = (row[x * bits / 8] >> shift) & ((1u << bits) - 1);
        if (index >= colours) return false;
        const uint8_t* q = p + paletteAt + index * 4;
        rgb = static_cast<uint32_t>(q[0]) | (static_cast<uint32_t>(q[1]) << 8) | (static_cast<uint32_t>(q[2]) << 16);
      } else {
        const uint8_t* q = row + x * (bits / 8);
        rgb = static_cast<uint32_t>(q[0]) | (static_cast<uint32_t>(q[1]) << 8) | (static_cast<uint32_t>(q[2]) << 16);
        if (anyAlpha) {
          out[x] = rgb | (static_cast<uint32_t>(q[3]) << 24);
          continue;
        }
      }
      const bool masked = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
      // A masked pixel with colour would invert the screen; it shows black.
      out[x] = !masked ? 0xFF000000u | rgb : (rgb == 0 ? 0u : 0xFF000000u);
    }
  }
  return true;
}

// A cursor or icon file (type 2 or 1): the entry nearest 32 x 32.
bool parseIconDir(const uint8_t* p, size_t n, HostCursorFrame* f) {
  if (n < 6 || u16(p) != 0) return false;
  const uint16_t type = u16(p + 2), count = u16(p + 4);
  if ((type != 1 && type != 2) || count == 0 || 6 + static_cast<uint64_t>(count) * 16 > n) return false;
  int best = -1;
  int bestDistance = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = p + 6 + i * 16;
    // A side is stored in one byte, with 0 standing for 256. 16 x 16 and 48 x 48 are both 32 away,
    // and on such a tie the earlier entry stays.
    const int w = e[0] == 0 ? 256 : e[0], h = e[1] == 0 ? 256 : e[1];
    const int d = (w > 32 ? w - 32 : 32 - w) + (h > 32 ? h - 32 : 32 - h);
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  const uint8_t* e = p + 6 + best * 16;
  const uint32_t bytes = u32(e + 8), offset = u32(e + 12);
  // Subtracting from n avoids the sum offset + bytes, which could wrap in 32 bits.
  if (bytes == 0 || offset > n || bytes > n - offset) return false;
  const uint8_t* image = p + offset;
  const bool png = bytes >= 8 && std::memcmp(image, "\x89PNG\r\n\x1a\n", 8) == 0;
  if (!(png ? decodePng(image, bytes, f) : decodeDib(image, bytes, f))) return false;
  if (type == 2) {
    // Cursor entries carry the hot spot here, and it is held to the last pixel: 32 becomes 31 at
    // width 32. Icon entries use these fields for other data, so their centre is taken.
    f->hotX = u16(e + 4);
    f->hotY = u16(e + 6);
    if (f->hotX >= f->width) f->hotX = f->width - 1;
    if (f->hotY >= f->height) f->hotY = f->height - 1;
  } else {
    f->hotX = f->width / 2;
    f->hotY = f->height / 2;
  }
  return true;
}

// Jiffies (1/60 s) to milliseconds; a zero rate still moves on.
int jiffiesToMs(uint32_t j) {
  if (j == 0) j = 1;
  // The cap of 216000 jiffies, one hour, keeps j * 1000 within 32 bits. Adding 30 rounds to
  // nearest: 10 jiffies give 10030 / 60 = 167 ms.
  if (j > 60u * 3600u) j = 60u * 3600u;
  return static_cast<int>((j * 1000u + 30u) / 60u);
}

struct Chunk {
  const uint8_t* data;
  uint32_t size;
};

// Walks the chunks of [p, p + n); false when one runs past the end.
template <class F>
bool forChunks(const uint8_t* p, size_t n, F&& each) {
  size_t at = 0;
  while (at < n) {
    if (n - at < 8) return false;
    const uint32_t size = u32(p + at + 4);
    if (size > n - at - 8) return false;
    if (!each(p + at, Chunk{p + at + 8, size})) return false;
    // Data of odd size is followed by a pad byte that size does not count: 5 bytes advance by 14.
    // If the last pad is absent, at passes n by one and the loop ends.
    at += 8 + static_cast<size_t>(size) + (size & 1);
  }
  return true;
}

bool parseAni(const uint8_t* p, size_t n, HostCursor* out) {
  // The caller has checked for 12 bytes, so n - 8 cannot wrap. riffSize counts the 4-byte form
  // type, hence the walk starts at 12 with riffSize - 4 bytes.
  const uint32_t riffSize = u32(p + 4);
  if (riffSize < 4 || riffSize > n - 8) return false;
  Chunk anih{nullptr, 0}, rate{nullptr, 0}, seq{nullptr, 0};
  std::vector<Chunk> icons;
  bool framSeen = false;
  // Chunks are collected here and judged after the walk, so their order is free. A repeated
  // "anih", "rate" or "seq " chunk replaces the earlier one, while a second frame list fails.
  const bool ok = forChunks(p + 12, riffSize - 4, [&](const uint8_t* head, Chunk c) {
    if (tag(head, "anih")) {
      anih = c;
    } else if (tag(head, "rate")) {
      rate = c;
    } else if (tag(head, "seq ")) {
      seq = c;
    } else if (tag(head, "LIST") && c.size >= 4 && tag(c.data, "fram")) {
      if (framSeen) return false;
      framSeen = true;
      return forChunks(c.data + 4, c.size - 4, [&](const uint8_t* h, Chunk icon) {
        if (tag(h, "icon")) {
          if (icons.size() >= static_cast<size_t>(CursorMaxFrames)) return false;
          icons.push_back(icon);
        }
        return true;
      });
    }
    return true;
  });
  if (!ok || !anih.data || anih.size < 36) return false;
  const uint32_t frames = u32(anih.data + 4), stepsWanted = u32(anih.data + 8);
  const uint32_t displayRate = u32(anih.data + 28), flags = u32(anih.data + 32);
  if (frames == 0 || frames > static_cast<uint32_t>(CursorMaxFrames) || icons.size() < frames) return false;
  // Frames stored as raw bitmaps rather than icon files are not supported.
  if (!(flags & 1)) return false;
  const bool sequenced = (flags & 2) != 0;
  // A sequence may repeat frames: 0, 1, 2, 1 makes four steps from three frames. Without one the
  // frames play in stored order and stepsWanted is ignored.
  const uint32_t steps = sequenced ? stepsWanted : frames;
  if (steps == 0 || steps > CursorMaxSteps) return false;
  if (sequenced && (!seq.data || seq.size / 4 < steps)) return false;
  if (rate.data && rate.size / 4 < steps) return false;
  out->frames.resize(frames);
  for (uint32_t i = 0; i < frames; ++i)
    if (!parseIconDir(icons[i].data, icons[i].size, &out->frames[i])) return false;
  out->steps.clear();
  out->steps.reserve(steps);
  for (uint32_t i = 0; i < steps; ++i) {
    const uint32_t frame = sequenced ? u32(seq.data + 4 * i) : i;
    if (frame >= frames) return false;
    const uint32_t jiffies = rate.data ? u32(rate.data + 4 * i) : displayRate;
    out->steps.push_back({static_cast<int>(frame), jiffiesToMs(jiffies)});
  }
  return true;
}

}  // namespace

int INPparseCursor(const uint8_t* data, size_t size, HostCursor* out) {
  if (!data || !out) return 0;
  // Parsed into a local, so *out keeps its old value on failure.
  HostCursor c;
  bool ok = false;
  if (size >= 12 && tag(data, "RIFF") && tag(data + 8, "ACON")) {
    ok = parseAni(data, size, &c);
  } else {
    // A still cursor gets one frame and no steps, which Video::applyCursor() shows as frame 0.
    c.frames.resize(1);
    ok = parseIconDir(data, size, &c.frames[0]);
  }
  if (!ok) return 0;
  *out = std::move(c);
  return 1;
}

int INPreadCursorFile(const char* path, HostCursor* out) {
  if (!path || !*path) return 0;
  uint32_t size = 0;
  FileHandle* h = FILEopenA(path, 0, 0, 1, 0, &size);
  if (!h) return 0;
  int ok = 0;
  // Checked before the buffer is allocated; an empty or oversized file returns 0 after the close
  // below.
  if (size > 0 && size <= CursorMaxFileSize) {
    std::vector<uint8_t> bytes(size);
    if (FILEread(h, 0, bytes.data(), size)) ok = INPparseCursor(bytes.data(), bytes.size(), out);
  }
  FILEclose(h);
  return ok;
}
